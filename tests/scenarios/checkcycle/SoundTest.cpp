#include "platform/core/Sound.h"
#include "tests/common/Peers.h"
#include "tests/common/Sandbox.h"
#include "tests/common/TiedProcess.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace
{

// Sign changes between neighbouring samples, ignoring exact zeros.
int zeroCrossings(const int16_t* s, size_t n)
{
    int crossings = 0;
    int last = 0;
    for (size_t i = 0; i < n; ++i) {
        const int sign = s[i] > 0 ? 1 : (s[i] < 0 ? -1 : 0);
        if (sign == 0)
            continue;
        if (last != 0 && sign != last)
            ++crossings;
        last = sign;
    }
    return crossings;
}

// The alarm's sweep: 41 tones from 500 Hz to 2500 Hz.
std::vector<int> sweep()
{
    std::vector<int> f;
    for (int hz = 500; hz <= 2500; hz += 50)
        f.push_back(hz);
    return f;
}

} // namespace

TEST(Sound, EveryToneOfTheSweepHasItsFrequencyAndLength)
{
    const std::vector<int> tones = sweep();
    ASSERT_EQ(tones.size(), 41u);
    for (int hz : tones) {
        SCOPED_TRACE(hz);
        const std::vector<int16_t> s = Sound::ToneSamples(hz, 20);
        ASSERT_EQ(s.size(), size_t(Sound::SampleRate / 50)); // 20 ms
        // A sine of f Hz changes sign 2 f times a second: 2 f / 50 in 20 ms, give or take the ends.
        EXPECT_NEAR(zeroCrossings(s.data(), s.size()), 2 * hz / 50, 1);
        const auto [lo, hi] = std::minmax_element(s.begin(), s.end());
        EXPECT_GT(*hi, 8000);
        EXPECT_LT(*lo, -8000);
    }
    EXPECT_TRUE(Sound::ToneSamples(0, 20).empty());
    EXPECT_TRUE(Sound::ToneSamples(500, 0).empty());
}

TEST(Sound, WithoutASoundServerAToneIsASilentWaitOfItsLength)
{
    Sandbox sb; // a runtime folder where no server listens
    qputenv("PULSE_SERVER", QByteArray("unix:") + (sb.Root() + "/none").toLocal8Bit());
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < 5; ++i)
        Beep(1000, 20);
    qunsetenv("PULSE_SERVER");
    EXPECT_GE(t.elapsed(), 100);
    EXPECT_LT(t.elapsed(), 1000);
}

// The sweep played for real through a PulseAudio server of the test's own, its null sink recorded.
TEST(Sound, TheSweepIsPlayedThroughTheSoundServer)
{
    Sandbox sb; // XDG_RUNTIME_DIR now points at the sandbox: the server's socket goes there
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    QProcess server;
    server.setProcessChannelMode(QProcess::MergedChannels);
    TieToTest(server);
    server.start(QStringLiteral("pulseaudio"),
                 {"--daemonize=no", "--exit-idle-time=-1", "-n", "--system=false", "--disallow-exit",
                  "--load=module-native-protocol-unix auth-anonymous=1",
                  "--load=module-null-sink sink_name=testsink"});
    if (!server.waitForStarted(5000))
        GTEST_SKIP() << "pulseaudio cannot be started here";
    const QString socket = runtime + "/pulse/native";
    const bool up = QTest::qWaitFor([&] { return QFile::exists(socket); }, 10000);
    if (!up) {
        server.kill();
        server.waitForFinished(3000);
        FAIL() << "pulseaudio did not come up: " << server.readAll().toStdString();
    }

    const QString raw = sb.Root() + "/recorded.raw";
    QProcess recorder;
    recorder.setStandardOutputFile(raw);
    recorder.start(QStringLiteral("pacat"),
                   {"--record", "--raw", "--device=testsink.monitor", "--format=s16le", "--rate=44100",
                    "--channels=1", "--latency-msec=20"});
    ASSERT_TRUE(recorder.waitForStarted(5000));
    QTest::qWait(1000);
    for (int hz : sweep())
        Beep(hz, 20);
    // The null sink hands its output to the monitor late; give it time.
    QTest::qWait(3000);
    recorder.terminate();
    recorder.waitForFinished(5000);
    server.terminate();
    server.waitForFinished(5000);

    const QByteArray bytes = Sandbox::ReadAll(raw);
    const auto* s = reinterpret_cast<const int16_t*>(bytes.constData());
    const size_t n = size_t(bytes.size()) / 2;
    ASSERT_GT(n, size_t(Sound::SampleRate)) << "too little was recorded";

    // The part that sounds, tone by tone: runs of samples above the noise floor.
    size_t first = n, last = 0;
    for (size_t i = 0; i < n; ++i)
        if (std::abs(int(s[i])) > 2000) {
            first = std::min(first, i);
            last = i;
        }
    ASSERT_LT(first, last) << "nothing was heard";
    const double soundingMs = double(last - first) * 1000.0 / Sound::SampleRate;
    const int crossings = zeroCrossings(s + first, last - first + 1);
    // 41 tones of 20 ms; 2 f / 50 crossings each, 2460 in all. A busy machine may cost the sound
    // server a few milliseconds here and there, which the margins allow; a sweep short of its first
    // tone fails the check on the first 20 ms below.
    EXPECT_NEAR(soundingMs, 820.0, 25.0);
    EXPECT_NEAR(crossings, 2460, 60);
    // The sweep rises: the first 20 ms near 500 Hz, the last near 2500 Hz.
    const size_t tone = Sound::SampleRate / 50;
    EXPECT_NEAR(zeroCrossings(s + first, tone) * 25, 500, 30);
    EXPECT_NEAR(zeroCrossings(s + last + 1 - tone, tone) * 25, 2500, 250);
    std::printf("sounding %.0f ms, %d sign changes, from %zu to %zu\n", soundingMs, crossings, first, last);
}
