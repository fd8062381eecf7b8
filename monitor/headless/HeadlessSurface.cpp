/*
 * Stands in for dialog boxes by writing time-stamped lines to standard error, so no message waits
 * for a user. Titles and prompts are flattened to one line first, and a modal question gets a
 * fixed answer.
 */
#include "monitor/headless/HeadlessSurface.h"

#include "platform/core/Clock.h"
#include "platform/core/MessageStyle.h"

#include <QCoreApplication>

#include <cstdio>

void HeadlessSurface::Say(const QString& what)
{
    const QString line = CurrentClock().Now().toString(QStringLiteral("HH:mm:ss ")) + what + u'\n';
    std::fputs(line.toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
}

int HeadlessSurface::UnseenAnswer(int style)
{
    // The low three bits hold the button set, the higher ones icon and default button: vbYesNo (4)
    // with a question icon (32) is 36, and 36 & 7 is 4.
    switch (style & 0x7) {
    case Vb::vbYesNo:
    case Vb::vbYesNoCancel:
        return Vb::vbNo;
    case Vb::vbOKCancel:
        return Vb::vbCancel;
    default:
        return Vb::vbOK;
    }
}

namespace
{

QString boxLine(const QString& title, const QString& prompt)
{
    QString text = prompt;
    text.replace(u'\n', u' ');
    return title.isEmpty() ? text : title + QStringLiteral(": ") + text;
}

} // namespace

void HeadlessSurface::Message(const QString& prompt, int, const QString& title)
{
    Say(boxLine(title, prompt));
}

int HeadlessSurface::ModalMessage(const QString& prompt, int style, const QString& title)
{
    Say(boxLine(title, prompt));
    return UnseenAnswer(style);
}

void HeadlessSurface::ChannelFailure(const QString& prompt)
{
    Say(boxLine({}, prompt));
}

void HeadlessSurface::KeepResponding()
{
    QCoreApplication::processEvents();
}
