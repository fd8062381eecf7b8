/*
 * Checks how the options in the settings file's [Options] section are read, bounded, saved and
 * reported when they make no sense. Each test starts from a Sandbox of its own with the settings
 * file written by hand or left out; it then loads or saves options and compares the resulting
 * struct or the bytes on disk. Tests that look at saved bytes set the settings folder again after
 * saving and only then read the file. Two table-driven suites feed one stored text per case, one
 * for the loaded values and one for the message on the terminal. A separate test needs no file at
 * all: it turns options into the mail login and records when the password source is called.
 */
#include "monitor/settings/AlertOptions.h"
#include "monitor/settings/MonitorSettings.h"
#include "monitor/settings/OutboundOptions.h"
#include "monitor/settings/PageCheckOptions.h"
#include "platform/core/SettingsStore.h"
#include "tests/common/Sandbox.h"
#include "tests/monitor/settings/EarlierSettingsFile.h"

#include <QFile>
#include <functional>
#include <gtest/gtest.h>

namespace
{

// What a user might find in, or write into, the [Options] section, and what the monitor makes of it.
struct StoredCase {
    // Becomes the last part of the test's name, so it must be unique in the suite and hold only
    // letters, digits and underscores.
    const char* name;
    QByteArray options; // the section's lines
    AlertOptions expected;
};

// Starts from the defaults and applies one change, so comparing against the result also proves
// that the stored line disturbed no other field.
AlertOptions with(const std::function<void(AlertOptions&)>& change)
{
    AlertOptions o;
    change(o);
    return o;
}

// GoogleTest finds this through the argument's namespace and prints the case's name when a test
// fails; without it the parameter would be shown as raw bytes.
std::ostream& operator<<(std::ostream& os, const StoredCase& c)
{
    return os << c.name;
}

class StoredOptions : public ::testing::TestWithParam<StoredCase>
{
};

// `line` is on the terminal's output `err`, and only once.
void expectSaidOnce(const std::string& err, const std::string& line)
{
    const auto first = err.find(line);
    EXPECT_NE(first, std::string::npos) << err;
    // The second search starts one character after the first hit. When there was no hit, npos + 1
    // wraps round to 0, so the whole text is searched again, nothing is found, and only the first
    // expectation fails.
    EXPECT_EQ(err.find(line, first + 1), std::string::npos) << "said twice: " << err;
}

// WebSite stands before CheckMinutes on purpose for the byte comparisons: a saved file has its
// keys in alphabetical order, so any rewrite of this text would show as a difference. It ends
// after one newline, which is why the tests that add a section begin it with another.
const QByteArray MainSections = "[Settings]\nWebSite=http://localhost/\nCheckMinutes=1\n\n"
                                "[Alert]\nEmail=ops@example.org\n";

} // namespace

TEST_P(StoredOptions, ReadFromTheSettingsFile)
{
    Sandbox sb;
    const StoredCase& c = GetParam();
    Sandbox::WriteAll(sb.SettingsFile(), MainSections + "\n[Options]\n" + c.options);
    EXPECT_EQ(LoadAlertOptions(), c.expected);
}

