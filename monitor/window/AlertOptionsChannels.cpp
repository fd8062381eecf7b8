// The Alert Options dialog's "Channels" group: how an alert reaches the person besides the window's
// own switches, and a test of every channel switched on.
#include "monitor/window/AlertOptionsDialog.h"
#include "monitor/window/OptionsDialogParts.h"
#include "monitor/window/OutboundGroup.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using namespace OptionsDialogParts;

// Lays out the alert channel controls and runs the two exchanges behind them: the check for a
// notification server and the test send. Both go out through callbacks handed in by setters, and
// sendTest and notificationsTicked cope with one that is unset. Replies may come late, so each
// handler first checks through a QPointer that the dialog still exists. The constructor calls
// buildChannels before it shows the stored options, and the other methods that touch these
// controls rely on that order.
QWidget* AlertOptionsDialog::buildChannels()
{
    m_notifications = named(new QCheckBox(tr("Show a desktop notification")), "notifications");
    m_notificationStatus = statusLabel("notificationStatus");
    m_displayMessage =
        named(new QCheckBox(tr("Show a message box on this computer (waits for OK)")), "displayMessage");
    auto* sayWhy = named(new QCheckBox(tr("Say why in the alerts")), "sayWhy");
    auto* testAlert = named(new QPushButton(tr("Send a test alert")), "testAlert");
    m_testResults = named(new QListWidget, "testResults");
    // Takes no room in the group until the first test; sendTest shows it.
    m_testResults->setVisible(false);
    m_testResults->setSelectionMode(QAbstractItemView::NoSelection);

    auto* group = named(new QGroupBox(tr("Channels")), "channels");
    auto* column = new QVBoxLayout(group);
    column->addWidget(m_notifications);
    column->addWidget(m_notificationStatus);
    column->addWidget(m_displayMessage);
    column->addWidget(sayWhy);
    column->addWidget(testAlert, 0, Qt::AlignLeft);
    column->addWidget(m_testResults);

    // A toggle while the constructor is still running finds no m_serverCheck and asks nothing,
    // which is why SetNotificationCheck looks at the box again.
    connect(m_notifications, &QCheckBox::toggled, this, &AlertOptionsDialog::notificationsTicked);
    connect(testAlert, &QPushButton::clicked, this, &AlertOptionsDialog::sendTest);
    return group;
}

void AlertOptionsDialog::SetDisplayMessage(bool on)
{
    m_displayMessage->setChecked(on);
}

bool AlertOptionsDialog::DisplayMessage() const
{
    return m_displayMessage->isChecked();
}

void AlertOptionsDialog::SetTestSender(TestSender sender)
{
    // An empty sender is allowed: sendTest then counts zero channels.
    m_testSender = std::move(sender);
}

void AlertOptionsDialog::SetNotificationCheck(ServerCheck check)
{
    m_serverCheck = std::move(check);
    // Ticked before, the option is looked at as the dialog opens.
    if (m_notifications->isChecked())
        notificationsTicked(true);
}

// Ticked where no server answers, the person learns it now rather than at the outage.
void AlertOptionsDialog::notificationsTicked(bool on)
{
    // Cleared before the early return, so unticking the box also removes an old warning.
    showStatus(m_notificationStatus, {});
    if (!on || !m_serverCheck)
        return;
    QPointer<AlertOptionsDialog> self(this);
    m_serverCheck(this, [self](const Result<void>& answered) {
        // The box may have been unticked while the answer was under way; a server that answers is
        // not mentioned either.
        if (!self || !self->m_notifications->isChecked() || answered)
            return;
        showStatus(self->m_notificationStatus,
                   tr("No desktop notification will be shown: %1. The other alerts still go out.")
                       .arg(answered.why()));
    });
}

QString AlertOptionsDialog::TestResultText(const QString& channel, bool delivered, const QString& why,
                                           const QString& tried)
{
    // With "Webhook", false and "timed out", an empty `tried` gives "Webhook: not sent: timed
    // out"; "host:9099" gives "Webhook: not sent to host:9099: timed out". The texts go into one
    // arg() call, so a "%1" inside `why` is not replaced in its turn.
    if (tried.isEmpty())
        return delivered ? tr("%1: sent").arg(channel) : tr("%1: not sent: %2").arg(channel, why);
    return delivered ? tr("%1: sent to %2").arg(channel, tried)
                     : tr("%1: not sent to %2: %3").arg(channel, tried, why);
}

void AlertOptionsDialog::sendTest()
{
    // Raised before sending: if test 1 is still waiting when test 2 starts, its callback holds 1,
    // the member holds 2, and the late row is dropped.
    const int generation = ++m_testGeneration;
    m_testResults->clear();
    m_testResults->setVisible(true);
    const int channels = m_testSender ? m_testSender(options(), m_outbound->options(),
                                                     [self = QPointer<AlertOptionsDialog>(this),
                                                      generation](const QString& channel, bool delivered,
                                                                  const QString& why, const QString& tried) {
                                                         if (!self || generation != self->m_testGeneration)
                                                             return;
                                                         auto* row = new QListWidgetItem(
                                                             TestResultText(channel, delivered, why, tried));
                                                         // The channel and outcome are also kept as plain
                                                         // data, apart from the translated line.
                                                         row->setData(Qt::UserRole, channel);
                                                         row->setData(Qt::UserRole + 1, delivered);
                                                         self->m_testResults->addItem(row);
                                                     })
                                      : 0;
    // The returned count decides, not the list, which is still empty here while results are
    // pending.
    if (channels == 0)
        m_testResults->addItem(tr("No channel is switched on, so no test was sent."));
}
