#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <memory>

// One Notify call as it crossed the bus, with the id the server answered.
struct NotifyCall {
    QString appName;
    uint replacesId = 0;
    QString summary;
    QString body;
    QStringList actions;
    QMap<QString, QString> hints; // key -> "type value", as "byte 2" or "string \"...\""
    int expireTimeout = 0;
    uint answeredId = 0; // 0 until the server's answer has been seen
};

// A desktop of its own for the test process: an X server (Xvfb), a private session bus that the
// process's session bus is pointed at, and dbus-monitor reading every message, made once for the
// whole run (Qt keeps one session bus connection per process, as on a real desktop); the
// notification server dunst and a secret store on it come and go with each test's NotificationDesk.
// Nothing of the user's own session is touched. Every wait is bounded, every peer tied to the test.
class NotificationDesk
{
public:
    NotificationDesk();
    ~NotificationDesk();

    // The X server and the bus (the run's own, made by the first test); false with Diagnostics()
    // when either cannot be had.
    bool Start();
    // The notification server; false when it did not take its name on the bus in time.
    bool StartServer();
    void StopServer();
    // A secret store that owns its name on the bus and never answers: gnome-keyring-daemon, stopped
    // once it has its name. Its files go to a folder of the desk's own.
    bool StartSilentSecretStore();
    // Picks the action of the newest notification, as a click on its only button does.
    bool InvokeAction();

    // The Notify calls seen so far, waiting (bounded) until `count` have been answered.
    QList<NotifyCall> WaitForNotifications(int count, int timeoutMs = 5000);
    QString BusAddress() const { return m_address; }
    QString Diagnostics() const { return m_diagnostics; }

private:
    bool startProcess(QProcess& process, const QString& program, const QStringList& arguments);
    struct Shared;
    static Shared& shared();
    bool startDesk(Shared& d);
    // Waits (bounded) until `name` is owned on the bus, or with `owned` false until it is not.
    bool waitForName(const QString& name, bool owned = true);
    QProcessEnvironment environment() const;
    QList<NotifyCall> parse() const;

    QProcess m_server;
    QProcess m_keyring;
    QTemporaryDir m_keyringHome;
    QString m_display;
    QString m_address;
    QByteArray m_seen;
    QString m_diagnostics;
};
