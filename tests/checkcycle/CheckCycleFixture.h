#pragma once

#include "Clock.h"
#include "CreateObject.h"
#include "EventLogText.h"
#include "IInet.h"
#include "MsgBox.h"
#include "Sandbox.h"
#include "Sound.h"
#include "SystemBeep.h"
#include "frmTavisent.h"

#include <QIcon>
#include <QImage>
#include <QLineEdit>
#include <QStringList>
#include <deque>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <vector>

// The transfer control as a test scripts it: requests are recorded, outcomes are reported by hand.
class ScriptedInet final : public IInet
{
public:
    QString URL() const override { return m_url; }
    void SetURL(const QString& url) override { m_url = url; }
    bool StillExecuting() const override { return executing; }
    int32_t ResponseCode() const override { return code; }
    QString ResponseInfo() const override { return {}; }
    int32_t RequestTimeout() const override { return 60; }
    void SetRequestTimeout(int32_t) override {}
    void Execute(const QString& url, const QString& operation) override
    {
        if (!url.isEmpty())
            m_url = url;
        operations << operation;
        if (!failures.empty()) {
            const PlatformError e = failures.front();
            failures.pop_front();
            throw e;
        }
        executing = true;
        requested << m_url;
    }
    // Reports the request's outcome as the real control does: StillExecuting ends with it.
    void Report(int16_t state, int32_t responseCode = 0)
    {
        if (state == icResponseCompleted || state == icError) {
            executing = false;
            code = responseCode;
        }
        if (StateChanged)
            StateChanged(state);
    }

    QStringList requested;
    QStringList operations;
    std::deque<PlatformError> failures;
    bool executing = false;
    int32_t code = 0;

private:
    QString m_url;
};

struct ShownBox {
    QString prompt;
    int style;
    QString title;
};

// A loaded main window on the offscreen platform, its transfer control scripted, its clock moved by
// hand, its message boxes answered and its tones counted.
class CheckCycleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetClock(&clock);
        SetComponentFolder(QStringLiteral(TAVISENT_BIN_DIR));
        // Made before the window asks for it, so a test can script it before the first check.
        unclaimedInet = std::make_unique<ScriptedInet>();
        inet = unclaimedInet.get();
        InstallComponentFactory(QStringLiteral("InetCtlsObjects.Inet"), [this] {
            if (!unclaimedInet)
                unclaimedInet = std::make_unique<ScriptedInet>();
            this->inet = unclaimedInet.get();
            return std::unique_ptr<ComObject>(std::move(unclaimedInet));
        });
        SetMsgBoxResponder([this](const QString& p, int s, const QString& t) {
            boxes.push_back({p, s, t});
            if (onBox)
                onBox(p);
            return int(Vb::vbOK);
        });
        Sound::SetBeepHandler([this](int f, int ms) {
            tones.emplace_back(f, ms);
            if (onTone)
                onTone();
        });
        SetSystemBeepHook([this] { ++defaultBeeps; });
        form = std::make_unique<frmTavisent>();
        ASSERT_TRUE(form->Form_Load());
    }

    void TearDown() override
    {
        form.reset();
        RemoveComponentFactory(QStringLiteral("InetCtlsObjects.Inet"));
        Sound::SetBeepHandler({});
        SetSystemBeepHook({});
        SetComponentFolder({});
    }

    // The event codes in the log, in order.
    std::vector<int> loggedCodes() const
    {
        std::vector<int> codes;
        const QString text = QString::fromLatin1(Sandbox::ReadAll(sb.ProgramFolder() + "/Tavisent.log"));
        for (const QString& line : text.split(QStringLiteral("\r\n"))) {
            for (int16_t c = 1; c <= 7; ++c)
                if (line.contains(EventLogText::EventText(c) + EventLogText::ResponseText(c)))
                    codes.push_back(c);
        }
        return codes;
    }
    int count(int code) const
    {
        const auto codes = loggedCodes();
        return int(std::count(codes.begin(), codes.end(), code));
    }

    static bool sameIcon(const QIcon& a, const QIcon& b)
    {
        return a.pixmap(32, 32).toImage() == b.pixmap(32, 32).toImage();
    }

    QString panel() const { return form->StatusPanelText(2); }
    void start() { form->Command1_Click(0); }
    void stop() { form->Command1_Click(1); }
    // Moves to the first moment at which the next check is due and lets the check tick run.
    void tick() { form->Timer1_Timer(); }

    Sandbox sb;
    TestClock clock{QDateTime(QDate(2026, 3, 14), QTime(13, 5, 9))};
    ScriptedInet* inet = nullptr;
    std::unique_ptr<ScriptedInet> unclaimedInet; // the control until the window has asked for it
    std::unique_ptr<frmTavisent> form;
    std::vector<ShownBox> boxes;
    std::function<void(const QString&)> onBox;
    std::vector<std::pair<int, int>> tones;
    std::function<void()> onTone;
    int defaultBeeps = 0;
};
