/*
 * Ties the window's controls to the settings in both directions. The constructor first copies what
 * each control shows into the model, then connects its change signals so later edits reach the
 * model at once, and stores a function in m_fill for the way back. Fill runs those functions on
 * loaded settings; the controls change, and their signals carry the values into the model. The
 * controls and the model are held by pointer or reference and must outlive the binding.
 */
#include "monitor/window/SettingsBinding.h"

#include "monitor/rules/ListText.h"
#include "monitor/settings/MonitorSettings.h"
#include "monitor/window/FormControls.h"
#include "monitor/window/FormIndex.h"
#include "monitor/window/WindowControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>

#include <tuple>

using namespace FormIndex;

// The starting values flow from the controls to the model, so what the model held in these fields
// before is overwritten. Loaded settings therefore go in through Fill, after construction.
SettingsBinding::SettingsBinding(const WindowControls& ui, MonitorSettings& model)
{
    const std::pair<QLineEdit*, QString MonitorSettings::*> texts[] = {
        {ui.Text1[WebSite], &MonitorSettings::WebSite},
        {ui.Text1[CheckMinutes], &MonitorSettings::CheckMinutes},
        {ui.Text1[FailMinutes], &MonitorSettings::FailMinutes},
        {ui.Text1[MailServer], &MonitorSettings::MailServer},
        {ui.Text1[MailSender], &MonitorSettings::MailSender},
    };
    // The bindings are captured by name (init-captures): capturing a structured binding itself is
    // newer than the analysis's compiler.
    for (const auto& [box, field] : texts) {
        model.*field = box->text();
        connect(box, &QLineEdit::textChanged, this,
                [&model, field = field](const QString& text) { model.*field = text; });
        m_fill.push_back([box = box, field = field](const MonitorSettings& s) { box->setText(s.*field); });
    }
    QComboBox* combo = ui.Combo1[CheckPerformance];
    model.CheckPerformance = combo->currentText();
    const auto comboText = [&model, combo] { model.CheckPerformance = combo->currentText(); };
    // Both signals are taken so that a picked item and typed text are each caught. The handler
    // reads the current text afresh, so being called twice for one change does no harm.
    connect(combo, &QComboBox::currentTextChanged, this, comboText);
    connect(combo, &QComboBox::editTextChanged, this, comboText);
    m_fill.push_back([combo](const MonitorSettings& s) { combo->setEditText(s.CheckPerformance); });
    const std::tuple<QListWidget*, QStringList MonitorSettings::*, QString MonitorSettings::*> lists[] = {
        {ui.List1[Computers], &MonitorSettings::Computers, &MonitorSettings::NetSendList},
        {ui.List1[Addresses], &MonitorSettings::Addresses, &MonitorSettings::EmailList},
    };
    for (const auto& [list, field, joined] : lists) {
        // Reads the whole list again on every change instead of following single rows, so one
        // handler serves all five signals below.
        const auto entries = [&model, field = field, list = list] { model.*field = ListEntries(list); };
        entries();
        QAbstractItemModel* items = list->model();
        connect(items, &QAbstractItemModel::rowsInserted, this, entries);
        connect(items, &QAbstractItemModel::rowsRemoved, this, entries);
        connect(items, &QAbstractItemModel::rowsMoved, this, entries);
        // Covers an entry changed in place, where no row is added or removed.
        connect(items, &QAbstractItemModel::dataChanged, this, entries);
        connect(items, &QAbstractItemModel::modelReset, this, entries);
        m_fill.push_back([list = list, joined = joined](const MonitorSettings& s) {
            // Loading goes from the joined text to list rows, and the rowsInserted signal then
            // refreshes the model's entries. The rows are added after those already there, so the
            // list shows just the loaded entries when it starts out empty.
            list->addItems(ListText::Split(s.*joined));
        });
    }
    const std::pair<QCheckBox*, Qt::CheckState MonitorSettings::*> checks[] = {
        {ui.Check1[DisplayMessage], &MonitorSettings::DisplayMessage},
        {ui.Check1[NetSend], &MonitorSettings::NetSend},
        {ui.Check1[SendEmail], &MonitorSettings::SendEmail},
        {ui.Check1[PlaySound], &MonitorSettings::PlaySound},
        {ui.Check1[AppOnTop], &MonitorSettings::AppOnTop},
        {ui.chkMinimizeToTray, &MonitorSettings::MinimizeToTray},
    };
    for (const auto& [box, field] : checks) {
        model.*field = box->checkState();
        connect(box, &QCheckBox::stateChanged, this,
                [&model, field = field, box = box] { model.*field = box->checkState(); });
        m_fill.push_back(
            [box = box, field = field](const MonitorSettings& s) { box->setCheckState(s.*field); });
    }
}

// Runs in the order the constructor bound the controls: texts, the combo box, lists, then check
// boxes. A control that already shows the loaded value sends no change signal, and the model has
// that value from before.
void SettingsBinding::Fill(const MonitorSettings& loaded)
{
    for (const auto& fill : m_fill)
        fill(loaded);
}
