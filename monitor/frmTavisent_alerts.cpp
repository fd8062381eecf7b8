#include "frmTavisent.h"

#include "AlertText.h"
#include "Clock.h"
#include "CreateObject.h"
#include "IWinsock.h"
#include "Icons.h"
#include "Messenger.h"
#include "MsgBox.h"
#include "Sound.h"
#include "SystemBeep.h"
#include "WindowFlash.h"
#include "clsSendMail.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QTimer>

#include <cstdio>
#include <optional>

namespace
{

bool switchedOn(const QCheckBox* box)
{
    // Greyed counts as off, as clear does.
    return box->checkState() == Qt::Checked;
}

// Puts a flag back however the scope is left.
class FlagScope
{
public:
    explicit FlagScope(bool& flag) : m_flag(flag) { m_flag = true; }
    ~FlagScope() { m_flag = false; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& m_flag;
};

} // namespace

void frmTavisent::SendAlert()
{
    // 1. The clock is read twice: the time first, then the date.
    const QString subject = AlertText::Subject();
    const QDateTime timeRead = CurrentClock().Now();
    const QDateTime dateRead = CurrentClock().Now();
    const QString body = AlertText::Body(Text1[0]->text(), timeRead, dateRead);

    // 2. Network messages: started and left to run.
    if (switchedOn(Check1[1]) && List1[0]->count() >= 1) {
        const QString message = AlertText::NetworkMessage(subject, body);
        for (const QString& name : AlertText::NetSendNames(QString(NetSendList))) {
            try {
                Messenger::Send(name, message);
            } catch (const std::exception&) {
                // Skipped; the next computer still gets its message.
            }
        }
    }

    // 3. One e-mail to all addresses.
    if (switchedOn(Check1[2]) && List1[1]->count() >= 1)
        sendAlertMail(subject, body);

    // 4. The local message.
    if (switchedOn(Check1[0])) {
        try {
            SetWindowOnTop();
            SystemBeep();
            SystemBeep();
            MsgBox(AlertText::LocalMessage(subject, body), Vb::vbOKOnly, QString());
            SetWindowNotOnTop();
        } catch (const std::exception&) {
            // The log line below is written in every case.
        }
    }

    // 5.
    WriteLogFile(4);
}

void frmTavisent::sendAlertMail(const QString& subject, const QString& body)
{
    clsSendMail mail([](const QString& text, MailIcon icon, const QString& title) {
        MsgBox(text, Vb::vbOKOnly | (icon == MailIcon::Information ? Vb::vbInformation : 0), title);
    });
    // Winsock1 serves one session at a time. An alert raised while an earlier alert's session still
    // holds it gets a socket of its own, so its mail goes out too and neither session waits for the
    // other.
    std::shared_ptr<IWinsock> socket;
    bool borrowsWinsock1 = false;
    try {
        if (!m_winsockLent) {
            if (!Winsock1)
                Winsock1 = CreateObjectAs<IWinsock>(QStringLiteral("MSWinsockLib.Winsock"));
            socket = Winsock1;
            borrowsWinsock1 = true;
        } else {
            socket = CreateObjectAs<IWinsock>(QStringLiteral("MSWinsockLib.Winsock"));
        }
    } catch (const PlatformError& e) {
        // Without its socket the mail cannot go out: the person hears of it as of any failed session.
        mail.ShowSendingError(e.Description());
        return;
    }

    std::optional<FlagScope> lent;
    if (borrowsWinsock1)
        lent.emplace(m_winsockLent);
    try {
        mail.SendEmail(socket.get(), Text1[5]->text(), Text1[6]->text(), QString(EmailList), subject, body,
                       QString());
    } catch (const std::exception& e) {
        mail.ShowSendingError(QString::fromLocal8Bit(e.what()));
    }
}

void frmTavisent::Timer2_Timer()
{
    // Ticks never nest: one that falls due while the sweep still sounds is dropped.
    if (m_alarmTicking)
        return;
    FlagScope ticking(m_alarmTicking);

    // 1. The rising sweep; the window keeps responding between tones.
    if (switchedOn(Check1[3])) {
        for (int frequency = 500; frequency <= 2500; frequency += 50) {
            QCoreApplication::processEvents();
            Beep(frequency, 20);
        }
        // The server answered while the sweep sounded: alert mode is over and the window keeps the
        // icon its recovery set.
        if (!Timer2->isActive())
            return;
    }

    // 2.
    FlashWindow(this, true);

    // 3. AlarmIconToggle is never reset, so a later episode may begin with either picture.
    setWindowIcon(AlarmIconToggle ? Icons::Alert() : Icons::AlternateAlert());
    AlarmIconToggle = !AlarmIconToggle;

    // 4. The tray icon takes the new picture.
    if (windowState() & Qt::WindowMinimized) {
        RemoveIcon();
        ShowIcon();
    }
}
