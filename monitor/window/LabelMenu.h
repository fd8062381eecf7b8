#pragma once

#include <QObject>
#include <QPointer>

#include <array>
#include <cstdint>
#include <vector>

class QLabel;
class QWidget;

// The window's hover "File" menu: a row of labels (lblMenu) that drops down when the pointer passes
// over the title and goes when it leaves over the window's free surface, or from the keyboard (Alt+F,
// F10; the arrows, Home, End, Enter, Space and Esc). The labels are the window's children, named
// "lblMenu_<index>"; what an entry asks for comes out as a signal for the window to carry out.
class LabelMenu : public QObject
{
    Q_OBJECT

public:
    // Which log a command is about.
    enum class Log { Events, PageLoads };

    explicit LabelMenu(QWidget* window);

    // The label of entry Index (0 is the title).
    QLabel* Label(int16_t Index) const;
    // Whether the entries are dropped down.
    bool IsOpen() const;

    // The pointer over entry Index: the title drops the menu down; an entry is marked.
    void lblMenu_MouseMove(int16_t Index);
    // A click on entry Index: its command is asked for.
    void lblMenu_Click(int16_t Index);
    void Hide();

    // The keyboard's way: opens the menu with the first entry marked and the title holding the keys,
    // or closes it when the keys opened it.
    void ToggleByKeys();
    // The entry the keys are on; -1 while the keys do not drive the menu.
    int16_t KeyEntry() const;

signals:
    void openLog(LabelMenu::Log log);
    void deleteLog(LabelMenu::Log log);
    void createLog();
    void about();
    void exit();
    void displayLinks();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool mouseEvent(int16_t index, QEvent* event);
    bool keysEvent(QEvent* event);
    bool byKeys() const;
    void closeByKeys();

    QWidget* m_window;
    std::array<QLabel*, 11> m_labels{};
    // Entries top to bottom as the keys walk them, the one they are on, and where the keyboard was
    // before the keys opened the menu.
    std::vector<int16_t> m_keyOrder;
    int m_keyAt = 0;
    bool m_byKeys = false;
    QPointer<QWidget> m_focusBefore;
};
