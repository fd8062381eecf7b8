#include "WebBrowser.h"

#include "PlatformError.h"
#include "ProbeProfile.h"

#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>

WebBrowser::WebBrowser() : m_page(ProbeProfile::NewPage())
{
    // A page without a view counts as hidden, and the engine slows hidden pages down; the probe
    // must measure what a person looking at the page would wait for.
    m_page->setVisible(true);
    QObject::connect(m_page, &QWebEnginePage::loadingChanged, &m_events,
                     [this](const QWebEngineLoadingInfo& info) {
                         const std::weak_ptr<int> alive = m_alive;
                         m_inPageSignal = true;
                         loadingChanged(info);
                         if (!alive.expired())
                             m_inPageSignal = false;
                     });
}

WebBrowser::~WebBrowser()
{
    if (!m_page)
        return;
    QObject::disconnect(m_page, nullptr, &m_events, nullptr);
    // Dropped from inside the page's own signal, the page must outlive the signal: it goes once
    // control is back in the event loop. Otherwise it goes now, renderer and all.
    if (m_inPageSignal)
        m_page->deleteLater();
    else
        delete m_page.data();
}

void WebBrowser::Navigate(const QString& URL)
{
    const QUrl url = QUrl::fromUserInput(URL);
    if (!url.isValid() || url.isEmpty())
        throw PlatformError(-2147467259, QStringLiteral("Method 'Navigate' of object 'IWebBrowser2' failed: "
                                                        "\"%1\" is not a web address")
                                             .arg(URL));
    if (!m_page)
        throw PlatformError(-2147467259, QStringLiteral("Method 'Navigate' of object 'IWebBrowser2' failed: "
                                                        "the browser has ended with the program"));
    m_errorPage.clear();
    m_page->load(url);
}

QString WebBrowser::LocationURL() const
{
    if (!m_errorPage.isEmpty())
        return m_errorPage;
    return m_page ? m_page->url().toString(QUrl::FullyEncoded) : QString();
}

QString WebBrowser::ErrorPageAddress(const QUrl& failed, bool httpStatus, int code)
{
    return QLatin1String(WebBrowserErrorPagePrefix) +
           (httpStatus ? QStringLiteral("httperror.htm?status=%1#")
                       : QStringLiteral("neterror.htm?error=%1#"))
               .arg(code) +
           failed.toString(QUrl::FullyEncoded);
}

WebBrowser::FailedLoad WebBrowser::FailedLoadOutcome(bool isErrorPage, int errorDomain)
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

void WebBrowser::loadingChanged(const QWebEngineLoadingInfo& info)
{
    switch (info.status()) {
    case QWebEngineLoadingInfo::LoadStartedStatus:
        m_errorPage.clear();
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
    // The handler may drop this object: take a copy and touch nothing of ours afterwards.
    const auto handler = DocumentComplete;
    if (handler)
        handler(this, LocationURL());
}

int64_t WebBrowser::RenderProcessId() const
{
    return m_page ? m_page->renderProcessPid() : 0;
}

void WebBrowser::NavigationTimingMs(std::function<void(int64_t ms)> done)
{
    if (!m_page) {
        done(-1);
        return;
    }
    m_page->runJavaScript(
        QStringLiteral("performance.timing.loadEventEnd - performance.timing.navigationStart"),
        [done](const QVariant& v) {
            bool ok = false;
            const qint64 ms = v.toLongLong(&ok);
            done(ok ? ms : -1);
        });
}
