/*
 * Draws a small frameless box with a logo, title and version, and starts a system information
 * program named in the machine registry. The constructor lays out the controls and ends with
 * Form_Load, which replaces the placeholder captions and colours the panel. Closing runs through
 * done(), which hides the box, shows the main window again and queues the box for deletion, so it
 * must be made with new. The information button tries two registry places through GetKeyValue and
 * falls back to a message.
 */
#include "monitor/window/frmAbout.h"

#include "monitor/window/DesignFont.h"
#include "monitor/window/FormLayout.h"
#include "monitor/window/Icons.h"
#include "monitor/window/RoundCorners.h"
#include "monitor/window/frmTavisent.h"
#include "platform/core/AppPaths.h"
#include "platform/core/RegistryView.h"
#include "platform/ui/MsgBox.h"

#include <QApplication>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QProcess>
#include <QPushButton>
#include <QScreen>

namespace
{

constexpr int kMajor = 2;
constexpr int kMinor = 1;
constexpr int kRevision = 0;

const char* const kUnavailable = "System Information Is Unavailable At This Time";

// The logo: the program's monitor with a pulse running out of it to the right.
QPixmap logo(const QSize& size)
{
    QPixmap pm(size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const int icon = 72;
    // Centred in height, then 4 pixels lower; the pulse below is placed from this point, so moving
    // the icon moves both.
    const QPoint at(24, (size.height() - icon) / 2 + 4);
    p.drawPixmap(at, Icons::Normal().pixmap(icon, icon));
    QPainterPath pulse;
    // The pulse's resting line, 32.4 pixels below the icon's top (72 * 0.45). Since y grows
    // downwards, base - 22 is the high peak and base + 18 the dip.
    const qreal base = at.y() + icon * 0.45;
    // Starts 6 pixels inside the icon's right edge, so the line seems to come out of it without a
    // gap.
    pulse.moveTo(at.x() + icon - 6, base);
    const qreal x0 = at.x() + icon + 4;
    pulse.lineTo(x0, base);
    pulse.lineTo(x0 + 10, base - 22);
    pulse.lineTo(x0 + 22, base + 18);
    pulse.lineTo(x0 + 32, base - 8);
    pulse.lineTo(x0 + 38, base);
    pulse.lineTo(size.width() - 12, base);
    p.setPen(QPen(QColor(120, 255, 140), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(pulse);
    return pm;
}

QFont titleFont()
{
    QFont f;
    // Tahoma where the machine has it, else the desktop's sans-serif face.
    const QString family = QFontDatabase::hasFamily(QStringLiteral("Tahoma"))
                               ? QStringLiteral("Tahoma")
                               : QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    // The second family steps in for characters the first one lacks.
    f.setFamilies({family, QStringLiteral("DejaVu Sans")});
    f.setStyleHint(QFont::SansSerif);
    f.setPointSizeF(21.75);
    f.setBold(true);
    f.setUnderline(true);
    return f;
}

// The value is a command line: the program and its arguments, split as a shell would split words
// but never handed to one.
bool startCommandLine(const QString& commandLine)
{
    // Quotes keep blanks together: "/opt/my tool/info" -a, with the path quoted, gives the program
    // /opt/my tool/info and the one argument -a. An empty or blank value gives no words and counts
    // as not started.
    QStringList args = QProcess::splitCommand(commandLine);
    if (args.isEmpty())
        return false;
    const QString program = args.takeFirst();
    // Detached, so the tool lives on after the box and the monitor end; true says only that it
    // started.
    return QProcess::startDetached(program, args);
}

} // namespace

frmAbout::frmAbout(frmTavisent* main) : QDialog(main, Qt::Tool | Qt::FramelessWindowHint), m_main(main)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("About MyApp"));
    setFixedSize(Px(6195), Px(4335));
    setModal(false);
    setFont(DesignFont());
    // Without tracking, mouseMoveEvent would run only while a button is held down.
    setMouseTracking(true);

    Picture1 = new QLabel(this);
    Picture1->setGeometry(TwipRect(0, -43, 3390, 1594));
    // The logo is drawn to the label's size, so the geometry has to be set before this.
    Picture1->setPixmap(logo(Picture1->size()));

    lblTitle = new QLabel(QStringLiteral("Application Title"), this);
    lblTitle->setGeometry(TwipRect(120, 1920, 5835, 705));
    lblTitle->setAlignment(Qt::AlignCenter);
    lblTitle->setAutoFillBackground(false);
    QPalette tp = lblTitle->palette();
    tp.setColor(QPalette::WindowText, Qt::white);
    lblTitle->setPalette(tp);
    lblTitle->setFont(titleFont());

    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setGeometry(TwipRect(4680, 3360, 1260, 345));
    cmdOK->setDefault(true);
    cmdSysInfo = new QPushButton(QStringLiteral("&System Info..."), this);
    cmdSysInfo->setGeometry(TwipRect(4680, 3840, 1245, 345));
    // Otherwise this button would become the default while it has the focus, and Enter would press
    // it instead of OK.
    cmdSysInfo->setAutoDefault(false);
    connect(cmdOK, &QPushButton::clicked, this, &frmAbout::cmdOK_Click);
    connect(cmdSysInfo, &QPushButton::clicked, this, &frmAbout::cmdSysInfo_Click);

    // Centred on the screen.
    if (const QScreen* s = main && main->screen() ? main->screen() : QGuiApplication::primaryScreen())
        move(s->geometry().center() - rect().center());

    // Last, because it writes to lblTitle, which must exist by then.
    Form_Load();
}

void frmAbout::Form_Load()
{
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(58, 109, 166));
    setPalette(p);
    RoundWindowCorners(this, 60);
    setWindowTitle(QStringLiteral("About ") + AppTitle());
    lblTitle->setText(TitleText(AppTitle(), kMajor, kMinor, kRevision));
}

