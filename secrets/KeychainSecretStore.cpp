/*
 * Makes QtKeychain's asynchronous jobs look like blocking calls. Each public method builds a job
 * and hands it to run, which spins a local event loop until the job finishes or the time limit
 * passes, and copies the result into an Outcome. The method then decides which errors are ordinary
 * for it and passes the rest to fail, which turns them into a PlatformError. The job belongs to
 * run from the moment it is passed in.
 */
#include "secrets/KeychainSecretStore.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <qt6keychain/keychain.h>

namespace
{

// What a finished job said; taken inside its finished signal, before the job deletes itself.
struct Outcome {
    // Stays false on a timeout, which the default NoError below could not tell apart from success.
    bool answered = false;
    QKeychain::Error error = QKeychain::NoError;
    QString errorText;
    QString password;
};

QString where(const QString& service, const QString& account)
{
    // Both values go in with one arg call, so a "%2" inside the service name is not taken for a
    // placeholder.
    return QStringLiteral("service \"%1\", account \"%2\"").arg(service, account);
}

// Starts the job and waits for its end, at most waitMs. A job that has not ended by then is left to
// end and delete itself.
Outcome run(QKeychain::Job* job, int waitMs, const QString& service, const QString& account)
{
    // Without an application object the local loop could not deliver the job's answer. The job has
    // not started and would never delete itself, so it is deleted here.
    if (QCoreApplication::instance() == nullptr) {
        delete job;
        throw PlatformError(ISecretStore::NoSecretStore,
                            QStringLiteral("The secret store cannot be asked before the program has started "
                                           "its event loop (%1)")
                                .arg(where(service, account)));
    }
    Outcome outcome;
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    // The loop is the connection's context object: when run leaves after a timeout, destroying it
    // breaks the connection, so a late answer cannot write into locals that are gone.
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&outcome, &loop](QKeychain::Job* finished) {
        outcome.answered = true;
        outcome.error = finished->error();
        outcome.errorText = finished->errorString();
        // Only a read job carries a password; for writes and deletes it stays empty.
        if (auto* read = qobject_cast<QKeychain::ReadPasswordJob*>(finished))
            outcome.password = read->textData();
        loop.quit();
    });
    job->setAutoDelete(true);
    // Never a file of its own where no store answers.
    job->setInsecureFallback(false);
    job->start();
    // A job may finish inside start. The quit would then come before exec and have no effect, and
    // the loop would wait out the whole limit.
    if (!outcome.answered) {
        limit.start(waitMs);
        // Other events of this thread are handled while waiting, so the caller's code can be
        // entered again before this returns.
        loop.exec();
    }
    if (!outcome.answered)
        throw PlatformError(
            ISecretStore::StoreTimedOut,
            QStringLiteral("The desktop's secret store did not answer within %1 s (%2); it may be "
                           "waiting to be unlocked")
                .arg(waitMs / 1000.0)
                .arg(where(service, account)));
    return outcome;
}

[[noreturn]] void fail(const Outcome& o, const QString& service, const QString& account)
{
    // Call only with a real error; NoError would fall to the default and be reported as a refusal.
    switch (o.error) {
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented:
    case QKeychain::OtherError:
        // QtKeychain reports an unreachable D-Bus or Secret Service as "other".
        throw PlatformError(ISecretStore::NoSecretStore,
                            QStringLiteral("No secret store answers on this desktop (%1): %2. The mail "
                                           "password is kept only in a secret store such as GNOME Keyring or "
                                           "KWallet, never in a file; start one and try again")
                                .arg(where(service, account), o.errorText));
    default:
        throw PlatformError(
            ISecretStore::StoreRefused,
            QStringLiteral("The secret store refused (%1): %2").arg(where(service, account), o.errorText));
    }
}

} // namespace

KeychainSecretStore::KeychainSecretStore(int waitMs) : m_waitMs(waitMs) {}

std::optional<QString> KeychainSecretStore::ReadPassword(const QString& service, const QString& account)
{
    auto* job = new QKeychain::ReadPasswordJob(service);
    job->setKey(account);
    const Outcome o = run(job, m_waitMs, service, account);
    // A missing entry is an answer, not a failure, and must be tested before the general error
    // check.
    if (o.error == QKeychain::EntryNotFound)
        return std::nullopt;
    if (o.error != QKeychain::NoError)
        fail(o, service, account);
    return o.password;
}

void KeychainSecretStore::WritePassword(const QString& service, const QString& account,
                                        const QString& password)
{
    auto* job = new QKeychain::WritePasswordJob(service);
    job->setKey(account);
    job->setTextData(password);
    const Outcome o = run(job, m_waitMs, service, account);
    if (o.error != QKeychain::NoError)
        fail(o, service, account);
}

void KeychainSecretStore::DeletePassword(const QString& service, const QString& account)
{
    auto* job = new QKeychain::DeletePasswordJob(service);
    job->setKey(account);
    const Outcome o = run(job, m_waitMs, service, account);
    // Deleting what is not there already leaves the wanted state, so it counts as success.
    if (o.error != QKeychain::NoError && o.error != QKeychain::EntryNotFound)
        fail(o, service, account);
}
