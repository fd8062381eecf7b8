#pragma once

// The program's one channel for things a person at the terminal should know but no box shows: one
// line on standard error, "Tavisent: <text>". Header-only and stateless, so the component libraries
// and the tools write the same way.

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
