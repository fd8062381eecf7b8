#include "OutboundOptions.h"

#include "AppPaths.h"
#include "SettingsStore.h"

namespace
{

const QString Section = QStringLiteral("Options");

const QString KeyWebhookUrl = QStringLiteral("WebhookUrl");
const QString KeyWebhookFormat = QStringLiteral("WebhookFormat");
const QString KeyHeartbeatUrl = QStringLiteral("HeartbeatUrl");
const QString KeyHeartbeatFormat = QStringLiteral("HeartbeatFormat");

std::optional<QString> storedOption(const QString& key)
{
    return Settings().StoredSetting(ExeName(), Section, key);
}

} // namespace

QString WebhookFormatText(WebhookFormat format)
{
    return format == WebhookFormat::Ntfy ? QStringLiteral("ntfy") : QStringLiteral("json");
}

std::optional<WebhookFormat> WebhookFormatFromText(const QString& text)
{
    const QString t = text.trimmed().toLower();
    if (t == QStringLiteral("json"))
        return WebhookFormat::Json;
    if (t == QStringLiteral("ntfy"))
        return WebhookFormat::Ntfy;
    return std::nullopt;
}

QString HeartbeatFormatText(HeartbeatFormat format)
{
    switch (format) {
    case HeartbeatFormat::Kuma:
        return QStringLiteral("kuma");
    case HeartbeatFormat::Gatus:
        return QStringLiteral("gatus");
    case HeartbeatFormat::Healthchecks:
        break;
    }
    return QStringLiteral("healthchecks");
}

std::optional<HeartbeatFormat> HeartbeatFormatFromText(const QString& text)
{
    const QString t = text.trimmed().toLower();
    for (HeartbeatFormat f : {HeartbeatFormat::Healthchecks, HeartbeatFormat::Kuma, HeartbeatFormat::Gatus})
        if (HeartbeatFormatText(f) == t)
            return f;
    return std::nullopt;
}

OutboundOptions OutboundOptionsFromTexts(const StoredOutboundText& stored)
{
    const OutboundOptions defaults;
    OutboundOptions o;
    o.WebhookUrl = stored(KeyWebhookUrl).value_or(QString()).trimmed();
    if (const auto f = stored(KeyWebhookFormat))
        o.Webhook = WebhookFormatFromText(*f).value_or(defaults.Webhook);
    o.HeartbeatUrl = stored(KeyHeartbeatUrl).value_or(QString()).trimmed();
    if (const auto f = stored(KeyHeartbeatFormat))
        o.Heartbeat = HeartbeatFormatFromText(*f).value_or(defaults.Heartbeat);
    return o;
}

QList<QPair<QString, QString>> OutboundOptionsTexts(const OutboundOptions& o,
                                                    const StoredOutboundText& stored)
{
    const OutboundOptions d;
    const QList<std::tuple<QString, QString, bool>> all = {
        {KeyWebhookUrl, o.WebhookUrl, o.WebhookUrl != d.WebhookUrl},
        {KeyWebhookFormat, WebhookFormatText(o.Webhook), o.Webhook != d.Webhook},
        {KeyHeartbeatUrl, o.HeartbeatUrl, o.HeartbeatUrl != d.HeartbeatUrl},
        {KeyHeartbeatFormat, HeartbeatFormatText(o.Heartbeat), o.Heartbeat != d.Heartbeat},
    };
    QList<QPair<QString, QString>> texts;
    for (const auto& [key, text, changed] : all)
        if (changed || stored(key))
            texts.append({key, text});
    return texts;
}

OutboundOptions LoadOutboundOptions()
{
    return OutboundOptionsFromTexts(storedOption);
}

Result<void> SaveOutboundOptions(const OutboundOptions& options)
{
    const QList<QPair<QString, QString>> texts = OutboundOptionsTexts(options, storedOption);
    if (texts.isEmpty())
        return {};
    for (const auto& [key, text] : texts)
        Settings().SaveSetting(ExeName(), Section, key, text);
    return Settings().Flush();
}
