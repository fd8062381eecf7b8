/*
 * Gives window tests a loaded form whose outside effects end up in members they can read. SetUp
 * installs the substitutes before it creates the form, so even loading cannot bring up a real
 * message box. Tests then act on form and inspect boxes, opener and beeps.
 */
#pragma once

#include "Clock.h"
#include "CreateObject.h"
#include "DesktopOpener.h"
#include "MsgBox.h"
#include "Sandbox.h"
#include "SystemBeep.h"
#include "frmTavisent.h"

#include <QLabel>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

struct Box {
    QString prompt;
    int style;
    QString title;
};

// A loaded main window in a sandbox: message boxes are answered and recorded, opened files are
// recorded instead of opened, beeps are counted.
class WindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetClock(&clock);
        SetComponentFolder(QStringLiteral(TAVISENT_BIN_DIR));
        SetDesktopOpener(&opener);
        SetSystemBeepHook([this] { ++beeps; });
        SetMsgBoxResponder([this](const QString& p, int s, const QString& t) {
            boxes.push_back({p, s, t});
            return answer;
        });
        // A failed load is fatal in SetUp, so the test body does not run.
        form = std::make_unique<frmTavisent>();
        ASSERT_TRUE(form->Form_Load());
    }
    void TearDown() override
    {
        // The form goes first, while the opener and the beep hook it may use are still in place.
        form.reset();
        SetSystemBeepHook({});
        SetDesktopOpener(nullptr);
        SetComponentFolder({});
    }

    bool menuShown() const
    {
        for (size_t i = 1; i < form->lblMenu.size(); ++i)
            if (!form->lblMenu[i]->isVisibleTo(form.get()))
                return false;
        return true;
    }
    // Not the opposite of menuShown(): a partly visible menu makes both false.
    bool menuHidden() const
    {
        for (size_t i = 1; i < form->lblMenu.size(); ++i)
            if (form->lblMenu[i]->isVisibleTo(form.get()))
                return false;
        return true;
    }
    static QColor background(const QLabel* l) { return l->palette().color(QPalette::Window); }

    Sandbox sb;
    TestClock clock{QDateTime(QDate(2026, 3, 14), QTime(21, 5, 7))};
    RecordingDesktopOpener opener;
    std::vector<Box> boxes;
    int answer = Vb::vbOK;
    int beeps = 0;
    std::unique_ptr<frmTavisent> form;
};
