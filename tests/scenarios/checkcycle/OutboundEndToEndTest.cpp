/*
 * Runs the program's window against receivers on loopback and checks what its webhook and
 * heartbeat send during an outage, after a webhook error and for a test alert. A test first makes
 * its receivers listen, because their ports go into the settings text that openWindowWith writes
 * before it opens the window. Starting the checks then drives the panel, the requests and the log,
 * which the tests wait for separately. Test alerts skip the check and come from the options dialog
 * or from a direct call to the monitor.
 */
#include "monitor/alerts/AlertChannel.h"
#include "monitor/app/Monitor.h"
#include "tests/common/ModalWatchdog.h"
#include "tests/common/Receiver.h"
#include "tests/scenarios/checkcycle/EndToEndFixture.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

namespace
{

// The window with its real components: a site that refuses and later answers, a webhook receiver
// and a heartbeat receiver on loopback, named in the settings the window starts with.
class OutboundEndToEnd : public EndToEnd
{
protected:
    // The options are raw settings lines placed under the [Options] heading, so each needs its own
    // line end. A fatal assertion in here leaves only this function, which is why callers wrap the
    // call in ASSERT_NO_FATAL_FAILURE.
    void openWindowWith(const QByteArray& options)
    {
        sitePort = FreePort(); // nothing listens there: refused
        address = QStringLiteral("http://127.0.0.1:%1/").arg(sitePort);
        Sandbox::WriteAll(sb.SettingsFile(),
                          "[Settings]\nWebSite=" + address.toLatin1() + "\n[Options]\n" + options);
        SetSettingsFolder(sb.ConfigFolder());
        openWindow();
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }
    // Finds the box by its object name among the window's children and gives null while there is
    // none.
    QMessageBox* failureBox() const
    {
        return form->findChild<QMessageBox*>(QStringLiteral("channelFailure"));
    }

    // Kept so that a receiver can later listen on the very port that refused before.
    quint16 sitePort = 0;
    QString address;
    Receiver hook;
    Receiver beat;
    Receiver site;
};

} // namespace

TEST_F(OutboundEndToEnd, TheOutageAndItsEndArePostedAndEveryCheckPingsTheHeartbeat)
{
    ASSERT_TRUE(hook.Listen());
    ASSERT_TRUE(beat.Listen());
    ASSERT_NO_FATAL_FAILURE(openWindowWith(QStringLiteral("WebhookUrl=http://127.0.0.1:%1/hook\nHeartbeatUrl="
                                                          "http://127.0.0.1:%2/ping/abc\n")
                                               .arg(hook.Port())
                                               .arg(beat.Port())
                                               .toLatin1()));
    ui().start();
    ASSERT_TRUE(waitForPanel(kAlert)) << ui().state().toStdString();
    // The panel can change before the webhook's request has arrived, so the receiver gets a wait
    // of its own.
    ASSERT_TRUE(hook.WaitForRequests(1, 5000));
    const QByteArray down = Receiver::Body(hook.Requests()[0]);
    // The compared prefix ends at the seconds, so the offset that follows them in the time is left
    // unchecked.
    EXPECT_TRUE(down.startsWith("{\"event\":\"down\",\"url\":\"" + address.toLatin1() +
                                "\",\"reason\":\"\",\"time\":\"2026-03-14T21:05:09"))
        << down.constData();
    EXPECT_TRUE(down.endsWith(",\"outage_seconds\":null}")) << down.constData();
    ASSERT_TRUE(beat.WaitForRequests(1, 5000));
    EXPECT_TRUE(beat.Requests()[0].startsWith("GET /ping/abc/fail HTTP/1.1\r\n"))
        << beat.Requests()[0].constData();
    EXPECT_EQ(failureBox(), nullptr);

    // The site answers again to a check 90 s on.
    ASSERT_TRUE(site.Listen({}, {}, sitePort));
    // The test clock is moved by hand before the check, so the outage measures exactly 90 s
    // without a real wait and the body below ends in 90.
    clock.AdvanceSeconds(90);
    ui().job()->checkNow();
    ASSERT_TRUE(waitForPanel(kSafe)) << ui().state().toStdString();
    // The count runs from the start of the test: request 0 was the outage, so the recovery is
    // request 1.
    ASSERT_TRUE(hook.WaitForRequests(2, 5000));
    const QByteArray up = Receiver::Body(hook.Requests()[1]);
    EXPECT_TRUE(up.startsWith("{\"event\":\"up\",")) << up.constData();
    EXPECT_TRUE(up.endsWith(",\"outage_seconds\":90}")) << up.constData();
    ASSERT_TRUE(beat.WaitForRequests(2, 5000));
    // The space after abc matters: it rules out the /fail path that the failed check used.
    EXPECT_TRUE(beat.Requests()[1].startsWith("GET /ping/abc HTTP/1.1\r\n"))
        << beat.Requests()[1].constData();
    EXPECT_EQ(loggedCodes(), (std::vector<int>{1, 2, 4, 5}));
}

