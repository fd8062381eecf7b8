/*
 * Drives the alert options dialog through its widgets, with mouse clicks and keys, and checks what
 * it leaves behind: the settings file, the secret store and its own state. The fixture gives the
 * dialog a sandboxed settings file and a fake secret store whose answers come from the event loop,
 * so tests wait for a condition before they look at what an answer changes. Passwords and tokens
 * are searched for in the sandbox's files, where they must not turn up. Later tests cover the
 * outbound group with its webhook, heartbeat and export, then the wheel and the dialog's size.
 */
#include "monitor/window/AlertOptionsDialog.h"
#include "monitor/settings/PasswordKeeper.h"
#include "monitor/window/OutboundGroup.h"
#include "platform/core/SettingsStore.h"
#include "platform/ui/MsgBox.h"
#include "tests/common/Sandbox.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <vector>

namespace
{

// A secret store that answers from the event loop, as the desktop's does over the session bus. An
// answer still queued when the keeper goes is dropped with it, so it never reaches the next test.
class FakeKeeper : public PasswordKeeper
{
public:
    void Read(const QString& account, ReadDone done) override
    {
        // Noted when asked, not when answered, so a request whose answer is dropped still counts.
        reads.push_back(account);
        // The zero timer runs on the next turn of the event loop, and m_answers as its context
        // cancels it once that object is gone.
        QTimer::singleShot(0, &m_answers, [this, account, done] {
            if (!missing.isEmpty())
                return done(Failure{missing});
            // An account with nothing stored is a successful answer holding nullopt, apart from
            // the Failure of a store that is not there.
            const auto it = stored.find(account);
            done(it == stored.end() ? std::nullopt : std::optional<QString>(it->second));
        });
    }
    void Write(const QString& account, const QString& password, WriteDone done) override
    {
        // A missing store wins over a refused write. Either way nothing is stored and `writes`
        // stays as it was, so that counter means passwords kept, not attempts made.
        QTimer::singleShot(0, &m_answers, [this, account, password, done] {
            if (!missing.isEmpty())
                return done(Failure{missing});
            if (!refuseWrite.isEmpty())
                return done(Failure{refuseWrite});
            stored[account] = password;
            ++writes;
            done(Result<void>());
        });
    }

    std::map<QString, QString> stored;
    std::vector<QString> reads;
    int writes = 0;
    QString missing;     // every call fails with this
    QString refuseWrite; // writes fail with this

private:
    QObject m_answers; // the context of the queued answers
};

// The upper limit of a wait in milliseconds; qWaitFor returns as soon as its condition holds.
constexpr int WaitMs = 5000;

// A settings file without a single alert option. Tests that expect nothing to be saved compare the
// file with these bytes.
const QByteArray MainSections = "[Settings]\nWebSite=http://localhost/\n";

class AlertOptionsDialogTest : public ::testing::Test
{
protected:
    void SetUp() override { Sandbox::WriteAll(sb.SettingsFile(), MainSections); }

