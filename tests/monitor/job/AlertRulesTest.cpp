/*
 * Exercises how a check's result becomes an outage, an alert and a recovery, at three levels. The
 * classification, the failure count and the recovery text are called directly as plain functions.
 * Then a whole job runs on a scripted transfer control: the clock moves, the timer handler starts
 * a check, the control reports its end, and the job's signals are recorded. Failures and the
 * declared outage carry over from one check to the next, so the order of steps within a test
 * matters. Last, the alert dispatcher on its own shows that silencing the alarm is not the same as
 * ending the outage.
 */
#include "monitor/alerts/AlertDispatcher.h"
#include "monitor/job/CheckRules.h"
#include "monitor/job/MonitorJob.h"
#include "monitor/rules/AlertText.h"
#include "monitor/rules/OutageRules.h"
#include "platform/core/Clock.h"
#include "platform/core/CreateObject.h"
#include "platform/ui/MsgBox.h"
#include "tests/common/JobSettings.h"
#include "tests/common/ResponderSurface.h"
#include "tests/common/Sandbox.h"
#include "tests/common/ScriptedInet.h"
#include "tests/common/ScriptedJob.h"
#include "tests/common/TestClock.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace
{

// ---- the classification on its own ----

struct ClassifyRow {
    // Becomes the suffix of the generated test's name, so it has to be unique in the table and
    // hold only what GoogleTest accepts in a name: letters, digits and underscores.
    const char* name;
    int16_t state;
    int32_t code;
    // The status text of a completed request, such as "404 Not Found". The error rows leave it
    // empty, since there the code alone decides.
    const char* info;
    CheckRules rules;
    CheckOutcome expected;
};

// Sets the three yes-or-no rules by position: HTTP error, time-out, unresolved name. The failure
// count keeps its default, as the classification of a single check does not depend on it.
CheckRules with(bool http, bool timeout, bool name)
{
    CheckRules r;
    r.httpErrorIsDown = http;
    r.timeoutIsDown = timeout;
    r.nameNotFoundIsDown = name;
    return r;
}

class Classify : public ::testing::TestWithParam<ClassifyRow>
{
};

TEST_P(Classify, EachOutcomeUnderEachRule)
{
    const ClassifyRow& r = GetParam();
    EXPECT_EQ(ClassifyCheck(r.state, r.code, QString::fromLatin1(r.info), r.rules), r.expected);
}

constexpr int16_t kDone = IInet::icResponseCompleted;
constexpr int16_t kError = IInet::icError;

// Completed requests are judged by their status text, and only when HTTP errors count: 404 and 500
// are then down, while 302 and an empty status stay up. Among the errors, a refused connection is
// down with no rule set, while a time-out and an unresolved name each need their own flag. A reset
// connection stays NoChange even with all three flags on, so no flag may be widened to cover other
// errors. The last row is a state in mid-request, which must not be taken for a result.
INSTANTIATE_TEST_SUITE_P(
    Table, Classify,
    ::testing::Values(
        ClassifyRow{"AnyAnswerIsUpByDefault", kDone, 0, "500 Internal Server Error", {}, CheckOutcome::Up},
        ClassifyRow{"ServerErrorIsDownWhenAsked", kDone, 0, "500 Internal Server Error",
                    with(true, false, false), CheckOutcome::Down},
        ClassifyRow{"NotFoundIsDownWhenAsked", kDone, 0, "404 Not Found", with(true, false, false),
                    CheckOutcome::Down},
        ClassifyRow{"RedirectStaysUp", kDone, 0, "302 Found", with(true, false, false), CheckOutcome::Up},
        ClassifyRow{"NoStatusStaysUp", kDone, 0, "", with(true, false, false), CheckOutcome::Up},
        ClassifyRow{"RefusedIsDown", kError, IInet::ErrorCannotConnect, "", {}, CheckOutcome::Down},
        ClassifyRow{
            "TimeOutChangesNothingByDefault", kError, IInet::ErrorTimeout, "", {}, CheckOutcome::NoChange},
        ClassifyRow{"TimeOutIsDownWhenAsked", kError, IInet::ErrorTimeout, "", with(false, true, false),
                    CheckOutcome::Down},
        ClassifyRow{"UnresolvedNameEndsTheJobByDefault",
                    kError,
                    IInet::ErrorNameNotResolved,
                    "",
                    {},
                    CheckOutcome::NameNotFound},
        ClassifyRow{"UnresolvedNameIsDownWhenAsked", kError, IInet::ErrorNameNotResolved, "",
                    with(false, false, true), CheckOutcome::Down},
        ClassifyRow{"OtherErrorsChangeNothing", kError, IInet::ErrorConnectionReset, "",
                    with(true, true, true), CheckOutcome::NoChange},
        ClassifyRow{"ProgressChangesNothing", IInet::icConnecting, 0, "", {}, CheckOutcome::NoChange}),
    [](const auto& info) { return std::string(info.param.name); });

// The first argument is the number of failures in a row with the present one included, the second
// whether the outage is already declared. With a threshold of 3, counts 1 and 2 are held back and
// 3 declares; once declared, even a count of 1 passes.
TEST(DeclaresOutage, AfterTheGivenNumberOfFailuresInARowAndAtEveryOneAfter)
{
    CheckRules rules;
    rules.failuresBeforeAlert = 3;
    EXPECT_FALSE(DeclaresOutage(1, false, rules));
    EXPECT_FALSE(DeclaresOutage(2, false, rules));
    EXPECT_TRUE(DeclaresOutage(3, false, rules));
    EXPECT_TRUE(DeclaresOutage(1, true, rules)) << "an outage already declared stays declared";
    rules.failuresBeforeAlert = 0; // a stored value out of range counts as 1
    EXPECT_TRUE(DeclaresOutage(1, false, rules));
}

// 3725 s is 3600 + 2 * 60 + 5, hence 1 h 2 min 5 s. Larger units that would be zero are left out
// (59 s), but smaller ones stay (600 s gives 10 min 0 s). The address is given with a blank on
// each side to show that the body trims it.
TEST(RecoveryText, TheAlertsLayoutWithTheOutagesLength)
{
    const QDateTime t(QDate(2026, 3, 14), QTime(13, 5, 9));
    EXPECT_EQ(AlertText::RecoverySubject(), "Message Subject:   Web Recovery");
    EXPECT_EQ(AlertText::RecoveryBody(" http://a.example/ ", 3725, t, t),
              "\r\nAttention! Web Site http://a.example/ is up again.\r\n\r\nIt was down for 1 h 2 min 5 s."
              "\r\n\r\ndetected by Tavisent at\r\n01:05:09 PM\r\n03/14/2026");
    EXPECT_EQ(AlertText::OutageLength(59), "59 s");
    EXPECT_EQ(AlertText::OutageLength(600), "10 min 0 s");
}

// ---- the job under the rules ----

// A job on its own, its transfer control scripted and its clock moved by hand; what it tells the
// window is recorded.
class JobUnderRules : public ScriptedJob
{
protected:
    // The base's SetUp has to run first, because the signals are connected to the job it provides.
    void SetUp() override
    {
        ScriptedJob::SetUp();
        QObject::connect(job.get(), &MonitorJob::logEvent, [this](int16_t c) { codes.push_back(c); });
        QObject::connect(job.get(), &MonitorJob::recovered, [this](int64_t s) { outages.push_back(s); });
    }
    // One check now, ended as the control reports it.
    void check(int16_t state, int32_t code = 0, const QString& info = QStringLiteral("200 OK"))
    {
        // Ten minutes are more than the wait after a good check and the longer one after an
        // outage, so the timer handler finds a check due in either state. If it started none, the
        // assertion stops this helper before a report is made to an idle control; the calling test
        // itself still goes on.
        clock.AdvanceSeconds(10 * 60);
        job->Timer1_Timer();
        ASSERT_TRUE(inet->executing);
        inet->Report(state, code, info);
    }

    // The event codes in the order the job emits them, so a test can compare the whole sequence
    // and notice an extra entry as well as a missing one.
    std::vector<int16_t> codes;
    // The length in seconds carried by each recovery; its size is therefore the number of outages
    // that ended.
    std::vector<int64_t> outages;
};

// The same 503 is reported twice, before and after the rule is set, so the change of state can
// come only from the rule. The rules are replaced on a running job and hold from its next check.
TEST_F(JobUnderRules, AServerErrorIsAnOutageOnlyWhenAskedAndRecoversBelow400)
{
    job->start();
    inet->Report(IInet::icResponseCompleted, 0, "503 Service Unavailable");
    EXPECT_EQ(job->State(), JobState::Safe) << "by default any answer is up";
    EXPECT_EQ(alerts, 0);

    CheckRules rules;
    rules.httpErrorIsDown = true;
    job->SetRules(rules);
    check(IInet::icResponseCompleted, 0, "503 Service Unavailable");
    EXPECT_EQ(job->State(), JobState::Alert);
    EXPECT_TRUE(job->ServerDown());
    EXPECT_EQ(alerts, 1);
    check(IInet::icResponseCompleted, 0, "500 Internal Server Error");
    EXPECT_EQ(job->State(), JobState::Alert) << "a 500 is no recovery";
    check(IInet::icResponseCompleted, 0, "200 OK");
    EXPECT_EQ(job->State(), JobState::Safe);
    // Two codes for four checks: the repeated failure adds no entry. Code 5 belongs to the answer
    // that ends the outage.
    EXPECT_EQ(codes, (std::vector<int16_t>{2, 5}));
}

// The check made by start() counts as the first failure and the next one as the second, one short
// of the threshold of 3. After the answer, two more failures still raise nothing; had the count
// not gone back to zero, the first of them would have been the third and raised the alert.
TEST_F(JobUnderRules, FailuresBeforeTheAlertChangeNothingVisibleAndTheCountStartsAgainAfterAnAnswer)
{
    CheckRules rules;
    rules.failuresBeforeAlert = 3;
    job->SetRules(rules);
    job->start();
    inet->Report(IInet::icError, IInet::ErrorCannotConnect);
    check(IInet::icError, IInet::ErrorCannotConnect);
    EXPECT_EQ(job->State(), JobState::Safe);
    EXPECT_EQ(alerts, 0);
    EXPECT_EQ(job->LastCheck(), clock.Now()) << "the next check comes at its normal time";
    check(IInet::icResponseCompleted);
    check(IInet::icError, IInet::ErrorCannotConnect);
    check(IInet::icError, IInet::ErrorCannotConnect);
    EXPECT_EQ(alerts, 0) << "an answer in between starts the count again";
    check(IInet::icError, IInet::ErrorCannotConnect);
    EXPECT_EQ(alerts, 1);
    EXPECT_EQ(job->State(), JobState::Alert);
}

// The two failures have different causes but no answer between them, so they are one outage and
// raise one alert.
TEST_F(JobUnderRules, TimeOutsAndUnresolvedNamesAreOutagesWhenAsked)
{
    CheckRules rules;
    rules.timeoutIsDown = true;
    rules.nameNotFoundIsDown = true;
    job->SetRules(rules);
    job->start();
    inet->Report(IInet::icError, IInet::ErrorTimeout);
    EXPECT_EQ(job->State(), JobState::Alert);
    check(IInet::icError, IInet::ErrorNameNotResolved);
    EXPECT_EQ(job->State(), JobState::Alert) << "the job goes on instead of ending";
    EXPECT_TRUE(job->Running());
    EXPECT_EQ(alerts, 1);
}

// What the job tells after each check (the heartbeat's verdict): a failure only where the rules count
// one, with the alert's reason; a check that changes nothing is no failure.
TEST_F(JobUnderRules, EachCheckEndsWithItsVerdictUnderTheRules)
{
    // The last two fields are what checkEnded must carry for the check described by the others. In
    // TimeOutNotDown the verdict is up although the request failed, and the message is the
    // control's own text; once the rule counts the time-out, the message is the shorter alert
    // reason.
    struct Row {
        const char* name;
        bool timeoutIsDown;
        int16_t state;
        int32_t code;
        const char* info;
        bool up;
        const char* message;
    };
    const Row rows[] = {
        {"Answer", false, IInet::icResponseCompleted, 0, "200 OK", true, "200 OK"},
        {"TimeOutNotDown", false, IInet::icError, IInet::ErrorTimeout,
         "The operation timed out: no complete answer within 60 seconds", true,
         "The operation timed out: no complete answer within 60 seconds"},
        {"TimeOutDown", true, IInet::icError, IInet::ErrorTimeout,
         "The operation timed out: no complete answer within 60 seconds", false,
         "no complete answer within 60 s"},
        {"Refused", false, IInet::icError, IInet::ErrorCannotConnect,
         "A connection with the server could not be established: 127.0.0.1 port 1 refused the connection",
         false, "connection refused"},
    };
    std::vector<std::pair<bool, QString>> ended;
    QObject::connect(job.get(), &MonitorJob::checkEnded,
                     [&](bool up, qint64, const QString& message) { ended.emplace_back(up, message); });
    job->start();
    // Ends the check that start() began, so that the loop can start its own. The verdict it
    // produces is dropped by the clear() inside the loop.
    inet->Report(IInet::icResponseCompleted, 0, "200 OK");
    // The job is the same for all rows, so Refused runs while the outage of TimeOutDown is still
    // on. Its verdict shows that a later failure of an outage is told too, with its own reason.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CheckRules rules;
        rules.timeoutIsDown = row.timeoutIsDown;
        job->SetRules(rules);
        ended.clear();
        clock.AdvanceSeconds(10 * 60);
        job->Timer1_Timer();
        ASSERT_TRUE(inet->executing);
        // The row's text is placed in the control's error info as well as in the report, so both
        // sources agree for the job.
        inet->errorInfo = QString::fromLatin1(row.info);
        inet->Report(row.state, row.code, QString::fromLatin1(row.info));
        ASSERT_EQ(ended.size(), 1u);
        EXPECT_EQ(ended[0].first, row.up);
        EXPECT_EQ(ended[0].second, QString::fromLatin1(row.message));
    }
}

