/*
 * Passes each alert to whichever webhook m_current returns at that moment, and sees that the
 * sender is answered. send puts the caller's callback into an Answer owned by the function it
 * hands to the hook; once the last copy of that function is gone unanswered, the Answer's
 * destructor replies instead.
 */
#include "monitor/outbound/CurrentWebhook.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <memory>
#include <utility>

namespace
{

// Answers once: with the result, or, when the request is dropped unanswered, with that.
class Answer
{
public:
    explicit Answer(std::function<void(ChannelResult)> done) : m_done(std::move(done)) {}
    ~Answer()
    {
        // Queued, because this can run while the webhook is being destroyed, and the callback
        // should not be entered from there.
        if (m_done)
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [done = std::move(m_done)] {
                    done(ChannelResult{false, QStringLiteral("dropped when its options changed")});
                },
                Qt::QueuedConnection);
    }
    void Give(const ChannelResult& result)
    {
        // m_done is emptied before the call, so a second Give or the destructor finds nothing left
        // to answer.
        if (m_done)
            std::exchange(m_done, {})(result);
    }

private:
    std::function<void(ChannelResult)> m_done;
};

} // namespace

CurrentWebhook::CurrentWebhook(std::function<AlertChannel*()> current, MonitorSurface& surface)
    : m_current(std::move(current)), m_surface(surface)
{
}

QString CurrentWebhook::target() const
{
    const AlertChannel* current = m_current();
    return current ? current->target() : QString();
}

QString CurrentWebhook::name() const
{
    AlertChannel* hook = m_current();
    return hook ? hook->name() : QStringLiteral("Webhook");
}

void CurrentWebhook::send(const AlertEvent& event, const AlertOptions& options,
                          std::function<void(ChannelResult)> done)
{
    AlertChannel* hook = m_current();
    if (!hook) {
        done(ChannelResult{false, QStringLiteral("no address to post to is set")});
        return;
    }
    auto answer = std::make_shared<Answer>(std::move(done));
    // The name is copied now, since the hook may be replaced before the result arrives.
    hook->send(event, options,
               [answer, surface = &m_surface, name = hook->name(),
                test = event.kind == AlertKind::Test](const ChannelResult& result) {
                   if (!result.delivered && !test)
                       surface->ChannelFailure(QStringLiteral("%1 Sending Error: %2").arg(name, result.why));
                   answer->Give(result);
               });
}
