/*
 * Serves each page case from a local server, lets the real window check it, and compares the
 * window's state and message boxes with what the case expects.
 */
#include "tests/monitor/headless/BrowserPages.h"
#include "tests/scenarios/checkcycle/EndToEndFixture.h"

// The window with its real components on the pages of Tavisent --check: the same verdict, and the
// local message says the same reason ("Reason: " with "say why" on).
class PagesInTheWindow : public EndToEnd, public ::testing::WithParamInterface<PageCase>
{
};

TEST_P(PagesInTheWindow, TheWindowReachesTheSameVerdictAndSaysTheSameReason)
{
    const PageCase& c = GetParam();
    Peer pages;
    ASSERT_TRUE(pages.Start(SystemPython(), {pageServer()}, "PORT ")) << pages.Diagnostics().toStdString();
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(QString::fromLatin1(pages.ReadyValue()));
    // Written before the window opens, since it loads its settings then.
    Sandbox::WriteAll(sb.SettingsFile(), "[Settings]\nWebSite=" + (base + filled(c.path, base)).toUtf8() +
                                             "\nDisplayMessage=1\n[Options]\nSayWhy=1\n" + rulesIni(c));
    SetSettingsFolder(sb.ConfigFolder());
    openWindow();
    ui().start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return ui().job()->LastCheckEnd().state != 0; }, 15000));
    // Exit code 0 maps to the safe state, and any other code to the alert.
    EXPECT_EQ(ui().state(), c.exitCode == 0 ? kSafe : kAlert);
    if (*c.reason) {
        // The box may come after the check has ended, so it gets a wait of its own.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes.isEmpty(); }, 5000));
        EXPECT_TRUE(boxes.join('|').contains(QStringLiteral("Reason: ") + filled(c.reason, base)))
            << boxes.join('|').toStdString();
    } else {
        // A box that must not come cannot be waited for, so the event loop runs 100 ms to give a
        // wrong one time to appear.
        QTest::qWait(100);
        EXPECT_TRUE(boxes.isEmpty()) << boxes.join('|').toStdString();
    }
    SetSettingsFolder({});
}

INSTANTIATE_TEST_SUITE_P(Pages, PagesInTheWindow, ::testing::ValuesIn(kPages),
                         [](const auto& info) { return std::string(info.param.name); });