TEST_F(JobUnderRules, TheRecoveryTellsHowLongTheOutageLasted)
{
    job->start();
    inet->Report(IInet::icError, IInet::ErrorCannotConnect); // 13:05:09
    clock.AdvanceSeconds(3 * 60 + 1); // the fail interval and the check interval have passed
    job->Timer1_Timer();
    ASSERT_TRUE(inet->executing);
    inet->Report(IInet::icResponseCompleted);
    ASSERT_EQ(outages.size(), 1u);
    // From 13:05:09 to 13:08:10, the moment of the answer, is 181 s. The length runs from check to
    // check, as the job cannot know when between them the site came back.
    EXPECT_EQ(outages[0], 3 * 60 + 1);
}

// With failures allowed before the alert, the outage still counts from its first failed check; the
// event log's entries of it carry that moment and the answer's, so that the log tells its length as
// the recovery mail does.
TEST_F(JobUnderRules, AnOutageDeclaredLateCountsFromItsFirstFailedCheck)
{
    CheckRules rules;
    rules.failuresBeforeAlert = 3;
    job->SetRules(rules);
    job->start();
    inet->Report(IInet::icResponseCompleted);
    // Taken before the call, because check() itself moves the clock on by ten minutes before it
    // reports.
    const QDateTime firstFailure = clock.Now().addSecs(10 * 60);
    check(IInet::icError, IInet::ErrorCannotConnect);
    check(IInet::icError, IInet::ErrorCannotConnect);
    EXPECT_EQ(alerts, 0);
    check(IInet::icError, IInet::ErrorCannotConnect);
    ASSERT_EQ(alerts, 1);
    EXPECT_EQ(job->StampOf(4), firstFailure);
    check(IInet::icResponseCompleted);
    ASSERT_EQ(outages.size(), 1u);
    // The failures come at 10, 20 and 30 minutes after the first answer and the recovery at 40, so
    // the outage lasted 30 minutes, 1800 s. Counted from the alert at the third failure it would
    // be only 600 s.
    EXPECT_EQ(outages[0], 3 * 10 * 60);
    EXPECT_EQ(job->StampOf(5), clock.Now());
    // The two log stamps must give the same length as the recovery signal, or the log and the mail
    // would contradict each other.
    EXPECT_EQ(OutageRules::OutageSeconds(firstFailure, job->StampOf(5)), outages[0]);
    EXPECT_FALSE(job->StampOf(4).isValid()) << "an alert outside an outage takes the clock";
    EXPECT_FALSE(job->StampOf(3).isValid()) << "the other entries take the clock as they are written";
}

