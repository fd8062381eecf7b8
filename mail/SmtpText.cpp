/*
 * Builds the command lines, headers and MIME pieces of a mail session as strings, and reads the
 * EHLO reply back into a list of offers. Nothing here touches a socket or keeps state between
 * calls, except the walk that the caller passes to TakeRecipient. That walk has to reach its end
 * before MessageText is called, because the list it rebuilds becomes the "To: " header. The
 * command builders insert their arguments as given, so CheckSettings belongs before them. The
 * message body has no line end of its own: the attachment header, closing boundary and end mark
 * each begin with the CRLF that ends what came before.
 */
#include "mail/SmtpText.h"

#include <QLocale>
#include <QRegularExpression>
#include <QStringList>
#include <QUuid>

namespace SmtpText
{

// Takes one address off the front of the list per call. With "a, b" the first call gives "a" with
// more true and leaves "b" in working and "a," in rebuilt; the second gives "b" with more false
// and "a,b" in both. An empty entry, as in "a,,b", comes out as an empty address. The caller must
// stop once more is false, since a further call would walk the rebuilt list again.
NextRecipient TakeRecipient(RecipientWalk& walk)
{
    const qsizetype comma = walk.working.indexOf(QLatin1Char(','));
    if (comma >= 0) {
        const QString address = TrimBlanks(walk.working.left(comma));
        // Cutting one character later than for the address keeps the comma, so rebuilt stays a
        // separated list.
        walk.rebuilt += TrimBlanks(walk.working.left(comma + 1));
        walk.working = TrimBlanks(walk.working.mid(comma + 1));
        return {address, true};
    }
    const QString address = TrimBlanks(walk.working);
    walk.rebuilt += address;
    // What the "To: " header carries once every address has had its command.
    walk.working = walk.rebuilt;
    return {address, false};
}

QString HeloCommand(const QString& localHostName)
{
    return QStringLiteral("HELO ") + localHostName + CRLF;
}

QString EhloCommand(const QString& localHostName)
{
    return QStringLiteral("EHLO ") + localHostName + CRLF;
}

QString MailFromCommand(const QString& from)
{
    return QStringLiteral("MAIL FROM: <") + TrimBlanks(from) + QStringLiteral(">") + CRLF;
}

// Unlike the sender above, the address is not trimmed here; TakeRecipient has done that.
QString RcptToCommand(const QString& address)
{
    return QStringLiteral("RCPT TO: <") + address + QStringLiteral(">") + CRLF;
}

QString ToHeader(const QString& rebuiltTo)
{
    const QString line = QStringLiteral("To: ") + rebuiltTo;
    constexpr qsizetype kMailLineLimit = 998;
    // "To: " counts for four characters, so a list of up to 994 stays on one line.
    if (line.size() <= kMailLineLimit)
        return line + CRLF;
    // A mail reader unfolds "CRLF blank" back into one blank, so every address stays in the header.
    constexpr qsizetype kFoldedWidth = 76;
    QString out;
    // There is no blank after the colon because each piece brings its own. That same blank begins
    // every folded line, which marks it as a continuation of the header.
    QString current = QStringLiteral("To:");
    const QStringList pieces = rebuiltTo.split(QLatin1Char(','));
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        const QString piece = pieces[i] + (i + 1 < pieces.size() ? QStringLiteral(",") : QString());
        // The first test keeps a bare "To:" from being sent off as a line before its first
        // address. The second counts the joining blank: 40 characters and a piece of 35 make 76
        // and fit, a piece of 36 starts a new line. A piece longer than the width gets a line to
        // itself, uncut.
        if (current.size() > 4 && current.size() + 1 + piece.size() > kFoldedWidth) {
            out += current + CRLF;
            current.clear();
        }
        current += QLatin1Char(' ') + piece;
    }
    return out + current + CRLF;
}

QString MessageText(const QString& from, const QString& rebuiltTo, const QString& subject,
                    const QString& body, const QString& exeName, bool withAttachment,
                    const QString& moreHeaders)
{
    const QChar quote(QLatin1Char('"'));
    QString text = QStringLiteral("From: ") + quote + from + quote + QStringLiteral(" <") + from +
                   QStringLiteral(">") + CRLF;
    text += ToHeader(rebuiltTo);
    text += QStringLiteral("Subject: ") + subject + CRLF;
    text += QStringLiteral("X-Mailer: ") + QLatin1String(kMailerTag) + QStringLiteral(" - ") + exeName + CRLF;
    // Inserted as it stands, so it must be empty or whole lines ending in CRLF; an empty line in
    // it would end the headers here.
    text += moreHeaders;
    if (withAttachment) {
        text += QStringLiteral("Mime-Version: 1.0") + CRLF;
        // The boundary word must match the one in AttachmentPartHeader and ClosingBoundary, or a
        // reader cannot find the parts.
        text += QStringLiteral("Content-Type: multipart/mixed; boundary=") + quote +
                QStringLiteral("NextMimePart") + quote + CRLF;
        text += CRLF;
        text += QStringLiteral("This is a multi-part message in MIME format.") + CRLF;
        text += QStringLiteral("--NextMimePart") + CRLF;
    }
    // Without an attachment this empty line ends the message headers. With one, they ended above,
    // and this line ends the first part's headers, of which there are none.
    text += CRLF;
    text += body;
    return text;
}

