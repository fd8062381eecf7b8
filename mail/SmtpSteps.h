#pragma once

#include "mail/MailOptions.h"
#include "mail/SmtpText.h"

#include <QString>
#include <cstdint>

// The one state of an SMTP session and its rules, as plain functions: where the session stands, which
// dialogue step (0 to 7) that is, and where an answer leads.
namespace SmtpSteps
{

// What the next reply of the server answers. While no command of it has gone out yet, the session's
// loop sends it next.
enum class Phase : uint8_t {
    Idle,     // no session, or one that has ended: nothing the server says belongs to it
    Greeting, // step 0: the connection, answered by the greeting
    Helo,     // step 1 of the plain session
    // Step 1 beyond the plain session: EHLO (again after the handshake), STARTTLS, the handshake and
    // the login, until MAIL FROM.
    Ehlo,
    StartTls,
    Handshake, // the TLS handshake after STARTTLS's go-ahead; its end answers
    AuthPlain,
    AuthLogin,         // "AUTH LOGIN" sent: the server asks for the user name
    AuthLoginUser,     // the name sent: the server asks for the password
    AuthLoginPassword, // the password sent
    MailFrom,          // step 2
    Rcpt,              // step 3, once for each recipient
    Data,              // step 4
    Message,           // step 5 while the message goes out: nothing is asked
    EndOfData,         // step 5: the end-of-data mark answers
    Quit,              // step 6
    Done,              // step 7: QUIT was answered; the session ends normally
};

// The number of the dialogue step a phase belongs to; 0 between sessions and after a failure.
int16_t StepOf(Phase phase);

// Where the session goes when the server agrees to what `answered` asked (or, for a recipient,
// answers at all): the plain session's next step, the same step for a further recipient, EHLO after
// the greeting beyond the plain session.
Phase AfterAnswer(Phase answered, bool plain, bool moreRecipients);

// Whether the server reads commands now, so a goodbye can still be said: not while the message's
// data goes out, and not once QUIT was answered or the session has ended.
bool ReadsCommands(Phase phase);

// Where the answer to EHLO leads: STARTTLS where the options ask for encryption and the connection
// is not encrypted yet, a login where a user is set and not logged in yet, else MAIL FROM. Idle with
// the reason when the server does not offer what the options need.
struct Move {
    Phase next;
    QString why;
};
Move AfterEhlo(const SmtpText::ServerOffers& offers, const MailOptions& options, bool encrypted,
               bool loggedIn, const QString& server);

// Where the reply `code` to a login command leads: AUTH LOGIN's questions for the name and the
// password (334), MAIL FROM once logged in (235); Idle for anything else, a refused login.
Phase AfterLogin(Phase asked, int code);

} // namespace SmtpSteps
