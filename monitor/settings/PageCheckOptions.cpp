#include "monitor/settings/PageCheckOptions.h"

const std::vector<OptionKey<PageCheckRules>>& PageCheckOptionKeys()
{
    using R = PageCheckRules;
    using K = OptionKey<PageCheckRules>;
    static const std::vector<K> keys = {
        {.key = "MustContain",
         .kind = K::Text,
         .control = "mustContain",
         .written = K::WithGroup,
         .text = &R::MustContain},
        {.key = "MustNotContain",
         .kind = K::Text,
         .control = "mustNotContain",
         .written = K::WithGroup,
         .text = &R::MustNotContain},
        {.key = "ContentRegex",
         .kind = K::Flag,
         .control = "contentRegex",
         .written = K::WithGroup,
         .flag = &R::ContentRegex},
        {.key = "ContentIgnoreCase",
         .kind = K::Flag,
         .control = "contentIgnoreCase",
         .written = K::WithGroup,
         .flag = &R::ContentIgnoreCase},
        {.key = "CertWarnDays",
         .kind = K::Number,
         .control = "certWarnDays",
         .written = K::WithGroup,
         .number = &R::CertWarnDays,
         .low = 0,
         .high = CertWarnDaysMax},
        // Zero or less is no rule; a longer wait than the limit is brought down to it.
        {.key = "SlowSeconds",
         .kind = K::Decimal,
         .control = "slowSeconds",
         .written = K::WithGroup,
         .decimal = &R::SlowSeconds,
         .low = 0,
         .high = int(SlowSecondsMax)},
        {.key = "SlowTimes",
         .kind = K::Number,
         .control = "slowTimes",
         .written = K::WithGroup,
         .number = &R::SlowTimes,
         .low = SlowTimesMin,
         .high = SlowTimesMax},
    };
    return keys;
}

PageCheckRules PageCheckOptionsFromTexts(const StoredOptionText& stored)
{
    return OptionsFromTexts(PageCheckOptionKeys(), stored);
}

QList<QPair<QString, QString>> PageCheckOptionsTexts(const PageCheckRules& rules)
{
    return OptionsTexts(PageCheckOptionKeys(), rules);
}

bool PageCheckOptionsToSave(const PageCheckRules& rules, const StoredOptionText& stored)
{
    return !OptionTextsToWrite(PageCheckOptionKeys(), rules, stored).isEmpty();
}

PageCheckRules LoadPageCheckOptions()
{
    return LoadOptions(PageCheckOptionKeys());
}

Result<void> SavePageCheckOptions(const PageCheckRules& rules)
{
    return SaveOptions(PageCheckOptionKeys(), rules);
}
