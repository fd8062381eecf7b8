// What a later start says on the running instance's socket, in arrivals of any size, read as the
// instance reads it: a few bytes at most, and only the whole word brings the window forward.

#include "fuzz/FuzzSupport.h"
#include "monitor/window/KnockWord.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::Input in(data, size);
    const uint8_t seed = in.Byte();
    const QByteArrayView sent = in.Rest();
    QByteArray said;
    KnockWord::Heard heard = KnockWord::Heard::More;
    for (QByteArrayView piece : Fuzz::Arrivals(sent, seed)) {
        // A read takes no more than what the word still lacks.
        said += piece.first(qMin(piece.size(), qsizetype(KnockWord::kLength) - said.size()));
        heard = KnockWord::Judge(said, true);
        if (heard != KnockWord::Heard::More)
            break;
    }
    if (heard == KnockWord::Heard::More)
        heard = KnockWord::Judge(said, false);
    Fuzz::Expect(heard != KnockWord::Heard::More, "a closed knock is judged");
    Fuzz::Expect(said.size() <= qsizetype(KnockWord::kLength), "no more is read than the word's length");
    Fuzz::Expect((heard == KnockWord::Heard::Forward) == sent.startsWith(KnockWord::kForward),
                 "the window comes forward for the word and for nothing else");
    return 0;
}
