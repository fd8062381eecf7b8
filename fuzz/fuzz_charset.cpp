// The charset a browser finds for a page (its byte-order mark, the server's Content-Type, a <meta> in
// its first KiB), and the page's bytes decoded in it: the same text however the bytes are split, a
// character cut between two pieces coming whole.

#include "fuzz/FuzzSupport.h"
#include "monitor/rules/BodyCharset.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::Input in(data, size);
    const uint8_t seed = in.Byte();
    const QString contentType = QString::fromLatin1(in.Until('\n'));
    const QByteArrayView page = in.Rest();

    const BodyCharset::Found found =
        BodyCharset::Of(page.first(qMin(page.size(), BodyCharset::SniffBytes)), contentType);
    Fuzz::Expect(found.charset == found.charset.toLower(), "the charset is given in lower case");
    Fuzz::Expect(found.bomBytes >= 0 && found.bomBytes <= page.size(), "the mark lies within the page");
    const QString declared = BodyCharset::Declared(contentType);
    Fuzz::Expect(declared == declared.toLower(), "the declared charset is given in lower case");

    const QByteArrayView text = page.sliced(found.bomBytes);
    const bool comparable = !Fuzz::SplitMayMatter(found.charset);
    PageText piecewise(found.charset);
    QString split;
    for (QByteArrayView piece : Fuzz::Arrivals(text, seed))
        split += piecewise.Decode(piece);
    split += piecewise.Decode({});
    PageText once(found.charset);
    const QString whole = once.Decode(text);
    Fuzz::Expect(!comparable || Fuzz::OneMarkPerFault(split) == Fuzz::OneMarkPerFault(whole),
                 "the text does not depend on how the bytes arrived");
    return 0;
}
