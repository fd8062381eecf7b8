#pragma once

#include "components/browserhost/BrowserProtocol.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>

class QProcess;

// One TavisentBrowser helper, seen from the process that owns the browser object. It starts at
// once, or as soon as every helper released earlier has ended (they share the probe profile, and
// one engine at a time keeps its files consistent). Messages and the helper's end are reported on
// the UI thread; either report may destroy this object.
//
// Destroying the object never waits: the helper's input is closed, so it ends by itself, and a
// keeper in this library reaps it, killing it if it is still there after a short grace.
class HelperProcess final
{
public:
    struct Events {
        std::function<void(const BrowserProtocol::Message& message)> message;
        // The helper ended without being asked to: it crashed, stopped answering (silent for
        // BrowserProtocol::SilenceLimitMs), could not be started, or is not the one this library
        // speaks with. `reason` is one word for an address, `description` a sentence for a person.
        std::function<void(const QByteArray& reason, const QString& description)> ended;
    };

    // The memory the helper and every process below it may hold together before it is ended.
    static constexpr qint64 DefaultMemoryLimit = qint64(1) << 30;

    HelperProcess(const QString& program, Events events, qint64 memoryLimitBytes = DefaultMemoryLimit);
    ~HelperProcess();
    HelperProcess(const HelperProcess&) = delete;
    HelperProcess& operator=(const HelperProcess&) = delete;

    // Sends one message; before the helper runs, messages wait and go in order once it does.
    void Send(QByteArrayView word, QByteArrayView argument = {});
    bool Ended() const { return m_ended; }

    // The helper program beside this library, else in the application's folder; empty when neither
    // holds it. `looked` lists the places tried.
    static QString ProgramPath(QStringList* looked = nullptr);

    // How long a released helper may take to end by itself before it is killed.
    static constexpr int EndGraceMs = 5000;
    // How long a helper may take from its start to its first line.
    static constexpr int StartLimitMs = 30000;
    // How often the memory of the helper's processes is looked at.
    static constexpr int MemoryCheckMs = 1000;

private:
    void start();
    void readLines();
    void end(const QByteArray& reason, const QString& description);
    // False (and the helper ended) when what came breaks the protocol's limits.
    bool withinLimits(qsizetype lines, qsizetype longestLine);
    void checkMemory();
    void memoryRead(qint64 used);

    QString m_program;
    Events m_events;
    QObject m_context; // receiver of the process's signals; they stop with this object
    QProcess* m_process = nullptr;
    QTimer m_silence;
    QTimer m_memoryCheck;
    qint64 m_memoryLimit;
    QByteArray m_mark;          // the value of HelperTree::MarkVariable in every process of this helper
    QElapsedTimer m_lineWindow; // the second in which m_linesInWindow lines came
    qsizetype m_linesInWindow = 0;
    std::shared_ptr<void> m_memoryReading; // the tree's memory being read on a worker
    QByteArray m_outbox;
    QByteArray m_inbox;
    bool m_kept = false; // runs below TavisentKeeper
    bool m_greeted = false;
    bool m_ended = false;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0); // expires with this object
};
