#pragma once

#include "monitor/settings/OptionKeys.h"
#include "platform/core/OptionsToWrite.h"
#include "platform/core/Result.h"

#include <QList>
#include <QPair>
#include <QString>
#include <functional>
#include <optional>

// Where alerts and heartbeats go besides the desktop: a webhook (plain JSON or an ntfy topic) and a
// heartbeat URL of a monitor a team runs. Both are off while their URL is empty. Their bearer tokens
// live in the secret store (accounts WebhookTokenAccount and HeartbeatTokenAccount), never here.
enum class WebhookFormat { Json, Ntfy };
enum class HeartbeatFormat { Healthchecks, Kuma, Gatus };

struct OutboundOptions {
    QString WebhookUrl;
    WebhookFormat Webhook = WebhookFormat::Json; // stored as "WebhookFormat"
    QString HeartbeatUrl;
    HeartbeatFormat Heartbeat = HeartbeatFormat::Healthchecks; // stored as "HeartbeatFormat"

    bool operator==(const OutboundOptions&) const = default;
};

QString WebhookFormatText(WebhookFormat format);
std::optional<WebhookFormat> WebhookFormatFromText(const QString& text);
QString HeartbeatFormatText(HeartbeatFormat format);
std::optional<HeartbeatFormat> HeartbeatFormatFromText(const QString& text);

// The outbound options' key table; each key is written only once it is chosen.
const std::vector<OptionKey<OutboundOptions>>& OutboundOptionKeys();

// `stored` gives a key's text or nothing when the key is absent; an unknown format is the default.
using StoredOutboundText = StoredOptionText;
OutboundOptions OutboundOptionsFromTexts(const StoredOutboundText& stored);
// The texts to store: a key is written only when its value is not the default or the key is stored
// already, so a user who never set any of them keeps the settings file as it was.
QList<QPair<QString, QString>> OutboundOptionsTexts(const OutboundOptions& options,
                                                    const StoredOutboundText& stored);

// In the settings store's "Options" section.
OutboundOptions LoadOutboundOptions();
Result<void> SaveOutboundOptions(const OutboundOptions& options);

// The secret store's service and accounts for the two bearer tokens.
inline constexpr const char* kTokenService = "Tavisent tokens";
inline constexpr const char* kWebhookTokenAccount = "webhook";
inline constexpr const char* kHeartbeatTokenAccount = "heartbeat";
