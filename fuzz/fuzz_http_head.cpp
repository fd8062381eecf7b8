// The header section of an answer, as a server or a proxy sends it: where it ends however it arrives,
// its status, its fields, and whether a proxy wrote it.

#include "components/msinet/HttpHead.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::Input in(data, size);
    const uint8_t seed = in.Byte();
    // Bytes of an earlier answer before this one's start (an interim answer, a proxy's to CONNECT).
    const qsizetype start = qMin<qsizetype>(in.Byte() % 8, in.Rest().size());

    // Found as it arrives, searching only what is new, the end is where a search of everything finds it.
    QByteArray bytes;
    qsizetype from = 0;
    qsizetype end = -1;
    for (QByteArrayView piece : Fuzz::Arrivals(in.Rest(), seed)) {
        bytes.append(piece);
        if (bytes.size() < start)
            continue;
        end = HttpHead::End(bytes, start, qMax(from, start));
        Fuzz::Expect(end == HttpHead::End(bytes, start, start),
                     "the end found piece by piece is the whole one's");
        if (end >= 0)
            break;
        from = HttpHead::NextSearchFrom(bytes, start);
    }
    const QByteArrayView head = end < 0 ? QByteArrayView(bytes).sliced(qMin(start, bytes.size()))
                                        : QByteArrayView(bytes).sliced(start, end - start);

    QString info;
    const int status = HttpHead::Status(head, &info);
    Fuzz::Expect(status == 0 || (status >= 100 && status <= 999), "a status has three digits");
    HttpHead::IsInterim(status);
    for (const char* name : {"Content-Length", "Transfer-Encoding", "Content-Encoding", "Content-Type",
                             "Location", "Proxy-Status", "Via", "Server"}) {
        bool found = false;
        const QByteArray value = HttpHead::Field(head, name, &found);
        Fuzz::Expect(found || value.isEmpty(), "a missing field has no value");
    }
    HttpHead::ProxyFailure(head, status, false);
    HttpHead::ProxyFailure(head, status, true);
    return 0;
}
