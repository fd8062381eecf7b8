#pragma once

#include "platform/core/Result.h"
#include "platform/core/TextRules.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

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
QString EhloCommand(const QString& localHostName);
QString MailFromCommand(const QString& from);
QString RcptToCommand(const QString& address);

// Headers (four, or nine with the MIME lines of an attachment), the empty line and the body, as one
// text; `moreHeaders` (whole lines) follow the X-Mailer line.
QString MessageText(const QString& from, const QString& rebuiltTo, const QString& subject,
                    const QString& body, const QString& exeName, bool withAttachment,
                    const QString& moreHeaders = {});

// "Date: " with the date-time in the form mail readers expect ("Sat, 14 Mar 2026 09:05:07 +0100").
QString DateHeader(const QDateTime& now);
// "Message-ID: " with an identifier no other message has, under the sender's domain (or `hostName`
// where the sender has none that fits).
QString MessageIdHeader(const QString& from, const QString& hostName);

// What the server's answer to EHLO offers.
struct ServerOffers {
    bool startTls = false;
    QStringList auth; // the login methods, upper case
};
ServerOffers ReadEhloReply(const QString& replyText);

// The login commands: "AUTH PLAIN" with the user and password in its one line, and a text as one
// base64 line for AUTH LOGIN's questions. Both in UTF-8.
QString AuthPlainCommand(const QString& user, const QString& password);
QString Base64Line(const QString& text);
// `text` (what a server said, in a box for a person) with the password and the forms of it the
// login sends (base64, AUTH PLAIN's credentials) replaced by asterisks.
QString MaskSecrets(QString text, const QString& user, const QString& password);
// The "To: " header line with its CRLF; folded after commas only when one line would break the
// 998-octet limit of a mail line.
QString ToHeader(const QString& rebuiltTo);

// Doubles a "." that begins a line, so no line of the message can end the data early.
QByteArray DotStuff(const QByteArray& data);

// The program's text in the system's single-byte code page; characters outside it become "?".
QByteArray ToWire(const QString& text);

// Whether every setting can go into an SMTP command, or why one cannot: a carriage return, a line
// feed or a NUL in the server's name, the sender or a recipient would end the command early and let
// the rest pass as commands and header lines of its own.
Result<void> CheckSettings(const QString& server, const QString& from, const QString& to);

// The box text for recipients the server refused: each address with the server's reply.
QString RefusedRecipients(const QList<QPair<QString, QString>>& refused, bool noneAccepted);

// The name of a session step (0, the connection and greeting, to 6, QUIT) in the box texts.
QString StepName(int step, bool plain);
// The box text for a reply that came before its command was sent, or a greeting that came twice.
QString OutOfTurnReply(const QString& server, const QString& step, const QString& replyText);

QString AttachmentPartHeader(const QString& fileName);
QString ClosingBoundary();
QString EndOfData();

inline constexpr const char* kMailerTag = "Tavisent clsSendMail 1.0";

} // namespace SmtpText