// Numbers out of range are treated in two ways. FailuresBeforeAlert is moved to the nearest bound
// of 1 to 10, so 50 gives 10, and RemindMinutes likewise to at most 1440, so 5000 gives 1440.
// MailPort instead falls back to its default, so 65536 gives 25 and not 65535. Text that does not
// parse as an integer gives the default: 2.5 does, and so does the twenty-digit number, which fits
// no 64-bit integer and therefore ends at 1 rather than at the upper bound of 10.
INSTANTIATE_TEST_SUITE_P(
    AlertOptions, StoredOptions,
    ::testing::Values(
        StoredCase{"empty_section", "", AlertOptions{}},
        StoredCase{"every_option_set",
                   "DownOnHttpError=1\nDownOnTimeout=1\nDownOnNameNotFound=1\nFailuresBeforeAlert=3\n"
                   "RecoveryMail=1\nMailPort=587\nMailSecurity=starttls\nMailUser=alerts@example.org\n",
                   AlertOptions{true, true, true, 3, true, 587, MailSecurity::StartTls,
                                QStringLiteral("alerts@example.org")}},
        StoredCase{"flags_off_explicitly", "DownOnHttpError=0\nDownOnTimeout=0\nRecoveryMail=0\n",
                   AlertOptions{}},
        StoredCase{"flag_blanks_around", "DownOnTimeout=\" 1 \"\n",
                   with([](AlertOptions& o) { o.DownOnTimeout = true; })},
        StoredCase{"flag_garbage_is_default", "DownOnHttpError=yes\nDownOnTimeout=2\nRecoveryMail=-1\n",
                   AlertOptions{}},
        StoredCase{"flag_empty_is_default", "DownOnNameNotFound=\n", AlertOptions{}},
        StoredCase{"failures_at_top", "FailuresBeforeAlert=10\n",
                   with([](AlertOptions& o) { o.FailuresBeforeAlert = 10; })},
        StoredCase{"failures_above_clamped", "FailuresBeforeAlert=50\n",
                   with([](AlertOptions& o) { o.FailuresBeforeAlert = 10; })},
        StoredCase{"failures_zero_clamped", "FailuresBeforeAlert=0\n", AlertOptions{}},
        StoredCase{"failures_negative_clamped", "FailuresBeforeAlert=-4\n", AlertOptions{}},
        StoredCase{"failures_garbage", "FailuresBeforeAlert=three\n", AlertOptions{}},
        StoredCase{"failures_fraction", "FailuresBeforeAlert=2.5\n", AlertOptions{}},
        StoredCase{"failures_huge", "FailuresBeforeAlert=99999999999999999999\n", AlertOptions{}},
        StoredCase{"port_implicit_tls", "MailPort=465\nMailSecurity=tls\n", with([](AlertOptions& o) {
                       // Port and security are stored under separate keys and neither is derived
                       // from the other; the port cases below leave Security at None.
                       o.MailPort = 465;
                       o.Security = MailSecurity::Tls;
                   })},
        StoredCase{"port_highest", "MailPort=65535\n", with([](AlertOptions& o) { o.MailPort = 65535; })},
        StoredCase{"port_lowest", "MailPort=1\n", with([](AlertOptions& o) { o.MailPort = 1; })},
        StoredCase{"port_zero_is_default", "MailPort=0\n", AlertOptions{}},
        StoredCase{"port_too_high_is_default", "MailPort=65536\n", AlertOptions{}},
        StoredCase{"port_garbage_is_default", "MailPort=smtp\n", AlertOptions{}},
        StoredCase{"security_upper_case", "MailSecurity=STARTTLS\n",
                   with([](AlertOptions& o) { o.Security = MailSecurity::StartTls; })},
        StoredCase{"security_none", "MailSecurity=none\n", AlertOptions{}},
        StoredCase{"security_unknown_is_none", "MailSecurity=ssl\n", AlertOptions{}},
        StoredCase{"user_with_comma_and_blank", "MailUser=\"ops, night \"\n",
                   with([](AlertOptions& o) { o.MailUser = QStringLiteral("ops, night "); })},
        StoredCase{"remind_minutes", "RemindMinutes=15\n",
                   with([](AlertOptions& o) { o.RemindMinutes = 15; })},
        StoredCase{"remind_above_clamped", "RemindMinutes=5000\n",
                   with([](AlertOptions& o) { o.RemindMinutes = 1440; })},
        StoredCase{"remind_negative_clamped", "RemindMinutes=-3\n", AlertOptions{}},
        StoredCase{"remind_garbage_is_off", "RemindMinutes=often\n", AlertOptions{}}),
    [](const ::testing::TestParamInfo<StoredCase>& info) { return std::string(info.param.name); });

