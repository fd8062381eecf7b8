#pragma once

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <gtest/gtest.h>

// While it lives, a modal dialog still open after `ms` fails the test and is closed, so a test that
// works a dialog cannot hang on it.
class ModalWatchdog
{
public:
    explicit ModalWatchdog(int ms = 10000)
    {
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, [] {
            ADD_FAILURE() << "the dialog was still open";
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                dialog->reject();
        });
        m_timer.start(ms);
    }

private:
    QTimer m_timer;
};
