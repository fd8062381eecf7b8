#include "platform/core/Sound.h"

#include "platform/core/Clock.h"
#include "platform/interfaces/Diagnostics.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

// Only the declarations: the library itself is opened at the first tone (see pulse() below).
#include <pulse/simple.h>

#include <dlfcn.h>

#include <chrono>
#include <cmath>
#include <numbers>
#include <thread>

namespace
{

// Loud enough to hear, far from clipping.
constexpr double kAmplitude = 0.3 * 32767.0;
// A stream left without tones this long is closed, so the sound server can let its device sleep.
constexpr int kIdleCloseMs = 3000;
// A server that did not answer is asked again only after this long, so a sweep without a server does
// not try to connect 41 times.
constexpr int64_t kRetryAfterMs = 1000;

// The sound library's file; opened when the first tone plays, so a monitor that never sounds its
// alarm never maps it, and a machine without it still starts and keeps its timing.
constexpr const char* kLibrary = "libpulse-simple.so.0";

// The three calls the tones need, taken from the library.
struct PulseSimple {
    decltype(&pa_simple_new) simpleNew = nullptr;
    decltype(&pa_simple_write) write = nullptr;
    decltype(&pa_simple_free) free = nullptr;
};

struct State {
    Sound::BeepHandler beepHandler;
    PulseSimple api;
    bool libraryTried = false;
    pa_simple* stream = nullptr;
    QPointer<QTimer> idleClose;
    int64_t lastFailureMs = 0;
    bool failedOnce = false;
};

State& state()
{
    static State s;
    return s;
}

// The library's calls, or nullptr when it cannot be loaded. Tried once: a library missing at the first
// tone stays missing, and saying so once is enough.
const PulseSimple* pulse()
{
    State& s = state();
    if (s.libraryTried)
        return s.api.simpleNew != nullptr ? &s.api : nullptr;
    s.libraryTried = true;
    // Kept open for the life of the process: a stream may be open at any moment.
    void* handle = ::dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        Diagnostic(QStringLiteral("tones are silent: %1").arg(QString::fromLocal8Bit(::dlerror())));
        return nullptr;
    }
    PulseSimple api;
    api.simpleNew = reinterpret_cast<decltype(api.simpleNew)>(::dlsym(handle, "pa_simple_new"));
    api.write = reinterpret_cast<decltype(api.write)>(::dlsym(handle, "pa_simple_write"));
    api.free = reinterpret_cast<decltype(api.free)>(::dlsym(handle, "pa_simple_free"));
    if (api.simpleNew == nullptr || api.write == nullptr || api.free == nullptr) {
        Diagnostic(QStringLiteral("tones are silent: %1 lacks the simple playback calls")
                       .arg(QLatin1String(kLibrary)));
        ::dlclose(handle);
        return nullptr;
    }
    s.api = api;
    return &s.api;
}

size_t bytesFor(int ms)
{
    return size_t(Sound::SampleRate) * size_t(ms) / 1000 * sizeof(int16_t);
}

pa_simple* stream()
{
    State& s = state();
    if (s.stream != nullptr)
        return s.stream;
    const int64_t now = CurrentClock().InstantMs();
    if (s.failedOnce && now - s.lastFailureMs < kRetryAfterMs)
        return nullptr;
    const PulseSimple* api = pulse();
    if (api == nullptr)
        return nullptr;

    const pa_sample_spec format{PA_SAMPLE_S16LE, uint32_t(Sound::SampleRate), 1};
    // A short queue: tones follow one another closely, and a tone ends soon after Beep returns.
    pa_buffer_attr attr{};
    attr.maxlength = uint32_t(-1);
    attr.tlength = uint32_t(bytesFor(40));
    attr.prebuf = uint32_t(bytesFor(10));
    attr.minreq = uint32_t(-1);
    attr.fragsize = uint32_t(-1);
    int error = 0;
    s.stream = api->simpleNew(nullptr, "Tavisent", PA_STREAM_PLAYBACK, nullptr, "Alarm", &format, nullptr,
                              &attr, &error);
    if (s.stream == nullptr) {
        s.failedOnce = true;
        s.lastFailureMs = now;
        return nullptr;
    }
    // A new stream loses the first moment of what it plays while the device starts: let that be
    // silence, not the first tone.
    const std::vector<int16_t> lead(bytesFor(30) / sizeof(int16_t), 0);
    if (api->write(s.stream, lead.data(), lead.size() * sizeof(int16_t), &error) < 0) {
        api->free(s.stream);
        s.stream = nullptr;
        s.failedOnce = true;
        s.lastFailureMs = now;
    }
    return s.stream;
}

void closeStream(bool failed)
{
    State& s = state();
    if (s.stream != nullptr)
        s.api.free(s.stream);
    s.stream = nullptr;
    if (failed) {
        s.failedOnce = true;
        s.lastFailureMs = CurrentClock().InstantMs();
    }
}

// (Re)arms the close of an idle stream; without an event loop the stream simply stays open.
void closeWhenIdle()
{
    State& s = state();
    if (!s.idleClose) {
        if (QCoreApplication::instance() == nullptr)
            return;
        s.idleClose = new QTimer(QCoreApplication::instance());
        s.idleClose->setSingleShot(true);
        QObject::connect(s.idleClose, &QTimer::timeout, [] { closeStream(false); });
    }
    s.idleClose->start(kIdleCloseMs);
}

} // namespace

std::vector<int16_t> Sound::ToneSamples(int frequency, int durationMs, int sampleRate)
{
    if (frequency <= 0 || durationMs <= 0 || sampleRate <= 0)
        return {};
    const size_t count = size_t(int64_t(sampleRate) * durationMs / 1000);
    std::vector<int16_t> samples(count);
    const double step = 2.0 * std::numbers::pi * frequency / sampleRate;
    for (size_t i = 0; i < count; ++i)
        samples[i] = int16_t(std::lround(kAmplitude * std::sin(step * double(i))));
    return samples;
}

void Sound::SetBeepHandler(BeepHandler handler)
{
    state().beepHandler = std::move(handler);
}

void Beep(int frequency, int duration)
{
    State& s = state();
    if (s.beepHandler) {
        s.beepHandler(frequency, duration);
        return;
    }
    if (duration <= 0)
        return;
    const auto start = std::chrono::steady_clock::now();
    const std::vector<int16_t> samples = Sound::ToneSamples(frequency, duration);
    if (pa_simple* out = stream(); out != nullptr && !samples.empty()) {
        int error = 0;
        if (s.api.write(out, samples.data(), samples.size() * sizeof(int16_t), &error) < 0)
            closeStream(true);
        else
            closeWhenIdle();
    }
    // The write returns once the tone is queued; the call lasts as long as the tone, as the system
    // tone does, whether it was heard or not.
    std::this_thread::sleep_until(start + std::chrono::milliseconds(duration));
}
