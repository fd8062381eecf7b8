#pragma once

#include "platform/interfaces/ComObject.h"

#include <QString>
#include <cstdint>
#include <functional>

// SHDocVw.InternetExplorer: an invisible browser that loads one address and says when the document
// is complete. Every instance is independent; dropping it ends its page.
class IWebBrowser : public ComObject
{
public:
    // Starts loading and returns at once. The text is taken as a person would type it into an
    // address bar ("example.org" becomes "http://example.org/"). Throws PlatformError when the text
    // cannot be an address at all.
    virtual void Navigate(const QString& URL) = 0;
    // The address of the document shown now: the final one after redirections, or an address that
    // begins with WebBrowserErrorPagePrefix when the browser shows its own error page. Empty before
    // the first document.
    virtual QString LocationURL() const = 0;
    // The browser has no window of its own; it is never shown.
    virtual bool Visible() const = 0;

    // Raised on the UI thread once the browser is ready and the navigation asked for has begun: a
    // page's load time counts from here, not from the browser's own start-up. Navigate may return
    // before it (the browser still starting); it comes at most once per Navigate, never after the
    // document is complete.
    std::function<void()> NavigateStarted;
    // Raised on the UI thread when a document is complete; for the top-level document pDisp is the
    // browser object itself. The handler may drop the browser.
    std::function<void(ComObject* pDisp, const QString& URL)> DocumentComplete;
};

// The start of every address the browser gives its own error pages; the failed address follows the
// "#": "res://shdocvw.dll/neterror.htm?error=-105#http://no-such-host.invalid/".
inline constexpr char WebBrowserErrorPagePrefix[] = "res://shdocvw.dll/";

// What a test or a measurement may ask of the real browser beyond what the monitor uses.
class IWebBrowserDiagnostics
{
public:
    virtual ~IWebBrowserDiagnostics() = default;
    // The process id of the page's renderer, 0 when there is none.
    virtual int64_t RenderProcessId() const = 0;
    // The document's own Navigation Timing, loadEventEnd - navigationStart in ms, or -1 when the page
    // cannot tell. Arrives on the UI thread.
    virtual void NavigationTimingMs(std::function<void(int64_t ms)> done) = 0;
};