TEST(AlertOptions, NoSectionGivesTheDefaults)
{
    Sandbox sb;
    Sandbox::WriteAll(sb.SettingsFile(), MainSections);
    const AlertOptions o = LoadAlertOptions();
    // Equality alone would still hold if a default in AlertOptions were changed, because both
    // sides would change together. The literal values that follow pin each default down.
    EXPECT_EQ(o, AlertOptions{});
    EXPECT_FALSE(o.DownOnHttpError);
    EXPECT_FALSE(o.DownOnTimeout);
    EXPECT_FALSE(o.DownOnNameNotFound);
    EXPECT_EQ(o.FailuresBeforeAlert, 1);
    EXPECT_FALSE(o.RecoveryMail);
    EXPECT_EQ(o.MailPort, 25);
    EXPECT_EQ(o.Security, MailSecurity::None);
    EXPECT_EQ(o.MailUser, QString());
}

TEST(AlertOptions, DefaultsLeaveTheSettingsFileUntouched)
{
    Sandbox sb;
    Sandbox::WriteAll(sb.SettingsFile(), MainSections);
    // Saving options equal to the defaults while there is no [Options] section must succeed
    // without adding one. DefaultsRewrittenOnceTheSectionExists covers the opposite case.
    ASSERT_TRUE(SaveAlertOptions(LoadAlertOptions()));
    SetSettingsFolder(sb.ConfigFolder()); // as at the next start
    EXPECT_EQ(Sandbox::ReadAll(sb.SettingsFile()), MainSections);
}

TEST(AlertOptions, DefaultsCreateNoSettingsFile)
{
    Sandbox sb;
    // No settings file exists at this point, and saving must report success although it has
    // nothing to write.
    ASSERT_TRUE(SaveAlertOptions(AlertOptions{}));
    SetSettingsFolder(sb.ConfigFolder());
    EXPECT_FALSE(QFile::exists(sb.SettingsFile()));
}

TEST(AlertOptions, SavedExactlyUnderTheirKeys)
{
    Sandbox sb;
    Sandbox::WriteAll(sb.SettingsFile(), MainSections);
    // The values follow the order of the struct's members, where DownOnTimeout is second and
    // DownOnNameNotFound third. Giving them different values makes a mix-up of the two visible in
    // the file and after loading.
    const AlertOptions chosen{
        true, false, true, 4, true, 465, MailSecurity::Tls, QStringLiteral("night@example.org")};
    ASSERT_TRUE(SaveAlertOptions(chosen));
    SetSettingsFolder(sb.ConfigFolder());

    const QByteArray bytes = Sandbox::ReadAll(sb.SettingsFile());
    // The keys are expected in alphabetical order, not in member order. They are matched as one
    // unbroken run, so an unchosen later key that sorts between them, such as Notifications after
    // MailUser, would fail the test.
    EXPECT_TRUE(bytes.contains("[Options]\nDownOnHttpError=1\nDownOnNameNotFound=1\nDownOnTimeout=0\n"
                               "FailuresBeforeAlert=4\nMailPort=465\nMailSecurity=tls\n"
                               "MailUser=night@example.org\nRecoveryMail=1\n"))
        << bytes.toStdString();
    // The other sections must survive the save. Their values stay, but the keys are now sorted,
    // with CheckMinutes ahead of WebSite.
    EXPECT_TRUE(bytes.contains("[Settings]\nCheckMinutes=1\nWebSite=http://localhost/\n"))
        << bytes.toStdString();
    EXPECT_EQ(LoadAlertOptions(), chosen);
}

// An option added later stays out of an earlier file until the user chooses it: loading and saving
// with nothing chosen changes no byte.
TEST(AlertOptions, AnEarlierFileIsKeptByteForByte)
{
    Sandbox sb;
    // This text already has its sections and keys in the order a save produces, so even a full
    // rewrite gives the same bytes; an added key is what would break the comparison.
    // DownOnTimeout=1 makes the loaded options differ from the defaults, so the save has a real
    // choice to carry through.
    Sandbox::WriteAll(sb.SettingsFile(), EarlierSettingsFile);
    ASSERT_TRUE(SaveAlertOptions(LoadAlertOptions()));
    SetSettingsFolder(sb.ConfigFolder());
    EXPECT_EQ(Sandbox::ReadAll(sb.SettingsFile()).toStdString(), EarlierSettingsFile.toStdString());
}

