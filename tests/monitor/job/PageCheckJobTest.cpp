/*
 * Checks the rules that look beyond the connection: text on the page, the certificate's end and
 * slow answers, and how they are stored. Job tests set the rules, start the job and then feed it
 * one scripted answer after another, while the warnings and notes it emits pile up in lists. A
 * missing text or an ended certificate is an outage, whereas a certificate about to end or a slow
 * answer only warns. The last tests write the options to a sandboxed settings file and compare its
 * bytes.
 */
#include "monitor/job/MonitorJob.h"
#include "monitor/settings/AlertOptions.h"
#include "platform/core/Clock.h"
#include "platform/core/CreateObject.h"
#include "platform/core/SettingsStore.h"
#include "platform/ui/MsgBox.h"
#include "tests/common/JobSettings.h"
#include "tests/common/ResponderSurface.h"
#include "tests/common/Sandbox.h"
#include "tests/common/ScriptedInet.h"
#include "tests/common/ScriptedJob.h"
#include "tests/common/TestClock.h"

#include <QTimeZone>
#include <gtest/gtest.h>

namespace
{

// The job with its transfer control scripted and its clock moved by hand, with page checks set.
class PageCheckJob : public ScriptedJob
{
protected:
    // These connections belong to the job made by the base's SetUp. A test that replaces the job
    // loses them and has to connect again.
    void SetUp() override
    {
        ScriptedJob::SetUp();
        QObject::connect(job.get(), &MonitorJob::warningNeeded, [this](const QString& w) { warnings << w; });
        QObject::connect(job.get(), &MonitorJob::pageNoteChanged, [this](const QString& n) { notes << n; });
    }
    // One check, `ms` long, answered with `page`.
    void answer(const QByteArray& page, int64_t ms = 100)
    {
        // The first step makes the check due; the second, taken while the request is open, is what
        // the job measures as the answer's time. Moving the whole time before the timer handler
        // would make each answer look instant.
        clock.AdvanceSeconds(10 * 60);
        job->Timer1_Timer();
        ASSERT_TRUE(inet->executing);
        // Acts as the real control does: without a body limit no page is read, so a job that
        // forgot to ask for the body would find it empty.
        inet->body = inet->bodyLimit > 0 ? page : QByteArray();
        clock.AdvanceMs(ms);
        inet->Report(IInet::icResponseReceived);
        inet->Report(IInet::icResponseCompleted, 0, QStringLiteral("200 OK"));
    }

