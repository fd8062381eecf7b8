#pragma once

#include "monitor/alerts/AlertDispatcher.h"
#include "monitor/app/Monitor.h"
#include "monitor/job/JobState.h"
#include "monitor/settings/AlertOptions.h"
#include "monitor/settings/MonitorSettings.h"
#include "monitor/settings/OutboundOptions.h"
#include "monitor/window/WaylandSession.h"

#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class AlertPause;
class MonitorJob;

// The monitor's one window, a face of the Monitor: it holds the controls, their places and painting;
// the user's actions go to the Monitor, which makes and connects the parts, and what the parts report
// comes back here to be shown (caption, pictures, panels, colours).
//
// The class is implemented over several files, one per concern:
//   frmTavisent.cpp           controls and their places
//   frmTavisent_parts.cpp     what the window shows of the Monitor's parts, and its surface
//   frmTavisent_settings.cpp  load and unload: settings, position, single instance
//   frmTavisent_shell.cpp     tray, painting, on-top switch
//   frmTavisent_menu.cpp      the label menu's commands (LabelMenu holds the menu)
//   frmTavisent_lists.cpp     the recipient lists and keystroke rules (RecipientListEditor and
//                             KeyRuleFilter do the work)
//   frmTavisent_dialogs.cpp   Silence Alarm, Load Times and Alert Options
//   frmTavisent_pause.cpp     reminders, "Pause Alerts" and the tray icon's tip
//   frmTavisent_keys.cpp      the menus, pictures and lists from the keyboard
//   frmTavisent_access.cpp    names and roles for screen readers, focus marks and Alt keys
//   frmTavisent_wayland.cpp   what a Wayland desktop does not let the window do
//   frmTavisent_start.cpp     how the window first appears
class frmTavisent : public QWidget, private MonitorSurface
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

private:
    struct Controls;

    // ---- building (frmTavisent.cpp) ----
    void buildControls();
    void buildStatusBar();
    void SetStatusPanelText(int panel, const QString& text); // 1-based, as the status bar numbers them
    void Timer3_Timer();

    // ---- the clock and date panels while shown (frmTavisent_clock.cpp) ----
    void showDate();
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

    // ---- the parts (frmTavisent_parts.cpp) ----
    void buildParts();
    void showState(JobState state);
    void showRunning(bool running);
    // DisableControls and EnableControls: the job locks the settings while it runs.
    void setSettingsEnabled(bool enabled);
    // The buttons: 0 Start, 1 Stop, 2 a single check.
    void Command1_Click(int16_t Index);
    // MonitorSurface: what the parts show
    void Message(const QString& prompt, int style, const QString& title) override;
    int ModalMessage(const QString& prompt, int style, const QString& title) override;
    void ChannelFailure(const QString& prompt) override;
    void SetOnTop(bool onTop) override;
    void Flash() override;
    void ShowPicture(WindowPicture picture) override;
    void Beep() override;
    void KeepResponding() override;
    void BringForward() override;

    // ---- settings (frmTavisent_settings.cpp) ----
    // The boxes write their settings into the model as they change; loading fills them from it.
    void bindSettings();
    void loadSettings();
    enum class ListTexts { Rebuild, Keep };
    void SaveSettings(ListTexts lists);
    void Form_QueryUnload();
    // The unseen part of the load event; runs once.
    void finishLoad();

    // ---- shell (frmTavisent_shell.cpp) ----
    void buildShell();
    bool trayAvailable() const;
    void ShowIcon();
    void RemoveIcon();
    void Check1_Click(int16_t Index);
    void mnuRestore_Click();
    void mnuExit_Click();
    // A later start of the program asked for this window.
    void comeForward();

    // ---- Silence Alarm, Load Times and Alert Options (frmTavisent_dialogs.cpp) ----
    void buildDialogMenus();
    void contextMenuEvent(QContextMenuEvent* event) override;
    void showLoadTimes();
    void showAlertOptions();
    void applyAlertOptions();
    // A click on the tray icon: the hidden window comes back.
    void trayToggle();

    // ---- page checks (frmTavisent_pagechecks.cpp) ----
    // "certificate ends in 3 days" beside the state and in the tray's tip; empty takes it away.
    void showPageNote(const QString& note, const QString& brief);
    QString m_pageNote;
    void connectChannels(class AlertOptionsDialog& dialog);
    void Form_Resize();
    void SetWindowOnTop();
    void SetWindowNotOnTop();

    // ---- reminders and pausing alerts (frmTavisent_pause.cpp) ----
    void buildPause();
    void showTrayTip();

    // ---- the keyboard (frmTavisent_keys.cpp) ----
    void buildKeys();
    void showContextMenuByKeys();
    // ---- screen readers (frmTavisent_access.cpp) ----
    void buildAccessibility();
    // ---- what the desktop lets the window do (frmTavisent_wayland.cpp) ----
    void fitToDesktop();
    // Whether a settings control is enabled when the settings are: "Window On Top" stays greyed
    // where the desktop cannot keep a window on top.
    bool settingEnabled(const QWidget* control, bool enabled) const;
    WindowAbilities m_abilities;
    // ---- start options (frmTavisent_start.cpp) ----
    // Writes or removes the autostart entry; a failure the user caused by a choice is said in a box.
    void applyStartAtLogin(bool userChose);

    // ---- label menu (frmTavisent_menu.cpp) ----
    void buildMenu();
    void displayLinks();
    void showAbout();
    void openLog(const QString& path);
    void deleteLog(const QString& path);
    void createLog();

    // ---- recipient lists (frmTavisent_lists.cpp) ----
    void buildLists();
    void Image2_Click(int16_t Index);
    // KeyAscii is the typed character, which the handler may replace; 0 swallows it.
    void Text1_KeyPress(int16_t Index, int& KeyAscii);
    void Combo1_KeyPress(int16_t Index, int& KeyAscii);

    std::unique_ptr<Controls> m_ui;
    // The monitor this window shows, and the parts of it the window draws from.
    std::unique_ptr<Monitor> m_monitor;
    MonitorJob* m_job;
    AlertDispatcher* m_alerts;
    AlertPause* m_pause;
    // What the boxes show, as the parts read it, and the alert options: the Monitor's.
    MonitorSettings& m_settings;
    AlertOptions& m_options;

    // ---- main-window state ----
    // On the way out (closing, or a refused second instance): nothing more is saved or logged.
    bool Unloading = false;
    bool TrayIconShown = false;
    // The context of the boxes' connections into the model: gone before the model, so boxes taken
    // down with the window write nowhere.
    std::unique_ptr<QObject> m_settingsBinding;
    // How each bound control is filled from the model.
    std::vector<std::function<void(const MonitorSettings&)>> m_showSettings;
    bool m_loadFinished = true;   // the unseen part of the load event is done (or was never due)
    bool m_finishOnPaint = false; // it is due once the window has been drawn
    std::function<bool()> m_trayAvailable;
};
