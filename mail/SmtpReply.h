#pragma once

#include <QByteArray>
#include <QByteArrayView>

// Tells when the server's replies are complete, however the bytes are split over arrivals. A reply
// ends with a line that is not a continuation line ("250-..."): "250 text", a bare "250", or any
// other line, so an odd server still moves the session on. Only the start of the line being
// received is kept, so an endless line cannot grow memory.
class SmtpReplyCounter
{
public:
    // The bytes of one arrival; returns how many replies they complete.
    int Feed(QByteArrayView data);
    void Reset() { m_head.clear(); }

    static bool IsContinuationLine(QByteArrayView lineStart);

private:
    QByteArray m_head;
};
