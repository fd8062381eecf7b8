/*
 * Cuts the server's byte stream into replies. Feed gathers bytes up to a line feed, then endLine
 * adds the line to the reply under way and hands the reply out once a line does not continue it.
 * Unfinished text stays in the members between calls, so Reset has to come before another
 * connection's bytes.
 */
#include "mail/SmtpReply.h"

namespace
{
bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

int codeOf(QByteArrayView line)
{
    if (line.size() < 3 || !isDigit(line[0]) || !isDigit(line[1]) || !isDigit(line[2]))
        return 0;
    if (line.size() > 3 && line[3] != ' ' && line[3] != '-')
        return 0; // "2500 ..." is no reply code
    return (line[0] - '0') * 100 + (line[1] - '0') * 10 + (line[2] - '0');
}
} // namespace

bool SmtpReplyCounter::IsContinuationLine(QByteArrayView line)
{
    return line.size() >= 4 && isDigit(line[0]) && isDigit(line[1]) && isDigit(line[2]) && line[3] == '-';
}

void SmtpReplyCounter::Reset()
{
    m_line.clear();
    m_reply.clear();
    m_cut = false;
}

void SmtpReplyCounter::endLine(QList<SmtpReply>& complete)
{
    if (m_line.endsWith('\r'))
        m_line.chop(1);
    const bool last = !IsContinuationLine(m_line);
    // The 2 is the joining CRLF: with 4090 bytes kept, a line of 4 still fits and one of 5 is
    // dropped whole.
    const qsizetype room = kTextLimit - m_reply.size() - (m_reply.isEmpty() ? 0 : 2);
    if (room >= m_line.size()) {
        if (!m_reply.isEmpty())
            m_reply += "\r\n";
        m_reply += m_line;
    } else {
        m_cut = true;
    }
    if (last) {
        // The code is read from the line itself, so it survives even when the reply's text was
        // cut.
        SmtpReply reply{codeOf(m_line), QString::fromLatin1(m_reply)};
        if (m_cut)
            reply.Text += QStringLiteral("...");
        complete.append(std::move(reply));
        m_reply.clear();
        m_cut = false;
    }
    m_line.clear();
}

QList<SmtpReply> SmtpReplyCounter::Feed(QByteArrayView data)
{
    QList<SmtpReply> complete;
    for (const char c : data) {
        if (c == '\n')
            endLine(complete);
        else if (m_line.size() < kTextLimit)
            m_line += c;
        else
            m_cut = true;
    }
    return complete;
}
