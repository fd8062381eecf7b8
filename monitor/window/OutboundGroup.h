#pragma once

#include "monitor/outbound/ExportText.h"
#include "monitor/settings/OutboundOptions.h"

#include <QGroupBox>
#include <functional>

class PasswordKeeper;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The part of Alert Options for what goes beyond this desktop: the webhook or ntfy topic the alerts
// are posted to, the heartbeat URL pinged after every check, their bearer tokens (kept in the secret
// store, never in the settings file) and "Export..." of the site for the next tool.
class OutboundGroup : public QGroupBox
{
    Q_OBJECT

public:
    explicit OutboundGroup(const OutboundOptions& current, QWidget* parent = nullptr);

    // `tokens` may be null (no secret store): the token fields are then disabled. `site` gives the
    // site and its options for Export. `chooseFolder` asks where the export goes; none: a folder
    // dialog.
    void SetSources(PasswordKeeper* tokens, std::function<ExportSite()> site,
                    std::function<QString()> chooseFolder = {});

    OutboundOptions options() const;
    // Saves the options and hands typed tokens to the secret store; fails when the settings file could
    // not be written.
    Result<void> Save();

private:
    void exportFiles();
    void askForToken(QLineEdit* field, const char* account);
    // Gatus refuses a heartbeat without the endpoint's token: said beside the field while the Gatus
    // format is chosen and no token is stored or typed.
    void sayGatusToken();

    PasswordKeeper* m_tokens = nullptr;
    std::function<ExportSite()> m_site;
    std::function<QString()> m_chooseFolder;
    QLineEdit* m_webhookToken;
    QLineEdit* m_heartbeatUrl;
    QComboBox* m_heartbeatFormat;
    QLineEdit* m_heartbeatToken;
    QLabel* m_gatusNote;
    QLineEdit* m_exporterAddress;
    QPushButton* m_export;
    QLabel* m_status;
};
