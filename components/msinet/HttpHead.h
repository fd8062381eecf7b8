#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <cstdint>

// Reading the header section of an HTTP answer: where it ends, its status, its fields, and whether
// a proxy wrote it to say that it could not reach the site.
namespace HttpHead
{

// Where the section that begins at `start` of `bytes` ends (just past its blank line), or -1 while
// it has not ended yet. The search begins at `from` (at least `start`), so bytes already searched
// are not searched again as a long section comes in.
qsizetype End(const QByteArray& bytes, qsizetype start, qsizetype from);

// Where the next search must begin once End found no end in `bytes`: a line break at the very end
// may still be followed by the rest of the blank line.
qsizetype NextSearchFrom(const QByteArray& bytes, qsizetype start);

// The status of a complete section, "404 Not Found" in `info`; 0 when the first line is not an
// HTTP status line.
int Status(QByteArrayView head, QString* info);

// True for an interim answer (1xx other than 101), after which the real answer follows.
bool IsInterim(int status);

// The value of the first field called `name` (any case), blanks trimmed; `found` tells an empty
// value from a missing field.
QByteArray Field(QByteArrayView head, QByteArrayView name, bool* found = nullptr);

// The Internet error a proxy's own answer stands for: 12007 when it says it could not resolve the
// site's name, 12029 when it could not connect to the site (or refused to), 0 when the answer is the
// site's, passed on. `tunnel` is true for the answer to CONNECT, which is always the proxy's own.
int32_t ProxyFailure(QByteArrayView head, int status, bool tunnel);

} // namespace HttpHead
