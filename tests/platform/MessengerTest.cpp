#include "platform/core/Messenger.h"
#include "tests/common/Sandbox.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

#include <csignal>

// A network message still going out belongs to the application: when the program ends (the
// application object goes), its smbclient is ended and nothing of it is left.
TEST(Messenger, AMessageStillGoingOutEndsWithTheApplication)
{
    Sandbox sb;
    // An smbclient that takes its time, first on the PATH.
    const QString bin = sb.Root() + "/bin";
    Sandbox::WriteAll(bin + "/smbclient", "#!/bin/sh\ncat >/dev/null\nexec sleep 30\n");
    QFile::setPermissions(bin + "/smbclient", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", bin.toLocal8Bit() + ':' + path);
    Messenger::Send("DESK1", "Site down");
    qputenv("PATH", path);

    const QList<QProcess*> sending = QCoreApplication::instance()->findChildren<QProcess*>();
    ASSERT_EQ(sending.size(), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return sending[0]->state() == QProcess::Running; }, 5000));
    const pid_t pid = pid_t(sending[0]->processId());
    // What the application's end does to its children.
    delete sending[0];
    EXPECT_NE(::kill(pid, 0), 0) << "smbclient still runs";
}