// ---- the alarm silenced ----

class RecordingSurface final : public ResponderSurface
{
public:
    void SetOnTop(bool) override {}
    void Flash() override { ++flashes; }
    void ShowPicture(WindowPicture p) override { pictures.push_back(p); }
    int flashes = 0;
    std::vector<WindowPicture> pictures;
};

// Two states are kept apart here: AlarmOn says that an outage is in progress, AlarmSounding that
// it is also heard. Silencing clears only the second, and that silence lasts until SetAlarm(false)
// ends the outage.
TEST(SilenceAlarm, QuietsTheOutageInProgressOnlyAndTheNextOutageSoundsAgain)
{
    RecordingSurface surface;
    const MonitorSettings settings; // every channel off
    const AlertOptions options;
    AlertDispatcher alerts(settings, options, surface);
    std::vector<bool> sounding;
    QObject::connect(&alerts, &AlertDispatcher::alarmSounding, [&](bool on) { sounding.push_back(on); });

    alerts.SilenceAlarm();
    EXPECT_TRUE(sounding.empty()) << "nothing to silence";
    alerts.SetAlarm(true);
    EXPECT_TRUE(alerts.AlarmSounding());
    alerts.SilenceAlarm();
    EXPECT_FALSE(alerts.AlarmSounding());
    EXPECT_TRUE(alerts.AlarmOn()) << "the outage goes on";
    ASSERT_FALSE(surface.pictures.empty());
    EXPECT_EQ(surface.pictures.back(), WindowPicture::Alert) << "a still alert picture, no blinking";
    alerts.SetAlarm(true); // a later failure of the same outage
    EXPECT_FALSE(alerts.AlarmSounding());

    alerts.SetAlarm(false); // the outage ends
    alerts.SetAlarm(true);  // and a new one begins
    EXPECT_TRUE(alerts.AlarmSounding());
    // Only changes are signalled. The early SilenceAlarm, the repeated SetAlarm(true) and the
    // SetAlarm(false) on an alarm already quiet add nothing, which leaves on, silenced, and on
    // again for the new outage.
    EXPECT_EQ(sounding, (std::vector<bool>{true, false, true}));
}

} // namespace
