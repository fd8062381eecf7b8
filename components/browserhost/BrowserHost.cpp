#include "components/browserhost/BrowserHost.h"

#include "components/browserhost/CertificateTrust.h"

#include "platform/interfaces/IWebBrowser.h"
#include "platform/interfaces/ProbeCacheFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QWebEngineCertificateError>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <cerrno>
#include <unistd.h>

namespace
{

// The probe loads one page and shows nothing: a window the page opens would be a second page
// loading at the probe's cost, and a page that opens them in a loop would grow the engine without
// bound. Script may not open windows, and any other way to ask for one is refused.
class ProbePage final : public QWebEnginePage
{
public:
    using QWebEnginePage::QWebEnginePage;

protected:
    QWebEnginePage* createWindow(WebWindowType) override { return nullptr; }
};

// The probe's own profile, no user's: HTTP cache on disk below the probe cache folder (where the
// URL cache cleaner finds it once this program has ended), no icons fetched.
QWebEngineProfile* probeProfile(QObject* parent)
{
    const QString cache = ProbeCacheFolder::ProfileCache();
    const QString storage = ProbeCacheFolder::ProfileStorage();
    QDir().mkpath(cache);
    QDir().mkpath(storage);
    auto* profile = new QWebEngineProfile(QStringLiteral("TavisentProbe"), parent);
    profile->setPersistentStoragePath(storage);
    profile->setCachePath(cache);
    profile->setHttpCacheType(QWebEngineProfile::DiskHttpCache);
    profile->settings()->setAttribute(QWebEngineSettings::AutoLoadIconsForPage, false);
    profile->settings()->setAttribute(QWebEngineSettings::TouchIconsEnabled, false);
    profile->settings()->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    return profile;
}

} // namespace

BrowserHost::BrowserHost(int inFd, int outFd) : m_input(inFd, QSocketNotifier::Read)
{
    m_out.open(outFd, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle);
    send(BrowserProtocol::Hello, QByteArray::number(BrowserProtocol::Version));
    connect(&m_input, &QSocketNotifier::activated, this, &BrowserHost::readInput);
    m_alive.setInterval(BrowserProtocol::AliveIntervalMs);
    connect(&m_alive, &QTimer::timeout, this, [this] {
        reportRenderer();
        send(BrowserProtocol::Alive);
    });
    m_alive.start();

    m_profile = probeProfile(this);
    m_page = new ProbePage(m_profile, this);
    // A page without a view counts as hidden, and the engine slows hidden pages down; the probe
    // must measure what a person looking at the page would wait for.
    m_page->setVisible(true);
    connect(m_page, &QWebEnginePage::loadingChanged, this, &BrowserHost::loadingChanged);
    connect(m_page, &QWebEnginePage::urlChanged, this, [this] {
        if (m_errorPage.isEmpty())
            send(BrowserProtocol::Location, location());
    });
    connect(m_page, &QWebEnginePage::renderProcessPidChanged, this, &BrowserHost::reportRenderer);
    // A certificate the engine's own store refuses may come from an authority the user named for
    // the checks; it is accepted only when it verifies against that store, else the error page stands.
    connect(m_page, &QWebEnginePage::certificateError, this, [](const QWebEngineCertificateError& refused) {
        QWebEngineCertificateError error = refused;
        if (error.isOverridable() &&
            CertificateTrust::AcceptRefused(error.certificateChain(), error.url().host()))
            error.acceptCertificate();
        else
            error.rejectCertificate();
    });
}

BrowserHost::~BrowserHost()
{
    // Pages before their profile, as the engine requires.
    delete m_page;
    delete m_profile;
}

void BrowserHost::readInput()
{
    char buffer[4096];
    const ssize_t n = ::read(int(m_input.socket()), buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN))
        return;
    if (n <= 0) {
        // The owner released its browser object, or ended.
        end();
        return;
    }
    m_pending.append(buffer, n);
    qsizetype lineEnd;
    while (!m_ending && (lineEnd = m_pending.indexOf('\n')) >= 0) {
        const QByteArray line = m_pending.left(lineEnd + 1);
        m_pending.remove(0, lineEnd + 1);
        handle(BrowserProtocol::Parse(line));
    }
}

