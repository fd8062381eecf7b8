#pragma once

#include "IWebBrowser.h"

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <memory>

class QWebEngineLoadingInfo;
class QWebEnginePage;

// One invisible browser: a page with no view on the probe profile. Dropping the object ends the
// page, and with it its renderer process.
class WebBrowser final : public IWebBrowser, public IWebBrowserDiagnostics
{
public:
    WebBrowser();
    ~WebBrowser() override;

    void Navigate(const QString& URL) override;
    QString LocationURL() const override;
    bool Visible() const override { return false; }

    int64_t RenderProcessId() const override;
    void NavigationTimingMs(std::function<void(int64_t ms)> done) override;

    // The address of our error page for a failed load.
    static QString ErrorPageAddress(const QUrl& failed, bool httpStatus, int code);

private:
    // What a load reported as failed leaves on screen. errorDomain is a
    // QWebEngineLoadingInfo::ErrorDomain.
    enum class FailedLoad { ServerDocument, ErrorPage, Cancelled };
    static FailedLoad FailedLoadOutcome(bool isErrorPage, int errorDomain);
    void loadingChanged(const QWebEngineLoadingInfo& info);

    QPointer<QWebEnginePage> m_page;
    QObject m_events; // receiver of the page's signals; they stop with this object
    QString m_errorPage;
    bool m_inPageSignal = false;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0); // expires with this object
};
