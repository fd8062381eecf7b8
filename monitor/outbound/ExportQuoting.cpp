/*
 * Turns text into literals that the tools' files can hold, and content rules into POSIX regular
 * expressions. The quoting functions escape what a format treats as special; NagiosWord and Monit
 * return nothing for text they have no form for, which leaves the decision to the caller. PosixEre
 * reads a rule from left to right with one index, handing single characters to ereLiteral and
 * classes to ereBracket, which moves that same index on. A construct it does not translate ends
 * the work with a reason.
 */
#include "monitor/outbound/ExportQuoting.h"

#include <QRegularExpression>

#include <algorithm>

namespace
{

bool isControl(QChar c)
{
    // Covers the ASCII controls only. U+0085 is not one of them here, so Yaml handles it by
    // itself.
    return c.unicode() < 0x20 || c.unicode() == 0x7f;
}

// The backslash escape of a quote, a backslash, a line break or a tab, which C, YAML and Icinga
// write alike; empty for any other character.
QString backslashEscape(QChar c)
{
    switch (c.unicode()) {
    case '"':
        return QStringLiteral("\\\"");
    case '\\':
        return QStringLiteral("\\\\");
    case '\n':
        return QStringLiteral("\\n");
    case '\r':
        return QStringLiteral("\\r");
    case '\t':
        return QStringLiteral("\\t");
    default:
        return {};
    }
}

// A control character as C writes it: \n, \r, \t, else \x and two hex digits.
QString controlEscape(QChar c)
{
    // Two hex digits are enough, as the callers pass only what isControl accepts, at most 0x7f:
    // the character 0x1b becomes "\x1b".
    const QString escape = backslashEscape(c);
    return escape.isEmpty() ? QStringLiteral("\\x%1").arg(uint(c.unicode()), 2, 16, QLatin1Char('0'))
                            : escape;
}

bool isAsciiLetter(QChar c)
{
    // Limited to ASCII because monit's brackets hold single bytes, and other letters take several.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// One character of the page as POSIX reads it: monit matches bytes, so a character beyond ASCII is
// grouped to keep its bytes together under a quantifier; case is folded with a class or an
// alternative.
QString ereLiteral(QChar c, bool ignoreCase)
{
    static const QString special = QStringLiteral(".[()*+?{}|$");
    // Inside a POSIX bracket a backslash is an ordinary character, so "[\]" is one literal
    // backslash.
    if (c == '\\')
        return QStringLiteral("[\\]");
    // "^" cannot stand alone in a bracket, since "[^" begins a negated class, so it gets an escape
    // instead.
    if (c == '^')
        return QStringLiteral("\\^");
    if (special.contains(c))
        return QStringLiteral("[") + c + ']';
    const QChar lower = c.toLower(), upper = c.toUpper();
    // The two cases differ only for letters, so ignoring case turns "a" into "[aA]" and leaves "7"
    // as it is.
    if (c.unicode() < 0x80)
        return ignoreCase && lower != upper ? QStringLiteral("[%1%2]").arg(lower, upper) : QString(c);
    // An alternative, because a bracket would match single bytes out of the two letters: "é"
    // becomes "(é|É)".
    if (ignoreCase && lower != upper)
        return QStringLiteral("(%1|%2)").arg(lower, upper);
    return QStringLiteral("(") + c + ')';
}

// A bracket expression of the Perl-style rule from its opening "[" at `i`; `i` ends past its "]".
std::optional<QString> ereBracket(const QString& p, qsizetype& i, bool ignoreCase, QString* why)
{
    // On failure the caller gives up at once, so the place where `i` stops matters only on
    // success.
    ++i;
    bool negated = false;
    if (i < p.size() && p[i] == '^') {
        negated = true;
        ++i;
    }
    QString items; // what goes between the brackets, "]" "^" "-" kept aside to place them where POSIX wants
    bool closeBracket = false, caret = false, dash = false;
    // False means a character beyond ASCII. The callers test for that beforehand and do not use
    // the result. With ignoreCase a letter brings its other case along: "b" adds "bB".
    auto addChar = [&](QChar c) {
        if (c.unicode() >= 0x80)
            return false;
        if (c == ']')
            closeBracket = true;
        else if (c == '^')
            caret = true;
        else if (c == '-')
            dash = true;
        else if (c == '[')
            items += QStringLiteral("[");
        else {
            items += c;
            if (ignoreCase && isAsciiLetter(c))
                items += c.isLower() ? c.toUpper() : c.toLower();
        }
        return true;
    };
    bool first = true;
    while (i < p.size()) {
        const QChar c = p[i];
        // A "]" right after "[" or "[^" is a member and does not end the class: "[]a]" holds "]"
        // and "a".
        if (c == ']' && !first) {
            ++i;
            // POSIX takes "]" as a member only in the first place, and "-" stands for itself in
            // the last: "[a\]-]" becomes "[]a-]".
            QString out = negated ? QStringLiteral("[^") : QStringLiteral("[");
            if (closeBracket)
                out += ']';
            out += items;
            if (caret)
                out += '^';
            if (dash)
                out += '-';
            if (out == QStringLiteral("[") || out == QStringLiteral("[^")) {
                *why = QStringLiteral("an empty class");
                return std::nullopt;
            }
            // "[^]" alone would read the "]" as a member.
            if (items.isEmpty() && !closeBracket && !dash && caret && !negated)
                out = QStringLiteral("\\^");
            else
                out += ']';
            return out;
        }
        first = false;
        if (c == '[' && i + 1 < p.size() && p[i + 1] == ':') {
            const qsizetype end = p.indexOf(QStringLiteral(":]"), i + 2);
            if (end < 0) {
                // Perl reads it as the two characters; POSIX as the start of a class name.
                *why = QStringLiteral("a \"[:\" inside a class without its \":]\"");
                return std::nullopt;
            }
            // A named class such as "[:alpha:]" is written alike in both dialects and is copied
            // with its "[:" and ":]".
            items += p.mid(i, end + 2 - i);
            i = end + 2;
            continue;
        }
        if (c == '\\' && i + 1 < p.size()) {
            const QChar e = p[i + 1];
            i += 2;
            // These stand inside the class already and come without brackets of their own: "[\d.]"
            // becomes "[0-9.]". \D, \S and \W end in the refusal below, as a POSIX bracket cannot
            // take a negated set as a member.
            if (e == 'd')
                items += QStringLiteral("0-9");
            else if (e == 's')
                items += QStringLiteral("[:space:]");
            else if (e == 'w')
                items += QStringLiteral("[:alnum:]_");
            else if (!e.isLetterOrNumber() && e.unicode() < 0x80 && !e.isSpace())
                addChar(e);
            else {
                *why = QStringLiteral("\\%1 inside a class").arg(e);
                return std::nullopt;
            }
            continue;
        }
        if (c.unicode() >= 0x80) {
            *why = QStringLiteral("a character beyond ASCII inside a class (monit matches bytes)");
            return std::nullopt;
        }
        // A range: both ends plain characters.
        if (i + 2 < p.size() && p[i + 1] == '-' && p[i + 2] != ']' && p[i + 2] != '\\' &&
            p[i + 2].unicode() < 0x80) {
            const QChar from = c, to = p[i + 2];
            if (from == '[' || to == '[' || from == ']' || from == '^' || from == '-' || to == '-') {
                *why = QStringLiteral("a range that POSIX reads otherwise");
                return std::nullopt;
            }
            items += from + QStringLiteral("-") + to;
            // The range is mirrored only when both ends are letters of the same case: "a-f" adds
            // "A-F", while "0-9" stays single.
            if (ignoreCase && isAsciiLetter(from) && isAsciiLetter(to) && from.isLower() == to.isLower())
                items += (from.isLower() ? from.toUpper() : from.toLower()) + QStringLiteral("-") +
                         (to.isLower() ? to.toUpper() : to.toLower());
            i += 3;
            continue;
        }
        addChar(c);
        ++i;
    }
    *why = QStringLiteral("a class without its closing bracket");
    return std::nullopt;
}

} // namespace

namespace ExportQuoting
{

bool HasControl(const QString& text)
{
    return std::any_of(text.begin(), text.end(), isControl);
}

QString Visible(const QString& text)
{
    // Meant for messages. A backslash already in the text is not doubled, so the result cannot be
    // turned back into the original.
    QString out;
    for (QChar c : text)
        out += isControl(c) ? controlEscape(c) : QString(c);
    return out;
}

QString Yaml(const QString& text)
{
    QString out = QStringLiteral("\"");
    for (QChar c : text) {
        // NEL and the line and paragraph separators break a line for some YAML readers; the
        // byte-order mark is dropped by them.
        if (c.unicode() == 0x85 || c.unicode() == 0x2028 || c.unicode() == 0x2029 || c.unicode() == 0xfeff)
            out += QStringLiteral("\\u%1").arg(uint(c.unicode()), 4, 16, QLatin1Char('0'));
        else if (const QString escape = isControl(c) ? controlEscape(c) : backslashEscape(c);
                 !escape.isEmpty())
            out += escape;
        else
            out += c;
    }
    return out + '"';
}

QString Icinga(const QString& text)
{
    QString out = QStringLiteral("\"");
    for (QChar c : text) {
        // Icinga's strings have no escape for the other controls; they are refused before this.
        const QString escape = backslashEscape(c);
        // Icinga reads a name between two dollar signs as a macro; a doubled sign stands for
        // itself.
        if (c == '$')
            out += QStringLiteral("$$");
        else if (!escape.isEmpty())
            out += escape;
        else
            out += c;
    }
    return out + '"';
}

std::optional<QString> NagiosWord(const QString& text)
{
    if (HasControl(text))
        return std::nullopt;
    QString out = QStringLiteral("'");
    for (QChar c : text) {
        // The shell has no escape inside single quotes, so the string is closed, an escaped quote
        // is set and the string is opened again: it's becomes 'it'\''s'.
        if (c == '\'')
            out += QStringLiteral("'\\''");
        else if (c == '$')
            out += QStringLiteral("$$");
        else if (c == ';')
            out += QStringLiteral("\\;");
        else
            out += c;
    }
    return out + '\'';
}

std::optional<QString> Monit(const QString& text)
{
    if (HasControl(text))
        return std::nullopt;
    // There is no escape for a quote here, so the other kind goes around the text: say "hi" is put
    // between single quotes. Text with both kinds has no form.
    if (!text.contains('"'))
        return '"' + text + '"';
    if (!text.contains('\''))
        return '\'' + text + '\'';
    return std::nullopt;
}

std::optional<QString> PosixEre(const QString& rule, bool isRegex, bool ignoreCase, QString* why)
{
    // Lets the code below, and ereBracket, write a reason without testing the pointer each time.
    QString scratch;
    if (!why)
        why = &scratch;
    QString out;
    // Plain text has no operators, so each special character is made literal: "1.5" becomes
    // "1[.]5".
    if (!isRegex) {
        for (QChar c : rule)
            out += ereLiteral(c, ignoreCase);
        return out;
    }
    const QString& p = rule;
    qsizetype i = 0;
    // POSIX has no inline flags, so a leading one is turned into folded letters: "(?i)up" becomes
    // "[uU][pP]". A flag further on is refused with the other "(?" forms.
    if (p.startsWith(QStringLiteral("(?i)"))) {
        ignoreCase = true;
        i = 4;
    }
    int openGroups = 0;
    // Takes the index just past a quantifier. In "a+?" and "a++" the second sign changes how the
    // first one matches, which POSIX cannot express.
    auto quantifierFollows = [&](qsizetype at) {
        if (at < p.size() && (p[at] == '?' || p[at] == '+')) {
            *why = QStringLiteral("a lazy or possessive quantifier");
            return true;
        }
        return false;
    };
    while (i < p.size()) {
        const QChar c = p[i];
        if (c == '\\') {
            if (i + 1 >= p.size()) {
                *why = QStringLiteral("a backslash at the end");
                return std::nullopt;
            }
            const QChar e = p[i + 1];
            i += 2;
            static const QList<QPair<QChar, const char*>> classes = {
                {'d', "[0-9]"},        {'D', "[^0-9]"},       {'s', "[[:space:]]"},
                {'S', "[^[:space:]]"}, {'w', "[[:alnum:]_]"}, {'W', "[^[:alnum:]_]"},
            };
            bool done = false;
            // The class letters are looked up first, because the tests after this loop would
            // refuse them as unknown escapes.
            for (const auto& [letter, ere] : classes)
                if (e == letter) {
                    out += QLatin1String(ere);
                    done = true;
                }
            if (done)
                continue;
            if (e.isDigit()) {
                *why = QStringLiteral("a back-reference");
                return std::nullopt;
            }
            if (!e.isLetterOrNumber() && !e.isSpace() && e.unicode() < 0x80) {
                // Escaped punctuation is a plain character: "\." gives "[.]".
                out += ereLiteral(e, ignoreCase);
                continue;
            }
            *why = QStringLiteral("\\%1, which POSIX has no form for").arg(e);
            return std::nullopt;
        }
        if (c == '[') {
            const std::optional<QString> bracket = ereBracket(p, i, ignoreCase, why);
            if (!bracket)
                return std::nullopt;
            out += *bracket;
            continue;
        }
        if (c == '(') {
            if (i + 1 < p.size() && p[i + 1] == '?') {
                // A plain group matches the same text as "(?:". It shifts the group numbers, which
                // has no effect because back-references are refused.
                if (i + 2 < p.size() && p[i + 2] == ':') {
                    out += '(';
                    ++openGroups;
                    i += 3;
                    continue;
                }
                *why = QStringLiteral("look-around, a named group or an inline flag");
                return std::nullopt;
            }
            out += '(';
            ++openGroups;
            ++i;
            continue;
        }
        if (c == ')') {
            if (--openGroups < 0) {
                *why = QStringLiteral("a closing parenthesis without its opening one");
                return std::nullopt;
            }
            out += ')';
            ++i;
            continue;
        }
        if (c == '*' || c == '+' || c == '?') {
            // A literal "(" or "|" is written as "[(]" or "[|]", so an `out` that ends in the bare
            // character has just opened a group or an alternative.
            if (out.isEmpty() || out.endsWith('(') || out.endsWith('|')) {
                *why = QStringLiteral("a quantifier with nothing before it");
                return std::nullopt;
            }
            out += c;
            if (quantifierFollows(++i))
                return std::nullopt;
            continue;
        }
        if (c == '{') {
            static const QRegularExpression interval(QStringLiteral("^\\{[0-9]+(,[0-9]*)?\\}"));
            const QRegularExpressionMatch m = interval.match(p.mid(i));
            // A "{" that begins no count is literal: "a{2,3}" is copied, while "{x}" becomes
            // "[{]x[}]".
            if (m.hasMatch() && !out.isEmpty() && !out.endsWith('(') && !out.endsWith('|')) {
                out += m.captured();
                i += m.capturedLength();
                if (quantifierFollows(i))
                    return std::nullopt;
            } else {
                out += ereLiteral(c, ignoreCase);
                ++i;
            }
            continue;
        }
        if (c == '.' || c == '^' || c == '$' || c == '|') {
            out += c;
            ++i;
            continue;
        }
        out += ereLiteral(c, ignoreCase);
        ++i;
    }
    // A surplus ")" was refused where it stood, so a count other than zero means a group left
    // open.
    if (openGroups != 0) {
        *why = QStringLiteral("a parenthesis without its closing one");
        return std::nullopt;
    }
    return out;
}

bool Re2CanRead(const QString& regex)
{
    // Looks for what RE2 lacks, such as look-around, atomic groups, back-references and possessive
    // quantifiers: "up(?=!)" and "a++" give false, "(?:up|ok)" gives true.
    static const QRegularExpression unreadable(
        QStringLiteral(R"(\(\?(=|!|<=|<!|>|P=|\||R|[0-9])|\\[1-9gkGZ]|[*+?}]\+)"));
    return !unreadable.match(regex).hasMatch();
}

} // namespace ExportQuoting
