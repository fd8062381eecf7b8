#pragma once

// The program's one channel for what a person at the terminal should know and no box shows: one line
// on standard error, "Tavisent: <text>". Header-only and stateless, so the monitor, the tools and the
// component libraries all write the same way.
//
// The rule: every line our own code writes for the terminal goes through Diagnostic(), never through
// fprintf(stderr), std::cerr or qWarning. The text says what was not done, names the thing (a path, a
// component, a setting) and gives the reason: "not using /x/scrrun.dll, registered for
// Scripting.FileSystemObject: its folder /x is writable by others; trying the program's folder".
// Fixed texts that are the program's whole answer (the refusal to start without a display) are
// printed by main as they are.

#include <QByteArray>
#include <QString>

#include <cerrno>
#include <unistd.h>

// Writes "Tavisent: <text>" and a line end in one write, so lines of two threads never interleave. A
// line break inside `text` becomes a blank: one call, one line.
inline void Diagnostic(const QString& text)
{
    QByteArray line = QByteArrayLiteral("Tavisent: ") + text.toLocal8Bit();
    line.replace('\n', ' ').replace('\r', ' ');
    line += '\n';
    const char* data = line.constData();
    qsizetype left = line.size();
    while (left > 0) {
        const ssize_t written = ::write(STDERR_FILENO, data, size_t(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        data += written;
        left -= written;
    }
}
