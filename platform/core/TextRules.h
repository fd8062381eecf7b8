#pragma once

// Small text rules the whole program follows. Header-only and stateless, so the component libraries
// may use them too.

#include <QDir>
#include <QString>
#include <initializer_list>
#include <optional>

namespace TextRules
{

// Trimming removes blanks (spaces) only: a tab or another white-space character is kept.
inline QString TrimBlanks(const QString& text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text[first] == QLatin1Char(' '))
        ++first;
    while (last > first && text[last - 1] == QLatin1Char(' '))
        --last;
    return text.mid(first, last - first);
}

inline QString Blanks(int n)
{
    return QString(n, QLatin1Char(' '));
}

// An XDG base folder: the variable's value when it is an absolute path, else the home folder's
// default ("/.config", "/.cache"). The rule alone, on the values given.
inline QString XdgFolderFrom(const QString& value, const QString& home, const QString& homeDefault)
{
    return QDir::isAbsolutePath(value) ? value : home + homeDefault;
}

// The same for the variable and the home folder as they are now.
inline QString XdgFolder(const char* variable, const QString& homeDefault)
{
    return XdgFolderFrom(qEnvironmentVariable(variable), QDir::homePath(), homeDefault);
}

// The one of `values` whose word, as `wordOf` writes it, a stored text is (white space around and
// letter case aside); nothing for a text that is none of them. One table of words serves both ways.
template <typename Value, typename WordOf>
std::optional<Value> ValueOfWord(const QString& text, std::initializer_list<Value> values, WordOf wordOf)
{
    const QString word = text.trimmed().toLower();
    for (Value v : values)
        if (wordOf(v) == word)
            return v;
    return std::nullopt;
}

} // namespace TextRules
