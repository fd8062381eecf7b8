// The charset a server declares in Content-Type, and the page's bytes decoded in it: the same text
// however the bytes are split, a character cut between two pieces coming whole.

#include "fuzz/FuzzSupport.h"
#include "monitor/rules/ContentCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::Input in(data, size);
    const uint8_t seed = in.Byte();
    const QString contentType = QString::fromLatin1(in.Until('\n'));
    const QByteArrayView page = in.Rest();

    const QString charset = DeclaredCharset(contentType);
    Fuzz::Expect(charset == charset.toLower(), "the charset is given in lower case");

    const bool comparable = !Fuzz::SplitMayMatter(charset);

    PageText piecewise(contentType);
    QString split;
    for (QByteArrayView piece : Fuzz::Arrivals(page, seed))
        split += piecewise.Decode(piece);
    split += piecewise.Decode({});
    PageText once(contentType);
    const QString whole = once.Decode(page);
    Fuzz::Expect(!comparable || Fuzz::OneMarkPerFault(split) == Fuzz::OneMarkPerFault(whole),
                 "the text does not depend on how the bytes arrived");
    return 0;
}
