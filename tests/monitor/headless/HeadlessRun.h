#pragma once

// Tavisent itself, copied with its components into a sandbox's program folder as the install lays
// them out, and started as a user service starts it: no display, and no bus but those the test
// names. Its logs, settings and instance lock are the test's.
#include "tests/common/Peers.h"
#include "tests/common/Sandbox.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <memory>
#include <vector>

inline bool WaitFor(const std::function<bool()>& done, int timeoutMs)
{
    return QTest::qWaitFor(done, timeoutMs);
}

template <class Base = ::testing::Test> class HeadlessRun : public Base
{
protected:
    void SetUp() override
    {
        QDir().mkpath(sb.ProgramFolder());
        for (const char* file : {"Tavisent", "TavisentWindow.so", "msinet.ocx", "scrrun.dll", "mswinsck.ocx",
                                 "shdocvw.dll", "TavisentKeychain.so", "LocalMachine.reg"})
            ASSERT_TRUE(
                QFile::copy(QStringLiteral(TAVISENT_BIN_DIR "/") + file, sb.ProgramFolder() + "/" + file))
                << file;
    }

    void TearDown() override
    {
        for (const std::unique_ptr<QProcess>& p : started)
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(2000);
            }
    }

    // Starts the program; nullptr when it did not start. No bus of the caller's is reached: the session
    // and system buses are a socket nobody listens on, unless `env` names one (or anything else to set).
    QProcess* startProgram(const QStringList& arguments, const QProcessEnvironment& env = {})
    {
        QProcessEnvironment all = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            all.remove(QString::fromLatin1(name));
        const QString noBus = QStringLiteral("unix:path=") + sb.Root() + QStringLiteral("/no-bus");
        all.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), noBus);
        all.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), noBus);
        for (const QString& name : env.keys())
            all.insert(name, env.value(name));
        QProcess& process = *started.emplace_back(std::make_unique<QProcess>());
        process.setProcessEnvironment(all);
        process.setProgram(sb.ProgramFolder() + "/Tavisent");
        process.setArguments(arguments);
        process.start();
        return process.waitForStarted(5000) ? &process : nullptr;
    }

    // SIGTERM closes the program as its window closes; it has ended, with 0, within `ms`.
    static bool closes(QProcess& process, int ms)
    {
        ::kill(pid_t(process.processId()), SIGTERM);
        return process.waitForFinished(ms) && process.exitStatus() == QProcess::NormalExit &&
               process.exitCode() == 0;
    }

    QByteArray eventLog() const { return Sandbox::ReadAll(sb.ProgramFolder() + "/Tavisent.log"); }

    Sandbox sb;
    std::vector<std::unique_ptr<QProcess>> started;
};