QString frmAbout::TitleText(const QString& title, int major, int minor, int revision)
{
    // No dot stands between minor and revision: 2, 1, 5 reads "2.15".
    return title + QLatin1Char(' ') + QString::number(major) + QLatin1Char('.') + QString::number(minor) +
           QString::number(revision);
}

void frmAbout::cmdOK_Click()
{
    accept();
}

void frmAbout::done(int result)
{
    // OK, Escape and a window close all arrive here, as accept() and reject() both call done().
    // The base call hides the box before the main window returns.
    QDialog::done(result);
    Form_Unload();
}

void frmAbout::Form_Unload()
{
    // done() can run again before the deferred deletion; the main window must not be brought back
    // twice.
    if (m_unloaded)
        return;
    m_unloaded = true;
    if (m_main) {
        m_main->HideMenu();
        m_main->setVisible(true);
    }
    // Not a plain delete: this runs inside the box's own done(), often from the OK button's click,
    // and both objects are still in use until control is back in the event loop.
    deleteLater();
}

void frmAbout::mouseMoveEvent(QMouseEvent* event)
{
    QDialog::mouseMoveEvent(event);
    // Override cursors form a stack and each restore takes off one, so the loop runs until none is
    // left and the normal pointer shows.
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

void frmAbout::cmdSysInfo_Click()
{
    StartSysInfo();
}

void frmAbout::StartSysInfo()
{
    QString path;
    // The second place is read only when this value is missing. One that is found but does not
    // start goes straight to the message.
    if (GetKeyValue(Reg::HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO"),
                    QStringLiteral("PATH"), path)) {
        // Started as it stands: a value that does not start ends in the message below.
        if (startCommandLine(path))
            return;
    } else if (GetKeyValue(Reg::HKEY_LOCAL_MACHINE,
                           QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools Location"),
                           QStringLiteral("MSINFO"), path)) {
        // This value is a folder, not a command line: "/opt/my tools" gives "/opt/my
        // tools/MSINFO32.EXE", passed whole as the program, so blanks in it do no harm.
        const QString tool = path + QStringLiteral("/MSINFO32.EXE");
        if (QFileInfo(tool).isFile() && QProcess::startDetached(tool, {}))
            return;
    }
    MsgBox(QString::fromLatin1(kUnavailable), Vb::vbOKOnly, AppTitle());
}

bool frmAbout::GetKeyValue(uint32_t KeyRoot, const QString& KeyName, const QString& SubKeyRef,
                           QString& KeyVal)
{
    RegistryView registry = MachineRegistry();
    uint32_t hKey = 0;
    // Reading is all this needs; the machine registry grants nothing more.
    if (registry.RegOpenKeyEx(KeyRoot, KeyName, Reg::KEY_READ, hKey) != Reg::ERROR_SUCCESS) {
        KeyVal.clear();
        return false;
    }
    uint32_t type = 0;
    uint32_t size = 1024;
    QByteArray data;
    if (registry.RegQueryValueEx(hKey, SubKeyRef, type, data, size) != Reg::ERROR_SUCCESS) {
        KeyVal.clear();
        // Once the key is open, every way out has to close it.
        registry.RegCloseKey(hKey);
        return false;
    }
    // Filled with zeros to 1024 bytes, so the number branch can read four bytes even when the
    // value holds fewer.
    QByteArray buffer(1024, '\0');
    buffer.replace(0, data.size(), data);
    if (type == Reg::REG_SZ) {
        // Cut to the size the query left, then one closing NUL goes: size 4 with the bytes "abc"
        // and NUL gives "abc".
        QByteArray text = buffer.left(qsizetype(size));
        if (text.endsWith('\0'))
            text.chop(1);
        KeyVal = QString::fromLocal8Bit(text);
    } else if (type == Reg::REG_DWORD) {
        uint32_t n = 0;
        // The lowest byte is stored first, so the loop goes from the last to the first: 10 27 00
        // 00 in hex builds 0, 0, 39, then 39 * 256 + 16 = 10000.
        for (int i = 3; i >= 0; --i)
            n = (n << 8) | uint8_t(buffer[i]);
        KeyVal = QString::number(n);
    }
    registry.RegCloseKey(hKey);
    return true;
}
