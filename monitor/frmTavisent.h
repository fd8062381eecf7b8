#pragma once

#include <QDateTime>
#include <QWidget>

#include <array>
#include <cstdint>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QLineEdit;
class QMenu;
class QPushButton;
class QStatusBar;
class QSystemTrayIcon;
class QTimer;
class IFileSystemObject;
class IFile;
class ITextStream;
class ComObject;
class SingleInstance;
namespace EventLogText
{
enum class TitleVariant;
}

// The monitor's one window. Events arrive here and are routed; rules with a life of their own (log
// layout, list texts, alert texts, colours) live in plain functions beside it.
//
// The class is implemented over several files, one per concern:
//   frmTavisent.cpp            controls and their places
//   frmTavisent_startup.cpp    load and unload: settings, position, single instance
//   frmTavisent_eventlog.cpp   WriteLogFile
//   frmTavisent_shell.cpp      tray, painting, on-top switch
//   frmTavisent_menu.cpp       the label menu and its log commands
//   frmTavisent_lists.cpp      the recipient lists and keystroke rules
//   frmTavisent_checkcycle.cpp Start, Stop, the timed checks, the clock
//   frmTavisent_alerts.cpp     SendAlert and the alarm tick
//   frmTavisent_probe.cpp      the page-load probe
class frmTavisent : public QWidget
{
    Q_OBJECT

public:
    explicit frmTavisent(QWidget* parent = nullptr);
    ~frmTavisent() override;

    // The load event. False when the program must end at once (another instance runs).
    bool Form_Load();
    // The unload event: saves everything and writes the closing entry. Runs once.
    void Form_Unload();
    // Writes the settings, the lists and the window's place to the settings store.
    void SaveSettings();

    // ---- controls (public so that tests can drive the window as a person would) ----
    std::array<QLineEdit*, 8> Text1{};
    std::array<QCheckBox*, 5> Check1{};
    std::array<QListWidget*, 2> List1{};
    std::array<QComboBox*, 1> Combo1{};
    std::array<QPushButton*, 3> Command1{};
    std::array<QLabel*, 3> Image1{}; // hidden: normal, alert and alternate alert icon
    std::array<QLabel*, 4> Image2{}; // add / remove pictures of the two lists
    std::array<QLabel*, 11> lblMenu{};
    std::array<QLabel*, 20> Label1{};
    QCheckBox* chkMinimizeToTray = nullptr;
    QStatusBar* SB1 = nullptr;
    std::array<QLabel*, 4> SB1Panels{}; // panels 1..4 at indexes 0..3
    QTimer* Timer1 = nullptr;
    QTimer* Timer2 = nullptr;
    QTimer* Timer3 = nullptr;
    QTimer* Timer4 = nullptr;
    QMenu* mnuFile = nullptr;
    QAction* mnuRestore = nullptr;
    QAction* mnuExit = nullptr;

    // ---- main-window state ----
    QString EventLogPath;
    QString PageLoadLogPath;
    QDateTime LastCheckTime;
    QDateTime LastPerformanceTime;
    bool ServerDown = false;
    bool Unloading = false;
    bool TrayIconShown = false;
    int64_t PageLoadStart = 0;
    int64_t PageLoadEnd = 0;
    QString PageLoadResult;
    std::unique_ptr<IFileSystemObject> LogFileSystem;
    std::unique_ptr<IFile> LogFile;
    std::unique_ptr<ITextStream> LogStream;

    // The joined list texts, alive for the whole run.
    QString NetSendList;
    QString EmailList;

    QString StatusPanelText(int panel) const; // 1-based, as the status bar numbers them
    void SetStatusPanelText(int panel, const QString& text);

    // ---- event log ----
    void WriteLogFile(int16_t Status);

    // ---- window helpers ----
    void SetWindowOnTop();
    void SetWindowNotOnTop();

    // ---- window shell ----
    void ShowIcon();
    void RemoveIcon();
    void Check1_Click(int16_t Index);
    void mnuRestore_Click();
    void mnuExit_Click();
    void TrayMouseMove(int x); // tray callbacks arrive as the mouse-move X coordinate
    QSystemTrayIcon* TrayIcon() const { return m_trayIcon; }

