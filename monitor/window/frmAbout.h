#pragma once

#include <QDialog>
#include <cstdint>

class QLabel;
class QPushButton;
class frmTavisent;

// The About box: name and version on a blue, round-cornered panel, a button that starts the
// desktop's system information tool, and OK. It is opened from the label menu with the main window
// hidden and brings the main window back when it closes.
class frmAbout : public QDialog
{
    Q_OBJECT

public:
    explicit frmAbout(frmTavisent* main);

    QLabel* Picture1 = nullptr;
    QLabel* lblTitle = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdSysInfo = nullptr;

    void cmdOK_Click();
    void cmdSysInfo_Click();
    void StartSysInfo();
    // Reads one value of the machine registry into KeyVal: text as it is (less a closing NUL), a
    // 32-bit number as decimal digits. False, with KeyVal empty, when the key or value is missing.
    static bool GetKeyValue(uint32_t KeyRoot, const QString& KeyName, const QString& SubKeyRef,
                            QString& KeyVal);

    // Title and version as the box shows them: "Tavisent 2.10" for 2, 1, 0.
    static QString TitleText(const QString& title, int major, int minor, int revision);

    void done(int result) override;

protected:
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void Form_Load();
    void Form_Unload();

    frmTavisent* m_main;
    bool m_unloaded = false;
};
