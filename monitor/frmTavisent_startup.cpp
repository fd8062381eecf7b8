#include "frmTavisent.h"

#include "AppPaths.h"
#include "FormControls.h"
#include "FormLayout.h"
#include "ListText.h"
#include "MsgBox.h"
#include "SettingsStore.h"
#include "SingleInstance.h"
#include "modGeneral.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScreen>

#include <cmath>
#include <limits>

namespace
{

QString get(const QString& section, const QString& key, const QString& def)
{
    return Settings().GetSetting(ExeName(), section, key, def);
}

void save(const QString& section, const QString& key, const QString& value)
{
    Settings().SaveSetting(ExeName(), section, key, value);
}

// A stored number the program itself wrote, or `fallback` when the text is not one.
double storedNumber(const QString& text, double fallback)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(v) ? v : fallback;
}

// Whole numbers without a decimal point, as the window edge is written.
QString edgeText(int twips)
{
    return QString::number(twips);
}

// The window must open where the user can reach it, whatever an edited store says.
// A panel may take the screen's edge, and a second screen may lie beside it: clamp into the area
// windows may use.
int clampToScreen(double twips, int extentPx, int firstPx, int endPx)
{
    const double px = twips / TwipsPerPixel;
    const double maxPx = std::max(firstPx, endPx - extentPx);
    return int(std::clamp(px, double(firstPx), maxPx));
}

void fillList(QListWidget* list, const QString& text)
{
    for (const QString& entry : ListText::Split(text))
        list->addItem(entry);
}

void restoreCheck(QCheckBox* box, const QString& key)
{
    bool ok = false;
    const int v = get(QStringLiteral("Settings"), key, QStringLiteral("0")).trimmed().toInt(&ok);
    box->setChecked(ok && v == 1);
}

} // namespace

bool frmTavisent::Form_Load()
{
    // 1. The logs lie beside the program.
    EventLogPath = ProgramFolder() + QStringLiteral("/Tavisent.log");
    PageLoadLogPath = ProgramFolder() + QStringLiteral("/Tavisent_PageLoad.log");

    // 2. One instance per user.
    m_instance = std::make_unique<SingleInstance>(ExeName());
    if (!m_instance->TryAcquire()) {
        m_instance.reset();
        m_unloaded = true; // a refused instance saves and logs nothing on its way out
        MsgBox(ExeName() + QStringLiteral(" is already running."), Vb::vbOKOnly, AppTitle());
        return false;
    }

    // 3. Position: a window the platform placed at or past the screen's edge goes to the edge.
    const QRect screen =
        (this->screen() ? this->screen() : QGuiApplication::primaryScreen())->availableGeometry();
    const QPoint placed = pos();
    const int x =
        placed.x() > 0
            ? clampToScreen(
                  storedNumber(get(QStringLiteral("Window"), QStringLiteral("X"), QStringLiteral("0")), 0),
                  frameGeometry().width(), screen.left(), screen.right() + 1)
            : 0;
    const int y =
        placed.y() > 0
            ? clampToScreen(
                  storedNumber(get(QStringLiteral("Window"), QStringLiteral("Y"), QStringLiteral("0")), 0),
                  frameGeometry().height(), screen.top(), screen.bottom() + 1)
            : 0;
    move(x, y);

    // 4. The probe intervals offered.
    Combo1[0]->clear();
    Combo1[0]->addItems(
        {QStringLiteral("10"), QStringLiteral("20"), QStringLiteral("30"), QStringLiteral("40")});
    Combo1[0]->setCurrentIndex(0);

    // 5. Texts.
    const QString settings = QStringLiteral("Settings");
    Text1[0]->setText(get(settings, QStringLiteral("WebSite"), Text1[0]->text()));
    Text1[1]->setText(get(settings, QStringLiteral("CheckMinutes"), Text1[1]->text()));
    Text1[2]->setText(get(settings, QStringLiteral("FailMinutes"), Text1[2]->text()));
    Text1[5]->setText(get(settings, QStringLiteral("MailServer"), QString()));
    Text1[6]->setText(
        get(settings, QStringLiteral("MailSender"), QString::fromLatin1(Defaults::MailSenderDefault)));
    Combo1[0]->setEditText(get(settings, QStringLiteral("CheckPerformance"), Combo1[0]->currentText()));

    // 6. Lists.
    NetSendList = get(QStringLiteral("Alert"), QStringLiteral("NetSend"), QString());
    fillList(List1[0], NetSendList);
    EmailList = get(QStringLiteral("Alert"), QStringLiteral("Email"), QString());
    fillList(List1[1], EmailList);

    // 7. Check boxes.
    restoreCheck(Check1[0], QStringLiteral("DisplayMessage"));
    restoreCheck(Check1[1], QStringLiteral("NetSend"));
    restoreCheck(Check1[2], QStringLiteral("SendEmail"));
    restoreCheck(Check1[3], QStringLiteral("PlaySound"));
    restoreCheck(Check1[4], QStringLiteral("AppOnTop"));
    restoreCheck(chkMinimizeToTray, QStringLiteral("MinimizeToTray"));

    // 8.
    QCoreApplication::processEvents();

    // 9. The window's own icon is the normal icon.
    Image1[0]->setPixmap(windowIcon().pixmap(32, 32));

    // 10.
    if (Check1[4]->isChecked())
        SetWindowOnTop();
    else
        SetWindowNotOnTop();

    // 11.
    WriteLogFile(1);

    // 12.
    SetStatusPanelText(1, modGeneral::GetCurrentUserName());
    return true;
}

