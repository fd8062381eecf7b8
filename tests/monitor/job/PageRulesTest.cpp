/*
 * Checks how a fetched page, its certificate and its answer times are judged, with no network
 * involved: pages are byte arrays, moments are passed in and answers are plain numbers. Page cases
 * go through rules() and verdict(), which feed a ContentCheck in pieces and compare its closing
 * sentence with the expected one, empty for a pass. The certificate and slow-answer tests take one
 * object through a series of calls, because what it remembers decides whether it warns again.
 * Charset detection is also tested on its own, through BodyCharset::Of.
 */
#include "monitor/rules/BodyCharset.h"
#include "monitor/rules/CertificateWatch.h"
#include "monitor/rules/ContentCheck.h"
#include "monitor/rules/SlowSpell.h"

#include <QTimeZone>
#include <gtest/gtest.h>

namespace
{

// An empty text sets no demand: ForbiddenTextAbsent passes {} as `must` and still expects a pass.
// Both flags apply to the two texts together, so one case cannot mix an expression with a plain
// text.
PageCheckRules rules(const QString& must, const QString& mustNot, bool regex = false, bool ignoreCase = false)
{
    PageCheckRules r;
    r.MustContain = must;
    r.MustNotContain = mustNot;
    r.ContentRegex = regex;
    r.ContentIgnoreCase = ignoreCase;
    return r;
}

// Feeds the page in pieces of `piece` bytes, so a match that straddles two pieces is looked for too.
QString verdict(const PageCheckRules& r, const QByteArray& page, const QString& contentType = {},
                qsizetype piece = 3, bool cut = false)
{
    // A fresh check for every call, so nothing carries over from one piece size to the next.
    ContentCheck check(r, contentType);
    // `piece` must be above zero, or the loop never advances. The last piece is clipped: 10 bytes
    // in pieces of 3 go in as 3, 3, 3 and 1. An empty page makes no Feed call, so EmptyPage also
    // covers a verdict without input.
    for (qsizetype at = 0; at < page.size(); at += piece)
        check.Feed(QByteArrayView(page).sliced(at, qMin(piece, page.size() - at)));
    return check.Verdict(cut);
}

struct ContentCase {
    const char* name;
    PageCheckRules rules;
    // A literal converted to QByteArray ends at its first zero byte. The UTF-16 pages contain zero
    // bytes and are therefore built with an explicit length: 2 bytes of mark and 4 letters of 2
    // bytes make 10.
    QByteArray page;
    const char* contentType;
    const char* reason; // empty: the page passes
};

// The parameterised cases run under the suite name Pages/ContentRules. The plain
// TEST(ContentRules, ...) tests further down share only the word: they form a suite of their own
// and do not use this fixture.
class ContentRules : public ::testing::TestWithParam<ContentCase>
{
};

TEST_P(ContentRules, JudgeThePageAsItComesInPieces)
{
    const ContentCase& c = GetParam();
    // Single bytes put a boundary inside every multi-byte character and every match. Pieces of 3
    // shift the boundaries, and 4096 is larger than any page listed below, so the page arrives
    // whole. The verdict must be the same for all three.
    for (const qsizetype piece : {qsizetype(1), qsizetype(3), qsizetype(4096)})
        EXPECT_EQ(verdict(c.rules, c.page, QString::fromLatin1(c.contentType), piece),
                  QString::fromUtf8(c.reason))
            << "pieces of " << piece;
}

// `reason` is compared in full, so a changed word in a message breaks its cases. The last argument
// turns `name` into the test's name, which googletest requires to be unique and free of spaces.
// Some literals are split after a hex escape because the next letter is itself a hex digit: \xbf
// followed directly by C would be read as one longer escape.
INSTANTIATE_TEST_SUITE_P(
    Pages, ContentRules,
    ::testing::Values(
        ContentCase{"TextFound", rules("Welcome", {}), "<p>Welcome to the shop</p>", "", ""},
        ContentCase{"TextMissing", rules("Welcome", {}), "<p>Error establishing a database connection</p>",
                    "", "the page does not contain \"Welcome\""},
        ContentCase{"CaseMatters", rules("welcome", {}), "Welcome", "",
                    "the page does not contain \"welcome\""},
        ContentCase{"CaseIgnored", rules("welcome", {}, false, true), "WELCOME", "", ""},
        ContentCase{"ForbiddenTextFound", rules({}, "database connection"),
                    "Error establishing a database connection", "",
                    "the page contains \"database connection\""},
        ContentCase{"ForbiddenTextAbsent", rules({}, "database connection"), "All is well", "", ""},
        ContentCase{"BothRules", rules("shop", "Error"), "Welcome to the shop", "", ""},
        ContentCase{"TextIsNotAnExpression", rules("a.c", {}), "abc", "",
                    "the page does not contain \"a.c\""},
        ContentCase{"RegexFound", rules("Order #[0-9]+ shipped", {}, true), "Order #12345 shipped", "", ""},
        ContentCase{"RegexMissing", rules("Order #[0-9]+ shipped", {}, true), "Order #abc shipped", "",
                    "the page does not contain \"Order #[0-9]+ shipped\""},
        ContentCase{"RegexIgnoringCase", rules("order #\\d+", {}, true, true), "ORDER #7", "", ""},
        ContentCase{"AnchorOnlyAtThePageStart", rules("^shop", {}, true), "Welcome to the shop", "",
                    "the page does not contain \"^shop\""},
        ContentCase{"AnchorAtThePageStart", rules("^Welcome", {}, true), "Welcome to the shop", "", ""},
        ContentCase{"EndAnchorOnlyAtThePageEnd", rules("Welcome$", {}, true), "Welcome to the shop", "",
                    "the page does not contain \"Welcome$\""},
        ContentCase{"DeclaredLatin1", rules("Café", {}), "Caf\xe9 ouvert", "text/html; charset=ISO-8859-1",
                    ""},
        ContentCase{"Utf8WhenNoneDeclared", rules("Café", {}), "Caf\xc3\xa9 ouvert", "text/html", ""},
        ContentCase{"QuotedCharset", rules("Café", {}), "Caf\xe9", "text/html; charset=\"windows-1252\"", ""},
        ContentCase{"UnknownCharsetReadAsUtf8", rules("Café", {}), "Caf\xc3\xa9",
                    "text/html; charset=x-nonesuch", ""},
        // A Latin-1 page served as UTF-8: the stray byte is a replacement character, and the letter
        // after it stays, also where the page was cut into pieces right after the stray byte.
        ContentCase{"AStrayByteKeepsTheLetterAfterIt", rules("s et th", {}), "caf\xe9s et th\xe9",
                    "text/html", ""},
        ContentCase{"AByteOrderMarkIsNotText", rules("^Welcome", {}, true), "\xef\xbb\xbfWelcome",
                    "text/html", ""},
        // Only the page's first mark is dropped: one further on is text, wherever a piece begins.
        // A broken sequence cut off by the next character's lead is marked, not lost, wherever the
        // pieces end: the text after it keeps its place.
        ContentCase{"ABrokenSequenceBeforeALeadIsMarked", rules("a\xef\xbf\xbd\xdb\xbd", {}),
                    "xa\xea\xdb\xbd", "text/html", ""},
        ContentCase{"AMarkWithinThePageIsText",
                    rules("b\xef\xbb\xbf"
                          "c",
                          {}),
                    "ab\xef\xbb\xbf"
                    "cd",
                    "text/html", ""},
        ContentCase{"EmptyPage", rules("Welcome", {}), "", "", "the page does not contain \"Welcome\""},
        // The charset as a browser finds it: the byte-order mark, the header, a <meta>, else UTF-8.
        ContentCase{"Utf16LeByItsMark", rules("Café", {}),
                    QByteArray("\xff\xfe"
                               "C\0a\0f\0\xe9\0",
                               10),
                    "text/html", ""},
        ContentCase{"Utf16BeByItsMark", rules("Café", {}),
                    QByteArray("\xfe\xff"
                               "\0C\0a\0f\0\xe9",
                               10),
                    "", ""},
        ContentCase{"MarkBeforeTheHeader", rules("Café", {}),
                    "\xef\xbb\xbf"
                    "Caf\xc3\xa9",
                    "text/html; charset=iso-8859-1", ""},
        ContentCase{"MetaCharset", rules("Café", {}), "<head><meta charset=\"iso-8859-1\"></head>Caf\xe9", "",
                    ""},
        ContentCase{"MetaHttpEquiv", rules("Café", {}),
                    "<META HTTP-EQUIV='content-type' CONTENT='text/html; charset=windows-1252'>Caf\xe9",
                    "text/html", ""},
        ContentCase{"HeaderBeforeMeta", rules("Café", {}), "<meta charset=iso-8859-1>Caf\xc3\xa9",
                    "text/html; charset=utf-8", ""},
        ContentCase{"MetaInACommentDeclaresNothing", rules("Café", {}),
                    "<!-- <meta charset=iso-8859-1> -->Caf\xc3\xa9", "", ""},
        ContentCase{"MetaBeyondTheFirstKiB", rules("Café", {}),
                    QByteArray(1100, ' ') + "<meta charset=iso-8859-1>Caf\xc3\xa9", "", ""},
        ContentCase{"MetaSayingUtf16IsUtf8", rules("Café", {}), "<meta charset=utf-16>Caf\xc3\xa9", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ContentRules, APageReadOnlyInPartSaysSo)
{
    // The note about the part read hangs on the `cut` flag, not on a byte count: six bytes are fed
    // here and it still appears. It belongs to a missing text, which the unread rest might have
    // held.
    EXPECT_EQ(verdict(rules("Welcome", {}), "filler", {}, 3, true),
              "the page does not contain \"Welcome\" (only its first 10 MiB were read)");
    // Found in the part read: the rest cannot undo it.
    EXPECT_EQ(verdict(rules({}, "Error"), "Error", {}, 3, true), "the page contains \"Error\"");
}

TEST(ContentRules, ALongPageKeepsOnlyWhatAMatchNeeds)
{
    // A long page without the text, then the text across a piece boundary.
    QByteArray page(3 * 1024 * 1024, 'x');
    page += "Welcome";
    // Qt treats a null string and an empty one as equal, so QString() stands for a pass here. The
    // same page is then searched by expression, since plain text and expressions both have to cope
    // with a page that arrives in many pieces.
    EXPECT_EQ(verdict(rules("Welcome", {}), page, {}, 64 * 1024 + 3), QString());
    EXPECT_EQ(verdict(rules("Wel+come", {}, true), page, {}, 64 * 1024 + 3), QString());
}

TEST(ContentRules, AnExpressionThatCannotBeReadIsRefusedWithItsReason)
{
    // The unclosed bracket is an error only when the text is read as an expression. As plain text
    // the same characters can be searched for, so the second call must accept them.
    EXPECT_FALSE(PatternUsable(QStringLiteral("Order #[0-9"), true).ok());
    EXPECT_TRUE(PatternUsable(QStringLiteral("Order #[0-9"), false).ok());
}

struct UnanswerableCase {
    const char* name;
    PageCheckRules rules;
    qsizetype pageBytes; // of "ab" repeated
    const char* reason;
};

class UnanswerableContentRules : public ::testing::TestWithParam<UnanswerableCase>
{
};

// An expression the engine gives up on, or one that is no expression at all, says nothing of the page:
// the check fails as one that could not be evaluated, never as "does not contain" nor as a pass.
TEST_P(UnanswerableContentRules, FailAsNotEvaluated)
{
    const UnanswerableCase& c = GetParam();
    QByteArray page;
    // The size is reserved up front because the loop below adds two bytes at a time. The sizes
    // used are even, so the page ends exactly on `pageBytes`; an odd one would be passed by one
    // byte.
    page.reserve(c.pageBytes);
    while (page.size() < c.pageBytes)
        page += "ab";
    // Pieces of 64 KiB: a page of 4 << 20 bytes arrives in 64 of them, one of 4096 bytes in a
    // single one.
    EXPECT_EQ(verdict(c.rules, page, {}, 64 * 1024), QString::fromUtf8(c.reason));
}

// The pages hold only a and b, so (?:a|b)*c can never match. What differs is the length: over 4
// MiB the engine gives up and the check is reported as not evaluated, while over 4096 bytes it
// finishes and the plain "does not contain" is right. Both rules are tried, because giving up on a
// forbidden text must not read as its absence.
INSTANTIATE_TEST_SUITE_P(
    Pages, UnanswerableContentRules,
    ::testing::Values(
        UnanswerableCase{"MustContainBeyondTheEnginesLimits", rules("(?:a|b)*c", {}, true), 4 << 20,
                         "the page check could not be evaluated: the regular expression \"(?:a|b)*c\" is "
                         "beyond the match engine's limits on this page"},
        UnanswerableCase{"MustNotContainBeyondTheEnginesLimits", rules({}, "(?:a|b)*c", true), 4 << 20,
                         "the page check could not be evaluated: the regular expression \"(?:a|b)*c\" is "
                         "beyond the match engine's limits on this page"},
        UnanswerableCase{"MustContainThatIsNoExpression", rules("Order #[0-9", {}, true), 16,
                         "the page check could not be evaluated: \"Order #[0-9\" is not a regular "
                         "expression: missing terminating ] for character class"},
        UnanswerableCase{"MustNotContainThatIsNoExpression", rules({}, "Order #[0-9", true), 16,
                         "the page check could not be evaluated: \"Order #[0-9\" is not a regular "
                         "expression: missing terminating ] for character class"},
        UnanswerableCase{"WithinTheLimitsItIsAnswered", rules("(?:a|b)*c", {}, true), 4096,
                         "the page does not contain \"(?:a|b)*c\""}),
    [](const auto& info) { return std::string(info.param.name); });

// A fixed moment in UTC, where a day is always 86400 seconds. With a local time, a change to or
// from summer time could make addDays() and the second counts below disagree.
const QDateTime start(QDate(2026, 3, 14), QTime(9, 0), Qt::UTC);

TEST(CertificateDays, CountedAsAPersonCountsThem)
{
    // Whole days remaining: 3 days and 1 hour is 3 days, a minute short of 3 days is 2.
    const struct {
        // Seconds from `start` to the certificate's end, negative once it has ended. An hour past
        // the end still counts as 0 days, so the day count alone cannot tell a last day from an
        // expired certificate.
        qint64 seconds;
        int days;
    } rows[] = {
        {3 * 86400 + 3600, 3}, {3 * 86400, 3}, {3 * 86400 - 60, 2}, {86400, 1}, {3600, 0}, {-3600, 0},
    };
    for (const auto& row : rows)
        EXPECT_EQ(CertificateDaysLeft({start.addSecs(row.seconds)}, start), row.days) << row.seconds;
    // The chain's first end counts, wherever it stands in the chain.
    EXPECT_EQ(CertificateDaysLeft({start.addDays(40), start.addSecs(5 * 86400 - 1)}, start), 4);
    // One day is singular, and zero has its own wording, because a certificate with 0 whole days
    // left may still have hours to run.
    EXPECT_EQ(CertificateEndsText(3), "certificate ends in 3 days");
    EXPECT_EQ(CertificateEndsText(1), "certificate ends in 1 day");
    EXPECT_EQ(CertificateEndsText(0), "certificate ends in less than a day");
    EXPECT_EQ(CertificateEndsBrief(3), "cert: 3 d");
    EXPECT_EQ(CertificateEndsBrief(0), "cert: < 1 d");
}

TEST(CertificateWatch, OneWarningAtTheChosenDayAndOneAtTheLastOverFortyDays)
{
    const QDateTime end = start.addDays(40);
    CertificateWatch watch;
    QStringList warnings;
    QStringList shownDays;
    bool expired = false;
    QString reason;
    // A check every hour for forty days and a bit.
    for (int hour = 0; hour <= 41 * 24; ++hour) {
        // The same object sees all 985 hourly checks, since it must remember what it has already
        // warned about. The 10 is the chosen number of days. The loop runs 24 hours past the end,
        // so expiry is reached as well.
        const CertificateWatch::Step step = watch.Observe({end}, start.addSecs(hour * 3600), 10);
        if (!step.warning.isEmpty())
            warnings << QStringLiteral("%1: %2").arg(hour / 24).arg(step.warning);
        if (!step.shown.isEmpty() && !shownDays.contains(step.shown))
            shownDays << step.shown;
        // Only the first expired step supplies the reason; later ones leave it as it is.
        if (step.expired && !expired) {
            expired = true;
            reason = step.reason;
        }
    }
    ASSERT_EQ(warnings.size(), 2) << warnings.join(u'\n').toStdString();
    // The first warning comes at hour 697, the first with fewer than 11 full days left: 263 hours
    // are 10 days and 23 hours, and 697 / 24 gives 29. The second comes at hour 913 with 47 hours
    // left, and 913 / 24 gives 38. The text after "(on " is not compared in full.
    EXPECT_TRUE(warnings[0].startsWith("29: certificate ends in 10 days (on ")) << warnings[0].toStdString();
    EXPECT_TRUE(warnings[1].startsWith("38: certificate ends in 1 day (on ")) << warnings[1].toStdString();
    EXPECT_EQ(shownDays.size(), 11) << "10 days down to 1, then less than a day";
    EXPECT_EQ(shownDays.last(), "certificate ends in less than a day");
    EXPECT_TRUE(expired);
    // The reason names the end in local time, so the expected date is converted too and the test
    // holds in any time zone.
    EXPECT_EQ(reason,
              QStringLiteral("certificate expired on %1").arg(end.toLocalTime().toString("MM/dd/yyyy")));
}

TEST(CertificateWatch, FirstSeenOnItsLastDayWarnsOnce)
{
    CertificateWatch watch;
    // With one hour left, both the chosen day and the last day are already behind. They must give
    // one warning together, and the check a minute later must stay silent.
    EXPECT_TRUE(watch.Observe({start.addSecs(3600)}, start, 10)
                    .warning.startsWith("certificate ends in less than a day"));
    EXPECT_TRUE(watch.Observe({start.addSecs(3600)}, start.addSecs(60), 10).warning.isEmpty());
}

TEST(CertificateWatch, ARenewedCertificateIsWatchedAfresh)
{
    CertificateWatch watch;
    // Three days left with a limit of 3 warns at once: the limit itself is included.
    EXPECT_FALSE(watch.Observe({start.addDays(3)}, start, 3).warning.isEmpty());
    const CertificateWatch::Step renewed = watch.Observe({start.addDays(90)}, start.addSecs(60), 3);
    EXPECT_TRUE(renewed.warning.isEmpty());
    EXPECT_TRUE(renewed.shown.isEmpty());
    // The new end has 3 days left on day 87. The warning given for the old certificate must not
    // silence this one, so the memory has to follow the end date.
    EXPECT_FALSE(watch.Observe({start.addDays(90)}, start.addDays(87), 3).warning.isEmpty());
}

TEST(CertificateWatch, OffSaysNothing)
{
    CertificateWatch watch;
    // A limit of 0 switches the watch off altogether: this certificate ended a minute ago, yet not
    // even `expired` is set.
    const CertificateWatch::Step step = watch.Observe({start.addSecs(-60)}, start, 0);
    EXPECT_TRUE(step.warning.isEmpty());
    EXPECT_FALSE(step.expired);
}

TEST(SlowSpell, OneWarningPerSpellWithTheMeasuredTimes)
{
    SlowSpell spell;
    // With a limit of 5 s and 3 in a row, the first three answers warn. 9000 and 8000 prolong the
    // same spell in silence, 1000 ends it, and the last three make a new one.
    const std::vector<int64_t> answers = {6200, 7000, 5400, 9000, 8000, 1000, 6000, 6500, 6100};
    QStringList warnings;
    for (const int64_t ms : answers)
        if (const QString w = spell.Answer(ms, 5, 3); !w.isEmpty())
            warnings << w;
    ASSERT_EQ(warnings.size(), 2);
    EXPECT_EQ(warnings[0], "the answer took longer than 5 s 3 times in a row: 6.2 s, 7.0 s, 5.4 s");
    EXPECT_EQ(warnings[1], "the answer took longer than 5 s 3 times in a row: 6.0 s, 6.5 s, 6.1 s");
}

TEST(SlowSpell, AFastAnswerEndsTheSpellBeforeItWarns)
{
    SlowSpell spell;
    // Had the 5000 been counted as slow or merely ignored, the second or third call would have
    // completed a pair and warned. All three stay empty because 5000 resets the count.
    EXPECT_TRUE(spell.Answer(6000, 5, 2).isEmpty());
    EXPECT_TRUE(spell.Answer(5000, 5, 2).isEmpty()); // exactly the limit is not slower than it
    EXPECT_TRUE(spell.Answer(6000, 5, 2).isEmpty());
    // The limit may change between two answers: the 6000 counted under 5 s still belongs to the
    // spell when 5001 is judged against 1.5 s. The message names the limit of the current call,
    // and 5001 ms is shown as 5.0 s.
    EXPECT_EQ(spell.Answer(5001, 1.5, 2), "the answer took longer than 1.5 s 2 times in a row: 6.0 s, 5.0 s");
    // With a count of 1 there is no row to speak of, so the message is shorter and gives the
    // single time.
    EXPECT_EQ(SlowSpell().Answer(2500, 2, 1), "the answer took longer than 2 s: 2.5 s");
}

} // namespace

namespace
{

struct CharsetCase {
    const char* name;
    // The start of the body. These literals also end at their first zero byte, so Utf16BeMark
    // holds just its two mark bytes, which are enough to settle the charset.
    QByteArray first;
    const char* contentType;
    const char* charset;
    // Length of the byte-order mark found, 0 when the charset came from elsewhere.
    qsizetype bomBytes;
};

class Charsets : public ::testing::TestWithParam<CharsetCase>
{
};

TEST_P(Charsets, AsABrowserFindsIt)
{
    const CharsetCase& c = GetParam();
    const BodyCharset::Found found = BodyCharset::Of(c.first, QString::fromLatin1(c.contentType));
    EXPECT_EQ(found.charset, QString::fromLatin1(c.charset));
    EXPECT_EQ(found.bomBytes, c.bomBytes);
}

// The rows set the sources against each other: a mark beats the header in Utf8Mark, the header
// beats a meta tag in Header, and utf-8 remains when nothing is declared. A label is also mapped
// to the charset browsers use for it, so ISO-8859-1 gives windows-1252. A meta tag counts only
// when it is closed, and its `content` only beside an http-equiv.
INSTANTIATE_TEST_SUITE_P(
    Pages, Charsets,
    ::testing::Values(
        CharsetCase{"Nothing", "<p>hi</p>", "text/html", "utf-8", 0},
        CharsetCase{"Utf8Mark", "\xef\xbb\xbfhi", "text/html; charset=latin1", "utf-8", 3},
        CharsetCase{"Utf16LeMark", "\xff\xfeh\0", "", "utf-16le", 2},
        CharsetCase{"Utf16BeMark", "\xfe\xff\0h", "", "utf-16be", 2},
        CharsetCase{"Latin1IsWindows1252", "hi", "text/html; charset=ISO-8859-1", "windows-1252", 0},
        CharsetCase{"Header", "<meta charset=koi8-r>", "text/html;charset=\"shift_jis\"", "shift_jis", 0},
        CharsetCase{"MetaUnquoted", "<html><meta charset=koi8-r>", "text/html", "koi8-r", 0},
        CharsetCase{"MetaSingleQuoted", "<meta name=x charset='koi8-r'/>", "", "koi8-r", 0},
        CharsetCase{"MetaContentWithoutHttpEquivIsNothing", "<meta content=\"text/html; charset=koi8-r\">",
                    "", "utf-8", 0},
        CharsetCase{"MetaHttpEquivFirstThenContent",
                    "<meta http-equiv=Content-Type content=\"text/html; charset=koi8-r\">", "", "koi8-r", 0},
        CharsetCase{"MetadataIsNoMeta", "<metadata charset=koi8-r>", "", "utf-8", 0},
        CharsetCase{"UnclosedTag", "<meta charset=koi8-r", "", "utf-8", 0}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