// A user who turned an option on and later off again finds the off written down, not a missing key.
TEST(AlertOptions, DefaultsRewrittenOnceTheSectionExists)
{
    Sandbox sb;
    // Only two keys are present, both away from their defaults. The section's existence is what
    // makes the save below write defaults down, including MailSecurity, which was not in the file
    // before.
    Sandbox::WriteAll(sb.SettingsFile(), MainSections + "\n[Options]\nDownOnTimeout=1\nMailPort=587\n");
    ASSERT_TRUE(SaveAlertOptions(AlertOptions{}));
    SetSettingsFolder(sb.ConfigFolder());

    const QByteArray bytes = Sandbox::ReadAll(sb.SettingsFile());
    EXPECT_TRUE(bytes.contains("DownOnTimeout=0\n")) << bytes.toStdString();
    EXPECT_TRUE(bytes.contains("MailPort=25\n")) << bytes.toStdString();
    EXPECT_TRUE(bytes.contains("MailSecurity=none\n")) << bytes.toStdString();
    EXPECT_EQ(LoadAlertOptions(), AlertOptions{});
}

// Each key of the table reads back into the field it was written from.
TEST(AlertOptions, EveryOptionComesBackAsSaved)
{
    Sandbox sb;
    Sandbox::WriteAll(sb.SettingsFile(), MainSections);
    AlertOptions chosen{true, true, true, 7, true, 587, MailSecurity::StartTls, QStringLiteral("ops")};
    // Options beyond the first eight are set by name. Each needs a value other than its default,
    // since a later option left at its default is not written and its key would be missing from
    // the file below.
    chosen.RemindMinutes = 45;
    chosen.Notifications = true;
    chosen.SayWhy = true;
    chosen.StartAtLogin = true;
    chosen.ResumeAtStart = true;
    ASSERT_TRUE(SaveAlertOptions(chosen));
    SetSettingsFolder(sb.ConfigFolder());
    EXPECT_EQ(LoadAlertOptions(), chosen);
    const QByteArray bytes = Sandbox::ReadAll(sb.SettingsFile());
    // Walks the program's own key table, so a key added there is checked here without further
    // work, provided that chosen gives it a value that gets written. The newline before and the
    // equals sign after make sure a whole key is matched and not part of a longer one.
    for (const AlertOptionKey& row : AlertOptionKeys())
        EXPECT_TRUE(bytes.contains("\n" + QByteArray(row.key) + "=")) << row.key;
}

// A later option chosen alone brings the first eight keys with it, and none of the other later ones.
TEST(AlertOptions, ALaterOptionIsWrittenWithTheFirstEightOnly)
{
    Sandbox sb;
    Sandbox::WriteAll(sb.SettingsFile(), MainSections);
    ASSERT_TRUE(SaveAlertOptions(with([](AlertOptions& o) { o.SayWhy = true; })));
    SetSettingsFolder(sb.ConfigFolder());
    const QByteArray bytes = Sandbox::ReadAll(sb.SettingsFile());
    // The run ends in SayWhy=1 directly after RecoveryMail, so RemindMinutes or ResumeAtStart,
    // which sort between the two, cannot have been written. The first eight appear even though all
    // of them are at their defaults.
    EXPECT_TRUE(bytes.contains("[Options]\nDownOnHttpError=0\nDownOnNameNotFound=0\nDownOnTimeout=0\n"
                               "FailuresBeforeAlert=1\nMailPort=25\nMailSecurity=none\nMailUser=\n"
                               "RecoveryMail=0\nSayWhy=1\n"))
        << bytes.toStdString();
    EXPECT_FALSE(bytes.contains("RemindMinutes")) << bytes.toStdString();
    EXPECT_FALSE(bytes.contains("Notifications")) << bytes.toStdString();
}