    // ---- label menu ----
    void lblMenu_Click(int16_t Index);
    void lblMenu_MouseMove(int16_t Index);
    void HideMenu();

    // ---- recipient lists ----
    void Image2_Click(int16_t Index);

    // ---- check cycle ----
    void Command1_Click(int16_t Index);
    void DisableControls();
    void EnableControls();
    void Timer1_Timer();
    void Timer3_Timer();

    // ---- alerts ----
    void SendAlert();
    void Timer2_Timer();
    bool AlarmIconToggle = false;

    // ---- page-load probe ----
    void Timer4_Timer();

signals:
    // The window has been unloaded; the program ends with it.
    void Closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void buildShell();
    void buildMenu();
    void buildLists();
    void buildCheckCycle();
    void reportLogFailure(const QString& path, const QString& why);
    // Creates the event log with its header block; throws PlatformError when it cannot.
    void createEventLog(EventLogText::TitleVariant variant);
    void Form_Resize();
    void setSettingsEnabled(bool enabled);
    void Form_QueryUnload();

    std::unique_ptr<SingleInstance> m_instance;
    QSystemTrayIcon* m_trayIcon = nullptr;
    bool m_unloaded = false;
    QStringList m_reportedLogFailures;

    // Each area below keeps its own private members in its own block.
    // ---- window shell, menu and lists (frmTavisent_shell/menu/lists.cpp) ----
public:
    // The record handed to the notification area for the tray icon, filled anew by each ShowIcon and
    // RemoveIcon.
    struct NotifyIconData {
        uint32_t cbSize = 0;
        uint32_t uID = 0;
        uint32_t uFlags = 0;
        uint32_t uCallbackMessage = 0;
        qint64 hIcon = 0; // the window icon's cache key
        QByteArray szTip; // 64 bytes: the tip, a NUL, spaces
    };
    NotifyIconData TrayIconData;
    // Whether the desktop has a notification area; nullptr asks the desktop. Tests answer for it.
    bool (*TrayAvailable)() = nullptr;
    // The key press of the Text1 and Combo1 arrays: KeyAscii is the typed character, which the
    // handler may replace; 0 swallows it.
    void Text1_KeyPress(int16_t Index, int& KeyAscii);
    void Combo1_KeyPress(int16_t Index, int& KeyAscii);
    // The About box while it is open, else nullptr.
    QWidget* AboutBox() const { return m_about; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    bool trayAvailable() const;
    bool menuEvent(QObject* watched, QEvent* event);
    bool listsEvent(QObject* watched, QEvent* event);
    void openLog(const QString& path);
    void deleteLog(const QString& path);
    void createLog();
    std::array<QLabel*, 4> m_image2Captions{};
    QWidget* m_about = nullptr;
    bool m_rewritingKey = false;
    // ---- end window shell, menu and lists ----
    // ---- check cycle and alerts (frmTavisent_checkcycle/alerts.cpp) ----
public:
    // The transfer control (created with the window) and the socket control lent to the mail sender
    // (created at the first e-mail alert). Shared pointers, because the window's destructor does not
    // see their types.
    std::shared_ptr<class IInet> Inet1;
    std::shared_ptr<class IWinsock> Winsock1;
    void Inet1_StateChanged(int16_t State);

private:
    void singleCheck(bool mayRepeat);
    // Arm the check and probe ticks for the moment the next check or probe falls due.
    void armCheckTick();
    void armProbeTick();
    void sendAlertMail(const QString& subject, const QString& body);
    bool m_alarmTicking = false;
    bool m_winsockLent = false;
    // ---- end check cycle and alerts ----
    // ---- probe (frmTavisent_probe.cpp) ----
public:
    // Drops the browser through its own interface, which this header does not need to see.
    struct ReleaseBrowser {
        void operator()(class IWebBrowser* browser) const;
    };
    // The browser of the probe in progress, or none.
    std::unique_ptr<class IWebBrowser, ReleaseBrowser> mIE;
    void mIE_DocumentComplete(ComObject* pDisp, const QString& URL);
    void LoadFile();

    // How long a probe may take before its browser is ended unlogged.
    static constexpr int kProbeLimitMs = 120'000;

private:
    void probeTick();
    void probeTimedOut();
    QTimer* m_probeLimit = nullptr;
    // ---- end probe ----
};
