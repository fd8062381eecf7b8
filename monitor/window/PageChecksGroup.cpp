// The Alert Options dialog's group of page checks: what the page must or must not contain, the
// certificate's warning and slow answers.

#include "monitor/window/AlertOptionsDialog.h"

#include "monitor/rules/ContentCheck.h"
#include "monitor/settings/PageCheckOptions.h"
#include "monitor/window/OptionControls.h"
#include "monitor/window/OptionsDialogParts.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QSpinBox>

using namespace OptionsDialogParts;

// Makes the controls, puts them in the group and fills them from `current`. The object names are
// the link to the PageCheckOptionKeys table, so a renamed control needs its row changed too.
QWidget* AlertOptionsDialog::buildPageChecksGroup(const PageCheckRules& current)
{
    auto* mustContain = named(new QLineEdit, "mustContain");
    mustContain->setPlaceholderText(tr("No rule"));
    auto* mustNotContain = named(new QLineEdit, "mustNotContain");
    mustNotContain->setPlaceholderText(tr("No rule"));
    auto* contentRegex = named(new QCheckBox(tr("Both are regular expressions")), "contentRegex");
    auto* contentIgnoreCase =
        named(new QCheckBox(tr("Upper and lower case are the same")), "contentIgnoreCase");
    auto* certWarnDays = named(new QSpinBox, "certWarnDays");
    certWarnDays->setRange(0, CertWarnDaysMax);
    // A spin box shows its special text at its minimum, so 0 reads "Off" instead of "0 days".
    // Raising the minimum would move "Off" to another number.
    certWarnDays->setSpecialValueText(tr("Off"));
    certWarnDays->setSuffix(tr(" days"));
    auto* slowSeconds = named(new QDoubleSpinBox, "slowSeconds");
    slowSeconds->setRange(0, SlowSecondsMax);
    // One decimal is kept: 2.34 becomes 2.3, and 0.04 rounds to 0, which shows as "Off".
    slowSeconds->setDecimals(1);
    slowSeconds->setSpecialValueText(tr("Off"));
    slowSeconds->setSuffix(tr(" s"));
    auto* slowTimes = named(new QSpinBox, "slowTimes");
    slowTimes->setRange(SlowTimesMin, SlowTimesMax);
    slowTimes->setSuffix(tr(" times in a row"));

    auto* group = named(new QGroupBox(tr("Page checks")), "pageChecks");
    auto* form = new QFormLayout(group);
    form->addRow(tr("The page must contain:"), mustContain);
    form->addRow(tr("The page must not contain:"), mustNotContain);
    form->addRow(contentRegex);
    form->addRow(contentIgnoreCase);
    form->addRow(tr("Warn before the site's certificate expires:"), certWarnDays);
    form->addRow(tr("Warn when the answer takes longer than:"), slowSeconds);
    // The empty label sets this box under the seconds, as the second half of the same rule.
    form->addRow(QString(), slowTimes);

    // Looks under the group, which has no parent yet. Ranges and decimals are set before this,
    // since a spin box fits a value to the limits it has when the value arrives.
    ShowOptions(PageCheckOptionKeys(), current, group);
    return group;
}

// Looks under the whole dialog, so the group must already be placed in it, and its control names
// must not be used again elsewhere in the dialog.
PageCheckRules AlertOptionsDialog::pageChecks() const
{
    return ShownOptions(PageCheckOptionKeys(), this);
}

// Checks the rules as the controls show them now, saved or not. The first pattern that fails is
// the one named, so with two bad patterns the second is reported only after the first is mended.
Result<void> AlertOptionsDialog::pageChecksUsable() const
{
    const PageCheckRules r = pageChecks();
    if (const Result<void> usable = PatternUsable(r.MustContain, r.ContentRegex); !usable)
        return Failure{tr("\"The page must contain\" is not a regular expression: %1").arg(usable.why())};
    if (const Result<void> usable = PatternUsable(r.MustNotContain, r.ContentRegex); !usable)
        return Failure{tr("\"The page must not contain\" is not a regular expression: %1").arg(usable.why())};
    return {};
}
