/*
 * Decides where an SMTP session goes next, keeping no state of its own: the phase comes in and the
 * next one goes out. AfterAnswer gives the ordinary path by the step numbers of StepOf, while
 * AfterEhlo and AfterLogin make the choices within step 1. Those two answer Phase::Idle when the
 * session cannot go on.
 */
#include "mail/SmtpSteps.h"

namespace SmtpSteps
{

int16_t StepOf(Phase phase)
{
    switch (phase) {
    case Phase::Idle:
    case Phase::Greeting:
        return 0;
    case Phase::Helo:
    case Phase::Ehlo:
    case Phase::StartTls:
    case Phase::Handshake:
    case Phase::AuthPlain:
    case Phase::AuthLogin:
    case Phase::AuthLoginUser:
    case Phase::AuthLoginPassword:
        return 1;
    case Phase::MailFrom:
        return 2;
    case Phase::Rcpt:
        return 3;
    case Phase::Data:
        return 4;
    case Phase::Message:
    case Phase::EndOfData:
        return 5;
    case Phase::Quit:
        return 6;
    case Phase::Done:
        return 7;
    }
    return 0;
}

// Every phase of step 1 leads to MAIL FROM here, so the turns to STARTTLS and the login have to
// come from AfterEhlo and AfterLogin.
Phase AfterAnswer(Phase answered, bool plain, bool moreRecipients)
{
    switch (answered) {
    case Phase::Greeting:
        return plain ? Phase::Helo : Phase::Ehlo;
    case Phase::Rcpt:
        return moreRecipients ? Phase::Rcpt : Phase::Data;
    // Idle counts as step 0, so without this case the table would send an ended session on to
    // HELO.
    case Phase::Idle:
        return Phase::Done;
    default:
        break;
    }
    // On to the next step, where its first phase begins; the end stays the end.
    static constexpr Phase kFirstOfStep[] = {Phase::Greeting, Phase::Helo, Phase::MailFrom,
                                             Phase::Rcpt,     Phase::Data, Phase::EndOfData,
                                             Phase::Quit,     Phase::Done, Phase::Done};
    // Data is step 4, so entry 5 gives EndOfData. Done is step 7 and reads entry 8, the second
    // Done, which keeps the index inside the table.
    return kFirstOfStep[StepOf(answered) + 1];
}

bool ReadsCommands(Phase phase)
{
    return phase != Phase::Message && phase != Phase::Done && phase != Phase::Idle;
}

Move AfterEhlo(const SmtpText::ServerOffers& offers, const MailOptions& options, bool encrypted,
               bool loggedIn, const QString& server)
{
    // This comes before the login choice, so with STARTTLS asked for no login is picked until the
    // connection is encrypted.
    if (options.Security == MailSecurity::StartTls && !encrypted) {
        if (!offers.startTls)
            return {Phase::Idle, QStringLiteral("the mail server %1 port %2 does not offer STARTTLS, which "
                                                "MailSecurity starttls asks for, so the message was not sent "
                                                "unencrypted")
                                     .arg(server)
                                     .arg(options.Port)};
        return {Phase::StartTls, {}};
    }
    if (options.User.isEmpty() || loggedIn)
        return {Phase::MailFrom, {}};
    // The comparison is case-sensitive and relies on ReadEhloReply having put the methods in upper
    // case.
    if (offers.auth.contains(QLatin1String("PLAIN")))
        return {Phase::AuthPlain, {}};
    if (offers.auth.contains(QLatin1String("LOGIN")))
        return {Phase::AuthLogin, {}};
    return {
        Phase::Idle,
        QStringLiteral("the mail server %1 port %2 offers no login this sender can make (AUTH "
                       "PLAIN or LOGIN) for MailUser \"%3\"; %4")
            .arg(server)
            .arg(options.Port)
            .arg(options.User, offers.auth.isEmpty()
                                   ? QStringLiteral("it offers no login at all")
                                   : QStringLiteral("it offers %1").arg(offers.auth.join(QLatin1Char(' '))))};
}

// AUTH LOGIN takes three replies, 334, 334 and 235; AUTH PLAIN takes a single 235. A code out of
// its place, such as 334 after AUTH PLAIN, gives Idle.
Phase AfterLogin(Phase asked, int code)
{
    if (asked == Phase::AuthLogin && code == 334)
        return Phase::AuthLoginUser;
    if (asked == Phase::AuthLoginUser && code == 334)
        return Phase::AuthLoginPassword;
    if ((asked == Phase::AuthPlain || asked == Phase::AuthLoginPassword) && code == 235)
        return Phase::MailFrom;
    return Phase::Idle;
}

} // namespace SmtpSteps
