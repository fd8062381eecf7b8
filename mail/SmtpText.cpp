#include "SmtpText.h"

#include <QStringList>

namespace SmtpText
{

NextRecipient TakeRecipient(RecipientWalk& walk)
{
    const qsizetype comma = walk.working.indexOf(QLatin1Char(','));
    if (comma >= 0) {
        const QString address = TrimBlanks(walk.working.left(comma));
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

QString MailFromCommand(const QString& from)
{
    return QStringLiteral("MAIL FROM: <") + TrimBlanks(from) + QStringLiteral(">") + CRLF;
}

QString RcptToCommand(const QString& address)
{
    return QStringLiteral("RCPT TO: <") + address + QStringLiteral(">") + CRLF;
}

QString ToHeader(const QString& rebuiltTo)
{
    const QString line = QStringLiteral("To: ") + rebuiltTo;
    constexpr qsizetype kMailLineLimit = 998;
    if (line.size() <= kMailLineLimit)
        return line + CRLF;
    // A mail reader unfolds "CRLF blank" back into one blank, so every address stays in the header.
    constexpr qsizetype kFoldedWidth = 76;
    QString out;
    QString current = QStringLiteral("To:");
    const QStringList pieces = rebuiltTo.split(QLatin1Char(','));
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        const QString piece = pieces[i] + (i + 1 < pieces.size() ? QStringLiteral(",") : QString());
        if (current.size() > 4 && current.size() + 1 + piece.size() > kFoldedWidth) {
            out += current + CRLF;
            current.clear();
        }
        current += QLatin1Char(' ') + piece;
    }
    return out + current + CRLF;
}

QString MessageText(const QString& from, const QString& rebuiltTo, const QString& subject,
                    const QString& body, const QString& exeName, bool withAttachment)
{
    const QChar quote(QLatin1Char('"'));
    QString text = QStringLiteral("From: ") + quote + from + quote + QStringLiteral(" <") + from +
                   QStringLiteral(">") + CRLF;
    text += ToHeader(rebuiltTo);
    text += QStringLiteral("Subject: ") + subject + CRLF;
    text += QStringLiteral("X-Mailer: ") + QLatin1String(kMailerTag) + QStringLiteral(" - ") + exeName + CRLF;
    if (withAttachment) {
        text += QStringLiteral("Mime-Version: 1.0") + CRLF;
        text += QStringLiteral("Content-Type: multipart/mixed; boundary=") + quote +
                QStringLiteral("NextMimePart") + quote + CRLF;
        text += CRLF;
        text += QStringLiteral("This is a multi-part message in MIME format.") + CRLF;
        text += QStringLiteral("--NextMimePart") + CRLF;
    }
    text += CRLF;
    text += body;
    return text;
}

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
    return QStringLiteral("the %1 \"%2\" holds %3, which would end the mail server's command early "
                          "and pass the rest as commands of its own; nothing was sent")
        .arg(setting, visible(value), what);
}
} // namespace

QString UnsafeSetting(const QString& server, const QString& from, const QString& to)
{
    QString problem = unsafe(QStringLiteral("Mail Server setting"), server);
    if (problem.isEmpty())
        problem = unsafe(QStringLiteral("Sender setting"), from);
    for (const QString& address : to.split(QLatin1Char(',')))
        if (problem.isEmpty())
            problem = unsafe(QStringLiteral("E-Mail Addresses entry"), TrimBlanks(address));
    return problem;
}

QString RefusedRecipients(const QList<QPair<QString, QString>>& refused, bool noneAccepted)
{
    QString text = noneAccepted ? QStringLiteral("the mail server refused every recipient, so the message "
                                                 "was not sent:")
                                : QStringLiteral("the mail server refused these recipients; the message "
                                                 "went to the others only:");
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
    return CRLF + QStringLiteral(".") + CRLF;
}

} // namespace SmtpText
