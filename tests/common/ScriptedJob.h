#pragma once

#include "monitor/job/MonitorJob.h"
#include "platform/core/Clock.h"
#include "platform/core/CreateObject.h"
#include "platform/ui/MsgBox.h"
#include "tests/common/JobSettings.h"
#include "tests/common/ResponderSurface.h"
#include "tests/common/Sandbox.h"
#include "tests/common/ScriptedInet.h"
#include "tests/common/TestClock.h"

#include <gtest/gtest.h>
#include <memory>

// The world a job meets in a test: the clock moved by hand, every box answered OK, and every transfer
// control made a scripted one (the last one made in `inet`). Undone by UnscriptTheJobsWorld.
inline void ScriptTheJobsWorld(TestClock& clock, ScriptedInet*& inet)
{
    SetClock(&clock);
    SetMsgBoxResponder([](const QString&, int, const QString&) { return int(Vb::vbOK); });
    InstallComponentFactory(QStringLiteral("InetCtlsObjects.Inet"), [&inet] {
        auto made = std::make_unique<ScriptedInet>();
        inet = made.get();
        return std::unique_ptr<ComObject>(std::move(made));
    });
}

inline void UnscriptTheJobsWorld()
{
    RemoveComponentFactory(QStringLiteral("InetCtlsObjects.Inet"));
    SetClock(nullptr);
}

// A job on its own, its transfer control scripted and its clock moved by hand; its alerts are
// counted. A test adds what else of the job it records once this SetUp has run.
class ScriptedJob : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ScriptTheJobsWorld(clock, inet);
        job = std::make_unique<MonitorJob>(settings, surface);
        QObject::connect(job.get(), &MonitorJob::alertNeeded, [this] { ++alerts; });
    }
    void TearDown() override
    {
        job.reset();
        UnscriptTheJobsWorld();
    }

    Sandbox sb;
    TestClock clock{QDateTime(QDate(2026, 3, 14), QTime(13, 5, 9))};
    MonitorSettings settings =
        JobSettings(QStringLiteral("http://a.example/"), QStringLiteral("1"), QStringLiteral("2"));
    ScriptedInet* inet = nullptr;
    ResponderSurface surface;
    std::unique_ptr<MonitorJob> job;
    int alerts = 0;
};
