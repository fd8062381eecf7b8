// Every row of every option key table, through the Alert Options dialog: a value other than the
// default is shown by the row's control, read back from it, saved at OK and read again at the next
// start. A row whose control is not filled or not read back fails here.
#include "monitor/settings/AlertOptions.h"
#include "monitor/settings/OutboundOptions.h"
#include "monitor/settings/PageCheckOptions.h"
#include "monitor/window/AlertOptionsDialog.h"
#include "monitor/window/OutboundGroup.h"
#include "platform/core/SettingsStore.h"
#include "tests/common/Sandbox.h"
#include "tests/monitor/settings/EarlierSettingsFile.h"

#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace
{

constexpr int WaitMs = 5000;

// A value of the row's field other than the default; a word is another item of its combo box.
template <class O> O otherThanDefault(const OptionKey<O>& row, const QComboBox* combo)
{
    using K = OptionKey<O>;
    O o;
    switch (row.kind) {
    case K::Flag:
        o.*row.flag = !(o.*row.flag);
        break;
    case K::Number:
        o.*row.number = o.*row.number == row.high ? row.low : row.high;
        break;
    case K::Decimal:
        o.*row.decimal = o.*row.decimal == 12.5 ? 20.5 : 12.5;
        break;
    case K::Word:
        for (int i = 0; combo && i < combo->count(); ++i)
            if (combo->itemData(i).toString() != row.wordOf(o)) {
                row.setWord(o, combo->itemData(i).toString());
                break;
            }
        break;
    case K::Text:
        o.*row.text = QStringLiteral("someone@example.org");
        break;
    }
    return o;
}

class OptionTableDialogTest : public ::testing::Test
{
protected:
    void SetUp() override { Sandbox::WriteAll(sb.SettingsFile(), "[Settings]\nWebSite=http://localhost/\n"); }

    // No secret store: the dialog says so and saves the options all the same.
    void open(const AlertOptions& current = {})
    {
        dialog = std::make_unique<AlertOptionsDialog>(current, nullptr, nullptr);
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    }
    void pressOk()
    {
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("okButton")), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->isVisible(); }, WaitMs));
        ASSERT_EQ(dialog->result(), QDialog::Accepted);
    }
    // The row's control, which must be there for the row to be shown at all.
    template <class O> const QComboBox* comboOf(const OptionKey<O>& row)
    {
        open();
        QWidget* control = dialog->findChild<QWidget*>(QLatin1String(row.control));
        EXPECT_NE(control, nullptr) << row.control;
        const auto* combo = qobject_cast<const QComboBox*>(control);
        EXPECT_EQ(combo != nullptr, row.kind == OptionKey<O>::Word) << row.control;
        return combo;
    }
    void reloadSettings() { SetSettingsFolder(sb.ConfigFolder()); }

    // A group the dialog loads from the settings store itself: each row stored on its own, shown,
    // read back, and saved again at OK over the defaults, so what the next start reads came from the
    // controls.
    template <class O, class Save, class Load, class Shown>
    void roundTripStored(const std::vector<OptionKey<O>>& table, Save save, Load load, Shown shown)
    {
        for (const OptionKey<O>& row : table) {
            SCOPED_TRACE(row.key);
            const O chosen = otherThanDefault(row, comboOf(row));
            ASSERT_FALSE(chosen == O{});
            ASSERT_TRUE(save(chosen));
            open();
            EXPECT_EQ(shown(), chosen);
            ASSERT_TRUE(save(O{}));
            pressOk();
            reloadSettings();
            EXPECT_EQ(load(), chosen);
            ASSERT_TRUE(save(O{}));
        }
    }

    Sandbox sb;
    std::unique_ptr<AlertOptionsDialog> dialog;
};

TEST_F(OptionTableDialogTest, EveryAlertOptionComesBackThroughItsControl)
{
    for (const AlertOptionKey& row : AlertOptionKeys()) {
        SCOPED_TRACE(row.key);
        const AlertOptions chosen = otherThanDefault(row, comboOf(row));
        ASSERT_FALSE(chosen == AlertOptions{});
        open(chosen);
        EXPECT_EQ(dialog->options(), chosen);
        pressOk();
        reloadSettings();
        EXPECT_EQ(LoadAlertOptions(), chosen);
        // The next row starts again from the defaults.
        ASSERT_TRUE(SaveAlertOptions({}));
    }
}

TEST_F(OptionTableDialogTest, EveryPageCheckComesBackThroughItsControl)
{
    roundTripStored(PageCheckOptionKeys(), SavePageCheckOptions, LoadPageCheckOptions,
                    [&] { return dialog->pageChecks(); });
}

TEST_F(OptionTableDialogTest, EveryOutboundOptionComesBackThroughItsControl)
{
    roundTripStored(OutboundOptionKeys(), SaveOutboundOptions, LoadOutboundOptions,
                    [&] { return dialog->Outbound()->options(); });
}

// A user of an earlier release who opens the dialog and presses OK keeps the file byte for byte: no
// option added since is written until it is chosen.
TEST_F(OptionTableDialogTest, OkWithNothingChosenKeepsAnEarlierFileByteForByte)
{
    Sandbox::WriteAll(sb.SettingsFile(), EarlierSettingsFile);
    reloadSettings();
    open(LoadAlertOptions());
    pressOk();
    reloadSettings();
    EXPECT_EQ(Sandbox::ReadAll(sb.SettingsFile()).toStdString(), EarlierSettingsFile.toStdString());
}

} // namespace
