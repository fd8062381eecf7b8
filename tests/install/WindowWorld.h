#pragma once

#include "platform/core/Clock.h"
#include "platform/core/CreateObject.h"
#include "platform/ui/MsgBox.h"
#include "tests/common/TestClock.h"

#include <QStringList>

// What a window test needs around the real window: a clock moved by hand, the build's components,
// and the message boxes answered with OK and kept for the test to read.
struct WindowWorld {
    WindowWorld()
    {
        SetClock(&clock);
        SetComponentFolder(QStringLiteral(TAVISENT_BIN_DIR));
        SetMsgBoxResponder([this](const QString& prompt, int, const QString&) {
            boxes << prompt;
            return int(Vb::vbOK);
        });
    }
    ~WindowWorld()
    {
        SetComponentFolder({});
        SetMsgBoxResponder({});
        SetClock(nullptr);
    }
    WindowWorld(const WindowWorld&) = delete;
    WindowWorld& operator=(const WindowWorld&) = delete;

    TestClock clock{QDateTime(QDate(2026, 3, 14), QTime(21, 5, 7))};
    QStringList boxes;
};
