#pragma once

#include "regtool/RegToolTexts.h"

#include <QString>
#include <QWidget>

// The registration tool's only form. It is never shown: its load handler is the tool's whole run,
// and the one message box at the end is all the user sees.
class Form1 : public QWidget
{
    Q_OBJECT

public:
    explicit Form1(RegMode mode, QWidget* parent = nullptr);

    // Registers (or unregisters) the four libraries of the tool's folder in order, stops at the first
    // failure without undoing anything, and reports the outcome in one box.
    void Form_Load();

    // `FileName` is the full path of a library file. True when its entry ran to its end in time.
    bool RegServer(const QString& FileName);
    bool UnRegServer(const QString& FileName);

private:
    bool RegisterComponent(const QString& FileName, bool unregister);

    RegMode m_mode;
};
