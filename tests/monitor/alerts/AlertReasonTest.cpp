/*
 * Pins down how the end of a check becomes the short reason an alert gives, and how that reason
 * becomes a line of text. Each row feeds one CheckEnd to AlertReason::Text and compares the words;
 * a separate test covers AlertReason::Line, which adds the label. No window, network or clock
 * takes part.
 */
#include "monitor/rules/AlertReason.h"
#include "platform/interfaces/IInet.h"

#include <gtest/gtest.h>

namespace
{

struct ReasonRow {
    const char* name;
    // Filled in order with the reported state, the error code (0 when the response completed) and
    // the description that came with it.
    AlertReason::CheckEnd end;
    // Empty when the check did not fail, as in the NoFailure row.
    const char* reason;
};

// The outcomes as the transfer control reports them, each with the words the alert gives.
const ReasonRow kReasons[] = {
    {"HttpError",
     {IInet::icResponseCompleted, 0, "500 Internal Server Error"},
     "HTTP 500 Internal Server Error"},
    {"Refused",
     {IInet::icError, IInet::ErrorCannotConnect,
      "A connection with the server could not be established: 127.0.0.1 port 8080 refused the connection"},
     "connection refused"},
    {"NoConnectionAtTheConnectLimit",
     {IInet::icError, IInet::ErrorCannotConnect,
      "A connection with the server could not be established: no answer from 10.0.0.1 port 80 within 20 "
      "seconds"},
     "no connection within 20 s"},
    {"NoConnectionAtTheDeadline",
     {IInet::icError, IInet::ErrorCannotConnect,
      "A connection with the server could not be established: no connection within 20 seconds"},
     "no connection within 20 s"},
    {"NoCompleteAnswer",
     {IInet::icError, IInet::ErrorTimeout, "The operation timed out: no complete answer within 60 seconds"},
     "no complete answer within 60 s"},
    {"NameNotResolved",
     {IInet::icError, IInet::ErrorNameNotResolved, "The server name or address could not be resolved"},
     "server name not resolved"},
    {"ProxyRefused",
     {IInet::icError, IInet::ErrorCannotConnect,
      "A connection with the server could not be established: the proxy 127.0.0.1:3128 refused the "
      "connection"},
     "proxy: 127.0.0.1:3128 refused the connection"},
    {"ProxyAnswer",
     {IInet::icError, IInet::ErrorCannotConnect,
      "A connection with the server could not be established: the proxy 127.0.0.1:3128 answered \"403 "
      "Forbidden\" to CONNECT example.org:443"},
     "proxy: 127.0.0.1:3128 answered \"403 Forbidden\" to CONNECT example.org:443"},
    {"OtherError",
     {IInet::icError, IInet::ErrorConnectionReset,
      "The connection with the server was reset: Connection reset"},
     "The connection with the server was reset: Connection reset"},
    {"UndescribedError", {IInet::icError, IInet::ErrorCannotConnect, ""}, "error 12029"},
    {"NoFailure", {IInet::icResponseCompleted, 0, ""}, ""},
};

class Reasons : public ::testing::TestWithParam<ReasonRow>
{
};

} // namespace

TEST_P(Reasons, NameWhatFailedInAFewWords)
{
    EXPECT_EQ(AlertReason::Text(GetParam().end), QString::fromUtf8(GetParam().reason));
}

INSTANTIATE_TEST_SUITE_P(Outcomes, Reasons, ::testing::ValuesIn(kReasons),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ReasonLine, IsOneLineAndNothingWithoutAReason)
{
    // The line carries no line break of its own; the break before it differs between the mail and
    // the notification.
    EXPECT_EQ(AlertReason::Line(QStringLiteral("connection refused")),
              QStringLiteral("Reason: connection refused"));
    // Without a reason there is no bare "Reason: " label, so a caller can test the result for
    // emptiness.
    EXPECT_EQ(AlertReason::Line({}), QString());
}
