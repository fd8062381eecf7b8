#pragma once

#include "platform/core/Result.h"

#include <QObject>
#include <QString>

class QSocketNotifier;

// Lets a second start of the program bring the running window forward. The running instance listens
// on a socket beside its instance lock, in the user's own runtime folder; a later start, refused by
// the lock, knocks there before it ends.
class RunningInstance : public QObject
{
    Q_OBJECT

public:
    explicit RunningInstance(const QString& name, QObject* parent = nullptr);
    ~RunningInstance() override;

    // For the instance that holds the lock: starts listening, or says why the socket cannot be made
    // (its path and the reason); the program runs on without it.
    Result<void> Listen();
    // For a refused start: asks the running instance to come forward. False when none answered
    // within the time allowed.
    bool CallForward(int timeoutMs = 2000) const;

    QString SocketPath() const { return m_path; }

    // Knocks read at once at most; a later one is turned away until one of these ends.
    static constexpr int kMostKnocks = 8;
    // How long a knock may take to say its word before it is dropped.
    static constexpr int kKnockMs = 1000;

signals:
    // A later start asked this window to come forward.
    void forwardRequested();

private:
    // The socket beside the instance lock; empty when there is no folder to put it in.
    static QString socketPath(const QString& folder, const QString& name);
    void onConnection();

    QString m_path;
    int m_listener = -1;
    QSocketNotifier* m_listening = nullptr;
    int m_knocks = 0;
};