void BrowserHost::handle(const BrowserProtocol::Message& message)
{
    if (message.word == BrowserProtocol::Navigate) {
        const QUrl url = QUrl::fromEncoded(message.argument);
        m_startDue = true;
        m_page->load(url);
    } else if (message.word == BrowserProtocol::Timing) {
        m_page->runJavaScript(
            QStringLiteral("performance.timing.loadEventEnd - performance.timing.navigationStart"),
            [this](const QVariant& v) {
                bool ok = false;
                const qint64 ms = v.toLongLong(&ok);
                send(BrowserProtocol::Timing, QByteArray::number(ok ? ms : -1));
            });
    }
}

void BrowserHost::send(QByteArrayView word, QByteArrayView argument)
{
    const QByteArray line = BrowserProtocol::Line(word, argument);
    // Nobody listens any more: the owner is gone.
    if (m_out.write(line) != line.size())
        end();
}

void BrowserHost::announceStart(const QUrl& url)
{
    if (!m_startDue)
        return;
    m_startDue = false;
    send(BrowserProtocol::Started, url.toEncoded(QUrl::FullyEncoded));
}

QString BrowserHost::ErrorPageAddress(const QUrl& failed, bool httpStatus, int code)
{
    return QLatin1String(WebBrowserErrorPagePrefix) +
           (httpStatus ? QStringLiteral("httperror.htm?status=%1#")
                       : QStringLiteral("neterror.htm?error=%1#"))
               .arg(code) +
           failed.toString(QUrl::FullyEncoded);
}

BrowserHost::FailedLoad BrowserHost::FailedLoadOutcome(bool isErrorPage, int errorDomain)
{
    // The engine shows its own error page for a failure it can describe (no connection, or an
    // HTTP error answered without a body).
    if (isErrorPage)
        return FailedLoad::ErrorPage;
    // An HTTP error answered with a body shows the server's own page, as any browser would.
    if (errorDomain == QWebEngineLoadingInfo::HttpStatusCodeDomain)
        return FailedLoad::ServerDocument;
    // Anything else shows nothing new: the load was cut short, e.g. by the next navigation.
    return FailedLoad::Cancelled;
}

QByteArray BrowserHost::location() const
{
    return m_errorPage.isEmpty() ? m_page->url().toEncoded(QUrl::FullyEncoded) : m_errorPage.toLatin1();
}

void BrowserHost::reportRenderer()
{
    const qint64 pid = m_page->renderProcessPid();
    if (pid == m_renderer)
        return;
    m_renderer = pid;
    send(BrowserProtocol::Renderer, QByteArray::number(pid));
}

void BrowserHost::loadingChanged(const QWebEngineLoadingInfo& info)
{
    // The engine does not always say when a page's renderer changes; each step of a load asks.
    reportRenderer();
    switch (info.status()) {
    case QWebEngineLoadingInfo::LoadStartedStatus:
        m_errorPage.clear();
        announceStart(info.url());
        return;
    case QWebEngineLoadingInfo::LoadSucceededStatus:
        break;
    case QWebEngineLoadingInfo::LoadFailedStatus:
        switch (FailedLoadOutcome(info.isErrorPage(), info.errorDomain())) {
        case FailedLoad::ServerDocument:
            // The server answered 4xx/5xx with a page of its own: that page is the document shown.
            break;
        case FailedLoad::ErrorPage:
            m_errorPage = ErrorPageAddress(info.url(),
                                           info.errorDomain() == QWebEngineLoadingInfo::HttpStatusCodeDomain,
                                           info.errorCode());
            break;
        case FailedLoad::Cancelled:
            return;
        }
        break;
    case QWebEngineLoadingInfo::LoadStoppedStatus:
        return;
    }
    // Every document that completes was preceded by the start of its navigation.
    announceStart(info.url());
    send(BrowserProtocol::Complete, location());
}

void BrowserHost::end()
{
    if (m_ending)
        return;
    m_ending = true;
    m_input.setEnabled(false);
    m_alive.stop();
    disconnect(m_page, nullptr, this, nullptr);
    QCoreApplication::quit();
}
