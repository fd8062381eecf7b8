/*
 * Checks what the user sees when an alert should send mail but the socket component cannot be
 * created. For each way of breaking the component, the test first asks CreateObjectAs for the
 * error text and then raises an alert through a real window. The one message box that appears must
 * carry that same text. The settings file and the hooks are in place before the window is built,
 * and the component folder and the factory are global state that has to be undone.
 */
#include "monitor/alerts/AlertDispatcher.h"
#include "monitor/window/frmTavisent.h"
#include "platform/core/CreateObject.h"
#include "platform/interfaces/IWinsock.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/SystemBeep.h"
#include "tests/common/FormDriver.h"
#include "tests/common/Sandbox.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace
{

struct WindowBox {
    QString prompt;
    int style;
    QString title;
};

// The monitor's window with the e-mail alert switched on and the socket component out of reach.
class AlertMailWithoutSocket : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Written before any window exists, because the window reads its settings in Form_Load.
        // The mail server is the local machine, so nothing is sent outside.
        Sandbox::WriteAll(Box.SettingsFile(), "[Settings]\nSendEmail=1\nMailServer=127.0.0.1\n"
                                              "MailSender=monitor@example.test\n"
                                              "[Alert]\nEmail=ops@example.test\n");
        // Answers in place of a real box, which would otherwise wait for a click, and keeps
        // prompt, style and title for the checks.
        SetMsgBoxResponder([this](const QString& prompt, int style, const QString& title) {
            Boxes.append({prompt, style, title});
            return int(Vb::vbOK);
        });
        SetSystemBeepHook([] {});
    }
    void TearDown() override
    {
        // Runs after a failed ASSERT too, when the loop's own removal of the factory was not
        // reached.
        RemoveComponentFactory(QStringLiteral("MSWinsockLib.Winsock"));
        SetSystemBeepHook({});
        SetComponentFolder({});
    }

    // What CreateObject says of the socket component in the present set-up.
    static QString SocketComponentFailure()
    {
        // Takes the expected text from the platform itself, so the test need not repeat its
        // wording. If creation succeeds, the marker text returned below cannot match the box and
        // the comparison fails.
        try {
            (void)CreateObjectAs<IWinsock>(QStringLiteral("MSWinsockLib.Winsock"));
        } catch (const PlatformError& e) {
            return e.Description();
        }
        return QStringLiteral("<the socket component was created>");
    }

    void RaiseAlert()
    {
        frmTavisent form;
        ASSERT_TRUE(form.Form_Load());
        // The spy has to exist before SendAlert. wait() counts only signals that arrive while it
        // runs the event loop, so this relies on alertLogged coming later and not from within
        // SendAlert.
        QSignalSpy logged(FormDriver(&form).alerts(), &AlertDispatcher::alertLogged);
        FormDriver(&form).alerts()->SendAlert();
        // An ASSERT in a helper ends only the helper; the caller goes on and checks the boxes
        // regardless.
        ASSERT_TRUE(logged.wait(5000));
    }

    Sandbox Box;
    QList<WindowBox> Boxes;
};

// Something that is a component object, but not a socket.
class NotASocket final : public ComObject
{
};

} // namespace

TEST_F(AlertMailWithoutSocket, AMissingOrBrokenSocketComponentIsShownInTheMailErrorBox)
{
    struct Case {
        const char* name;
        std::function<void()> breakIt;
    };
    const std::vector<Case> cases = {
        // A program folder that holds every component but the socket.
        {"missing",
         [this] {
             const QString folder = Box.Root() + QStringLiteral("/components");
             QDir().mkpath(folder);
             QFile::link(QStringLiteral(TAVISENT_BIN_DIR "/scrrun.dll"),
                         folder + QStringLiteral("/scrrun.dll"));
             SetComponentFolder(folder);
         }},
        {"broken",
         [] {
             SetComponentFolder(QStringLiteral(TAVISENT_BIN_DIR));
             // All real components are in reach here, but the factory supplies an object that does
             // not implement IWinsock, so the failure lies in the type and not in a missing file.
             InstallComponentFactory(QStringLiteral("MSWinsockLib.Winsock"),
                                     [] { return std::make_unique<NotASocket>(); });
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.breakIt();
        // Asked after breakIt(), as each case gives its own error, and before the alert, so that
        // both meet the same set-up.
        const QString failure = SocketComponentFailure();
        Boxes.clear();
        RaiseAlert();
        ASSERT_EQ(Boxes.size(), 1);
        EXPECT_EQ(Boxes[0].prompt, QStringLiteral("Email Sending Error: ") + failure);
        EXPECT_EQ(Boxes[0].style, Vb::vbOKOnly);
        EXPECT_EQ(Boxes[0].title, "Tavisent");
        // Keeps the replaced factory from reaching a later case if more are added.
        RemoveComponentFactory(QStringLiteral("MSWinsockLib.Winsock"));
    }
}
