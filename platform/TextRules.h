#pragma once

// Small text rules the whole program follows. Header-only and stateless, so the component libraries
// may use them too.

#include <QDir>
#include <QString>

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
// default ("/.config", "/.cache").
inline QString XdgFolder(const char* variable, const QString& homeDefault)
{
    QString base = qEnvironmentVariable(variable);
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + homeDefault;
    return base;
}

} // namespace TextRules
