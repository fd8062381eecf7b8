#pragma once

#include "regtool/RegToolTexts.h"
#include "tests/common/Sandbox.h"

#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

// The test libraries built beside these tests.
enum class Fixture { Registers, NoEntry, Fails, Slow };
QString FixtureFile(Fixture kind);

// A sandboxed tool folder that tests fill with test libraries under the component names, a log the
// libraries write their notes to, and a responder that records every box.
class RegToolTest : public ::testing::Test
{
protected:
    struct Box {
        QString prompt;
        int style = 0;
        QString title;
        qint64 elapsedMs = 0;
    };

    void SetUp() override;
    void TearDown() override;

    QString Folder() const { return m_sandbox->ProgramFolder(); }
    // Puts a copy of the test library at the tool's folder + the literal with this index (0..3).
    void Place(int index, Fixture kind);
    QString PathOf(int index) const;
    // The notes written so far, each "<what> <library path>".
    QStringList Notes() const;
    bool WasLoaded(int index) const;
    // What the component registry holds for the library at this index (its file name is the key).
    QString RecordOf(int index) const;

    Sandbox& sandbox() { return *m_sandbox; }

    std::vector<Box> boxes;
    QElapsedTimer sinceStart;

private:
    std::unique_ptr<Sandbox> m_sandbox;
    QByteArray m_oldLog;
};

// For a child process of EXPECT_EXIT: runs the whole register tool, says each box's title on
// standard error ("box: <title>") and exits with the tool's result + 100, unless the tool ends the
// process itself first.
[[noreturn]] void RunRegisterToolInChild();
