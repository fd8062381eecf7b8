#include "monitor/window/frmTavisent.h"
#include "monitor/window/frmTavisentControls.h"

#include <QLabel>
#include <QStatusBar>

// A certificate whose end is near is named beside the state and in the tray's tip for as long as it is.
void frmTavisent::showPageNote(const QString& note)
{
    m_pageNote = note;
    if (!m_ui->SB1Note && !note.isEmpty()) {
        // Made the first time there is something to say, so the status bar is otherwise as it was.
        m_ui->SB1Note = new QLabel(m_ui->SB1);
        m_ui->SB1Note->setObjectName(QStringLiteral("SB1_Note"));
        m_ui->SB1Note->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        m_ui->SB1->insertWidget(2, m_ui->SB1Note);
    }
    if (m_ui->SB1Note) {
        m_ui->SB1Note->setText(note);
        m_ui->SB1Note->setVisible(!note.isEmpty());
    }
    showTrayTip();
}
