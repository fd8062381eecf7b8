/*
 * Reads and writes the page check rules through one table whose rows are all written as a group.
 * Loading goes one step beyond the shared reader: once the rules are complete, patterns meant as
 * regular expressions are tried and unusable ones reported. That step reports and changes nothing
 * in the rules.
 */
#include "monitor/settings/PageCheckOptions.h"

#include "monitor/rules/ContentCheck.h"

const std::vector<OptionKey<PageCheckRules>>& PageCheckOptionKeys()
{
    using R = PageCheckRules;
    using K = OptionKey<PageCheckRules>;
    // With WithGroup a row counts as chosen when the rules as a whole differ from their defaults,
    // so changing SlowTimes alone writes all seven keys. The two patterns are not trimmed, as a
    // blank at either end may be part of what is searched for. Out of range values differ by kind:
    // a CertWarnDays of -3 is clamped to 0, while a SlowSeconds of -1 leaves the default.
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
        // Zero is no rule; a longer wait than the limit is brought down to it.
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
    // The whole table has to be read first: the patterns come before ContentRegex in it, and that
    // flag decides whether they are regular expressions at all.
    PageCheckRules r = OptionsFromTexts(PageCheckOptionKeys(), stored);
    // A pattern that is no regular expression is named once here; every check then says it cannot be
    // evaluated.
    if (r.ContentRegex) {
        // Each pattern is paired with its key so that the message can name the setting it came
        // from.
        const std::pair<const char*, QString> patterns[] = {{"MustContain", r.MustContain},
                                                            {"MustNotContain", r.MustNotContain}};
        // Both patterns are tried, so two unusable ones give two messages.
        for (const auto& [key, pattern] : patterns)
            if (const Result<void> usable = PatternUsable(pattern, true); !usable)
                SayOptionNotUnderstood(
                    QLatin1String(key), pattern,
                    QStringLiteral("nothing (it is not a regular expression: %1; every check "
                                   "says it could not be evaluated)")
                        .arg(usable.why()));
    }
    // An unusable pattern is still in the rules as it was stored.
    return r;
}

QList<QPair<QString, QString>> PageCheckOptionsTexts(const PageCheckRules& rules)
{
    // Gives the text of every key, chosen or not; SavePageCheckOptions instead filters them
    // through OptionTextsToWrite.
    return OptionsTexts(PageCheckOptionKeys(), rules);
}

PageCheckRules LoadPageCheckOptions()
{
    // LoadOptions would read the same rows but leave out the pattern check, so the load goes
    // through PageCheckOptionsFromTexts.
    return PageCheckOptionsFromTexts(StoredOption);
}

Result<void> SavePageCheckOptions(const PageCheckRules& rules)
{
    return SaveOptions(PageCheckOptionKeys(), rules);
}
