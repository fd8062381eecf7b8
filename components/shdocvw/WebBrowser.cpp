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

void WebBrowser::loadingChanged(const QWebEngineLoadingInfo& info)
{
    switch (info.status()) {
    case QWebEngineLoadingInfo::LoadStartedStatus:
        m_errorPage.clear();
        return;
    case QWebEngineLoadingInfo::LoadSucceededStatus:
        break;
    case QWebEngineLoadingInfo::LoadFailedStatus:
        // A load cut short by the next one shows nothing; only a load that ends on the engine's
        // error page is complete.
        if (!info.isErrorPage())
            return;
        m_errorPage = ErrorPageAddress(
            info.url(), info.errorDomain() == QWebEngineLoadingInfo::HttpStatusCodeDomain, info.errorCode());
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
