/*
 * Checks two things the settings decide about the local message: whether it ends with a reason
 * line, and whether the options dialog's tick and the main window's own check box agree. Both
 * tests write a settings file through openWindowWith and then drive the loaded window. The first
 * declares an outage and compares the recorded box with text built by AlertText; the second works
 * inside the modal dialog, then reads the settings file back.
 */
#include "monitor/rules/AlertText.h"
#include "tests/monitor/alerts/AlertWindowFixture.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QPushButton>
#include <QTimer>

namespace
{

struct ReasonRow {
    const char* name;
    const char* options;
    const char* lastLine; // what the local message ends with
};

const ReasonRow kReasonRows[] = {
    {"Off", "", nullptr},
    {"On", "[Options]\nSayWhy=1\n", "\r\nReason: connection refused"},
};

class LocalMessageReason : public AlertWindow, public ::testing::WithParamInterface<ReasonRow>
{
};

} // namespace

TEST_P(LocalMessageReason, EndsTheLocalMessageOnlyWhenAskedFor)
{
    // DisplayMessage must come first: openWindowWith has just opened [Settings], and the row's
    // options may open a section of their own after it.
    ASSERT_NO_FATAL_FAILURE(openWindowWith(QByteArray("DisplayMessage=1\n") + GetParam().options));
    const QDateTime detected = declareOutage();
    ASSERT_EQ(boxes.size(), 1u);
    const QString plain = AlertText::LocalMessage(
        AlertText::Subject(), AlertText::Body(QStringLiteral("http://localhost/"), detected, detected));
    if (GetParam().lastLine)
        EXPECT_EQ(boxes[0].prompt, plain + QString::fromLatin1(GetParam().lastLine));
    else
        EXPECT_EQ(boxes[0].prompt, plain) << "byte for byte as without the option";
}

INSTANTIATE_TEST_SUITE_P(SayWhy, LocalMessageReason, ::testing::ValuesIn(kReasonRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AlertWindow, TheOptionsTickForTheLocalMessageIsTheWindowsHiddenBox)
{
    for (const bool on : {true, false}) {
        SCOPED_TRACE(on ? "ticked" : "cleared");
        ASSERT_NO_FATAL_FAILURE(openWindowWith(on ? "DisplayMessage=0\n" : "DisplayMessage=1\n"));
        bool shownAsStored = false;
        // Queued before trigger(), because the dialog is modal: trigger() returns once the dialog
        // is closed, so this has to run inside the dialog's own event loop.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            auto* tick = dialog->findChild<QCheckBox*>(QStringLiteral("displayMessage"));
            // The file was written with the opposite of `on`, so for "ticked" the box has to open
            // cleared.
            shownAsStored =
                tick->text() == QStringLiteral("Show a message box on this computer (waits for OK)") &&
                tick->isChecked() == !on;
            tick->setChecked(on);
            dialog->findChild<QPushButton*>(QStringLiteral("okButton"))->click();
        });
        ui->find<QAction>(QStringLiteral("mnuOptions"))->trigger();
        EXPECT_TRUE(shownAsStored);
        EXPECT_EQ(ui->check(FormIndex::DisplayMessage)->isChecked(), on);
        EXPECT_TRUE(
            Sandbox::ReadAll(sb.SettingsFile()).contains(on ? "DisplayMessage=1\n" : "DisplayMessage=0\n"));
        // The old driver and window go before the next round, since assigning to `form` would
        // build the new window while the old one still exists.
        ui.reset();
        form.reset();
    }
}
