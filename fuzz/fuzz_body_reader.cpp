// An answer's body after its header section: framed by a length, by chunks or by the connection's
// end, perhaps compressed, cut at a limit.

#include "fuzz/BodyRun.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::Input in(data, size);
    const uint8_t seed = in.Byte();
    const uint8_t flags = in.Byte();
    const bool bodyless = (flags & 1) != 0;
    // A small limit now and then, so that the cut is reached.
    const qint64 limit = (flags & 2) != 0 ? qint64(flags >> 2) * 37 : 10 * 1024 * 1024;
    // The header section up to its blank line, then the body.
    const QByteArrayView rest = in.Rest();
    const qsizetype blank = rest.indexOf("\r\n\r\n");
    const QByteArrayView head = blank < 0 ? rest : rest.first(blank + 4);
    const QByteArrayView body = blank < 0 ? QByteArrayView() : rest.sliced(blank + 4);
    Fuzz::ReadBodyBothWays(head, bodyless, limit, body, seed);
    return 0;
}
