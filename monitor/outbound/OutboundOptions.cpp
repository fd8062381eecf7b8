/*
 * Converts the webhook and heartbeat options between their typed form and the texts kept in the
 * settings store. The two conversion functions take the lookup of stored texts as a parameter, so
 * they work on any source; loading and saving bind them to the program's own store. Both
 * directions use the same keys and the same format words.
 */
#include "monitor/outbound/OutboundOptions.h"

#include "platform/core/SettingsStore.h"
#include "platform/core/TextRules.h"

namespace
{

const QString KeyWebhookUrl = QStringLiteral("WebhookUrl");
const QString KeyWebhookFormat = QStringLiteral("WebhookFormat");
const QString KeyHeartbeatUrl = QStringLiteral("HeartbeatUrl");
const QString KeyHeartbeatFormat = QStringLiteral("HeartbeatFormat");

} // namespace

QString WebhookFormatText(WebhookFormat format)
{
    return format == WebhookFormat::Ntfy ? QStringLiteral("ntfy") : QStringLiteral("json");
}

std::optional<WebhookFormat> WebhookFormatFromText(const QString& text)
{
    // The words come from WebhookFormatText, so they are spelled in one place. The candidates are
    // listed by hand: a new format has to be added here to be readable.
    return TextRules::ValueOfWord(text, {WebhookFormat::Json, WebhookFormat::Ntfy}, WebhookFormatText);
}

QString HeartbeatFormatText(HeartbeatFormat format)
{
    switch (format) {
    case HeartbeatFormat::Kuma:
        return QStringLiteral("kuma");
    case HeartbeatFormat::Gatus:
        return QStringLiteral("gatus");
    // Leaves for the final return, which also answers for a value outside the enumeration.
    case HeartbeatFormat::Healthchecks:
        break;
    }
    return QStringLiteral("healthchecks");
}

std::optional<HeartbeatFormat> HeartbeatFormatFromText(const QString& text)
{
    return TextRules::ValueOfWord(
        text, {HeartbeatFormat::Healthchecks, HeartbeatFormat::Kuma, HeartbeatFormat::Gatus},
        HeartbeatFormatText);
}

OutboundOptions OutboundOptionsFromTexts(const StoredOutboundText& stored)
{
    const OutboundOptions defaults;
    OutboundOptions o;
    // A missing URL and one made only of blanks both end as empty text.
    o.WebhookUrl = stored(KeyWebhookUrl).value_or(QString()).trimmed();
    if (const auto f = stored(KeyWebhookFormat)) {
        // With nothing stored the format keeps its initial value and nothing is said. A word that
        // matches no format gives the default, and the message gets both the stored text and the
        // word used in its place.
        o.Webhook = WebhookFormatFromText(*f).value_or(defaults.Webhook);
        if (!WebhookFormatFromText(*f))
            SayOptionNotUnderstood(KeyWebhookFormat, *f, WebhookFormatText(o.Webhook));
    }
    o.HeartbeatUrl = stored(KeyHeartbeatUrl).value_or(QString()).trimmed();
    if (const auto f = stored(KeyHeartbeatFormat)) {
        o.Heartbeat = HeartbeatFormatFromText(*f).value_or(defaults.Heartbeat);
        if (!HeartbeatFormatFromText(*f))
            SayOptionNotUnderstood(KeyHeartbeatFormat, *f, HeartbeatFormatText(o.Heartbeat));
    }
    return o;
}

QList<QPair<QString, QString>> OutboundOptionsTexts(const OutboundOptions& o,
                                                    const StoredOutboundText& stored)
{
    const OutboundOptions d;
    // Each row says whether its value differs from a default-constructed set of options; the
    // lookup goes along so that the choice of texts to write can take the stored ones into
    // account.
    return OptionTextsToWrite(
        {
            {KeyWebhookUrl, o.WebhookUrl, o.WebhookUrl != d.WebhookUrl, true},
            {KeyWebhookFormat, WebhookFormatText(o.Webhook), o.Webhook != d.Webhook, true},
            {KeyHeartbeatUrl, o.HeartbeatUrl, o.HeartbeatUrl != d.HeartbeatUrl, true},
            {KeyHeartbeatFormat, HeartbeatFormatText(o.Heartbeat), o.Heartbeat != d.Heartbeat, true},
        },
        stored);
}

OutboundOptions LoadOutboundOptions()
{
    return OutboundOptionsFromTexts(StoredOption);
}

Result<void> SaveOutboundOptions(const OutboundOptions& options)
{
    const QList<QPair<QString, QString>> texts = OutboundOptionsTexts(options, StoredOption);
    // Nothing to write counts as success, and the store is not flushed.
    if (texts.isEmpty())
        return {};
    SaveOptionTexts(texts);
    // The flush comes after the texts are handed over, and its result is what the caller gets.
    return Settings().Flush();
}
