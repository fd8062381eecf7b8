#include "SmtpSteps.h"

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

Phase AfterAnswer(Phase answered, bool plain, bool moreRecipients)
{
    switch (answered) {
    case Phase::Greeting:
        return plain ? Phase::Helo : Phase::Ehlo;
    case Phase::Helo:
    case Phase::Ehlo:
    case Phase::StartTls:
    case Phase::Handshake:
    case Phase::AuthPlain:
    case Phase::AuthLogin:
    case Phase::AuthLoginUser:
    case Phase::AuthLoginPassword:
        return Phase::MailFrom;
    case Phase::MailFrom:
        return Phase::Rcpt;
    case Phase::Rcpt:
        return moreRecipients ? Phase::Rcpt : Phase::Data;
    case Phase::Data:
        return Phase::EndOfData;
    case Phase::Message:
    case Phase::EndOfData:
        return Phase::Quit;
    case Phase::Quit:
    case Phase::Done:
    case Phase::Idle:
        return Phase::Done;
    }
    return Phase::Done;
}

bool ReadsCommands(Phase phase)
{
    return phase != Phase::Message && phase != Phase::Done && phase != Phase::Idle;
}

} // namespace SmtpSteps
