#pragma once

#include "monitor/probe/PageLoadProbe.h"
#include "tests/common/Sandbox.h"
#include "tests/monitor/probe/FixtureHttpServer.h"

#include <QByteArray>
#include <QString>
#include <gtest/gtest.h>
#include <memory>

// The monitor's page-load probe with the real browser component of the build, in a sandbox, beside a
// loopback web server. Every browser helper started by a test has ended when it is over.
class RealProbe : public ::testing::Test
{
protected:
    static constexpr int kLoadLimitMs = 30000;

    void SetUp() override;
    void TearDown() override;

    // Starts one probe of `address` through the probe's own timer handler.
    void startProbe(const QString& address);
    // Waits for the probe under way to complete; false when it did not within the limit.
    bool waitForCompletion(int limitMs = kLoadLimitMs);
    // Runs one probe of `address` to its completion; the log's last entry.
    QByteArray probe(const QString& address);
    QByteArray lastEntry() const;

    // The entry's load time as Load Times reads it; -1 when the entry does not read as a probe's.
    static int loadTime(const QByteArray& entry);
    static QByteArray loadTimeField(const QByteArray& entry) { return entry.mid(34, 5); }
    static QByteArray address(const QByteArray& entry) { return entry.mid(50); }

    Sandbox sb;
    FixtureHttpServer server;
    MonitorSettings settings = [] {
        MonitorSettings s;
        s.CheckPerformance = QStringLiteral("10");
        return s;
    }();
    QString& watched = settings.WebSite;
    std::unique_ptr<PageLoadProbe> part;
};
