#include "monitor/window/frmTavisent.h"
#include "monitor/window/frmTavisentControls.h"

#include "monitor/job/MonitorJob.h"

#include <QLabel>
#include <QStatusBar>

// What the page checks tell the window: warnings go out through the alerts, and a certificate whose
// end is near is named beside the state and in the tray's tip for as long as it is.
void frmTavisent::connectPageChecks()
{
    connect(m_job, &MonitorJob::warningNeeded, m_alerts, &AlertDispatcher::SendWarning);
    connect(m_job, &MonitorJob::pageNoteChanged, this, &frmTavisent::showPageNote);
}

// The window's width is fixed and the state's panel needs its room ("Running in safe mode"): while
// there is a note, it stands in the user name's place, in the brief text, with the whole note in its
// tooltip and the tray's tip.
void frmTavisent::showPageNote(const QString& note, const QString& brief)
{
    m_pageNote = note;
    if (!m_ui->SB1Note && !note.isEmpty()) {
        // Made the first time there is something to say, so the status bar is otherwise as it was.
        m_ui->SB1Note = new QLabel(m_ui->SB1);
        m_ui->SB1Note->setObjectName(QStringLiteral("SB1_Note"));
        m_ui->SB1Note->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        m_ui->SB1Note->setMinimumWidth(m_ui->SB1Panels[0]->minimumWidth());
        m_ui->SB1->insertWidget(0, m_ui->SB1Note);
    }
    if (m_ui->SB1Note) {
        m_ui->SB1Note->setText(brief.isEmpty() ? note : brief);
        m_ui->SB1Note->setToolTip(note);
        m_ui->SB1Note->setVisible(!note.isEmpty());
        m_ui->SB1Panels[0]->setVisible(note.isEmpty());
    }
    showTrayTip();
}
