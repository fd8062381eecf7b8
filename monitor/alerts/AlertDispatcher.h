#pragma once

#include "AlertChannel.h"
#include "AlertReason.h"
#include "JobState.h"
#include "MailOptions.h"
#include "MonitorSurface.h"
#include "Result.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class AlertPause;
class MailChannel;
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
    // Fails when the password cannot be had, which is shown as the mail's failure.
    std::function<Result<MailOptions>()> mailOptions = {};
    // Desktop notifications switched on; none: off.
    std::function<bool()> notifications = {};
    // Whether the alerts say why; none: they do not.
    std::function<bool()> sayWhy = {};
    // How the check that declared the outage ended, for the reason.
    std::function<AlertReason::CheckEnd()> checkEnd = {};
    // Whether the recovery goes out by mail too; none: it does.
    std::function<bool()> recoveryMail = {};
    // Brings the window forward, for a notification's "Open".
    std::function<void()> bringForward = {};
    // The moment the outage's log line stands for (its first failed check); none: when the alert goes
    // out.
    std::function<QDateTime()> outageSince = {};
};

// The alerts of an outage: one alert over each channel switched on (network messages, a desktop
// notification, one e-mail to every address, and any channel added), then the local message, which
// waits for OK, then the log line once every channel has answered; and the alarm that sounds,
// flashes and blinks every 500 ms while the server is down. No channel holds back another, the
// local message, the log line or the alarm.
class AlertDispatcher : public QObject
{
    Q_OBJECT

public:
    AlertDispatcher(AlertInputs inputs, MonitorSurface& surface, QObject* parent = nullptr);
    ~AlertDispatcher() override;

    // Sends the alert over every channel switched on and returns once the local message (if on) is
    // closed; the channels' answers come later, from the event loop. May be entered again from within
    // the local message's wait.
    void SendAlert();

    // A channel beyond the built-in ones; it goes out whenever `switchedOn` says so at the alert.
    void AddChannel(std::unique_ptr<AlertChannel> channel, std::function<bool()> switchedOn);
    // A test over every channel switched on now; `each` hears each channel's result as it comes.
    // Returns how many channels the test went out on.
    using ChannelReport = std::function<void(const QString& channel, const ChannelResult& result)>;
    int SendTest(ChannelReport each);
    // A warning about the site that is not an outage (its text in `detail`), over every channel on.
    void SendWarning(const QString& detail);
    // Writes the outage's log line now if its channels are still answering, so that no later line of
    // the log comes before it: failed only when every channel that answered failed and none is left.
    void SettleAlertLine();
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
    // The outage is over: one e-mail to the same recipients says so and how long it lasted (when the
    // recovery mail is on), and the outage's notification is replaced.
    void SendRecovery(int64_t outageSeconds);
    // The outage's alert again over the same channels, while it lasts: reminder n (from 1), or 0 for
    // the alert itself when a pause held it back. The log has the outage already: no line is written.
    void SendAgain(int reminder);
    // While the pause lasts no channel sends and the alarm makes no sound; null: never paused.
    void SetPause(const AlertPause* pause) { m_pause = pause; }

signals:
    // Event code 4, stamped with the outage's moment (AlertInputs::outageSince), once its channels
    // have answered. `failed`: at least one channel was on and none delivered.
    void alertLogged(const QDateTime& at, bool failed);
    // The alarm started sounding, or stopped (the outage ended, or it was silenced).
    void alarmSounding(bool sounding);

private:
    struct Round;
    struct Entry {
        std::unique_ptr<AlertChannel> channel;
        std::function<bool()> switchedOn;
    };
    // Sends the event over every channel `chosen` lets through of those switched on.
    std::shared_ptr<Round> fanOut(const AlertEvent& event, ChannelReport each,
                                  const std::function<bool(const AlertChannel&)>& chosen = {});
    AlertEvent eventNow(AlertKind kind) const;

    std::vector<Entry> m_channels;
    MailChannel* m_mail = nullptr;
    AlertChannel* m_netMessage = nullptr;
    bool m_silenced = false;
    bool m_on = false;

    AlertInputs m_inputs;
    MonitorSurface& m_surface;
    QTimer* Timer2 = nullptr;
    // Never reset, so a later outage may begin with either picture.
    bool AlarmIconToggle = false;
    bool m_alarmTicking = false;
    const AlertPause* m_pause = nullptr;
    // Set by SendAgain for the SendAlert it runs; a nested alert sees none.
    std::optional<int> m_again;
    // The outage alert whose log line waits for its channels.
    std::weak_ptr<Round> m_alertRound;
};
