/*
 * Checks the rules that choose a session's next phase, without a socket or a server: each test
 * passes a phase and the server's answer to a function of SmtpSteps and compares what comes back.
 * The plain session is walked from end to end by feeding every result into the next call. The
 * choice after EHLO is tested as a table of offers and options, and the login as a table of reply
 * codes.
 */
#include "mail/SmtpSteps.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <vector>

using SmtpSteps::Phase;

namespace
{

// The phases a session passes through when the server agrees to everything, from the connection on.
std::vector<Phase> agreeingSession(bool plain, int recipients)
{
    // `sent` counts the RCPT phases already walked through, because AfterAnswer keeps no count and
    // has to be told whether another recipient follows.
    std::vector<Phase> phases{Phase::Greeting};
    int sent = 0;
    // The limit of 40 phases turns a cycle that never reaches Done into a failed comparison
    // instead of an endless loop.
    while (phases.back() != Phase::Done && phases.size() < 40) {
        // The count goes up only when the last phase was Rcpt, as && skips the increment
        // otherwise. With 3 recipients it gives 1 < 3 and 2 < 3, which ask for another Rcpt, and
        // then 3 < 3, which moves on: three Rcpt phases in all.
        const bool more = phases.back() == Phase::Rcpt && ++sent < recipients;
        phases.push_back(SmtpSteps::AfterAnswer(phases.back(), plain, more));
    }
    return phases;
}

std::vector<int> stepsOf(const std::vector<Phase>& phases)
{
    std::vector<int> steps;
    for (const Phase p : phases)
        steps.push_back(SmtpSteps::StepOf(p));
    return steps;
}

} // namespace

