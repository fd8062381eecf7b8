/*
 * The translations and quotings the export relies on are tested directly, without files. For POSIX
 * patterns the table holds no expected verdicts: each page is judged by the original rule and by
 * its translation in the C library's matcher, and the two must agree. Rules that cannot be carried
 * over must be refused with a reason. The quoting functions are compared with exact strings.
 */
#include "monitor/outbound/ExportQuoting.h"

#include <QRegularExpression>
#include <gtest/gtest.h>
#include <regex.h>

using namespace ExportQuoting;

namespace
{

// What monit does with a content rule: the C library's POSIX matcher, extended syntax.
bool posixMatches(const QString& ere, const QString& text)
{
    regex_t re;
    // No REG_ICASE is passed, so a rule that ignores case must have that written into the
    // translated pattern. A pattern that does not compile looks like one that does not match,
    // which is why the test asks posixCompiles first.
    if (regcomp(&re, ere.toUtf8().constData(), REG_EXTENDED | REG_NOSUB) != 0)
        return false;
    const bool found = regexec(&re, text.toUtf8().constData(), 0, nullptr, 0) == 0;
    regfree(&re);
    return found;
}

bool posixCompiles(const QString& ere)
{
    regex_t re;
    const bool ok = regcomp(&re, ere.toUtf8().constData(), REG_EXTENDED | REG_NOSUB) == 0;
    // A pattern is freed only if it compiled, since regcomp leaves nothing valid behind on
    // failure.
    if (ok)
        regfree(&re);
    return ok;
}

// What Tavisent does with the same rule.
bool tavisentMatches(const QString& rule, bool isRegex, bool ignoreCase, const QString& text)
{
    // A plain rule is looked for as it stands, so "$5 (net)" has no special characters here and
    // its translation must escape them.
    if (!isRegex)
        return text.contains(rule, ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive);
    QRegularExpression re(rule, ignoreCase ? QRegularExpression::CaseInsensitiveOption
                                           : QRegularExpression::NoPatternOption);
    return re.match(text).hasMatch();
}

struct EreRow {
    const char* rule;
    bool regex;
    bool ignoreCase;
    // A shorter list is filled up with nullptr, at which the test stops.
    const char* texts[4]; // pages to judge, up to four
};

// Pages are chosen to fall on both sides of a rule: with "a{2,3}b", "aab" and "xaaab" match and
// "ab" does not. In "[]a-]+z" the first bracket and the last hyphen are ordinary members of the
// class.
const EreRow kTranslated[] = {
    {"Order #\\d+ shipped",
     true,
     false,
     {"Order #12345 shipped", "Order #x shipped", "Order # shipped", nullptr}},
    {"a\\sb\\Sc", true, false, {"a bxc", "a\tb c", "ab c", nullptr}},
    {"\\w+@\\W", true, false, {"me_1@!", "@!", "me@a", nullptr}},
    {"(?:up|ok)$", true, false, {"status: ok", "status: okay", "UP", nullptr}},
    {"(?i)welcome", true, false, {"WELCOME", "Welcome", "welkome", nullptr}},
    {"welcome [a-c]\\d", true, true, {"WELCOME B7", "welcome c0", "welcome d1", nullptr}},
    {"[^\\d\\s]x", true, false, {"ax", "1x", " x", nullptr}},
    {"[]a-]+z", true, false, {"]z", "-z", "bz", nullptr}},
    {R"(v\.1\.\(beta\))", true, false, {"v.1.(beta)", "vx1x(beta)", "v.1.beta", nullptr}},
    {"a{2,3}b", true, false, {"aab", "ab", "xaaab", nullptr}},
    {"price: $5 (net) [a] {b} ^c\\d|*+?.",
     false,
     false,
     {"price: $5 (net) [a] {b} ^c\\d|*+?.", "price: 5", nullptr, nullptr}},
    {"Café", false, true, {"CAFÉ", "café", "cafe", nullptr}},
    {"quote \" and '", false, false, {"quote \" and '", "quote and", nullptr, nullptr}},
};

TEST(PosixEre, JudgesThePagesAsTavisentDoes)
{
    for (const EreRow& row : kTranslated) {
        QString why;
        const std::optional<QString> ere =
            PosixEre(QString::fromUtf8(row.rule), row.regex, row.ignoreCase, &why);
        ASSERT_TRUE(ere) << row.rule << ": " << why.toStdString();
        ASSERT_TRUE(posixCompiles(*ere)) << row.rule << " -> " << ere->toStdString();
        for (const char* text : row.texts) {
            if (!text)
                break;
            const QString page = QString::fromUtf8(text);
            // Compares two verdicts, so a page that neither side matches is as good a check as one
            // that both match.
            EXPECT_EQ(posixMatches(*ere, page),
                      tavisentMatches(QString::fromUtf8(row.rule), row.regex, row.ignoreCase, page))
                << row.rule << " -> " << ere->toStdString() << " on \"" << text << "\"";
        }
    }
}

TEST(PosixEre, SaysWhyWhatPosixCannotSay)
{
    // The second text is a part of the reason that must be given. An inline flag is refused in the
    // middle of a rule, as in "x(?i)y", though the table above accepts one at the start.
    const std::pair<const char*, const char*> rows[] = {
        {"Welcome(?= to)", "look-around"},
        {"(a)\\1", "back-reference"},
        {"a.*?b", "lazy"},
        {"a++", "possessive"},
        {"\\bword\\b", "\\b"},
        {"x(?i)y", "inline flag"},
        {"tab\\t", "\\t"},
        {"(open", "parenthesis"},
        {"close)", "parenthesis"},
        {"[[:x]y", "\"[:\" inside a class"},
    };
    for (const auto& [rule, reason] : rows) {
        QString why;
        EXPECT_FALSE(PosixEre(QString::fromLatin1(rule), true, false, &why)) << rule;
        EXPECT_TRUE(why.contains(QLatin1String(reason))) << rule << ": " << why.toStdString();
    }
}

TEST(Re2, KnowsWhatGoCannotRead)
{
    for (const char* rule : {"a(?=b)", "a(?!b)", "(?<=a)b", "(?<!a)b", "(a)\\1", "(?>a)", "a*+"})
        EXPECT_FALSE(Re2CanRead(QString::fromLatin1(rule))) << rule;
    // Some of these also begin with "(?", so that alone must not be taken for look-around.
    for (const char* rule : {"(?i)a+b", "(?:a|b)", "\\d{2,3}", "^a$", "(?m)^x"})
        EXPECT_TRUE(Re2CanRead(QString::fromLatin1(rule))) << rule;
}

TEST(Quoting, EachSyntaxKeepsTheTextWhole)
{
    // Quote and backslash get a backslash, line feed and tab their short forms, and the byte 1
    // becomes \x01. The dashes and the # need nothing inside quotes.
    EXPECT_EQ(Yaml(QStringLiteral("a\"b\\c\nd\te\x01---#")),
              QStringLiteral("\"a\\\"b\\\\c\\nd\\te\\x01---#\""));
    // The dollar is doubled against Icinga's macros, and the backslash for its strings.
    EXPECT_EQ(Icinga(QStringLiteral("/a \"b\"\\$HOME")), QStringLiteral("\"/a \\\"b\\\"\\\\$$HOME\""));
    // What a YAML reader takes for a line break or drops, and what Icinga's strings escape.
    EXPECT_EQ(Yaml(QString::fromUtf16(u"a\rb\x7f\u0085\u2028\u2029\ufeffc")),
              QStringLiteral("\"a\\rb\\x7f\\u0085\\u2028\\u2029\\ufeffc\""));
    EXPECT_EQ(Icinga(QStringLiteral("a\nb\rc\td")), QStringLiteral("\"a\\nb\\rc\\td\""));
    // The single quote ends the shell word, adds an escaped quote and opens the word again. Then
    // "$" is doubled for Nagios's macros and ";" escaped, as it would begin a comment.
    EXPECT_EQ(NagiosWord(QStringLiteral("/it's $x;y")), QStringLiteral("'/it'\\''s $$x\\;y'"));
    // A Nagios command is one line, so a line break is refused and not altered.
    EXPECT_FALSE(NagiosWord(QStringLiteral("a\nb")));
    // The text is wrapped in whichever quote it does not contain. With both kinds in it, or a line
    // break, there is no result.
    EXPECT_EQ(Monit(QStringLiteral("a'b")), QStringLiteral("\"a'b\""));
    EXPECT_EQ(Monit(QStringLiteral("a\"b")), QStringLiteral("'a\"b'"));
    EXPECT_FALSE(Monit(QStringLiteral("a\"b'c")));
    EXPECT_FALSE(Monit(QStringLiteral("a\nb")));
    // The length 5 is given so that the NUL and the c after it are part of the text.
    EXPECT_EQ(Visible(QString::fromUtf8("a\nb\0"
                                        "c",
                                        5)),
              QStringLiteral("a\\nb\\x00c"));
}

} // namespace
