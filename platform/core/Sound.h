#pragma once

#include <cstdint>
#include <functional>
#include <vector>

// The system tone. Tones are generated here and played through the desktop's
// PulseAudio server (PipeWire serves the same protocol); without a server that answers, a tone is a
// silent wait of its length, so callers keep their timing.
namespace Sound
{
constexpr int SampleRate = 44100;

// The samples of one tone: a sine of `frequency` Hz lasting `durationMs`, mono, signed 16-bit,
// starting at phase zero.
std::vector<int16_t> ToneSamples(int frequency, int durationMs, int sampleRate = SampleRate);

// A test sees every tone here instead of hearing it; an empty handler puts the sound back.
using BeepHandler = std::function<void(int frequency, int durationMs)>;
void SetBeepHandler(BeepHandler handler);
} // namespace Sound

// Sounds `frequency` Hz for `duration` milliseconds and returns when the tone has been played out.
void Beep(int frequency, int duration);
