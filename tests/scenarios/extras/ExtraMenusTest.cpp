/*
 * Drives the extra entries of the main window's context menu as a user would and checks what
 * follows. Three parameterised suites share the fixture's window: one sends right clicks to
 * different spots, one triggers the load times entry twice around something done to its window,
 * and one works the modal options dialog and then runs a check that ends in a 500. Each suite
 * takes its rows from a table of names, actions and expected outcomes. The dialog suite must queue
 * its work before triggering the entry, because the trigger returns only once the dialog has
 * closed.
 */
#include "tests/scenarios/extras/ExtrasFixture.h"

#include "monitor/job/JobState.h"
#include "platform/interfaces/IInet.h"
#include "tests/common/ModalWatchdog.h"

#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

namespace
{

// ---- the menu of the window's free surface ----

// A caption of the window by its text: captions have no names of their own.
QWidget* caption(const QWidget* form, const QString& text)
{
    for (QLabel* l : form->findChildren<QLabel*>())
        if (l->text() == text)
            return l;
    // The failure has to be recorded here: a null return also stands for the free surface, so the
    // caller would go on and click there without noticing.
    ADD_FAILURE() << "no caption " << text.toStdString();
    return nullptr;
}

// The rows are built before any window exists, so each holds a function that looks its control up
// once the test has one.
struct RightClickRow {
    const char* name;
    // The control the person right-clicks on; none: the window's free surface.
    std::function<QWidget*(const QWidget* form, const FormDriver&)> control;
    bool menuPops;
};

class RightClick : public ExtrasWindow, public ::testing::WithParamInterface<RightClickRow>
{
protected:
    void TearDown() override
    {
        // A box's own menu, should one have come, goes with the test.
        while (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        ExtrasWindow::TearDown();
    }
};

const RightClickRow kRightClicks[] = {
    {"FreeSurface", [](const QWidget*, const FormDriver&) -> QWidget* { return nullptr; }, true},
    {"Caption", [](const QWidget* form, const FormDriver&) { return caption(form, "Web Address (URL)"); },
     true},
    {"TextBox", [](const QWidget*, const FormDriver& ui) -> QWidget* { return ui.text(FormIndex::WebSite); },
     false},
    {"List", [](const QWidget*, const FormDriver& ui) -> QWidget* { return ui.list(FormIndex::Addresses); },
     false},
    {"Button", [](const QWidget*, const FormDriver& ui) -> QWidget* { return ui.button(FormIndex::Start); },
     false},
};

} // namespace

// The right click goes where the desktop sends it: to the control under the mouse, and on to the
// window only when that control has no use for it.
TEST_P(RightClick, TheWindowsMenuComesOnlyOnItsFreeSurface)
{
    QWidget* control = GetParam().control(form.get(), *ui);
    const QPoint at = control ? control->mapTo(form.get(), control->rect().center()) : freeSurface();
    // childAt gives the innermost child at the point, or null on the bare surface, where the
    // window itself takes the event.
    QWidget* target = form->childAt(at) ? form->childAt(at) : form.get();
    const QPoint local = target->mapFrom(form.get(), at);
    QContextMenuEvent right(QContextMenuEvent::Mouse, local, target->mapToGlobal(local));
    // Qt offers an ignored context menu event to the parent widgets in turn, which is how a click
    // on a caption can reach the window while a text box keeps its own.
    QApplication::sendEvent(target, &right);

    QMenu* menu = contextMenu();
    EXPECT_EQ(menu->isVisible(), GetParam().menuPops);
    if (!GetParam().menuPops)
        return;
    QStringList entries;
    for (QAction* a : menu->actions())
        entries << a->text();
    EXPECT_EQ(entries, QStringList({"Silence Alarm", "Pause Alerts", "Load Times...", "Alert Options..."}));
    EXPECT_FALSE(action("mnuSilence")->isEnabled()) << "no alarm sounds";
    EXPECT_TRUE(action("mnuLoadTimes")->isEnabled());
    EXPECT_TRUE(action("mnuOptions")->isEnabled());
    // The menu's position is global, so the window's point is mapped before comparing.
    EXPECT_EQ(menu->pos(), form->mapToGlobal(at)) << "the menu opens where the mouse is";
    menu->hide();
}

INSTANTIATE_TEST_SUITE_P(Where, RightClick, ::testing::ValuesIn(kRightClicks),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Load Times... ----

namespace
{

struct PutAwayRow {
    const char* name;
    std::function<void(QWidget*)> putAway; // what the person did with the open window
};

class LoadTimesEntry : public ExtrasWindow, public ::testing::WithParamInterface<PutAwayRow>
{
protected:
    // Hidden windows are among the top-level widgets too, so one that was closed but not deleted
    // is still counted.
    static std::vector<QWidget*> loadTimesWindows()
    {
        std::vector<QWidget*> found;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->windowTitle() == QStringLiteral("Load Times"))
                found.push_back(w);
        return found;
    }
};

const PutAwayRow kPutAway[] = {
    {"LeftOpen", [](QWidget*) {}},
    {"Closed", [](QWidget* w) { w->close(); }},
    {"Minimised", [](QWidget* w) { w->setWindowState(Qt::WindowMinimized); }},
    {"BehindTheMainWindow", [](QWidget* w) { w->lower(); }},
};

} // namespace

TEST_P(LoadTimesEntry, OpensOneWindowAndChosenAgainBringsTheSameOneForward)
{
    ASSERT_TRUE(loadTimesWindows().empty());
    action("mnuLoadTimes")->trigger();
    const std::vector<QWidget*> opened = loadTimesWindows();
    ASSERT_EQ(opened.size(), 1u);
    // A QPointer turns null if the window is deleted, so the check after the second trigger fails
    // cleanly instead of using a dangling pointer.
    QPointer<QWidget> chart = opened[0];
    EXPECT_TRUE(chart->isWindow()) << "a window of its own, not a part of the main window";
    ASSERT_TRUE(QTest::qWaitForWindowExposed(chart));

    GetParam().putAway(chart);
    QCoreApplication::processEvents();
    action("mnuLoadTimes")->trigger();
    ASSERT_TRUE(chart) << "the window was deleted";
    EXPECT_EQ(loadTimesWindows(), std::vector<QWidget*>{chart.data()}) << "no second window";
    EXPECT_TRUE(chart->isVisible());
    // A minimised window still counts as visible in Qt, so visibility alone would not show that it
    // was restored.
    EXPECT_FALSE(chart->windowState() & Qt::WindowMinimized);
    EXPECT_TRUE(QTest::qWaitForWindowActive(chart, 2000)) << "it comes to the front";
}

INSTANTIATE_TEST_SUITE_P(PutAway, LoadTimesEntry, ::testing::ValuesIn(kPutAway),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Alert Options... ----

namespace
{

struct OptionsRow {
    const char* name;
    const char* button; // how the person leaves the dialog
    bool saved;
};

class AlertOptionsEntry : public ExtrasWindow, public ::testing::WithParamInterface<OptionsRow>
{
protected:
    // Chooses "Alert Options..." and, while the dialog runs, works it with `work`. Any dialog still
    // open after a few seconds is closed, so the test cannot hang on it.
    void chooseAlertOptions(const std::function<void(QDialog*)>& work)
    {
        bool worked = false;
        // Queued before the trigger, the timer fires inside the dialog's own event loop, the only
        // time the dialog can be worked.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            // A failed assertion leaves only this lambda; worked then stays false and the check
            // after the trigger fails as well.
            ASSERT_NE(dialog, nullptr) << "no modal dialog opened";
            worked = true;
            work(dialog);
        });
        const ModalWatchdog watchdog;
        action("mnuOptions")->trigger();
        EXPECT_TRUE(worked);
    }
};

const OptionsRow kOptionsRows[] = {
    {"Ok", "okButton", true},
    {"Cancel", "cancelButton", false},
};

} // namespace

