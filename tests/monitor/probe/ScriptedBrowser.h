#pragma once

#include "platform/interfaces/IWebBrowser.h"
#include "platform/interfaces/PlatformError.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

// A browser that loads nothing: the test says when a document completes and where it ended up.
class ScriptedBrowser final : public IWebBrowser
{
public:
    struct Record {
        QStringList navigations;
        bool released = false;
        ScriptedBrowser* object = nullptr;
    };

    explicit ScriptedBrowser(std::shared_ptr<Record> record) : m_record(std::move(record))
    {
        m_record->object = this;
    }
    ~ScriptedBrowser() override
    {
        m_record->released = true;
        m_record->object = nullptr;
    }

    void Navigate(const QString& URL) override
    {
        if (refuseNavigate)
            throw PlatformError(-2147467259, QStringLiteral("Method 'Navigate' failed"));
        m_record->navigations << URL;
        location = URL;
    }
    QString LocationURL() const override { return location; }
    bool Visible() const override { return false; }

    // The browser has started and begun to navigate.
    void Started()
    {
        if (NavigateStarted)
            NavigateStarted();
    }
    // The top-level document completes (from == nullptr) or a frame of it (from == a frame object).
    void Complete(ComObject* from = nullptr)
    {
        const auto handler = DocumentComplete;
        if (handler)
            handler(from ? from : this, location);
    }

    QString location;
    bool refuseNavigate = false;

private:
    std::shared_ptr<Record> m_record;
};

// Every browser the monitor created, in order, with what became of it.
struct ScriptedBrowsers {
    std::vector<std::shared_ptr<ScriptedBrowser::Record>> made;
    bool failCreation = false;
    bool refuseNavigate = false;

    std::unique_ptr<ComObject> Create()
    {
        if (failCreation)
            throw PlatformError(429, QStringLiteral("ActiveX component can't create object"));
        made.push_back(std::make_shared<ScriptedBrowser::Record>());
        auto browser = std::make_unique<ScriptedBrowser>(made.back());
        browser->refuseNavigate = refuseNavigate;
        return browser;
    }
    ScriptedBrowser* Live(size_t i) const { return made.at(i)->object; }
};
