#pragma once

#include "monitor/logs/EventLogText.h"
#include "platform/interfaces/IInet.h"
#include "tests/scenarios/checkcycle/CheckCycleFixture.h"

#include <QFile>
#include <QTcpServer>

// A loopback port nothing listens on: bound once, then let go, so a connection there is refused.
inline quint16 ClosedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort();
}

// The loaded main window over a scripted transfer control and the test's clock, with the settings a
// test gives it (written before the window loads them).
class AlertWindow : public CheckCycleEnvironment
{
protected:
    void TearDown() override
    {
        ui.reset();
        form.reset();
        CheckCycleEnvironment::TearDown();
    }

    void openWindowWith(const QByteArray& settings)
    {
        Sandbox::WriteAll(sb.SettingsFile(), "[Settings]\nWebSite=http://localhost/\n" + settings);
        form = std::make_unique<frmTavisent>();
        ASSERT_TRUE(form->Form_Load());
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        ui = std::make_unique<FormDriver>(form.get());
    }

    // Starts the job and lets its first check find the server refusing the connection, as the
    // transfer control reports it; returns the moment of the detection.
    QDateTime declareOutage()
    {
        ui->start();
        inet->errorInfo = QStringLiteral("A connection with the server could not be established: 127.0.0.1 "
                                         "port 80 refused the connection");
        const QDateTime detected = clock.Now();
        inet->Report(IInet::icError, IInet::ErrorCannotConnect);
        return detected;
    }

    std::vector<int> loggedCodes() const { return LoggedCodes(logPath()); }
    QString logPath() const { return sb.ProgramFolder() + "/Tavisent.log"; }
    // The log's last entry, CR LF first, as it stands in the file.
    QString lastLogEntry() const
    {
        const QString text = QString::fromLatin1(Sandbox::ReadAll(logPath()));
        return text.mid(text.lastIndexOf(QStringLiteral("\r\n")));
    }

    std::unique_ptr<frmTavisent> form;
    std::unique_ptr<FormDriver> ui;
};
