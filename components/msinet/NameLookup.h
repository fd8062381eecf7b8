#pragma once

#include <QHostAddress>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

class QObject;

// Resolving a server's name, with the difference the resolver knows and Qt's lookup drops: a name
// the DNS says does not exist (a mistyped address) against a resolver that did not answer or failed
// for now (the network's resolver is down), which is an outage like any other.
namespace NameLookup
{

enum class Outcome {
    Found,
    NoSuchName, // the definite answer: the name (or any address for it) does not exist
    NoAnswer,   // no answer, a time-out, a temporary or server failure: whether it exists is unknown
};

struct Result {
    Outcome outcome = Outcome::NoAnswer;
    QList<QHostAddress> addresses;
    QString reason; // the resolver's words, for the message of a failure
};

// What a getaddrinfo() return code means for the check.
Outcome OutcomeOf(int gaiCode);

// Names under "invalid" exist nowhere, and a resolver library is to say so without asking.
bool NeverExists(const QString& aceName);

// Resolves `aceName` (already in its ASCII form) on a worker thread; `done` runs on the thread of
// `receiver`, unless the returned handle was dropped first, in which case it never runs.
std::shared_ptr<void> Start(const QString& aceName, QObject* receiver,
                            std::function<void(const Result&)> done);

// The blocking lookup the worker runs.
Result Resolve(const QString& aceName);

} // namespace NameLookup
