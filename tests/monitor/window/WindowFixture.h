#pragma once

#include "monitor/job/JobState.h"
#include "monitor/window/frmTavisent.h"
#include "platform/core/Clock.h"
#include "platform/core/CreateObject.h"
#include "platform/interfaces/PlatformError.h"
#include "platform/ui/DesktopOpener.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/SystemBeep.h"
#include "tests/common/FormDriver.h"
#include "tests/common/Sandbox.h"
#include "tests/common/TestClock.h"

#include <QHostAddress>
#include <QLabel>
#include <QTcpServer>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

struct Box {
    QString prompt;
    int style;
    QString title;
};

// A loaded main window in a sandbox: message boxes are answered and recorded, opened files are
// recorded instead of opened, beeps are counted. The window is driven through `ui`, by its
// controls' names.
class WindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetClock(&clock);
        SetComponentFolder(QStringLiteral(TAVISENT_BIN_DIR));
        // A job started here probes the page too; the probe's browser has tests of its own, and none
        // is wanted on the screen of a window test: this machine has no browser.
        InstallComponentFactory(
            QStringLiteral("SHDocVw.InternetExplorer"), []() -> std::unique_ptr<ComObject> {
                throw PlatformError(429, QStringLiteral("No browser in the window's tests"));
            });
        SetDesktopOpener(&opener);
        SetSystemBeepHook([this] { ++beeps; });
        SetMsgBoxResponder([this](const QString& p, int s, const QString& t) {
            boxes.push_back({p, s, t});
            return answer;
        });
        form = std::make_unique<frmTavisent>();
        ui = std::make_unique<FormDriver>(form.get());
        ASSERT_TRUE(form->Form_Load());
    }
    void TearDown() override
    {
        ui.reset();
        form.reset();
        RemoveComponentFactory(QStringLiteral("SHDocVw.InternetExplorer"));
        SetSystemBeepHook({});
        SetDesktopOpener(nullptr);
        SetComponentFolder({});
    }

    bool menuShown() const { return ui->menuShown(); }
    bool menuHidden() const { return ui->menuHidden(); }
    static QColor background(const QLabel* l) { return l->palette().color(QPalette::Window); }

    // A loopback port with nothing listening: a check of it fails as a server that is down.
    static QString refusingAddress()
    {
        QTcpServer probe;
        EXPECT_TRUE(probe.listen(QHostAddress::LocalHost));
        const quint16 port = probe.serverPort();
        probe.close();
        return QStringLiteral("http://127.0.0.1:%1/").arg(port);
    }
    // Types the address to watch and presses Start, as a person would.
    void startWatching(const QString& address)
    {
        ui->text(FormIndex::WebSite)->setText(address);
        ui->start();
    }
    // Lets the job's checks run until the status bar shows the state (at most ten seconds).
    bool waitForState(JobState state) const
    {
        return QTest::qWaitFor([this, state] { return ui->state() == StatusText(state); }, 10000);
    }

    Sandbox sb;
    TestClock clock{QDateTime(QDate(2026, 3, 14), QTime(21, 5, 7))};
    RecordingDesktopOpener opener;
    std::vector<Box> boxes;
    int answer = Vb::vbOK;
    int beeps = 0;
    std::unique_ptr<frmTavisent> form;
    std::unique_ptr<FormDriver> ui;
};
