#pragma once

// The window's controls, seen only by the window's own sources.

#include "monitor/window/frmTavisent.h"

#include <array>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QStatusBar;
class QSystemTrayIcon;
class QWidget;
class DueTimer;
class LabelMenu;
class RecipientListEditor;
class RunningInstance;
class SingleInstance;
class TrayShell;

struct frmTavisent::Controls {
    std::array<QLineEdit*, 8> Text1{};
    std::array<QCheckBox*, 5> Check1{};
    std::array<QListWidget*, 2> List1{};
    std::array<QComboBox*, 1> Combo1{};
    std::array<QPushButton*, 3> Command1{};
    std::array<QLabel*, 3> Image1{}; // hidden: normal, alert and alternate alert picture
    std::array<QLabel*, 4> Image2{}; // add / remove pictures of the two lists
    std::array<QLabel*, 4> Image2Captions{};
    std::array<RecipientListEditor*, 2> recipients{}; // List1 with its box and pictures, by List1 index
    LabelMenu* lblMenu = nullptr;                     // the hover "File" menu
    std::array<QLabel*, 20> Label1{};
    QCheckBox* chkMinimizeToTray = nullptr;
    QStatusBar* SB1 = nullptr;
    std::array<QLabel*, 4> SB1Panels{}; // panels 1..4 at indexes 0..3
    DueTimer* Timer3 = nullptr;         // the clock in panel 4
    DueTimer* datePanel = nullptr;      // the date in panel 3
    QLabel* SB1Note = nullptr;          // beside panel 2 while a page check has something to say
    QMenu* mnuFile = nullptr;           // the tray icon's menu
    QAction* mnuRestore = nullptr;
    QAction* mnuSilence = nullptr;   // "Silence Alarm", in the tray menu and the window's own menu
    QAction* mnuLoadTimes = nullptr; // "Load Times..."
    QAction* mnuOptions = nullptr;   // "Alert Options..."
    QAction* mnuExit = nullptr;
    QMenu* mnuContext = nullptr; // the window's menu on its free surface
    QSystemTrayIcon* trayIcon = nullptr;
    TrayShell* tray = nullptr;    // the tray icon with its menu and tip
    QMenu* mnuPause = nullptr;    // "Pause Alerts", in the tray menu and the window's own menu
    QAction* mnuResume = nullptr; // "Resume Alerts"
    QWidget* about = nullptr;     // the About box while it is open
    QWidget* loadTimes = nullptr; // the Load Times window, once opened
    std::unique_ptr<SingleInstance> instance;
    RunningInstance* running = nullptr; // a later start knocks here
};
