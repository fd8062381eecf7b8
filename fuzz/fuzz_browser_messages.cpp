// The browser helper's line protocol, read by both ends: the owner reads what the helper says, the
// helper reads the addresses the owner sends. Each line is one message, and a message written back
// out is one line that reads as the same message.

#include "components/browserhost/BrowserProtocol.h"
#include "fuzz/FuzzSupport.h"

#include <QUrl>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::Input in(data, size);
    QByteArrayView rest = in.Rest();
    while (!rest.isEmpty()) {
        const qsizetype end = rest.indexOf('\n');
        const QByteArrayView line = end < 0 ? rest : rest.first(end + 1);
        rest = end < 0 ? QByteArrayView() : rest.sliced(end + 1);
        if (line.size() > BrowserProtocol::MaxLineBytes)
            continue; // the owner ends a helper that says such a line

        const BrowserProtocol::Message message = BrowserProtocol::Parse(line);
        const QByteArray out = BrowserProtocol::Line(message.word, message.argument);
        Fuzz::Expect(out.endsWith('\n') && out.count('\n') == 1, "a message is written as one line");
        const BrowserProtocol::Message back = BrowserProtocol::Parse(out);
        // A carriage return inside the line is the one byte Line writes otherwise (as a blank).
        if (!message.word.contains('\r') && !message.argument.contains('\r'))
            Fuzz::Expect(back.word == message.word && back.argument == message.argument,
                         "a message written out reads as the same message");

        // The address of a navigation, as the helper takes it and says it back.
        const QUrl url = QUrl::fromEncoded(message.argument);
        const QByteArray encoded = url.toEncoded(QUrl::FullyEncoded);
        Fuzz::Expect(!encoded.contains(' ') && !encoded.contains('\n') && !encoded.contains('\r'),
                     "an address travels without a blank or a line break");
        bool ok = false;
        message.argument.toLongLong(&ok);
    }
    return 0;
}