// A settings folder that cannot be made (its parent is a file) fails the same way for root as for anyone.
TEST(AlertOptions, UnwritableFileIsReported)
{
    Sandbox sb;
    Sandbox::WriteAll(sb.Root() + "/not-a-folder", "x");
    const QString folder = sb.Root() + "/not-a-folder/Tavisent";
    SetSettingsFolder(folder);
    // An option must differ from the defaults here: saving plain defaults writes nothing and would
    // succeed even with this folder.
    const Result<void> saved = SaveAlertOptions(with([](AlertOptions& o) { o.DownOnTimeout = true; }));
    EXPECT_FALSE(saved);
    // The reason must name the full path of the file, so that the user can see which one could not
    // be written.
    EXPECT_TRUE(saved.why().contains(folder + "/Tavisent.ini")) << saved.why().toStdString();
}

// The mail login at an alert: the secret store is asked for the password only when a login will be
// made, and under the login's own account.
TEST(AlertMailOptions, ThePasswordIsAskedForOnlyWhenALoginWillBeMade)
{
    // login is the expected outcome. It is true only where the session is encrypted, the user is
    // not empty and a password source is given; each of the other rows lacks exactly one of the
    // three.
    struct Row {
        const char* name;
        MailSecurity security;
        const char* user;
        bool withSource;
        bool login;
    };
    const Row rows[] = {
        {"plain session with a user", MailSecurity::None, "ops@example.org", true, false},
        {"tls without a user", MailSecurity::Tls, "", true, false},
        {"tls with a user", MailSecurity::Tls, "ops@example.org", true, true},
        {"starttls with a user", MailSecurity::StartTls, "ops@example.org", true, true},
        {"no password source", MailSecurity::Tls, "ops@example.org", false, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        AlertOptions options;
        // Differs from the default of 25, so the check below proves that the port is passed on
        // whether or not there is a login.
        options.MailPort = 2525;
        options.Security = r.security;
        options.MailUser = QString::fromLatin1(r.user);
        // Collects the account of every request, which lets one comparison check both how often
        // the source was called and for whom.
        QStringList asked;
        const MailPasswordFor source = [&](const QString& account) {
            asked.append(account);
            return QStringLiteral("secret");
        };
        // Without a source an empty MailPasswordFor is passed. That is no error: the result still
        // succeeds, only without a login.
        const Result<MailOptions> made = AlertMailOptions(options, r.withSource ? source : MailPasswordFor());
        ASSERT_TRUE(made);
        const MailOptions& mail = made.value();
        EXPECT_EQ(mail.Port, 2525);
        EXPECT_EQ(mail.Security, r.security);
        EXPECT_EQ(mail.WaitLimitSeconds, MailOptions{}.WaitLimitSeconds);
        // With a login the list must hold exactly one entry, the account that MailPasswordAccount
        // derives from the same options; a second request would fail as well.
        EXPECT_EQ(asked, r.login ? QStringList{MailPasswordAccount(options)} : QStringList{});
        // Without a login the user is left out along with the password. In the plain session row
        // MailUser is set in the options, yet mail.User must be empty.
        EXPECT_EQ(mail.User, r.login ? options.MailUser : QString());
        EXPECT_EQ(mail.Password, r.login ? QStringLiteral("secret") : QString());
    }
}

namespace
{
struct NotUnderstoodCase {
    const char* name;
    QByteArray options; // the section's lines
    const char* key;
    const char* stored;
    // The text printed as the replacement. It is usually the value put in place, but may be a
    // sentence, as in the MustContain case.
    const char* used;
};
class NotUnderstoodOptions : public ::testing::TestWithParam<NotUnderstoodCase>
{
};
} // namespace

// A value the monitor does not understand is named on the terminal with its key and what stands in
// for it, once however often the options are read again.
TEST_P(NotUnderstoodOptions, AreNamedOnceWithWhatIsUsedInstead)
{
    Sandbox sb;
    const NotUnderstoodCase& c = GetParam();
    Sandbox::WriteAll(sb.SettingsFile(), MainSections + "\n[Options]\n" + c.options);
    // Capturing has to begin before the first load, because the message comes only once and would
    // otherwise be missed.
    testing::internal::CaptureStderr();
    // All three loaders run for each case, so a case need not say which of them reads its key. The
    // second round shows that reading again does not repeat the message.
    for (int i = 0; i < 2; ++i) {
        LoadAlertOptions();
        LoadPageCheckOptions();
        LoadOutboundOptions();
    }
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string line =
        QStringLiteral("Tavisent: the setting %1=\"%2\" in [Options] of %3 is not understood; %4 "
                       "is used instead\n")
            .arg(QLatin1String(c.key), QString::fromUtf8(c.stored), sb.SettingsFile(),
                 QString::fromUtf8(c.used))
            .toStdString();
    expectSaidOnce(err, line);
}

// The replacement follows the same rules as loading: CertWarnDays=900 is brought down to its upper
// bound of 365, while MailPort=70000 goes back to the default of 25. MustContain is judged as an
// expression, so its case also sets ContentRegex=1. The words about the missing bracket come from
// the regular expression library behind Qt and must match it exactly.
INSTANTIATE_TEST_SUITE_P(
    Values, NotUnderstoodOptions,
    ::testing::Values(
        NotUnderstoodCase{"WebhookFormat", "WebhookFormat=xml\n", "WebhookFormat", "xml", "json"},
        NotUnderstoodCase{"HeartbeatFormat", "HeartbeatFormat=nagios\n", "HeartbeatFormat", "nagios",
                          "healthchecks"},
        NotUnderstoodCase{"CertWarnDaysText", "CertWarnDays=soon\n", "CertWarnDays", "soon", "0"},
        NotUnderstoodCase{"CertWarnDaysTooMany", "CertWarnDays=900\n", "CertWarnDays", "900", "365"},
        NotUnderstoodCase{"SlowSecondsText", "SlowSeconds=fast\n", "SlowSeconds", "fast", "0"},
        NotUnderstoodCase{"SlowSecondsNegative", "SlowSeconds=-2\n", "SlowSeconds", "-2", "0"},
        NotUnderstoodCase{"SlowTimesTooFew", "SlowTimes=0\n", "SlowTimes", "0", "1"},
        NotUnderstoodCase{"RemindMinutesText", "RemindMinutes=often\n", "RemindMinutes", "often", "0"},
        NotUnderstoodCase{"RemindMinutesTooMany", "RemindMinutes=5000\n", "RemindMinutes", "5000", "1440"},
        NotUnderstoodCase{"MailPortOutOfRange", "MailPort=70000\n", "MailPort", "70000", "25"},
        NotUnderstoodCase{"FlagWord", "DownOnTimeout=yes\n", "DownOnTimeout", "yes", "0"},
        NotUnderstoodCase{"MailSecurityWord", "MailSecurity=tls13\n", "MailSecurity", "tls13", "none"},
        NotUnderstoodCase{"MustContainNoExpression", "ContentRegex=1\nMustContain=Order #[0-9\n",
                          "MustContain", "Order #[0-9",
                          "nothing (it is not a regular expression: missing terminating ] for character "
                          "class; every check says it could not be evaluated)"}),
    [](const auto& info) { return std::string(info.param.name); });

// A box of the window's own sections that holds anything but 0 or 1 is said too, with its section.
TEST(NotUnderstoodSettings, ABoxNeitherTickedNorClearIsNamedWithItsSection)
{
    Sandbox sb;
    Sandbox::WriteAll(sb.SettingsFile(), "[Settings]\nWebSite=http://localhost/\nPlaySound=yes\n");
    testing::internal::CaptureStderr();
    const MonitorSettings loaded = LoadMonitorSettings(MonitorSettings{});
    // The second load is there only to show that the message is not repeated.
    LoadMonitorSettings(MonitorSettings{});
    const std::string err = testing::internal::GetCapturedStderr();
    // The box really is clear, which agrees with the 0 named in the message.
    EXPECT_EQ(loaded.PlaySound, Qt::Unchecked);
    const std::string line = ("Tavisent: the setting PlaySound=\"yes\" in [Settings] of " +
                              sb.SettingsFile() + " is not understood; 0 is used instead\n")
                                 .toStdString();
    expectSaidOnce(err, line);
}
