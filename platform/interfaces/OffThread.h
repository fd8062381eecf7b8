#pragma once

// Work that would hold the event loop up (a name lookup, reading a trust store) run on a worker
// thread, its result handed back to the thread of a receiver. The caller keeps the handle for as long
// as it wants the result: dropping it (the request ended, its owner went) cuts the bond, and a late
// result is never delivered. The receiver must outlive the handle. Header-only, for the components.

#include <QMetaObject>
#include <QMutex>
#include <QObject>
#include <QThreadPool>

#include <functional>
#include <memory>

namespace OffThread
{

template <typename Result>
std::shared_ptr<void> Run(QObject* receiver, std::function<Result()> work,
                          std::function<void(const Result&)> done)
{
    struct Bond {
        QMutex mutex;
        QObject* receiver = nullptr; // read and cleared under the mutex
        std::function<void(const Result&)> done;
    };
    struct Handle {
        explicit Handle(std::shared_ptr<Bond> b) : bond(std::move(b)) {}
        Handle(const Handle&) = delete;
        Handle& operator=(const Handle&) = delete;
        ~Handle()
        {
            QMutexLocker lock(&bond->mutex);
            bond->receiver = nullptr;
            bond->done = nullptr;
        }
        std::shared_ptr<Bond> bond;
    };
    auto bond = std::make_shared<Bond>();
    bond->receiver = receiver;
    bond->done = std::move(done);
    QThreadPool::globalInstance()->start([bond, work = std::move(work)] {
        const Result result = work();
        // Only posted here, run on the receiver's thread: holding the lock keeps the receiver from
        // going between the test and the post, and its going later drops the post.
        QMutexLocker lock(&bond->mutex);
        if (bond->receiver != nullptr)
            QMetaObject::invokeMethod(
                bond->receiver,
                [bond, result] {
                    std::function<void(const Result&)> run;
                    {
                        QMutexLocker inner(&bond->mutex);
                        run = bond->done;
                    }
                    if (run)
                        run(result);
                },
                Qt::QueuedConnection);
    });
    return std::make_shared<Handle>(bond);
}

} // namespace OffThread
