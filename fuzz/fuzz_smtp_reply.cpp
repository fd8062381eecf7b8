// A mail server's replies: lines, continuation lines, codes, and whatever else a server says, in
// arrivals of any size. The replies are the same however the bytes are split, and bounded.

#include "fuzz/FuzzSupport.h"
#include "mail/SmtpReply.h"

namespace
{

QList<SmtpReply> replies(const QList<QByteArrayView>& arrivals)
{
    SmtpReplyCounter counter;
    QList<SmtpReply> all;
    for (QByteArrayView piece : arrivals)
        all += counter.Feed(piece);
    return all;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::Input in(data, size);
    const uint8_t seed = in.Byte();
    const QList<SmtpReply> split = replies(Fuzz::Arrivals(in.Rest(), seed));
    const QList<SmtpReply> whole = replies({in.Rest()});
    Fuzz::Expect(split.size() == whole.size(), "as many replies however the bytes arrive");
    for (qsizetype i = 0; i < split.size(); ++i) {
        Fuzz::Expect(split[i].Code == whole[i].Code && split[i].Text == whole[i].Text,
                     "the same replies however the bytes arrive");
        Fuzz::Expect(split[i].Code >= 0 && split[i].Code <= 999, "a code has three digits");
        Fuzz::Expect(split[i].Text.size() <= SmtpReplyCounter::kTextLimit + 3, "a reply's text is bounded");
    }
    return 0;
}
