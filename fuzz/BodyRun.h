#pragma once

// One body read as the transfer component reads it: fed as it arrives, taken as the caller asks,
// then the connection closes. However the bytes are split, the page and the verdict are the same.

#include "components/msinet/BodyReader.h"
#include "fuzz/FuzzSupport.h"

namespace Fuzz
{

struct BodyResult {
    QByteArray page;
    BodyReader::Status status = BodyReader::Status::NeedMore;
    QString why;
    bool operator==(const BodyResult&) const = default;
};

inline BodyResult ReadBody(QByteArrayView head, bool bodyless, qint64 limit,
                           const QList<QByteArrayView>& arrivals, uint8_t takeSeed)
{
    BodyReader reader(head, bodyless, limit);
    BodyResult result;
    uint32_t state = takeSeed + 7u;
    for (QByteArrayView piece : arrivals) {
        reader.Feed(piece);
        state = state * 1103515245u + 12345u;
        result.page += reader.Take(qint64(state >> 20));
        Expect(reader.Waiting() >= 0, "what waits is never negative");
        if (reader.State() != BodyReader::Status::NeedMore)
            break;
    }
    result.status = reader.Closed();
    Expect(result.status != BodyReader::Status::NeedMore, "a closed connection ends the body");
    while (reader.Waiting() > 0)
        result.page += reader.Take(1 + qint64(state++ % 4096));
    Expect(reader.Take(1).isEmpty(), "nothing is left once all was taken");
    Expect(result.page.size() <= limit, "the page is never longer than its limit");
    result.why = reader.Why();
    Expect((result.status == BodyReader::Status::Broken) == !result.why.isEmpty(), "a broken body says why");
    return result;
}

// The same body in the given arrivals and in one piece.
inline void ReadBodyBothWays(QByteArrayView head, bool bodyless, qint64 limit, QByteArrayView body,
                             uint8_t seed)
{
    const BodyResult split = ReadBody(head, bodyless, limit, Arrivals(body, seed), seed);
    const BodyResult whole = ReadBody(head, bodyless, limit, {body}, seed);
    Expect(split == whole, "the page does not depend on how its bytes arrived");
}

} // namespace Fuzz