    // Shows a new dialog with `current` as its starting options, in place of an earlier one. On
    // return the lookup of the password has been answered, by a failure too, so the placeholder
    // and the store's status can be checked at once.
    void open(AlertOptions current = {})
    {
        dialog = std::make_unique<AlertOptionsDialog>(current, &keeper, nullptr);
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        // The first answer of the store has come.
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return !password()->placeholderText().contains("Looking"); }, WaitMs));
    }

    // Finds a widget by its object name, so renaming one in the dialog fails here with that name.
    // EXPECT is used because gtest's ASSERT macros need a function that returns void.
    template <class W> W* child(const char* name) const
    {
        W* w = dialog->findChild<W*>(QLatin1String(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // Looked up at each call, so it follows `dialog` when a test opens a second one.
    QLineEdit* password() const { return child<QLineEdit>("mailPassword"); }
    QLabel* storeStatus() const { return child<QLabel>("secretStoreStatus"); }

    // Ctrl+A selects what is there, so the first key replaces it. Moving the focus also makes the
    // box left behind see its editing finished, which is what sets off the lookup for a changed
    // user.
    void typeInto(QWidget* w, const QString& text)
    {
        w->setFocus();
        QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(w, text);
    }
    // Steps with the arrow keys until the item is reached, so the combo sees the keys of a person
    // and passes through any item in between.
    void chooseSecurity(const char* item)
    {
        auto* combo = child<QComboBox>("mailSecurity");
        const int index = combo->findText(QLatin1String(item));
        ASSERT_GE(index, 0) << item;
        combo->setFocus();
        while (combo->currentIndex() != index)
            QTest::keyClick(combo, combo->currentIndex() < index ? Qt::Key_Down : Qt::Key_Up);
    }
    void pressOk() { QTest::mouseClick(child<QPushButton>("okButton"), Qt::LeftButton); }
    // Waiting runs the event loop, which the keeper needs to answer a write; the dialog may thus
    // close well after the click on OK has returned. The result is read only once the dialog is
    // hidden.
    bool closedWith(QDialog::DialogCode code)
    {
        return QTest::qWaitFor([&] { return !dialog->isVisible(); }, WaitMs) && dialog->result() == code;
    }

    // Every byte the program left on disk.
    QByteArray everyFile() const
    {
        // Joins the files of the whole sandbox, hidden ones and subfolders included, so one search
        // tells whether a password reached the disk.
        QByteArray all;
        QDirIterator it(sb.Root(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            all += Sandbox::ReadAll(it.next());
        return all;
    }
    // The options as the next start reads them.
    AlertOptions reloaded()
    {
        // The folder stays set afterwards, so a LoadAlertOptions() that follows reads the same
        // settings.
        SetSettingsFolder(sb.ConfigFolder());
        return LoadAlertOptions();
    }

    Sandbox sb;
    FakeKeeper keeper;
    // Declared after the keeper and so destroyed before it, as the dialog holds a plain pointer to
    // the keeper.
    std::unique_ptr<AlertOptionsDialog> dialog;
};

} // namespace

// Changes one control after the other, then compares four views of the outcome: the dialog's
// options, the keeper, the text of the file and the options loaded again.
TEST_F(AlertOptionsDialogTest, OkSavesTheOptionsAndGivesThePasswordToTheKeeper)
{
    open();
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Alert Options"));
    QTest::mouseClick(child<QCheckBox>("downOnHttpError"), Qt::LeftButton);
    QTest::mouseClick(child<QCheckBox>("recoveryMail"), Qt::LeftButton);
    typeInto(child<QSpinBox>("failuresBeforeAlert"), "3");
    // Chosen before the port is typed, because the choice may move the port; 2587 is then the last
    // word.
    chooseSecurity("STARTTLS");
    typeInto(child<QSpinBox>("mailPort"), "2587");
    typeInto(child<QLineEdit>("mailUser"), "night@example.org");
    typeInto(password(), "c0rrect-h0rse");
    EXPECT_EQ(password()->echoMode(), QLineEdit::Password);
    pressOk();

    ASSERT_TRUE(closedWith(QDialog::Accepted));
    // In order: down on HTTP error, on timeout, on name not found, failures before an alert,
    // recovery mail, port, security, user. The two boxes clicked above are the first and the fifth
    // value.
    const AlertOptions expected{
        true, false, false, 3, true, 2587, MailSecurity::StartTls, QStringLiteral("night@example.org")};
    EXPECT_EQ(dialog->options(), expected);
    EXPECT_EQ(keeper.stored[QStringLiteral("night@example.org")], QStringLiteral("c0rrect-h0rse"));
    const QByteArray ini = Sandbox::ReadAll(sb.SettingsFile());
    // Pins the spelling in the file; loading it again would pass with any spelling that saving and
    // loading agree on.
    EXPECT_TRUE(ini.contains("MailSecurity=starttls\n")) << ini.toStdString();
    EXPECT_FALSE(everyFile().contains("c0rrect-h0rse"));
    EXPECT_EQ(reloaded(), expected);
}

// The way in, without OK: each option reaches its own widget, and options() gives back the same
// set when nothing was touched.
TEST_F(AlertOptionsDialogTest, ShowsTheStoredOptions)
{
    const AlertOptions current{false, true, true, 7, false, 465, MailSecurity::Tls, QStringLiteral("ops")};
    open(current);
    EXPECT_FALSE(child<QCheckBox>("downOnHttpError")->isChecked());
    EXPECT_TRUE(child<QCheckBox>("downOnTimeout")->isChecked());
    EXPECT_TRUE(child<QCheckBox>("downOnNameNotFound")->isChecked());
    EXPECT_EQ(child<QSpinBox>("failuresBeforeAlert")->value(), 7);
    EXPECT_EQ(child<QComboBox>("mailSecurity")->currentText(), QStringLiteral("TLS"));
    EXPECT_EQ(child<QSpinBox>("mailPort")->value(), 465);
    EXPECT_EQ(child<QLineEdit>("mailUser")->text(), QStringLiteral("ops"));
    EXPECT_EQ(dialog->options(), current);
}

// The port follows the security only when it is the usual one of the security being left: 25 for
// None, 587 for STARTTLS, 465 for TLS. From None, 25 becomes 465 on choosing TLS, while 2525
// stays. From TLS, 25 stays as well, since it is usual for None and not for TLS.
TEST_F(AlertOptionsDialogTest, ChoosingTheSecurityMovesAPortLeftAtItsUsualOne)
{
    const struct {
        MailSecurity from;
        int port;
        const char* choose;
        int expected;
    } rows[] = {
        {MailSecurity::None, 25, "TLS", 465},       {MailSecurity::None, 25, "STARTTLS", 587},
        {MailSecurity::Tls, 465, "STARTTLS", 587},  {MailSecurity::StartTls, 587, "None", 25},
        {MailSecurity::None, 2525, "TLS", 2525},    {MailSecurity::Tls, 25, "STARTTLS", 25},
        {MailSecurity::StartTls, 465, "None", 465},
    };
    for (const auto& r : rows) {
        AlertOptions current;
        current.Security = r.from;
        current.MailPort = r.port;
        open(current);
        chooseSecurity(r.choose);
        EXPECT_EQ(child<QSpinBox>("mailPort")->value(), r.expected) << r.port << " to " << r.choose;
    }
}

TEST_F(AlertOptionsDialogTest, MissingSecretStoreIsShownAndTheRestStillSaved)
{
    // A long reason on purpose: it has to wrap in the status label, whose height is compared below
    // with what its width asks for.
    keeper.missing =
        QStringLiteral("No secret service (org.freedesktop.secrets) answers on this session bus, so "
                       "nothing can keep a password here");
    open(AlertOptions{false, false, false, 1, false, 587, MailSecurity::StartTls, QStringLiteral("ops")});

    ASSERT_TRUE(storeStatus()->isVisible());
    EXPECT_TRUE(storeStatus()->text().contains(keeper.missing)) << storeStatus()->text().toStdString();
    // Every wrapped line of it can be read.
    EXPECT_GE(storeStatus()->height(), storeStatus()->heightForWidth(storeStatus()->width()));
    // With no store a typed password would have nowhere to go, so the box is closed, yet OK must
    // still save the other options.
    EXPECT_FALSE(password()->isEnabled());
    QTest::mouseClick(child<QCheckBox>("downOnTimeout"), Qt::LeftButton);
    pressOk();

    ASSERT_TRUE(closedWith(QDialog::Accepted));
    EXPECT_EQ(keeper.writes, 0);
    EXPECT_TRUE(reloaded().DownOnTimeout);
    EXPECT_EQ(LoadAlertOptions().MailPort, 587);
}

// Closing the dialog while the user field still has the focus asks the keeper nothing more.
TEST_F(AlertOptionsDialogTest, GoingWhileTheUserIsTypedAsksTheKeeperNothing)
{
    open();
    typeInto(child<QLineEdit>("mailUser"), "someone-new");
    // The typing has settled and the box still has the focus. Destroying the dialog takes that
    // focus away, which must not pass for leaving the box and start another lookup.
    const size_t asked = keeper.reads.size();
    dialog.reset();
    // Gives a request put off to the event loop the time to show up in the count.
    QTest::qWait(50);
    EXPECT_EQ(keeper.reads.size(), asked);
}

TEST_F(AlertOptionsDialogTest, NoKeeperAtAllIsShown)
{
    // Built by hand, as open() passes the fixture's keeper. A null keeper must be explained in the
    // status label just like a store that fails.
    dialog = std::make_unique<AlertOptionsDialog>(AlertOptions{}, nullptr, nullptr);
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    EXPECT_TRUE(storeStatus()->isVisible());
    EXPECT_FALSE(storeStatus()->text().isEmpty());
    EXPECT_FALSE(password()->isEnabled());
    // A new user normally leads to a lookup; without a keeper it must not open the password box
    // either.
    typeInto(child<QLineEdit>("mailUser"), "ops");
    EXPECT_FALSE(password()->isEnabled());
}

// An empty password box at OK means "keep what is stored", not "store an empty password". The
// placeholder may hint that one exists but must not contain it.
TEST_F(AlertOptionsDialogTest, StoredPasswordIsNeverShownAndKeptWhenNoneTyped)
{
    keeper.stored[QStringLiteral("ops")] = QStringLiteral("old-s3cret");
    open(AlertOptions{false, false, false, 1, false, 465, MailSecurity::Tls, QStringLiteral("ops")});

    // One dialog asks once, and under the user's name as the account.
    EXPECT_EQ(keeper.reads, std::vector<QString>{QStringLiteral("ops")});
    EXPECT_TRUE(password()->text().isEmpty());
    EXPECT_FALSE(password()->placeholderText().isEmpty());
    EXPECT_FALSE(password()->placeholderText().contains("old-s3cret"));
    EXPECT_FALSE(storeStatus()->isVisible());
    pressOk();

    ASSERT_TRUE(closedWith(QDialog::Accepted));
    EXPECT_EQ(keeper.writes, 0);
    EXPECT_EQ(keeper.stored[QStringLiteral("ops")], QStringLiteral("old-s3cret"));
}

// Compares the placeholders of two dialogs with each other, so their wording can change as long as
// the two cases stay distinct.
TEST_F(AlertOptionsDialogTest, NoPasswordStoredSaysSoDifferently)
{
    keeper.stored[QStringLiteral("ops")] = QStringLiteral("x");
    open(AlertOptions{false, false, false, 1, false, 465, MailSecurity::Tls, QStringLiteral("ops")});
    const QString whenStored = password()->placeholderText();
    // The first dialog goes before the store is emptied, and the second makes its own lookup.
    dialog.reset();
    keeper.stored.clear();
    open(AlertOptions{false, false, false, 1, false, 465, MailSecurity::Tls, QStringLiteral("ops")});
    EXPECT_NE(password()->placeholderText(), whenStored);
}

// Starts with "day", for whom nothing is stored, and moves to "night", who has a password. The
// placeholder must change with the account.
TEST_F(AlertOptionsDialogTest, AnotherUserIsLookedUpUnderItsOwnAccount)
{
    keeper.stored[QStringLiteral("night")] = QStringLiteral("n1ght");
    open(AlertOptions{false, false, false, 1, false, 465, MailSecurity::Tls, QStringLiteral("day")});
    const QString noneStored = password()->placeholderText();

    typeInto(child<QLineEdit>("mailUser"), "night");
    password()->setFocus(); // leaving the user box
    // One read for "day" at opening and one for "night" on leaving the box. A lookup at each key
    // would overshoot two and fail the wait.
    ASSERT_TRUE(QTest::qWaitFor([&] { return keeper.reads.size() == 2; }, WaitMs));
    EXPECT_EQ(keeper.reads.back(), QStringLiteral("night"));
    // The read is counted when asked but answered later, so the new placeholder needs a wait of
    // its own.
    ASSERT_TRUE(QTest::qWaitFor([&] { return password()->placeholderText() != noneStored; }, WaitMs));
    EXPECT_FALSE(password()->placeholderText().contains("n1ght"));
}

// Going back to the user box starts lookups whose answers must not wipe the password already
// typed.
TEST_F(AlertOptionsDialogTest, TypedPasswordSurvivesCorrectingTheUser)
{
    open();
    typeInto(child<QLineEdit>("mailUser"), "nigth");
    typeInto(password(), "kept-pw");
    typeInto(child<QLineEdit>("mailUser"), "night");
    password()->setFocus();
    pressOk();

    ASSERT_TRUE(closedWith(QDialog::Accepted));
    // The whole map is compared, so a password left under the misspelt "nigth" would fail too.
    EXPECT_EQ(keeper.stored,
              (std::map<QString, QString>{{QStringLiteral("night"), QStringLiteral("kept-pw")}}));
}

// The options and the password are saved apart: a refusal by the store does not undo the options,
// and the dialog stays so that the person can try again.
TEST_F(AlertOptionsDialogTest, RefusedPasswordKeepsTheDialogOpenWithTheReason)
{
    keeper.refuseWrite = QStringLiteral("The collection is locked");
    open(AlertOptions{false, false, false, 1, false, 587, MailSecurity::StartTls, QStringLiteral("ops")});
    typeInto(password(), "n3w-pw");
    QTest::mouseClick(child<QCheckBox>("recoveryMail"), Qt::LeftButton);
    pressOk();

    ASSERT_TRUE(QTest::qWaitFor([&] { return storeStatus()->text().contains(keeper.refuseWrite); }, WaitMs));
    EXPECT_TRUE(dialog->isVisible());
    // OK works again and the typed password is still in its box, so another try needs no retyping.
    EXPECT_TRUE(child<QPushButton>("okButton")->isEnabled());
    EXPECT_EQ(password()->text(), QStringLiteral("n3w-pw"));
    // The option clicked before OK is in the file although the password was refused.
    EXPECT_TRUE(reloaded().RecoveryMail);
    EXPECT_FALSE(everyFile().contains("n3w-pw"));
}

// Touches an option, the user and the password, so a value saved before OK would show in the file
// or in the keeper.
TEST_F(AlertOptionsDialogTest, CancelSavesNothing)
{
    open();
    QTest::mouseClick(child<QCheckBox>("downOnHttpError"), Qt::LeftButton);
    typeInto(child<QLineEdit>("mailUser"), "ops");
    typeInto(password(), "pw");
    QTest::mouseClick(child<QPushButton>("cancelButton"), Qt::LeftButton);

    ASSERT_TRUE(closedWith(QDialog::Rejected));
    QTest::qWait(50); // a stray write would have answered by now
    EXPECT_EQ(keeper.writes, 0);
    // Byte for byte, so even an added default would be noticed.
    EXPECT_EQ(Sandbox::ReadAll(sb.SettingsFile()), MainSections);
}

// OK without a change must not write the defaults into a file that lacks them.
TEST_F(AlertOptionsDialogTest, OkWithNothingChangedLeavesTheFileAsItWas)
{
    open();
    pressOk();
    ASSERT_TRUE(closedWith(QDialog::Accepted));
    SetSettingsFolder(sb.ConfigFolder());
    EXPECT_EQ(Sandbox::ReadAll(sb.SettingsFile()), MainSections);
}

// The group for what goes beyond this desktop: its own options, its tokens in their own keeper,
// the export into a folder given.
TEST_F(AlertOptionsDialogTest, OkSavesTheWebhookAndHeartbeatAndTheTokensGoOnlyToTheirKeeper)
{
    open();
    // A second keeper, apart from the fixture's, shows that webhook and heartbeat tokens do not
    // end up among the mail passwords.
    FakeKeeper tokens;
    tokens.stored["heartbeat"] = "already-there";
    dialog->Outbound()->SetSources(&tokens, [] { return ExportSite{}; });
    // The token boxes open once the store has answered; the placeholders then tell a stored token
    // from none.
    ASSERT_TRUE(QTest::qWaitFor([&] { return child<QLineEdit>("heartbeatToken")->isEnabled(); }, WaitMs));
    EXPECT_EQ(child<QLineEdit>("heartbeatToken")->placeholderText(),
              "Stored in the secret store; type to replace");
    EXPECT_EQ(child<QLineEdit>("webhookToken")->placeholderText(), "None");
    typeInto(child<QLineEdit>("webhookUrl"), "https://ntfy.example/tavisent-alerts");
    auto* format = child<QComboBox>("webhookFormat");
    format->setCurrentIndex(format->findText("ntfy"));
    typeInto(child<QLineEdit>("webhookToken"), "tk_typed-in-the-dialog");
    typeInto(child<QLineEdit>("heartbeatUrl"), "https://hc.example/ping/1");
    pressOk();
    ASSERT_TRUE(closedWith(QDialog::Accepted));
    // Waits again after the closing, as a token's write is answered from the event loop. Exactly
    // one is expected: the webhook's token was typed, while the heartbeat's box stayed empty and
    // so keeps what is stored.
    ASSERT_TRUE(QTest::qWaitFor([&] { return tokens.writes == 1; }, WaitMs));
    EXPECT_EQ(tokens.stored["webhook"], "tk_typed-in-the-dialog");
    EXPECT_EQ(tokens.stored["heartbeat"], "already-there");
    EXPECT_EQ(keeper.writes, 0);
    SetSettingsFolder(sb.ConfigFolder());
    const OutboundOptions saved = LoadOutboundOptions();
    EXPECT_EQ(saved.WebhookUrl, "https://ntfy.example/tavisent-alerts");
    EXPECT_EQ(saved.Webhook, WebhookFormat::Ntfy);
    EXPECT_EQ(saved.HeartbeatUrl, "https://hc.example/ping/1");
    EXPECT_FALSE(everyFile().contains("tk_typed-in-the-dialog"));
}

TEST_F(AlertOptionsDialogTest, ExportWritesTheFilesIntoTheFolderChosenAndAsksBeforeReplacing)
{
    open();
    // These values come back in the exported files: 7 minutes as "every 7 cycles" in the monit
    // file below.
    ExportSite site;
    site.url = "https://example.org/";
    site.checkMinutes = 7;
    site.program = "/usr/bin/Tavisent";
    site.settingsFile = sb.SettingsFile();
    const QString folder = sb.Root() + "/export";
    QDir().mkpath(folder);
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // No token keeper is needed here. The second function supplies the site and the third the
    // folder, so no folder has to be picked by hand.
    dialog->Outbound()->SetSources(
        nullptr, [site] { return site; }, [folder] { return folder; });
    auto* exporter = child<QLineEdit>("exporterAddress");
    EXPECT_EQ(exporter->text(), "127.0.0.1:9115");
    exporter->setText("monitor.example.org:9115");
    QStringList asked;
    // Captured by reference below, so changing it from No to Yes later needs no new responder.
    int answer = Vb::vbNo;
    SetMsgBoxResponder([&](const QString& prompt, int, const QString&) {
        asked << prompt;
        return answer;
    });
    QTest::mouseClick(child<QPushButton>("exportButton"), Qt::LeftButton);
    for (const char* name :
         {"tavisent-blackbox.yml", "tavisent-prometheus.yml", "tavisent-rules.yml", "tavisent-monit.conf",
          "tavisent-gatus.yaml", "tavisent-icinga2.conf", "tavisent-nagios.cfg"})
        EXPECT_TRUE(QFile::exists(folder + "/" + name)) << name;
    // The question belongs to files that would be replaced, and the folder was empty.
    EXPECT_TRUE(asked.isEmpty()) << "asked though nothing was there";
    EXPECT_TRUE(Sandbox::ReadAll(folder + "/tavisent-monit.conf").contains("every 7 cycles"));
    EXPECT_TRUE(
        Sandbox::ReadAll(folder + "/tavisent-prometheus.yml").contains("\"monitor.example.org:9115\""));
    EXPECT_TRUE(child<QLabel>("outboundStatus")->text().startsWith("Written: "))
        << child<QLabel>("outboundStatus")->text().toStdString();

    // A second export finds the files: nothing is replaced unless the person says so.
    Sandbox::WriteAll(folder + "/tavisent-gatus.yaml", "mine\n");
    QTest::mouseClick(child<QPushButton>("exportButton"), Qt::LeftButton);
    // One question covers the whole export, though all seven files are there by now, and it names
    // the files concerned.
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].contains("tavisent-gatus.yaml")) << asked[0].toStdString();
    EXPECT_EQ(Sandbox::ReadAll(folder + "/tavisent-gatus.yaml"), "mine\n");
    EXPECT_EQ(child<QLabel>("outboundStatus")->text(), "Nothing was written.");
    // The same click with the other answer replaces the file, so it was the answer that held it
    // back before.
    answer = Vb::vbYes;
    QTest::mouseClick(child<QPushButton>("exportButton"), Qt::LeftButton);
    EXPECT_TRUE(
        Sandbox::ReadAll(folder + "/tavisent-gatus.yaml").startsWith("# Written by Tavisent's Export."));
    // The responder refers to locals of this test, so it has to go before they do.
    SetMsgBoxResponder({});

    // A site no file can carry is refused with its reason.
    site.url.clear();
    // The earlier function holds its own copy of the site, so the emptied address only arrives
    // with a new one.
    dialog->Outbound()->SetSources(
        nullptr, [site] { return site; }, [folder] { return folder; });
    // Started over with an empty folder, so that the last check can tell that not a single file
    // was written before the refusal.
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QTest::mouseClick(child<QPushButton>("exportButton"), Qt::LeftButton);
    EXPECT_EQ(child<QLabel>("outboundStatus")->text(),
              "The export was not written: the site's address is empty");
    EXPECT_TRUE(QDir(folder).isEmpty());
}

namespace
{
// A wheel turn up over the middle of `w`, delivered as the desktop delivers it.
void wheelOver(QWidget* w)
{
    const QPointF at = QPointF(w->width() / 2.0, w->height() / 2.0);
    // An angle delta of 120 is one notch of an ordinary wheel, upwards.
    QWheelEvent wheel(at, w->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    // sendEvent returns after the event was handled, so the caller can read the value at once.
    QApplication::sendEvent(w, &wheel);
}
} // namespace

// Scrolling the dialog over the mail port or the heartbeat's format changes neither; once the box has
// the focus, the wheel is its own.
TEST_F(AlertOptionsDialogTest, TheWheelPassingOverABoxLeavesItsValue)
{
    open();
    auto* port = child<QSpinBox>("mailPort");
    auto* format = child<QComboBox>("heartbeatFormat");
    auto* failures = child<QSpinBox>("failuresBeforeAlert");
    // Taken from the dialog rather than written out, so the test does not depend on the defaults.
    const int portBefore = port->value();
    const int formatBefore = format->currentIndex();
    wheelOver(port);
    wheelOver(format);
    EXPECT_EQ(port->value(), portBefore);
    EXPECT_EQ(format->currentIndex(), formatBefore);
    // StrongFocus accepts the focus by Tab and by click but not by the wheel. Under WheelFocus, a
    // spin box's usual policy, turning the wheel over the box would give it the focus.
    EXPECT_EQ(port->focusPolicy(), Qt::StrongFocus);

    // A widget has the focus only in the active window, so the window is activated first and the
    // focus waited for.
    dialog->activateWindow();
    failures->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return failures->hasFocus(); }, 2000));
    const int failuresBefore = failures->value();
    wheelOver(failures);
    // One notch up is one step, which proves that the wheel is held back only while the box lacks
    // the focus.
    EXPECT_EQ(failures->value(), failuresBefore + 1);
}

