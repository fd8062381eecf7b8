#pragma once

#include "AlertChannel.h"
#include "JobState.h"
#include "MailOptions.h"
#include "MailReport.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class IWinsock;
class QTimer;

// What the alerts read of the window when an alert goes out: the address, which channels are
// switched on (a greyed box counts as off), the two lists and the mail settings.
struct AlertInputs {
    std::function<QString()> address;
    std::function<bool()> displayMessage; // Check1(0)
    std::function<bool()> netSend;        // Check1(1)
    std::function<bool()> sendEmail;      // Check1(2)
    std::function<bool()> playSound;      // Check1(3)
    std::function<int()> computerCount;   // entries of List1(0)
    std::function<int()> addressCount;    // entries of List1(1)
    std::function<QString()> netSendList;
    std::function<QString()> emailList;
    std::function<QString()> mailServer;
    std::function<QString()> mailSender;
    // How the mail reaches its server (port, security, login); none: the plain session on port 25.
    // May throw PlatformError (the password cannot be had), which is shown as the mail's failure.
    std::function<MailOptions()> mailOptions = {};
    // Where the mail sender's failures go; none (the window's choice): the message box.
    MailReporter mailReport = {};
    // The channels besides these that are switched on now (the webhook); none: no others.
    std::function<std::vector<AlertChannel*>()> channels = {};
};

// What the alarm and the local message do to the window.
class AlertSurface
{
public:
    virtual ~AlertSurface() = default;
    virtual void SetOnTop(bool onTop) = 0;
    // Switches the caption and task-bar button once between the active and the inactive look.
    virtual void Flash() = 0;
    // The window, and the tray icon while it stands for the window, take this picture.
    virtual void ShowPicture(WindowPicture picture) = 0;
};

// The alerts of an outage: one alert text over each channel switched on (network messages, one
// e-mail to every address, the local message), then the log line; and the alarm that sounds,
// flashes and blinks every 500 ms while the server is down.
class AlertDispatcher : public QObject
{
    Q_OBJECT

public:
    AlertDispatcher(AlertInputs inputs, AlertSurface& surface, QObject* parent = nullptr);
    ~AlertDispatcher() override;

    // Sends the alert over every channel switched on and returns when all are done: the mail
    // session and the local message wait inside. May be entered again from within those waits.
    void SendAlert();
    // The alarm tick: the tone sweep, one flash and the picture swapped.
    void Timer2_Timer();

    // The job switches the alarm on when the server goes down and off when the outage ends.
    void SetAlarm(bool on);
    bool AlarmOn() const;
    // Quiets the alarm for the outage in progress: no more sweeps, flashes or blinking; the next
    // outage sounds again.
    void SilenceAlarm();
    // Whether the alarm sounds now (on, and not silenced).
    bool AlarmSounding() const;
    // The outage is over: one e-mail to the same recipients says so and how long it lasted.
    void SendRecovery(int64_t outageSeconds);
    // The other channels' alert at the recovery; they go whether or not the recovery mail does.
    void SendRecoveryOverChannels(int64_t outageSeconds);
    // Hands the event to every other channel switched on; none of them waits. A failure is one
    // diagnostic line and channelFailed.
    void SendOverChannels(const AlertEvent& event);

signals:
    void logEvent(int16_t code);
    // The alarm started sounding, or stopped (the outage ended, or it was silenced).
    void alarmSounding(bool sounding);
    // One of the other channels could not deliver: `why` in words for the user.
    void channelFailed(const QString& name, const QString& why);

private:
    void sendAlertMail(const QString& subject, const QString& body);
    bool m_silenced = false;
    bool m_on = false;

    AlertInputs m_inputs;
    AlertSurface& m_surface;
    QTimer* Timer2 = nullptr;
    // Never reset, so a later outage may begin with either picture.
    bool AlarmIconToggle = false;
    bool m_alarmTicking = false;
    // The socket lent to the mail sender, made at the first e-mail alert.
    std::unique_ptr<IWinsock> Winsock1;
    bool m_winsockLent = false;
};