QString DateHeader(const QDateTime& now)
{
    // English names whatever the user's language, as mail readers expect.
    const int offset = now.offsetFromUtc() / 60;
    // The sign is written separately, as a negative number would carry its minus into both hours
    // and minutes: -210 minutes gives 210, then 3 and 30, so "-0330".
    const int magnitude = offset < 0 ? -offset : offset;
    return QStringLiteral("Date: ") +
           QLocale::c().toString(now, QStringLiteral("ddd, dd MMM yyyy hh:mm:ss ")) +
           (offset < 0 ? QLatin1Char('-') : QLatin1Char('+')) +
           QStringLiteral("%1%2")
               .arg(magnitude / 60, 2, 10, QLatin1Char('0'))
               .arg(magnitude % 60, 2, 10, QLatin1Char('0')) +
           CRLF;
}

namespace
{
// A domain that can stand in a message identifier as it is: letters, digits, "-" and inner dots.
bool plainDomain(const QString& domain)
{
    static const QRegularExpression shape(QStringLiteral("^[A-Za-z0-9-]+(\\.[A-Za-z0-9-]+)*$"));
    return shape.match(domain).hasMatch();
}
} // namespace

QString MessageIdHeader(const QString& from, const QString& hostName)
{
    const QString sender = TrimBlanks(from);
    // Without an "@" lastIndexOf gives -1, so mid(0) takes the whole sender. The next test
    // therefore asks for the "@" itself; otherwise a sender "root" would pass as a domain.
    QString domain = sender.mid(sender.lastIndexOf(QLatin1Char('@')) + 1);
    if (!sender.contains(QLatin1Char('@')) || !plainDomain(domain))
        domain = plainDomain(hostName) ? hostName : QStringLiteral("localhost");
    return QStringLiteral("Message-ID: <") + QUuid::createUuid().toString(QUuid::Id128) +
           QStringLiteral(".tavisent@") + domain + QStringLiteral(">") + CRLF;
}

ServerOffers ReadEhloReply(const QString& replyText)
{
    ServerOffers offers;
    // Dropping four characters removes the code and its separator; a shorter line yields no words
    // and is skipped. "250-AUTH=LOGIN" becomes "AUTH" and "LOGIN".
    for (const QString& line : replyText.split(CRLF)) {
        // "250-STARTTLS", "250 AUTH PLAIN LOGIN", and the older "250-AUTH=LOGIN"
        const QStringList words =
            line.mid(4).toUpper().split(QRegularExpression(QStringLiteral("[ =]")), Qt::SkipEmptyParts);
        if (words.isEmpty())
            continue;
        // A server may send both the new and the older AUTH line, so methods are merged and each
        // is listed once.
        if (words.first() == QLatin1String("STARTTLS"))
            offers.startTls = true;
        else if (words.first() == QLatin1String("AUTH"))
            for (const QString& method : words.mid(1))
                if (!offers.auth.contains(method))
                    offers.auth << method;
    }
    return offers;
}

QString Base64Line(const QString& text)
{
    return QString::fromLatin1(text.toUtf8().toBase64()) + CRLF;
}

QString AuthPlainCommand(const QString& user, const QString& password)
{
    // The leading NUL leaves the authorisation identity empty, so the server derives it from the
    // user. User "u" with password "p" gives four bytes, sent as "AHUAcA==".
    const QByteArray credentials = '\0' + user.toUtf8() + '\0' + password.toUtf8();
    return QStringLiteral("AUTH PLAIN ") + QString::fromLatin1(credentials.toBase64()) + CRLF;
}

QString MaskSecrets(QString text, const QString& user, const QString& password)
{
    // Replacing an empty text would insert the mask between all characters.
    if (password.isEmpty())
        return text;
    const QString mask = QStringLiteral("********");
    // What of the password went to the server, and so may come back: the AUTH PLAIN credentials, the
    // AUTH LOGIN line, and the password itself. The longest first, so no part of one is left.
    const QByteArray plain = '\0' + user.toUtf8() + '\0' + password.toUtf8();
    QStringList secrets{QString::fromLatin1(plain.toBase64()),
                        QString::fromLatin1(password.toUtf8().toBase64()), password};
    // The padded form goes first; were the bare one replaced before it, the "=" signs would stay
    // behind the mask.
    for (QString& secret : secrets) {
        // A server may echo the base64 without its padding.
        const QString bare = QString(secret).remove(QLatin1Char('='));
        text.replace(secret, mask);
        // Very short forms are left out because they would hit ordinary words: password "a"
        // encodes to "YQ==", whose bare form is just "YQ".
        if (bare.size() >= 4)
            text.replace(bare, mask);
    }
    return text;
}

