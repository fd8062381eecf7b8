#pragma once

#include <QString>
#include <optional>

// How a user's text is written into each tool's file so that the tool reads it as that text and
// nothing else: quoted in the file's own syntax, or, where the syntax has no way to carry it, not
// written (the caller then says why in a comment that never holds the text itself).
namespace ExportQuoting
{

// A YAML double-quoted scalar: every character the YAML reader would take for syntax, and every
// control character, escaped; a line break, `---` or `#` inside stays text.
QString Yaml(const QString& text);

// A string of Icinga 2's configuration language: quotes, backslashes and controls escaped, and `$`
// doubled, which Icinga would otherwise take for the start of a macro.
QString Icinga(const QString& text);

// One word of a Nagios command line: Nagios hands the line to the shell, so the word is single-quoted
// for it, `$` doubled for Nagios's macros and `;` escaped for its comments. Nothing for a text with a
// line break, which no object line can hold.
std::optional<QString> NagiosWord(const QString& text);

// A string of monit's control file. monit's strings end at their first quote of the kind they began
// with and have no escape for it: a text holding both kinds, or a line break, cannot be one.
std::optional<QString> Monit(const QString& text);

// Whether the text holds a character below U+0020 (NUL, line breaks, tabs, escape) or DEL.
bool HasControl(const QString& text);

// The text for a message on a terminal or in a label: control characters shown as \n, \x00, ...
QString Visible(const QString& text);

// A content rule as a POSIX extended regular expression, which is what monit matches with. Tavisent
// reads its rules as Perl-style expressions: \d, \s, \w (and their capitals), escaped characters and
// non-capturing groups are translated; ignore-case becomes bracket classes ("a" as "[aA]"). A plain
// text has the expression's special characters escaped. Nothing when the rule uses what POSIX has no
// form for (look-around, back-references, lazy quantifiers, \b, inline flags past the start, ...),
// with the reason in `why`.
std::optional<QString> PosixEre(const QString& rule, bool isRegex, bool ignoreCase, QString* why);

// Whether Go's RE2 (the blackbox exporter's and Prometheus's engine) can read a Perl-style
// expression: not when it uses look-around, back-references, atomic groups or possessive quantifiers.
bool Re2CanRead(const QString& regex);

} // namespace ExportQuoting
