// The machine slept through a check: its wall clock moved on while the program's timers stood still.
// The login manager's word that the machine woke (PrepareForSleep false) makes the headless face
// check at once; its word that the machine goes to sleep does not.
//
// The sleep is played by libfaketime, which moves the program's wall clock by an offset the test
// writes to a file and leaves the kernel's timers and the monotonic clock alone, as a suspend does.
#include "tests/common/LoginManagerPeer.h"
#include "tests/common/Receiver.h"
#include "tests/monitor/headless/HeadlessRun.h"

#include <QDirIterator>

namespace
{

QString fakeTimeLibrary()
{
    QDirIterator found(QStringLiteral("/usr/lib"), {QStringLiteral("libfaketimeMT.so.1")}, QDir::Files,
                       QDirIterator::Subdirectories);
    return found.hasNext() ? found.next() : QString();
}

class HeadlessResume : public HeadlessRun<>
{
protected:
    void SetUp() override
    {
        HeadlessRun::SetUp();
        library = fakeTimeLibrary();
        if (library.isEmpty())
            GTEST_SKIP() << "libfaketime is not installed";
        ASSERT_TRUE(login.Start()) << login.Diagnostics().toStdString();
        ASSERT_TRUE(site.Listen());
        // The check after the first is ten minutes away.
        Sandbox::WriteAll(sb.SettingsFile(), "[Settings]\nWebSite=http://127.0.0.1:" +
                                                 QByteArray::number(site.Port()) + "/\nCheckMinutes=10\n");
        offsetFile = sb.Root() + "/clock-offset";
        setOffset(0);
    }

    // The program's wall clock runs this far ahead of the machine's from its next reading on.
    void setOffset(int seconds) { Sandbox::WriteAll(offsetFile, "+" + QByteArray::number(seconds)); }

    QProcess* start()
    {
        QProcessEnvironment env;
        env.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), login.Address());
        env.insert(QStringLiteral("LD_PRELOAD"), library);
        env.insert(QStringLiteral("FAKETIME_TIMESTAMP_FILE"), offsetFile);
        env.insert(QStringLiteral("FAKETIME_NO_CACHE"), QStringLiteral("1"));
        env.insert(QStringLiteral("FAKETIME_DONT_FAKE_MONOTONIC"), QStringLiteral("1"));
        return startProgram({QStringLiteral("--headless")}, env);
    }
    int checks() const { return int(site.Requests().size()); }

    QString library;
    QString offsetFile;
    LoginManagerPeer login;
    Receiver site;
};

TEST_F(HeadlessResume, AWakeUpChecksAtOnceWhereACheckFellDueAndGoingToSleepDoesNot)
{
    QProcess* program = start();
    ASSERT_TRUE(program);
    ASSERT_TRUE(site.WaitForRequests(1, 15000)) << program->readAllStandardError().toStdString();

    // Eleven minutes "asleep": the check fell due, but no timer of the program knows it.
    setOffset(11 * 60);
    QTest::qWait(1000);
    ASSERT_EQ(checks(), 1) << "the moved clock alone woke a timer; this test proves nothing here";
    ASSERT_TRUE(login.AnnounceWakeUpUntilHeard([&] { return site.WaitForRequests(2, 250); }))
        << program->readAllStandardError().toStdString();
    EXPECT_EQ(checks(), 2);

    // Going to sleep is no wake-up, though a check is due again.
    setOffset(22 * 60);
    ASSERT_TRUE(login.Announce(true));
    QTest::qWait(1000);
    EXPECT_EQ(checks(), 2);
    ASSERT_TRUE(login.Announce(false));
    EXPECT_TRUE(site.WaitForRequests(3, 5000));

    EXPECT_TRUE(closes(*program, 5000)) << program->readAllStandardError().toStdString();
}

} // namespace