// Each call assumes that its data begins a line, so a message handed over in pieces must be cut
// after line feeds. ".a" becomes "..a", while "a.b" stays. The end mark must not pass through
// here, as its dot would be doubled.
QByteArray DotStuff(const QByteArray& data)
{
    QByteArray out;
    out.reserve(data.size() + 16);
    bool lineStart = true;
    for (const char c : data) {
        if (lineStart && c == '.')
            out += '.';
        out += c;
        // A lone line feed counts as a line end too: some servers read it as one.
        lineStart = c == '\n';
    }
    return out;
}

QByteArray ToWire(const QString& text)
{
    // The conversion is to Latin-1, one byte for each character up to U+00FF.
    return text.toLatin1();
}

namespace
{
// The value with its control characters spelled out, so the box shows where they are.
QString visible(const QString& value)
{
    QString out = value;
    out.replace(QLatin1Char('\r'), QStringLiteral("<CR>"));
    out.replace(QLatin1Char('\n'), QStringLiteral("<LF>"));
    out.replace(QChar(0), QStringLiteral("<NUL>"));
    return out;
}

// Names the first character that would break a command; an empty result means there is none.
QString breakIn(const QString& value)
{
    for (const QChar c : value) {
        if (c == QLatin1Char('\r'))
            return QStringLiteral("a carriage return (CR)");
        if (c == QLatin1Char('\n'))
            return QStringLiteral("a line feed (LF)");
        if (c == QChar(0))
            return QStringLiteral("a NUL character");
    }
    return {};
}

QString unsafe(const QString& setting, const QString& value)
{
    const QString what = breakIn(value);
    if (what.isEmpty())
        return {};
    // The three-argument form of arg fills all places in one pass, so a "%3" inside the value is
    // shown as typed.
    return QStringLiteral("the %1 \"%2\" holds %3, which would end the mail server's command early "
                          "and pass the rest as commands of its own; nothing was sent")
        .arg(setting, visible(value), what);
}
} // namespace

Result<void> CheckSettings(const QString& server, const QString& from, const QString& to)
{
    QString problem = unsafe(QStringLiteral("Mail Server setting"), server);
    if (problem.isEmpty())
        problem = unsafe(QStringLiteral("Sender setting"), from);
    // Splits at the same commas as TakeRecipient. Only the first problem found is kept, in the
    // order server, sender, recipients. Trimming takes off spaces alone, so a line end at the edge
    // of an entry is still caught.
    for (const QString& address : to.split(QLatin1Char(',')))
        if (problem.isEmpty())
            problem = unsafe(QStringLiteral("E-Mail Addresses entry"), TrimBlanks(address));
    if (!problem.isEmpty())
        return Failure{problem};
    return {};
}

QString RefusedRecipients(const QList<QPair<QString, QString>>& refused, bool noneAccepted)
{
    QString text = noneAccepted ? QStringLiteral("the mail server refused every recipient, so the message "
                                                 "was not sent:")
                                : QStringLiteral("the mail server refused these recipients; the message "
                                                 "went to the others only:");
    // Each entry brings its line break in front, so the text ends without one.
    for (const auto& [address, reply] : refused)
        text += CRLF + QStringLiteral("<") + address + QStringLiteral(">: ") + reply;
    return text;
}

QString AttachmentPartHeader(const QString& fileName)
{
    const QChar quote(QLatin1Char('"'));
    return CRLF + QStringLiteral("--NextMimePart") + CRLF +
           QStringLiteral("Content-Type: application/octet-stream; name=") + quote + fileName + quote + CRLF +
           QStringLiteral("Content-Transfer-Encoding: base64") + CRLF +
           QStringLiteral("Content-Disposition: attachment; filename=") + quote + fileName + quote + CRLF +
           CRLF;
}

QString ClosingBoundary()
{
    return CRLF + QStringLiteral("--NextMimePart--") + CRLF;
}

QString EndOfData()
{
    // The leading CRLF puts the dot on a line of its own even when the data has no final line end.
    return CRLF + QStringLiteral(".") + CRLF;
}

QString StepName(int step, bool plain)
{
    switch (step) {
    case 0:
        return QStringLiteral("greeting");
    // Beyond the plain session this step also spans STARTTLS and the login, which are therefore
    // reported as EHLO.
    case 1:
        return plain ? QStringLiteral("HELO") : QStringLiteral("EHLO");
    case 2:
        return QStringLiteral("MAIL FROM");
    case 3:
        return QStringLiteral("RCPT TO");
    case 4:
        return QStringLiteral("DATA");
    case 5:
        return QStringLiteral("message");
    default:
        return QStringLiteral("QUIT");
    }
}

QString OutOfTurnReply(const QString& server, const QString& step, const QString& replyText)
{
    return QStringLiteral("the mail server %1 does not keep to the mail dialogue: at the %2 step it sent a "
                          "reply that answers no command sent (%3), so the message was not sent")
        .arg(server, step, replyText);
}

} // namespace SmtpText
