/*
 * Drives the alert options dialog as a user would: widgets are looked up by object name, filled
 * in, and the OK button clicked. Stored options reach the dialog from a settings file in a sandbox
 * folder, and accepted input is read back through the option loader. An expression that cannot be
 * compiled must show its reason in the status label, both on OK and on opening.
 */
#include "monitor/window/AlertOptionsDialog.h"
#include "platform/core/SettingsStore.h"
#include "tests/common/Sandbox.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>

namespace
{

// The lookup also yields null when the name exists but the widget is of another type, so W is part
// of what each test checks.
template <class W> W* child(QWidget& dialog, const char* name)
{
    W* w = dialog.findChild<W*>(QLatin1String(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

TEST(PageChecksDialog, ShowsTheStoredChecksAndOkSavesWhatWasTyped)
{
    Sandbox sb;
    Sandbox::WriteAll(sb.SettingsFile(),
                      "[Options]\nMustContain=Welcome\nCertWarnDays=14\nSlowSeconds=2.5\n");
    // The file has to be written and the folder chosen before LoadAlertOptions runs, since the
    // dialog shows only the options it is handed.
    SetSettingsFolder(sb.ConfigFolder());
    AlertOptionsDialog dialog(LoadAlertOptions(), nullptr);
    ASSERT_NE(child<QGroupBox>(dialog, "pageChecks"), nullptr);
    EXPECT_EQ(child<QLineEdit>(dialog, "mustContain")->text(), "Welcome");
    EXPECT_EQ(child<QSpinBox>(dialog, "certWarnDays")->value(), 14);
    EXPECT_DOUBLE_EQ(child<QDoubleSpinBox>(dialog, "slowSeconds")->value(), 2.5);
    // SlowTimes is not in the file, so 3 is the default coming through.
    EXPECT_EQ(child<QSpinBox>(dialog, "slowTimes")->value(), 3);

    child<QLineEdit>(dialog, "mustNotContain")->setText(QStringLiteral("database connection"));
    child<QCheckBox>(dialog, "contentIgnoreCase")->setChecked(true);
    child<QSpinBox>(dialog, "slowTimes")->setValue(5);
    child<QPushButton>(dialog, "okButton")->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    SetSettingsFolder(sb.ConfigFolder());
    const PageCheckRules saved = LoadPageCheckOptions();
    EXPECT_EQ(saved.MustContain, "Welcome");
    EXPECT_EQ(saved.MustNotContain, "database connection");
    EXPECT_TRUE(saved.ContentIgnoreCase);
    EXPECT_EQ(saved.SlowTimes, 5);
}

TEST(PageChecksDialog, AnExpressionThatCannotBeReadKeepsTheDialogOpenAndSaysWhy)
{
    Sandbox sb;
    AlertOptionsDialog dialog(AlertOptions{}, nullptr);
    // The bracket is never closed, which matters only once the text is ticked as a regular
    // expression.
    child<QLineEdit>(dialog, "mustContain")->setText(QStringLiteral("Order #[0-9"));
    child<QCheckBox>(dialog, "contentRegex")->setChecked(true);
    child<QPushButton>(dialog, "okButton")->click();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    const QString status = child<QLabel>(dialog, "settingsStatus")->text();
    EXPECT_TRUE(status.startsWith("\"The page must contain\" is not a regular expression: "))
        << status.toStdString();
    SetSettingsFolder(sb.ConfigFolder());
    EXPECT_EQ(LoadPageCheckOptions(), PageCheckRules{});
}

TEST(PageChecksDialog, AStoredExpressionThatCannotBeReadIsSaidAsTheDialogOpens)
{
    Sandbox sb;
    Sandbox::WriteAll(sb.SettingsFile(), "[Options]\nMustContain=Order #[0-9\nContentRegex=1\n");
    SetSettingsFolder(sb.ConfigFolder());
    // No button is clicked here: the message must already stand after construction.
    AlertOptionsDialog dialog(LoadAlertOptions(), nullptr);
    const QString status = child<QLabel>(dialog, "settingsStatus")->text();
    EXPECT_EQ(status,
              "\"The page must contain\" is not a regular expression: missing terminating ] for character "
              "class")
        << status.toStdString();
}

} // namespace