TEST_P(AlertOptionsEntry, ADownOnHttpErrorTickedAndConfirmedMakesA500AnOutage)
{
    chooseAlertOptions([&](QDialog* dialog) {
        EXPECT_EQ(dialog->objectName(), QStringLiteral("AlertOptions"));
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Alert Options"));
        EXPECT_TRUE(dialog->isModal());
        EXPECT_EQ(dialog->parentWidget(), form.get());
        auto* httpError = dialog->findChild<QCheckBox*>(QStringLiteral("downOnHttpError"));
        auto* button = dialog->findChild<QPushButton*>(QLatin1String(GetParam().button));
        ASSERT_NE(httpError, nullptr);
        ASSERT_NE(button, nullptr);
        EXPECT_FALSE(httpError->isChecked()) << "off by default";
        // The click lands near the left edge, where the tick box is drawn, since the centre of a
        // wide check box may lie past its text.
        QTest::mouseClick(httpError, Qt::LeftButton, Qt::NoModifier, QPoint(6, httpError->height() / 2));
        EXPECT_TRUE(httpError->isChecked());
        QTest::mouseClick(button, Qt::LeftButton);
    });

    // Read before Start, which saves the settings too, so what is found here comes from leaving
    // the dialog.
    const QString settings = QString::fromLatin1(Sandbox::ReadAll(sb.SettingsFile()));
    EXPECT_EQ(settings.contains(QStringLiteral("[Options]")), GetParam().saved) << settings.toStdString();
    // The line breaks on both sides make this match a whole line, not part of a longer key or
    // value.
    EXPECT_EQ(settings.contains(QStringLiteral("\nDownOnHttpError=1\n")), GetParam().saved)
        << settings.toStdString();

    ui->start();
    // Both rows get the same completed 500 answer, so only the saved option can make the outcomes
    // differ: Ok gives Alert and codes 1, 2, 4; Cancel gives Safe and 1, 2.
    inet->Report(IInet::icResponseCompleted, 0, QStringLiteral("500 Internal Server Error"));
    EXPECT_EQ(ui->state(), StatusText(GetParam().saved ? JobState::Alert : JobState::Safe));
    EXPECT_EQ(form->windowTitle(),
              GetParam().saved ? QStringLiteral("localhost/  is down") : QStringLiteral("localhost/  is up"));
    EXPECT_EQ(loggedCodes(), GetParam().saved ? (std::vector<int>{1, 2, 4}) : (std::vector<int>{1, 2}));

    // The settings saved at Start keep the options.
    EXPECT_EQ(QString::fromLatin1(Sandbox::ReadAll(sb.SettingsFile())).contains("\nDownOnHttpError=1\n"),
              GetParam().saved);
}

INSTANTIATE_TEST_SUITE_P(Leaving, AlertOptionsEntry, ::testing::ValuesIn(kOptionsRows),
                         [](const auto& info) { return std::string(info.param.name); });
