#include "regtool/Form1.h"

#include "platform/core/AppPaths.h"
#include "platform/ui/MsgBox.h"
#include "regtool/LibraryEntry.h"

#include <QGuiApplication>
#include <QScreen>

namespace
{
// A small fixed size (4800 x 3600 twips); the form never appears, so nothing depends on it.
constexpr int kWidth = 4800 / 15;
constexpr int kHeight = 3600 / 15;
} // namespace

Form1::Form1(RegMode mode, QWidget* parent) : QWidget(parent), m_mode(mode)
{
    // A fixed single border without minimise or maximise buttons, centred on the screen.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setWindowTitle(QStringLiteral("Form1"));
    setFixedSize(kWidth, kHeight);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void Form1::Form_Load()
{
    // The folder as the platform gives it: no trailing separator, except the root folder "/". An
    // installed tool finds the components in the private library folder instead.
    const QString folder = ComponentFolderOf(ProgramFolder());
    bool allDone = true;
    for (const QString& literal : LibraryLiterals()) {
        const QString path = LibraryPath(folder, literal);
        const bool done = m_mode == RegMode::Register ? RegServer(path) : UnRegServer(path);
        if (!done) {
            allDone = false;
            break;
        }
    }
    if (allDone)
        MsgBox(SuccessPrompt(m_mode), SuccessStyle(), SuccessTitle(m_mode));
    else
        MsgBox(FailurePrompt(), FailureStyle(), FailureTitle());
}

bool Form1::RegServer(const QString& FileName)
{
    return RegisterComponent(FileName, false);
}

bool Form1::UnRegServer(const QString& FileName)
{
    return RegisterComponent(FileName, true);
}

bool Form1::RegisterComponent(const QString& FileName, bool unregister)
{
    return RunLibraryEntry(FileName, EntryName(unregister), std::chrono::milliseconds(kEntryTimeLimitMs)) ==
           EntryOutcome::Finished;
}
