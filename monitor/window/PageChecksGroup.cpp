// The Alert Options dialog's group of page checks: what the page must or must not contain, the
// certificate's warning and slow answers.

#include "monitor/window/AlertOptionsDialog.h"

#include "monitor/rules/ContentCheck.h"
#include "monitor/settings/PageCheckOptions.h"
#include "monitor/window/OptionControls.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QSpinBox>

namespace
{

template <class W> W* named(W* widget, const char* name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

} // namespace

QWidget* AlertOptionsDialog::buildPageChecksGroup(const PageCheckRules& current)
{
    m_mustContain = named(new QLineEdit, "mustContain");
    m_mustContain->setPlaceholderText(tr("No rule"));
    m_mustNotContain = named(new QLineEdit, "mustNotContain");
    m_mustNotContain->setPlaceholderText(tr("No rule"));
    m_contentRegex = named(new QCheckBox(tr("Both are regular expressions")), "contentRegex");
    m_contentIgnoreCase = named(new QCheckBox(tr("Upper and lower case are the same")), "contentIgnoreCase");
    m_certWarnDays = named(new QSpinBox, "certWarnDays");
    m_certWarnDays->setRange(0, CertWarnDaysMax);
    m_certWarnDays->setSpecialValueText(tr("Off"));
    m_certWarnDays->setSuffix(tr(" days"));
    m_slowSeconds = named(new QDoubleSpinBox, "slowSeconds");
    m_slowSeconds->setRange(0, SlowSecondsMax);
    m_slowSeconds->setDecimals(1);
    m_slowSeconds->setSpecialValueText(tr("Off"));
    m_slowSeconds->setSuffix(tr(" s"));
    m_slowTimes = named(new QSpinBox, "slowTimes");
    m_slowTimes->setRange(SlowTimesMin, SlowTimesMax);
    m_slowTimes->setSuffix(tr(" times in a row"));

    auto* group = named(new QGroupBox(tr("Page checks")), "pageChecks");
    auto* form = new QFormLayout(group);
    form->addRow(tr("The page must contain:"), m_mustContain);
    form->addRow(tr("The page must not contain:"), m_mustNotContain);
    form->addRow(m_contentRegex);
    form->addRow(m_contentIgnoreCase);
    form->addRow(tr("Warn before the site's certificate expires:"), m_certWarnDays);
    form->addRow(tr("Warn when the answer takes longer than:"), m_slowSeconds);
    form->addRow(QString(), m_slowTimes);

    ShowOptions(PageCheckOptionKeys(), current, group);
    return group;
}

PageCheckRules AlertOptionsDialog::pageChecks() const
{
    return ShownOptions(PageCheckOptionKeys(), this);
}

Result<void> AlertOptionsDialog::pageChecksUsable() const
{
    const PageCheckRules r = pageChecks();
    if (const Result<void> usable = PatternUsable(r.MustContain, r.ContentRegex); !usable)
        return Failure{tr("\"The page must contain\" is not a regular expression: %1").arg(usable.why())};
    if (const Result<void> usable = PatternUsable(r.MustNotContain, r.ContentRegex); !usable)
        return Failure{tr("\"The page must not contain\" is not a regular expression: %1").arg(usable.why())};
    return {};
}
