#pragma once

// The window's controls, seen by the window and the pieces that build and serve it.

#include "monitor/window/WaylandSession.h"

#include <array>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QWidget;
class LabelMenu;
class RecipientListEditor;
class RunningInstance;
class SingleInstance;
class StatusPanels;
class WindowMenus;

struct WindowControls {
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
    StatusPanels* status = nullptr; // SB1 with its panels, clock and note
    WindowMenus* menus = nullptr;   // the tray icon with its menu, and the window's own menu
    QWidget* about = nullptr;       // the About box while it is open
    QWidget* loadTimes = nullptr;   // the Load Times window, once opened
    std::unique_ptr<SingleInstance> instance;
    RunningInstance* running = nullptr; // a later start knocks here
    // What the desktop lets the window do (keep itself on top, know its place).
    WindowAbilities abilities;
};
