// The content check: a page's bytes decoded in the charset a browser finds for them and searched, piece by
// piece, for the text or expression the user gave. However the page arrives, the verdict is the one
// a search of the whole decoded page gives.

#include "fuzz/FuzzSupport.h"
#include "monitor/rules/ContentCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::Input in(data, size);
    const uint8_t seed = in.Byte();
    const uint8_t flags = in.Byte();
    const QString contentType = QString::fromLatin1(in.Until('\n'));
    const QString pattern = QString::fromUtf8(in.Until('\n'));
    const QByteArrayView page = in.Rest();

    PageCheckRules rules;
    rules.ContentRegex = (flags & 1) != 0;
    rules.ContentIgnoreCase = (flags & 2) != 0;
    const bool must = (flags & 4) != 0;
    (must ? rules.MustContain : rules.MustNotContain) = pattern;
    if (rules.ContentRegex && !PatternUsable(pattern, true))
        return 0; // refused before any check runs

    ContentCheck check(rules, contentType);
    for (QByteArrayView piece : Fuzz::Arrivals(page, seed))
        check.Feed(piece);
    const QString verdict = check.Verdict(false);
    if (pattern.isEmpty()) {
        Fuzz::Expect(verdict.isEmpty(), "no pattern, no rule");
        return 0;
    }
    // A pattern that holds a replacement character matches a broken sequence as often as the decoder
    // marks it, which depends on how the sequence arrived (OneMarkPerFault).
    const BodyCharset::Found found =
        BodyCharset::Of(page.first(qMin(page.size(), BodyCharset::SniffBytes)), contentType);
    if (pattern.contains(QChar::ReplacementCharacter) || Fuzz::SplitMayMatter(found.charset))
        return 0;
    const bool foundPiecewise = must ? verdict.isEmpty() : !verdict.isEmpty();

    const QString whole = PageText(found.charset).Decode(page.sliced(found.bomBytes));
    const Qt::CaseSensitivity cs = rules.ContentIgnoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive;
    if (!rules.ContentRegex)
        Fuzz::Expect(foundPiecewise == whole.contains(pattern, cs),
                     "a text is found piece by piece as in the whole page");
    // An expression is searched for crashes and hangs only: the engine may give up on a hard one (its
    // match limit), on the whole page as on a piece, and Qt does not tell that from "no match".
    return 0;
}
