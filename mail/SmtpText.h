#pragma once

#include "TextRules.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

// The texts of one SMTP session: commands, the recipient walk, the message layout and the pieces of
// the attachment part. Plain functions, so the layout can be checked without a socket.

namespace SmtpText
{

inline const QString CRLF = QStringLiteral("\r\n");

// Blanks (spaces) removed at both ends; other white space stays.
using TextRules::TrimBlanks;

// The recipient walk of step 3. `working` starts as the caller's list, `rebuilt` empty.
struct RecipientWalk {
    QString working;
    QString rebuilt;
};
struct NextRecipient {
    QString address;
    bool more; // another recipient command follows this one
};
NextRecipient TakeRecipient(RecipientWalk& walk);

QString HeloCommand(const QString& localHostName);
QString MailFromCommand(const QString& from);
QString RcptToCommand(const QString& address);

// Headers (four, or nine with the MIME lines of an attachment), the empty line and the body, as one text.
QString MessageText(const QString& from, const QString& rebuiltTo, const QString& subject,
                    const QString& body, const QString& exeName, bool withAttachment);
// The "To: " header line with its CRLF; folded after commas only when one line would break the
// 998-octet limit of a mail line.
QString ToHeader(const QString& rebuiltTo);

// Doubles a "." that begins a line, so no line of the message can end the data early.
QByteArray DotStuff(const QByteArray& data);

// The program's text in the system's single-byte code page; characters outside it become "?".
QByteArray ToWire(const QString& text);

// Why a setting cannot go into an SMTP command, or an empty text when all can: a carriage return, a
// line feed or a NUL in the server's name, the sender or a recipient would end the command early and
// let the rest pass as commands and header lines of its own.
QString UnsafeSetting(const QString& server, const QString& from, const QString& to);

// The box text for recipients the server refused: each address with the server's reply.
QString RefusedRecipients(const QList<QPair<QString, QString>>& refused, bool noneAccepted);

QString AttachmentPartHeader(const QString& fileName);
QString ClosingBoundary();
QString EndOfData();

inline constexpr const char* kMailerTag = "Tavisent clsSendMail 1.0";

} // namespace SmtpText