void frmTavisent::Form_Unload()
{
    if (m_unloaded)
        return;
    m_unloaded = true;

    // 1.
    Unloading = true;
    SaveSettings();

    // 7.
    WriteLogFile(6);
    m_instance.reset();
}

void frmTavisent::SaveSettings()
{
    // 2. An edge at or past the screen's edge is not saved; the stored value stays.
    const QPoint at = pos();
    if (at.x() > 0)
        save(QStringLiteral("Window"), QStringLiteral("X"), edgeText(at.x() * TwipsPerPixel));
    if (at.y() > 0)
        save(QStringLiteral("Window"), QStringLiteral("Y"), edgeText(at.y() * TwipsPerPixel));

    // 3.
    const QString settings = QStringLiteral("Settings");
    save(settings, QStringLiteral("WebSite"), Text1[0]->text());
    save(settings, QStringLiteral("CheckMinutes"), Text1[1]->text());
    save(settings, QStringLiteral("FailMinutes"), Text1[2]->text());
    save(settings, QStringLiteral("CheckPerformance"), Combo1[0]->currentText());

    // 4.
    NetSendList = ListText::Join(ListEntries(List1[0]));
    save(QStringLiteral("Alert"), QStringLiteral("NetSend"), NetSendList);
    EmailList = ListText::Join(ListEntries(List1[1]));
    save(QStringLiteral("Alert"), QStringLiteral("Email"), EmailList);

    // 5.
    const auto state = [](const QCheckBox* b) { return QString::number(b->isChecked() ? 1 : 0); };
    save(settings, QStringLiteral("DisplayMessage"), state(Check1[0]));
    save(settings, QStringLiteral("NetSend"), state(Check1[1]));
    save(settings, QStringLiteral("SendEmail"), state(Check1[2]));
    save(settings, QStringLiteral("MinimizeToTray"), state(chkMinimizeToTray));
    save(settings, QStringLiteral("PlaySound"), state(Check1[3]));
    save(settings, QStringLiteral("AppOnTop"), state(Check1[4]));

    // 6. Empty boxes are not saved, so the stored server and sender come back next time.
    if (!Text1[5]->text().isEmpty())
        save(settings, QStringLiteral("MailServer"), Text1[5]->text());
    if (!Text1[6]->text().isEmpty())
        save(settings, QStringLiteral("MailSender"), Text1[6]->text());

    QString why;
    if (!Settings().Flush(&why))
        qWarning("Tavisent: settings not saved: %s", qPrintable(why));
}

void frmTavisent::closeEvent(QCloseEvent* event)
{
    Form_QueryUnload();
    Form_Unload();
    event->accept();
    emit Closed();
}
