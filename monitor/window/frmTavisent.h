#pragma once

#include "monitor/app/Monitor.h"

#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>

class SettingsBinding;
class WindowSurface;
struct WindowControls;

// The monitor's one window, a face of the Monitor: it holds the controls, their places and painting,
// and the named event handlers, which call the Monitor; what the Monitor signals comes back here to be
// shown (caption, pictures, panels, colours).
//
//   frmTavisent.cpp          the controls and their places, what the window shows, its events
//   frmTavisent_load.cpp     the load and unload events: settings, place, single instance, first showing
//   frmTavisent_dialogs.cpp  Load Times, Alert Options and the About box
// and beside them the window's pieces: StatusPanels, WindowMenus (tray and context menus), WindowSurface
// (what the parts show on it), SettingsBinding, RecipientLists, WindowReach (keyboard, screen readers)
// and LogFileCommands (the label menu's log entries).
class frmTavisent : public QWidget
{
    Q_OBJECT

public:
    explicit frmTavisent(QWidget* parent = nullptr);
    ~frmTavisent() override;

    // The load event. False when the program must end at once (another instance runs).
    // The work of the load event that the user cannot see (the listener for later starts, the
    // event log's start entry, the resume watch, the autostart entry kept in step with its option):
    // done at once, or once the window has been drawn (or half a second has passed), so the window
    // shows that much sooner.
    enum class UnseenWork { AtOnce, AfterShown };
    bool Form_Load(UnseenWork unseen = UnseenWork::AtOnce);
    // The unload event: saves everything and writes the closing entry. Runs once.
    void Form_Unload();

    // Shows the window once it is loaded; minimized puts it in the tray (on the task bar where the
    // desktop has no tray). Presses Start by itself when monitoring is to resume.
    void ShowAtStart(bool minimized);

    // Whether the desktop has a notification area; empty asks the desktop. Tests answer for it.
    void SetTrayAvailability(std::function<bool()> available);

public slots:
    // Closes the label menu (the About box does so when it goes).
    void HideMenu();

signals:
    // The window has been unloaded; the program ends with it.
    void Closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // ---- frmTavisent.cpp ----
    void buildControls();
    // What the Monitor signals, shown; the menus' and buttons' commands, handled.
    void connectMonitor();
    // The buttons: 0 Start, 1 Stop, 2 a single check.
    void Command1_Click(int16_t Index);
    // Index 4 is "Window On Top".
    void Check1_Click(int16_t Index);
    void mnuRestore_Click();
    void mnuExit_Click();
    // A click on the tray icon: the hidden window comes back.
    void trayToggle();
    // A later start of the program, or a notification's "Open", asked for this window.
    void comeForward();
    // Minimised with "Minimize to System Tray" ticked: into the tray.
    void Form_Resize();
    // DisableControls and EnableControls: the job locks the settings while it runs. "Window On Top"
    // stays greyed where the desktop cannot keep a window on top.
    void setSettingsEnabled(bool enabled);

    // ---- frmTavisent_load.cpp ----
    // The saved place, kept on a screen.
    void placeWindow();
    void SaveSettings(Monitor::ListTexts lists);
    void Form_QueryUnload();
    // The unseen part of the load event; runs once.
    void finishLoad();
    // Writes or removes the autostart entry; a failure the user caused by a choice is said in a box.
    void applyStartAtLogin(bool userChose);

    // ---- frmTavisent_dialogs.cpp ----
    void showLoadTimes();
    void showAlertOptions();
    void showAbout();

    std::unique_ptr<WindowControls> m_ui;
    std::unique_ptr<WindowSurface> m_surface;
    // The monitor this window shows.
    std::unique_ptr<Monitor> m_monitor;
    // The boxes' connections into the monitor's settings model.
    std::unique_ptr<SettingsBinding> m_binding;

    // On the way out (closing, or a refused second instance): nothing more is saved or logged.
    bool Unloading = false;
    bool m_loadFinished = true;   // the unseen part of the load event is done (or was never due)
    bool m_finishOnPaint = false; // it is due once the window has been drawn
};
