#include "monitor/window/frmTavisent.h"
#include "monitor/window/frmTavisentControls.h"

#include <QLabel>
#include <QStatusBar>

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