TEST(SmtpSteps, ThePlainSessionRunsItsStepsInOrderWithOneRcptPerRecipient)
{
    EXPECT_EQ(agreeingSession(true, 3),
              (std::vector<Phase>{Phase::Greeting, Phase::Helo, Phase::MailFrom, Phase::Rcpt, Phase::Rcpt,
                                  Phase::Rcpt, Phase::Data, Phase::EndOfData, Phase::Quit, Phase::Done}));
    // With one recipient each phase has a step of its own, from 0 for the greeting to 7 for Done.
    // More recipients would repeat step 3, since the step depends on the phase alone.
    EXPECT_EQ(stepsOf(agreeingSession(true, 1)), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
}

TEST(SmtpSteps, BeyondThePlainSessionTheGreetingLeadsToEhlo)
{
    EXPECT_EQ(SmtpSteps::AfterAnswer(Phase::Greeting, false, false), Phase::Ehlo);
    // Ehlo takes the place of Helo and shares its step number, so the steps mean the same in both
    // kinds of session.
    EXPECT_EQ(SmtpSteps::StepOf(Phase::Ehlo), 1);
}

TEST(SmtpSteps, ASessionThatEndedIsAtStepZero)
{
    // The greeting is step 0 too, so the number alone does not tell a session that is over from
    // one that has just begun.
    EXPECT_EQ(SmtpSteps::StepOf(Phase::Idle), 0);
}

TEST(SmtpSteps, NoGoodbyeWhileTheMessageGoesOutOrOnceTheSessionIsOver)
{
    // While the message goes out the server takes each line as text, so a QUIT would become part
    // of the mail. In the other two phases there is no session left to say goodbye to.
    for (const Phase p : {Phase::Message, Phase::Done, Phase::Idle})
        EXPECT_FALSE(SmtpSteps::ReadsCommands(p)) << int(p);
    // After DATA's go-ahead and before the first byte of the message the server still reads commands.
    for (const Phase p :
         {Phase::Greeting, Phase::Ehlo, Phase::Handshake, Phase::Rcpt, Phase::EndOfData, Phase::Quit})
        EXPECT_TRUE(SmtpSteps::ReadsCommands(p)) << int(p);
}

namespace
{

// One row holds what the server offers, what the options ask for and how far the session has got,
// together with the expected move. A row that ends in Idle also has a reason in `why`, which
// becomes part of what the user reads.
struct EhloCase {
    const char* name;
    MailSecurity security;
    bool encrypted;
    const char* user;
    bool loggedIn;
    bool offersStartTls;
    QStringList auth;
    Phase next;
    const char* why; // empty where the session goes on
};

class AfterEhlo : public ::testing::TestWithParam<EhloCase>
{
};

} // namespace

TEST_P(AfterEhlo, EncryptsThenLogsInThenSends)
{
    const EhloCase& c = GetParam();
    // The port is the same for every row because the expected texts quote it.
    const MailOptions options{.Port = 587, .Security = c.security, .User = QString::fromUtf8(c.user)};
    const SmtpSteps::Move move = SmtpSteps::AfterEhlo({c.offersStartTls, c.auth}, options, c.encrypted,
                                                      c.loggedIn, QStringLiteral("mail.example.test"));
    EXPECT_EQ(move.next, c.next);
    EXPECT_EQ(move.why.toStdString(), c.why);
}

// The rows follow the order of the decisions: encrypt first, then log in, then send.
// "PlainLoginPreferred" lists LOGIN first and still expects AuthPlain, so the server's order does
// not decide; it also still offers STARTTLS, which must not be started twice. "LoggedInAlready"
// guards against a second login. The lambda turns the row's name into the test's name, so names
// must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Offers, AfterEhlo,
    ::testing::Values(
        EhloCase{"StartTlsFirst",
                 MailSecurity::StartTls,
                 false,
                 "ops",
                 false,
                 true,
                 {"PLAIN"},
                 Phase::StartTls,
                 ""},
        EhloCase{"NoStartTlsOffered",
                 MailSecurity::StartTls,
                 false,
                 "",
                 false,
                 false,
                 {},
                 Phase::Idle,
                 "the mail server mail.example.test port 587 does not offer STARTTLS, which MailSecurity "
                 "starttls asks for, so the message was not sent unencrypted"},
        EhloCase{"PlainLoginPreferred",
                 MailSecurity::StartTls,
                 true,
                 "ops",
                 false,
                 true,
                 {"LOGIN", "PLAIN"},
                 Phase::AuthPlain,
                 ""},
        EhloCase{"LoginWhereOnlyThatIsOffered",
                 MailSecurity::Tls,
                 true,
                 "ops",
                 false,
                 false,
                 {"LOGIN"},
                 Phase::AuthLogin,
                 ""},
        EhloCase{
            "NoLoginOffered",
            MailSecurity::Tls,
            true,
            "ops",
            false,
            false,
            {},
            Phase::Idle,
            "the mail server mail.example.test port 587 offers no login this sender can make (AUTH PLAIN "
            "or LOGIN) for MailUser \"ops\"; it offers no login at all"},
        EhloCase{
            "OnlyOtherLogins",
            MailSecurity::Tls,
            true,
            "ops",
            false,
            false,
            {"CRAM-MD5", "XOAUTH2"},
            Phase::Idle,
            "the mail server mail.example.test port 587 offers no login this sender can make (AUTH PLAIN "
            "or LOGIN) for MailUser \"ops\"; it offers CRAM-MD5 XOAUTH2"},
        EhloCase{"NoUserNoLogin", MailSecurity::Tls, true, "", false, false, {"PLAIN"}, Phase::MailFrom, ""},
        EhloCase{"LoggedInAlready",
                 MailSecurity::StartTls,
                 true,
                 "ops",
                 true,
                 true,
                 {"PLAIN"},
                 Phase::MailFrom,
                 ""}),
    [](const ::testing::TestParamInfo<EhloCase>& info) { return std::string(info.param.name); });

TEST(SmtpSteps, TheLoginAsksForNameAndPasswordAndEndsWith235)
{
    struct Row {
        Phase asked;
        int code;
        Phase next;
    };
    // Each phase accepts a single code: 334 asks for the next part and 235 confirms the login. A
    // good code at the wrong moment ends the session as well, such as 334 after AUTH PLAIN, which
    // has already sent everything, or 235 before the password was given.
    const Row rows[] = {
        {Phase::AuthLogin, 334, Phase::AuthLoginUser},
        {Phase::AuthLoginUser, 334, Phase::AuthLoginPassword},
        {Phase::AuthLoginPassword, 235, Phase::MailFrom},
        {Phase::AuthPlain, 235, Phase::MailFrom},
        {Phase::AuthPlain, 334, Phase::Idle},
        {Phase::AuthLogin, 235, Phase::Idle},
        {Phase::AuthLoginPassword, 535, Phase::Idle},
        {Phase::AuthLoginUser, 235, Phase::Idle},
    };
    for (const Row& r : rows)
        EXPECT_EQ(SmtpSteps::AfterLogin(r.asked, r.code), r.next) << int(r.asked) << " " << r.code;
}
