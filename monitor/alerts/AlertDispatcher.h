#pragma once

#include "monitor/alerts/AlertChannel.h"
#include "monitor/job/JobState.h"
#include "monitor/job/MonitorSurface.h"
#include "monitor/logs/LogEvent.h"
#include "monitor/settings/AlertOptions.h"
#include "monitor/settings/MonitorSettings.h"
#include "platform/core/Result.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class AlertPause;
class MailChannel;
class OutageFacts;
class QTimer;

// A test of the alerts under options that need not be saved (as a dialog shows them): the built-in
// channels go out as these options switch them, the mail reaching its server as they say, and the
// test's own channels (the webhook the dialog shows) in place of those added. What the other alerts
// read is left as it is.
struct TestAlert {
    AlertOptions options;
    // Each lives until the test's every channel has answered.
    std::vector<std::unique_ptr<AlertChannel>> channels;
};

// The alerts of an outage: one alert over each channel switched on (network messages, a desktop
// notification, one e-mail to every address, and any channel added), then the local message, which
// waits for OK while everything else goes on, then the log line once every channel has answered; and the
// alarm that sounds, flashes and blinks every 500 ms while the server is down. No channel holds back another,
// the local message, the log line or the alarm. What goes out, and over which channels (a greyed box counts
// as off), is read from the settings and the alert options as they stand at the alert.
class AlertDispatcher : public QObject
{
    Q_OBJECT

public:
    AlertDispatcher(const MonitorSettings& settings, const AlertOptions& options, MonitorSurface& surface,
                    QObject* parent = nullptr);
    ~AlertDispatcher() override;

    // The outage the alerts speak of: why the check that declared it failed, and the moment its log
    // line stands for (its first failed check). Null: no reason is given and the line takes the
    // moment the alert goes out.
    void SetOutage(const OutageFacts* outage) { m_outage = outage; }
    // Where the mail login's password comes from at an alert; none: no login is made.
    void SetMailPassword(MailPasswordFor password);

    // Sends the alert over every channel switched on and returns at once; the local message (if on) is
    // shown from the event loop, after the caller has done what the outage asks of it, and the
    // channels' answers come later too. May be entered again from within the local message's wait.
    void SendAlert();

    // A channel beyond the built-in ones; it goes out whenever `switchedOn` says so at the alert. A
    // test goes over channels of its own in its place (TestAlert).
    void AddChannel(std::unique_ptr<AlertChannel> channel, std::function<bool()> switchedOn);
    // A test over every channel `test` switches on now; `each` hears each channel's result as it comes,
    // with where the channel sent it (its target() as it started). Returns how many channels it went
    // out on. The settings are read as they stand, the alert options only from `test`.
    using ChannelReport =
        std::function<void(const QString& channel, const QString& tried, const ChannelResult& result)>;
    int SendTest(TestAlert test, const ChannelReport& each);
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
    // Event code 4, stamped with the outage's moment (see SetOutage), once its channels have
    // answered: failed when at least one channel was on and none delivered; paused, at once, when a
    // pause held the alert back.
    void alertLogged(const QDateTime& at, AlertOutcome outcome);
    // The alarm started sounding, or stopped (the outage ended, or it was silenced).
    void alarmSounding(bool sounding);

private:
    struct Round;
    struct Entry {
        std::unique_ptr<AlertChannel> channel;
        // Whether it goes out, under the options the alert goes out under.
        std::function<bool(const AlertOptions&)> switchedOn;
        // Added with AddChannel: a test goes over channels of its own instead.
        bool added = false;
    };
    using Chosen = std::function<bool(const Entry&)>;
    // Sends the event under `options` over every channel `chosen` lets through of those switched on
    // under them, in `round` (a new one when none is given).
    std::shared_ptr<Round> fanOut(const AlertEvent& event, const AlertOptions& options,
                                  const ChannelReport& each, const Chosen& chosen = {},
                                  std::shared_ptr<Round> round = {});
    // Starts one channel of `round` under `options`.
    void start(AlertChannel& channel, const AlertEvent& event, const AlertOptions& options,
               const ChannelReport& each, const std::shared_ptr<Round>& round);
    // Lets go of the channels of a test that have all answered.
    void releaseTestChannels(const std::vector<const AlertChannel*>& channels);
    AlertEvent eventNow(AlertKind kind) const;
    // The local message, on top, after two beeps; false when it could not be shown.
    bool showLocalMessage(const QString& text);

    std::vector<Entry> m_channels;
    MailChannel* m_mail = nullptr;
    AlertChannel* m_netMessage = nullptr;
    bool m_silenced = false;
    bool m_on = false;

    const MonitorSettings& m_settings;
    const AlertOptions& m_options;
    MonitorSurface& m_surface;
    const OutageFacts* m_outage = nullptr;
    QTimer* Timer2 = nullptr;
    // Never reset, so a later outage may begin with either picture.
    bool AlarmIconToggle = false;
    bool m_alarmTicking = false;
    const AlertPause* m_pause = nullptr;
    // Set by SendAgain for the SendAlert it runs; a nested alert sees none.
    std::optional<int> m_again;
    // The outage alert whose log line waits for its channels.
    std::weak_ptr<Round> m_alertRound;
    // The channels of the tests still answering.
    std::vector<std::unique_ptr<AlertChannel>> m_testChannels;
};
