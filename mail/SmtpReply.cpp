#include "SmtpReply.h"

namespace
{
bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}
} // namespace

bool SmtpReplyCounter::IsContinuationLine(QByteArrayView line)
{
    return line.size() >= 4 && isDigit(line[0]) && isDigit(line[1]) && isDigit(line[2]) && line[3] == '-';
}

int SmtpReplyCounter::Feed(QByteArrayView data)
{
    int complete = 0;
    for (const char c : data) {
        if (c == '\n') {
            if (!IsContinuationLine(m_head))
                ++complete;
            m_head.clear();
        } else if (m_head.size() < 4) {
            m_head += c;
        }
    }
    return complete;
}