// Gatus refuses a heartbeat without its token: the dialog says so while Gatus is chosen and no token is
// stored or typed, and says why when there is no secret store at all.
TEST_F(AlertOptionsDialogTest, AGatusHeartbeatWithoutItsTokenIsSaid)
{
    // Each row pairs what the store holds with what is typed. Either token is enough to keep the
    // note hidden; with no store and nothing typed the note gives that as the reason.
    const struct {
        const char* name;
        std::optional<QString> stored; // the token in the store
        bool noStore;
        const char* typed;
        bool said;
        const char* says;
    } rows[] = {
        {"NoneStored", std::nullopt, false, "", true, "requires the endpoint's token"},
        {"Stored", QStringLiteral("t0ken"), false, "", false, ""},
        {"Typed", std::nullopt, false, "t0ken", false, ""},
        {"NoSecretStore", std::nullopt, true, "", true, "no secret store"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        open();
        // New for each row, so a token from one row cannot satisfy the next.
        FakeKeeper tokens;
        if (row.stored)
            tokens.stored[QLatin1String(kHeartbeatTokenAccount)] = *row.stored;
        dialog->Outbound()->SetSources(row.noStore ? nullptr : &tokens, {});
        auto* field = child<QLineEdit>("heartbeatToken");
        // Without a store there is no answer to wait for.
        if (!row.noStore) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return field->isEnabled(); }, WaitMs));
        }
        child<QLineEdit>("heartbeatUrl")->setText(QStringLiteral("https://gatus.example/"));
        auto* format = child<QComboBox>("heartbeatFormat");
        auto* note = child<QLabel>("gatusTokenNote");
        // The address alone does not bring up the note; Gatus has to be chosen as well.
        EXPECT_FALSE(note->isVisible());
        format->setCurrentIndex(format->findData(HeartbeatFormatText(HeartbeatFormat::Gatus)));
        // True when the text has a first character; the rows with an empty one leave the box
        // alone.
        if (*row.typed)
            field->setText(QString::fromLatin1(row.typed));
        EXPECT_EQ(note->isVisible(), row.said);
        if (row.said) {
            EXPECT_TRUE(note->text().contains(QString::fromLatin1(row.says))) << note->text().toStdString();
        }
        // Another format needs no token.
        format->setCurrentIndex(format->findData(HeartbeatFormatText(HeartbeatFormat::Kuma)));
        EXPECT_FALSE(note->isVisible());
        // The dialog goes before `tokens`, which its group points to and which ends with this turn
        // of the loop.
        dialog.reset();
    }
}

// On a laptop's screen the dialog fits, its groups scrolling, OK and Cancel in view.
TEST_F(AlertOptionsDialogTest, FitsTheScreenWithItsButtonsInView)
{
    open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    // The part of the screen that panels leave free; the frame's height compared with it includes
    // the title bar.
    const QRect screen = dialog->screen()->availableGeometry();
    EXPECT_LE(dialog->frameGeometry().height(), screen.height())
        << dialog->frameGeometry().height() << " px on a screen of " << screen.height();
    for (const char* name : {"okButton", "cancelButton"}) {
        const QPushButton* button = child<QPushButton>(name);
        // Taken in screen coordinates, because a button scrolled out of sight or pushed below the
        // edge would still exist and could still be found by name.
        const QRect at(button->mapToGlobal(QPoint(0, 0)), button->size());
        EXPECT_TRUE(screen.contains(at)) << name << " at " << at.y() << ".." << at.bottom();
    }
}
