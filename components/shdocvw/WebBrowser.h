#pragma once

#include "components/shdocvw/HelperProcess.h"
#include "platform/interfaces/IWebBrowser.h"

#include <QObject>
#include <QString>
#include <deque>
#include <memory>

// One invisible browser. Its page lives in a helper program of its own (TavisentBrowser), started
// when the object is made and ended when it is dropped, so the owner's process never loads the
// web engine.
//
// Events, all on the UI thread, never after the object is gone:
// - NavigateStarted: once the helper runs and the navigation asked for has begun; for every
//   Navigate that completes it comes before DocumentComplete.
// - DocumentComplete(this, LocationURL()): the top-level document is complete, or the load failed
//   (LocationURL() then begins with WebBrowserErrorPagePrefix). A helper that crashes, stops
//   answering or cannot start while a navigation is under way ends it the same way, on an address
//   "res://shdocvw.dll/helpererror.htm?reason=<crashed|ended|unresponsive|notstarted|mismatch|flood|memory>#<address>".
//   A helper whose processes together take more than `memoryLimitBytes` is ended so ("memory"), as
//   is one that breaks the protocol's line limits ("flood").
class WebBrowser final : public IWebBrowser, public IWebBrowserDiagnostics
{
public:
    // Throws PlatformError when the helper program cannot be found.
    explicit WebBrowser(qint64 memoryLimitBytes = HelperProcess::DefaultMemoryLimit);
    ~WebBrowser() override;

    void Navigate(const QString& URL) override;
    QString LocationURL() const override { return m_location; }
    bool Visible() const override { return false; }

    int64_t RenderProcessId() const override { return m_renderer; }
    void NavigationTimingMs(std::function<void(int64_t ms)> done) override;

private:
    void startHelper();
    void message(const BrowserProtocol::Message& message);
    void helperEnded(const QByteArray& reason);
    void endWithProgram();
    // Raises an event; false when the handler dropped this object.
    bool raiseStarted();
    bool raiseComplete();

    QString m_program;
    qint64 m_memoryLimit;
    std::unique_ptr<HelperProcess> m_helper;
    QObject m_events; // receiver of the application's signals; they stop with this object
    QString m_location;
    QByteArray m_address;   // the last address asked for, fully encoded
    int m_startsDue = 0;    // Navigate calls whose start has not been reported
    bool m_loading = false; // a Navigate has not completed yet
    bool m_programEnded = false;
    int64_t m_renderer = 0;
    std::deque<std::function<void(int64_t)>> m_timings;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0); // expires with this object
};
