#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

// One complete reply of the server: the code of its last line (0 when that line does not begin with
// three digits) and every line of it, joined by CRLF, without the final line end.
struct SmtpReply {
    int Code = 0;
    QString Text;

    // 4xx (try again later) and 5xx (refused): the server did not do what was asked.
    bool IsRefusal() const { return Code >= 400 && Code <= 599; }
};

// Tells when the server's replies are complete, however the bytes are split over arrivals. A reply
// ends with a line that is not a continuation line ("250-..."): "250 text", a bare "250", or any
// other line, so an odd server still moves the session on. A reply's text is kept up to a bound, so
// an endless line or an endless run of continuation lines cannot grow memory.
class SmtpReplyCounter
{
public:
    // The bytes of one arrival; gives back the replies they complete, in order.
    QList<SmtpReply> Feed(QByteArrayView data);
    void Reset();

    static bool IsContinuationLine(QByteArrayView lineStart);

    // The most of one reply's text that is kept; what follows is dropped and marked with "...".
    static constexpr qsizetype kTextLimit = 4096;

private:
    void endLine(QList<SmtpReply>& complete);

    QByteArray m_line;  // the line being received, up to kTextLimit bytes
    QByteArray m_reply; // the complete lines of the reply being received, up to kTextLimit bytes
    bool m_cut = false; // part of the reply's text was dropped
};
