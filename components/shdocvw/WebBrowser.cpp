/*
 * Presents a helper process as a browser object: calls become messages to the helper, and its
 * messages become start and completion callbacks, the location and timing answers. If the helper
 * ends by itself, waiting timings get -1 and a load under way completes on an error page; the next
 * Navigate() starts a new helper. A callback may destroy this object, so m_alive is tested
 * wherever members are used after one.
 */
#include "components/shdocvw/WebBrowser.h"

#include "platform/interfaces/PlatformError.h"

#include <QCoreApplication>
#include <QUrl>

namespace
{

constexpr int32_t kNavigateFailed = -2147467259;
constexpr int32_t kCannotCreate = 429;

} // namespace

WebBrowser::WebBrowser(qint64 memoryLimitBytes) : m_memoryLimit(memoryLimitBytes)
{
    QStringList looked;
    m_program = HelperProcess::ProgramPath(&looked);
    if (m_program.isEmpty())
        throw PlatformError(
            kCannotCreate,
            QStringLiteral("ActiveX component can't create object: the browser helper %1 is "
                           "not in %2")
                .arg(QLatin1String(BrowserProtocol::ProgramName), looked.join(QStringLiteral(" nor in "))));
    startHelper();
    // The program is ending: the helper ends with it, and this object loads nothing more.
    if (QCoreApplication* app = QCoreApplication::instance())
        QObject::connect(app, &QCoreApplication::aboutToQuit, &m_events, [this] { endWithProgram(); });
}

WebBrowser::~WebBrowser() = default;

// The new helper may have to wait for an earlier one to finish ending. HelperProcess queues what
// is sent meanwhile, so callers can send at once.
void WebBrowser::startHelper()
{
    m_renderer = 0;
    m_helper = std::make_unique<HelperProcess>(
        m_program,
        HelperProcess::Events{[this](const BrowserProtocol::Message& m) { message(m); },
                              [this](const QByteArray& reason, const QString&) { helperEnded(reason); }},
        m_memoryLimit);
}

void WebBrowser::Navigate(const QString& URL)
{
    const QUrl url = QUrl::fromUserInput(URL);
    if (!url.isValid() || url.isEmpty())
        throw PlatformError(kNavigateFailed,
                            QStringLiteral("Method 'Navigate' of object 'IWebBrowser2' failed: "
                                           "\"%1\" is not a web address")
                                .arg(URL));
    // Must come before m_helper is used, which is null once endWithProgram() has run.
    if (m_programEnded)
        throw PlatformError(kNavigateFailed,
                            QStringLiteral("Method 'Navigate' of object 'IWebBrowser2' failed: "
                                           "the browser has ended with the program"));
    // A helper that ended earlier is replaced: the object stays usable, as a browser would.
    if (m_helper->Ended())
        startHelper();
    // The encoded form is plain ASCII without line breaks, so it fits on one protocol line and
    // survives the Latin-1 conversion in helperEnded().
    m_address = url.toEncoded(QUrl::FullyEncoded);
    ++m_startsDue;
    m_loading = true;
    m_helper->Send(BrowserProtocol::Navigate, m_address);
}

void WebBrowser::NavigationTimingMs(std::function<void(int64_t ms)> done)
{
    if (m_programEnded || m_helper->Ended()) {
        done(-1);
        return;
    }
    // Answers carry no number and are matched by order: the first callback waiting gets the first
    // Timing message.
    m_timings.push_back(std::move(done));
    m_helper->Send(BrowserProtocol::Timing);
}

// Returns false if the handler destroyed this object. Each Navigate() adds one start due and each
// report takes one off, so a Started message with none due raises nothing.
bool WebBrowser::raiseStarted()
{
    if (m_startsDue == 0)
        return true;
    --m_startsDue;
    const std::weak_ptr<int> alive = m_alive;
    // The handler may drop this object: take a copy and touch nothing of ours afterwards.
    const auto handler = NavigateStarted;
    if (handler)
        handler();
    return !alive.expired();
}

bool WebBrowser::raiseComplete()
{
    // No start is reported after its document completed.
    m_startsDue = 0;
    // Cleared before the handler runs, so that a Navigate() made inside it counts as a new load
    // and is not wiped out afterwards.
    m_loading = false;
    const std::weak_ptr<int> alive = m_alive;
    const auto handler = DocumentComplete;
    if (handler)
        handler(this, m_location);
    return !alive.expired();
}

void WebBrowser::message(const BrowserProtocol::Message& message)
{
    const QString argument = QString::fromLatin1(message.argument);
    if (message.word == BrowserProtocol::Started) {
        raiseStarted();
    } else if (message.word == BrowserProtocol::Location) {
        m_location = argument;
    } else if (message.word == BrowserProtocol::Renderer) {
        m_renderer = message.argument.toLongLong();
    } else if (message.word == BrowserProtocol::Complete) {
        m_location = argument;
        raiseComplete();
    } else if (message.word == BrowserProtocol::Timing) {
        if (m_timings.empty())
            return;
        // Taken off the queue before it is called, since the callback may ask for another timing
        // or destroy this object.
        const auto done = std::move(m_timings.front());
        m_timings.pop_front();
        bool ok = false;
        const int64_t ms = message.argument.toLongLong(&ok);
        done(ok ? ms : -1);
    }
}

void WebBrowser::helperEnded(const QByteArray& reason)
{
    m_renderer = 0;
    const std::weak_ptr<int> alive = m_alive;
    // Moved out first: the helper already counts as ended, so a callback that asks again gets -1
    // at once and the list being walked does not change.
    auto timings = std::move(m_timings);
    m_timings.clear();
    for (const auto& done : timings) {
        done(-1);
        if (alive.expired())
            return;
    }
    // Without a load under way nothing is reported.
    if (!m_loading)
        return;
    // The navigation under way ends as a failed load does: on our error page.
    m_location = QLatin1String(WebBrowserErrorPagePrefix) + QStringLiteral("helpererror.htm?reason=") +
                 QString::fromLatin1(reason) + QLatin1Char('#') + QString::fromLatin1(m_address);
    // A start still due is raised first, so the handlers see the load begin before it completes.
    if (!raiseStarted())
        return;
    raiseComplete();
}

// Runs no callbacks: releasing the helper does not lead to helperEnded(), and waiting timing
// callbacks are dropped uncalled. The flag makes later Navigate() calls throw and timing requests
// answer -1.
void WebBrowser::endWithProgram()
{
    m_programEnded = true;
    m_helper.reset();
    m_location.clear();
    m_renderer = 0;
    m_timings.clear();
    m_loading = false;
    m_startsDue = 0;
}
