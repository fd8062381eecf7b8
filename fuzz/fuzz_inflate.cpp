// A compressed body (gzip, or zlib's deflate), whole or in chunks: the decompression of bytes a
// server chose.

#include "fuzz/BodyRun.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::Input in(data, size);
    const uint8_t seed = in.Byte();
    const uint8_t flags = in.Byte();
    static const char* const codings[] = {"gzip", "deflate", "x-gzip", "identity, gzip"};
    const QByteArrayView body = in.Rest();
    QByteArray head = "HTTP/1.1 200 OK\r\nContent-Encoding: ";
    head += codings[flags & 3];
    head += "\r\n";
    QByteArray framed;
    switch ((flags >> 2) & 3) {
    case 0:
        head += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
        framed = body.toByteArray();
        break;
    case 1: // in chunks of the arrivals' sizes
        head += "Transfer-Encoding: chunked\r\n";
        for (QByteArrayView piece : Fuzz::Arrivals(body, seed))
            framed += QByteArray::number(piece.size(), 16) + "\r\n" + piece.toByteArray() + "\r\n";
        framed += "0\r\n\r\n";
        break;
    default: // until the connection closes
        framed = body.toByteArray();
        break;
    }
    head += "\r\n";
    const qint64 limit = (flags & 16) != 0 ? qint64(flags) * 100 : 10 * 1024 * 1024;
    Fuzz::ReadBodyBothWays(head, false, limit, framed, seed);
    return 0;
}