// A webhook that answers 500 is shown in a box that does not wait, and holds nothing back.
TEST_F(OutboundEndToEnd, AWebhookThatFailsIsShownWithoutWaitingAndTheAlertGoesOn)
{
    hook.reply = "HTTP/1.1 500 Internal Server Error\r\nContent-Length: 0\r\n\r\n";
    ASSERT_TRUE(hook.Listen());
    ASSERT_NO_FATAL_FAILURE(
        openWindowWith(QStringLiteral("WebhookUrl=http://127.0.0.1:%1/hook\n").arg(hook.Port()).toLatin1()));
    ui().start();
    ASSERT_TRUE(waitForPanel(kAlert)) << ui().state().toStdString();
    // The line is written once the webhook has answered, and says the alert did not get out.
    ASSERT_TRUE(QTest::qWaitFor([&] { return loggedCodes() == std::vector<int>{1, 2, 4}; }, 5000));
    // The null test comes first because the wait may look before the box exists.
    ASSERT_TRUE(QTest::qWaitFor([&] { return failureBox() != nullptr && failureBox()->isVisible(); }, 5000));
    EXPECT_FALSE(failureBox()->isModal());
    // This desktop has no secret store, so the request went without a token and says so.
    EXPECT_TRUE(failureBox()->text().startsWith(
        QStringLiteral("Webhook Sending Error: the answer was \"500 Internal Server Error\"; sent without")))
        << failureBox()->text().toStdString();
    EXPECT_TRUE(failureBox()->text().endsWith(QStringLiteral("(127.0.0.1:%1)").arg(hook.Port())))
        << failureBox()->text().toStdString();
    // No message box of the program's own waited for it.
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(" | ").toStdString();
}

namespace
{

struct TypedWebhookRow {
    const char* name;
    bool saved; // an older address was saved before
};

const TypedWebhookRow kTypedWebhookRows[] = {
    {"NewlyTyped", false},
    {"Edited", true},
};

class TypedWebhook : public OutboundEndToEnd, public ::testing::WithParamInterface<TypedWebhookRow>
{
};

} // namespace

TEST_P(TypedWebhook, TheTestGoesToTheAddressTheDialogShowsAndSaysWhere)
{
    Receiver old;
    Receiver typed;
    ASSERT_TRUE(old.Listen());
    ASSERT_TRUE(typed.Listen());
    ASSERT_NO_FATAL_FAILURE(openWindowWith(
        GetParam().saved
            ? QStringLiteral("[Options]\nWebhookUrl=http://127.0.0.1:%1/old\n").arg(old.Port()).toLatin1()
            : QByteArray()));
    const QString where = QStringLiteral("127.0.0.1:%1").arg(typed.Port());

    QStringList listed;
    // Queued before the action is triggered, because trigger() does not return while the modal
    // dialog is open; the timer fires in the dialog's own event loop. Without a dialog the list
    // stays empty and the comparison below fails.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        dialog->findChild<QLineEdit*>(QStringLiteral("webhookUrl"))->setText("http://" + where + "/new");
        dialog->findChild<QPushButton*>(QStringLiteral("testAlert"))->click();
        // The wait keeps handling events while the dialog is open, so the webhook's answer can
        // arrive and fill the list.
        auto* results = dialog->findChild<QListWidget*>(QStringLiteral("testResults"));
        (void)QTest::qWaitFor([&] { return results->count() >= 1; }, 10000);
        for (int i = 0; i < results->count(); ++i)
            listed << results->item(i)->text();
        dialog->reject(); // the typed address is never saved
    });
    const ModalWatchdog watchdog(20000);
    ui().find<QAction>(QStringLiteral("mnuOptions"))->trigger();

    EXPECT_EQ(listed, QStringList{"Webhook: sent to " + where}) << listed.join('|').toStdString();
    ASSERT_EQ(typed.Requests().size(), 1);
    EXPECT_TRUE(typed.Requests()[0].startsWith("POST /new ")) << typed.Requests()[0].constData();
    EXPECT_TRUE(old.Requests().isEmpty()) << "the saved address is not what the dialog showed";
    EXPECT_FALSE(Sandbox::ReadAll(sb.SettingsFile()).contains("/new")) << "a test saves nothing";
}

INSTANTIATE_TEST_SUITE_P(Addresses, TypedWebhook, ::testing::ValuesIn(kTypedWebhookRows),
                         [](const auto& info) { return std::string(info.param.name); });

// A test's webhook lives until it has answered: a second test right after it, to another address,
// does not drop the first one's request.
TEST_F(OutboundEndToEnd, ATestsWebhookAnswersThoughAnotherTestFollowsAtOnce)
{
    Receiver first;
    Receiver second;
    ASSERT_TRUE(first.Listen());
    ASSERT_TRUE(second.Listen());
    // No webhook is in the settings, so the only addresses are the ones handed to sendTest.
    ASSERT_NO_FATAL_FAILURE(openWindowWith({}));
    Monitor* monitor = ui().find<Monitor>(QStringLiteral("Monitor"));
    QStringList heard;
    QStringList expected;
    for (const Receiver* receiver : {&first, &second}) {
        OutboundOptions outbound;
        outbound.WebhookUrl = QStringLiteral("http://127.0.0.1:%1/test").arg(receiver->Port());
        // The loop does not wait for an answer, so the second test is sent while the first may
        // still be open. The callback writes to a list declared outside the loop, which outlives
        // each round.
        EXPECT_EQ(
            monitor->sendTest(monitor->Options(), outbound,
                              [&](const QString& channel, const QString& tried, const ChannelResult& r) {
                                  heard << channel + (r.delivered ? " sent to " : " not sent to ") + tried +
                                               (r.why.isEmpty() ? QString() : ": " + r.why);
                              }),
            1);
        expected << QStringLiteral("Webhook sent to 127.0.0.1:%1").arg(receiver->Port());
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return heard.size() == 2; }, 10000)) << heard.join('|').toStdString();
    // The two answers may come in either order, so both lists are sorted before they are compared.
    heard.sort();
    expected.sort();
    EXPECT_EQ(heard, expected) << heard.join('|').toStdString();
    EXPECT_EQ(first.Requests().size(), 1);
    EXPECT_EQ(second.Requests().size(), 1);
}