    // Another name for the address in the settings, so that a test can change it before start().
    QString& address = settings.WebSite;
    QStringList warnings;
    QStringList notes;
};

TEST_F(PageCheckJob, WithEveryRuleOffTheBodyIsNeverAskedFor)
{
    job->start();
    ASSERT_NE(inet, nullptr);
    EXPECT_EQ(inet->bodyLimit, 0);
    inet->Report(IInet::icResponseCompleted, 0, QStringLiteral("200 OK"));
    EXPECT_EQ(job->State(), JobState::Safe);
    EXPECT_TRUE(warnings.isEmpty());
    EXPECT_TRUE(notes.isEmpty());
}

// The request itself succeeds with 200 OK, so only the missing text can cause the alert. The limit
// is checked right after start(), because it has to be set before the answer arrives.
TEST_F(PageCheckJob, APageWithoutTheTextIsAnOutageWithItsReasonAndTheTextBackEndsIt)
{
    PageCheckRules rules;
    rules.MustContain = QStringLiteral("Welcome");
    job->SetPageChecks(rules);
    job->start();
    ASSERT_EQ(inet->bodyLimit, ContentLimitBytes);
    inet->body = "Error establishing a database connection";
    inet->Report(IInet::icResponseCompleted, 0, QStringLiteral("200 OK"));
    EXPECT_EQ(job->State(), JobState::Alert);
    EXPECT_EQ(alerts, 1);
    EXPECT_EQ(job->PageReason(), "the page does not contain \"Welcome\"");

    answer("<p>Welcome</p>");
    EXPECT_EQ(job->State(), JobState::Safe);
    EXPECT_FALSE(job->ServerDown());
    EXPECT_TRUE(job->PageReason().isEmpty());
}

// This page breaks both rules: its status is 500 and it lacks the text. The status takes
// precedence, so the page reason stays empty and the alert names the HTTP error, which is closer
// to the cause.
TEST_F(PageCheckJob, APageThatFailedForItsStatusGivesTheStatusAsItsReason)
{
    AlertOptions options;
    options.DownOnHttpError = true;
    job->SetRules(CheckRulesOf(options));
    PageCheckRules rules;
    rules.MustContain = QStringLiteral("Welcome");
    job->SetPageChecks(rules);
    job->start();
    inet->body = "<h1>Internal Server Error</h1>";
    inet->Report(IInet::icResponseCompleted, 0, QStringLiteral("500 Internal Server Error"));
    EXPECT_EQ(job->State(), JobState::Alert);
    EXPECT_TRUE(job->PageReason().isEmpty()) << job->PageReason().toStdString();
    EXPECT_EQ(AlertReason::Text(job->LastCheckEnd()), "HTTP 500 Internal Server Error");
}

TEST_F(PageCheckJob, ACertificateIsWarnedOfTwiceOverFortyDaysAndItsEndIsAnOutage)
{
    address = QStringLiteral("https://a.example/");
    PageCheckRules rules;
    rules.CertWarnDays = 3;
    job->SetPageChecks(rules);
    job->start();
    const QDateTime end = clock.Now().toUTC().addDays(40);
    // The later end is listed first, so the job has to pick the earliest of the chain rather than
    // the first entry.
    inet->certificateEnds = {clock.Now().toUTC().addDays(90), end};
    inet->Report(IInet::icResponseCompleted, 0, QStringLiteral("200 OK"));
    // A check every ten minutes, for forty days.
    for (int i = 0; i < 40 * 24 * 6 - 1 && job->State() == JobState::Safe; ++i)
        answer({});
    // The loop makes 40 * 144 - 1 = 5759 checks, each 600.1 s after the one before, so the last
    // comes about 24 s before the end. The next step of ten minutes then passes it.
    ASSERT_EQ(warnings.size(), 2) << warnings.join(u'\n').toStdString();
    EXPECT_TRUE(warnings[0].startsWith("certificate ends in 3 days")) << warnings[0].toStdString();
    EXPECT_TRUE(warnings[1].startsWith("certificate ends in 1 day")) << warnings[1].toStdString();
    // A note comes only when its text changes, not at each of the many checks. Days are rounded
    // down, so "3 days" covers the time from under four days left to three; the two warnings fall
    // on the first and third of these notes.
    EXPECT_EQ(notes, QStringList({"certificate ends in 3 days", "certificate ends in 2 days",
                                  "certificate ends in 1 day", "certificate ends in less than a day"}));
    EXPECT_EQ(alerts, 0) << "a certificate about to end is a warning, not an outage";

    // Ended: the handshake fails over it, and the check fails as a refused connection does.
    clock.AdvanceSeconds(10 * 60);
    job->Timer1_Timer();
    inet->Report(IInet::icError, IInet::ErrorSecCertDateInvalid);
    EXPECT_EQ(job->State(), JobState::Alert);
    EXPECT_EQ(alerts, 1);
    EXPECT_EQ(job->PageReason(),
              QStringLiteral("certificate expired on %1").arg(end.toLocalTime().toString("MM/dd/yyyy")));
    // The expiry is told by the alert alone and must not add a third warning.
    EXPECT_EQ(warnings.size(), 2);
}

// The warning's threshold is remembered across starts: a program started every day (at login) warns
// once at the chosen day and once at the last, not at every start.
TEST_F(PageCheckJob, ACertificateWarningIsNotSentAgainAfterARestart)
{
    address = QStringLiteral("https://a.example/");
    PageCheckRules rules;
    rules.CertWarnDays = 3;
    // The extra hour keeps the count of whole days clear of the boundary: the starts find 3 days 1
    // h, 2 days 1 h, 1 day 1 h and finally exactly 1 day left. Only the first and third may warn.
    const QDateTime end = clock.Now().toUTC().addDays(3).addSecs(3600);
    auto startAndCheck = [&] {
        // A new job object stands for a restarted program. Nothing held in the old object
        // survives, so the warning already given has to be remembered outside it.
        job = std::make_unique<MonitorJob>(settings, surface);
        QObject::connect(job.get(), &MonitorJob::warningNeeded, [this](const QString& w) { warnings << w; });
        job->SetPageChecks(rules);
        job->start();
        inet->certificateEnds = {end};
        inet->Report(IInet::icResponseCompleted, 0, QStringLiteral("200 OK"));
    };
    startAndCheck();
    ASSERT_EQ(warnings.size(), 1) << warnings.join(u'\n').toStdString();
    EXPECT_TRUE(warnings[0].startsWith("certificate ends in 3 days")) << warnings[0].toStdString();
    clock.AdvanceSeconds(24 * 3600);
    startAndCheck();
    EXPECT_EQ(warnings.size(), 1) << "warned again at a start: " << warnings.join(u'\n').toStdString();
    clock.AdvanceSeconds(24 * 3600);
    startAndCheck();
    ASSERT_EQ(warnings.size(), 2) << warnings.join(u'\n').toStdString();
    EXPECT_TRUE(warnings[1].startsWith("certificate ends in 1 day")) << warnings[1].toStdString();
    clock.AdvanceSeconds(3600);
    startAndCheck();
    EXPECT_EQ(warnings.size(), 2) << warnings.join(u'\n').toStdString();
}

// The warning comes at the second slow answer in a row, 6.0 s and 7.5 s. The next two, 8 and 9 s,
// belong to the same spell and stay silent. The 0.2 s answer ends the spell, so 5.1 s and 5.2 s
// count from one again and warn once more.
TEST_F(PageCheckJob, SlowAnswersWarnOncePerSpellAndLeaveTheSiteUp)
{
    PageCheckRules rules;
    rules.SlowSeconds = 5;
    rules.SlowTimes = 2;
    job->SetPageChecks(rules);
    job->start();
    inet->Report(IInet::icResponseCompleted, 0, QStringLiteral("200 OK"));
    for (const int64_t ms : {6000, 7500, 8000, 9000, 200, 5100, 5200})
        answer({}, ms);
    EXPECT_EQ(warnings, QStringList({"the answer took longer than 5 s 2 times in a row: 6.0 s, 7.5 s",
                                     "the answer took longer than 5 s 2 times in a row: 5.1 s, 5.2 s"}));
    EXPECT_EQ(job->State(), JobState::Safe);
    EXPECT_EQ(alerts, 0);
}

} // namespace

