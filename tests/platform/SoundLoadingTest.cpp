#include "tests/common/Sandbox.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

namespace
{

struct Played {
    bool finished = false;
    QString out;
    QString err;
};

// Runs the tone player (one tone of 200 ms) with `env` and bounded waits.
Played playOneTone(const QProcessEnvironment& env)
{
    QProcess player;
    player.setProcessEnvironment(env);
    player.start(QStringLiteral(TONE_PLAYER), {QStringLiteral("1000"), QStringLiteral("200")});
    Played p;
    p.finished = player.waitForStarted(5000) && player.waitForFinished(15000) &&
                 player.exitStatus() == QProcess::NormalExit && player.exitCode() == 0;
    if (!p.finished) {
        player.kill();
        player.waitForFinished(5000);
    }
    p.out = QString::fromLocal8Bit(player.readAllStandardOutput());
    p.err = QString::fromLocal8Bit(player.readAllStandardError());
    return p;
}

int lasted(const Played& p)
{
    const qsizetype at = p.out.indexOf(QStringLiteral("lasted: "));
    return at < 0 ? -1 : p.out.mid(at + 8).trimmed().toInt();
}

// The process environment without a reachable sound server: the tone is a silent wait either way.
QProcessEnvironment withoutSoundServer(const Sandbox& sb)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:") + sb.Root() + QStringLiteral("/none"));
    return env;
}

} // namespace

TEST(SoundLibrary, IsOpenedAtTheFirstToneNotAtStart)
{
    Sandbox sb;
    const Played p = playOneTone(withoutSoundServer(sb));
    ASSERT_TRUE(p.finished) << p.out.toStdString() << p.err.toStdString();
    EXPECT_TRUE(p.out.contains("mapped before: 0")) << p.out.toStdString();
    EXPECT_TRUE(p.out.contains("mapped after: 1")) << p.out.toStdString();
    EXPECT_GE(lasted(p), 200);
    // No server is no news: the terminal hears nothing of it.
    EXPECT_EQ(p.err, QString()) << p.err.toStdString();
}

TEST(SoundLibrary, WhereItCannotBeLoadedAToneIsASilentWaitAndOneLineSaysWhy)
{
    Sandbox sb;
    // The loader looks here first and finds a broken file under the library's name.
    const QString folder = sb.Root() + QStringLiteral("/libs");
    Sandbox::WriteAll(folder + QStringLiteral("/libpulse-simple.so.0"), QByteArray(256, 'x'));
    QProcessEnvironment env = withoutSoundServer(sb);
    env.insert(QStringLiteral("LD_LIBRARY_PATH"), folder);
    const Played p = playOneTone(env);
    ASSERT_TRUE(p.finished) << p.out.toStdString() << p.err.toStdString();
    EXPECT_TRUE(p.out.contains("mapped after: 0")) << p.out.toStdString();
    EXPECT_GE(lasted(p), 200);
    EXPECT_EQ(p.err.count('\n'), 1) << p.err.toStdString();
    EXPECT_TRUE(p.err.startsWith("Tavisent: tones are silent: ")) << p.err.toStdString();
    EXPECT_TRUE(p.err.contains(folder + QStringLiteral("/libpulse-simple.so.0"))) << p.err.toStdString();
}