namespace
{

// The keys stand in alphabetical order, as the store writes them. The comparison is byte for byte,
// so a key added to the saved alert options has to be added here too.
const QByteArray storedOptions = "[Options]\nDownOnHttpError=0\nDownOnNameNotFound=0\nDownOnTimeout=1\n"
                                 "FailuresBeforeAlert=1\nMailPort=25\nMailSecurity=none\nMailUser=\n"
                                 "RecoveryMail=0\n";

TEST(PageCheckOptions, OffLeavesTheSettingsFileByteForByte)
{
    Sandbox sb;
    Sandbox::WriteAll(sb.SettingsFile(), storedOptions);
    AlertOptions options = LoadAlertOptions();
    ASSERT_TRUE(SaveAlertOptions(options));
    // Loads rules that are all off, as the file has none of their keys, and saves them again.
    // Saving must not add the keys with their off values.
    ASSERT_TRUE(SavePageCheckOptions(LoadPageCheckOptions()));
    SetSettingsFolder(sb.ConfigFolder());
    EXPECT_EQ(Sandbox::ReadAll(sb.SettingsFile()), storedOptions);
}

TEST(PageCheckOptions, SavedUnderTheirKeysAndReadBack)
{
    Sandbox sb;
    PageCheckRules chosen;
    chosen.MustContain = QStringLiteral("Welcome");
    chosen.MustNotContain = QStringLiteral("Error [0-9]+");
    chosen.ContentRegex = true;
    chosen.ContentIgnoreCase = true;
    chosen.CertWarnDays = 14;
    chosen.SlowSeconds = 2.5;
    chosen.SlowTimes = 4;
    ASSERT_TRUE(SavePageCheckOptions(chosen));
    SetSettingsFolder(sb.ConfigFolder());
    const QByteArray bytes = Sandbox::ReadAll(sb.SettingsFile());
    // One run of text is searched for, so this also fixes the order of the keys, the switches
    // written as 1, the decimal point in 2.5 and the pattern stored without escapes.
    EXPECT_TRUE(bytes.contains("CertWarnDays=14\nContentIgnoreCase=1\nContentRegex=1\nMustContain=Welcome\n"
                               "MustNotContain=Error [0-9]+\nSlowSeconds=2.5\nSlowTimes=4\n"))
        << bytes.toStdString();
    EXPECT_EQ(LoadPageCheckOptions(), chosen);

    // Set back to off, the keys stay, saying off.
    ASSERT_TRUE(SavePageCheckOptions(PageCheckRules{}));
    SetSettingsFolder(sb.ConfigFolder());
    // A key already in the file has to be overwritten with 0. Leaving it alone, as is done for
    // keys that are absent, would keep the old 14 days in force at the next load.
    EXPECT_TRUE(Sandbox::ReadAll(sb.SettingsFile()).contains("CertWarnDays=0\n"));
    EXPECT_EQ(LoadPageCheckOptions(), PageCheckRules{});
}

} // namespace
