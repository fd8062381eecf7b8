/*
 * Maps the webhook and heartbeat choices to stored option texts through one table, which the load
 * and save functions hand to the shared option templates. The formats are stored as words, so each
 * enum has one function that gives its word and one that finds the value for a word. The table's
 * Word rows reach the enum fields through small lambdas built on those functions.
 */
#include "monitor/settings/OutboundOptions.h"

#include "platform/core/TextRules.h"

QString WebhookFormatText(WebhookFormat format)
{
    return format == WebhookFormat::Ntfy ? QStringLiteral("ntfy") : QStringLiteral("json");
}

std::optional<WebhookFormat> WebhookFormatFromText(const QString& text)
{
    // The words come from WebhookFormatText, so reading and writing share one spelling. A further
    // format has to join this list as well as that function.
    return TextRules::ValueOfWord(text, {WebhookFormat::Json, WebhookFormat::Ntfy}, WebhookFormatText);
}

QString HeartbeatFormatText(HeartbeatFormat format)
{
    switch (format) {
    case HeartbeatFormat::Kuma:
        return QStringLiteral("kuma");
    case HeartbeatFormat::Gatus:
        return QStringLiteral("gatus");
    case HeartbeatFormat::Healthchecks:
        // Leaves the switch for the last return, which also gives a word for a value outside the
        // enum.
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

const std::vector<OptionKey<OutboundOptions>>& OutboundOptionKeys()
{
    using O = OutboundOptions;
    using K = OptionKey<OutboundOptions>;
    // Each row is judged by itself: setting WebhookUrl does not cause HeartbeatUrl to be written.
    // The URLs are trimmed, so one made of blanks reads as empty and counts as off.
    static const std::vector<K> keys = {
        {.key = "WebhookUrl",
         .kind = K::Text,
         .control = "webhookUrl",
         .written = K::OnceChosen,
         .text = &O::WebhookUrl,
         .trimmed = true},
        {.key = "WebhookFormat",
         .kind = K::Word,
         .control = "webhookFormat",
         .written = K::OnceChosen,
         .wordOf = [](const O& o) { return WebhookFormatText(o.Webhook); },
         .setWord =
             [](O& o, const QString& word) {
                 // An unknown word sets the default. ReadOptionKey then compares the field's word
                 // with the stored one: "xml" gives Json, "json" differs from "xml", and the
                 // mismatch is reported.
                 o.Webhook = WebhookFormatFromText(word).value_or(O{}.Webhook);
             }},
        {.key = "HeartbeatUrl",
         .kind = K::Text,
         .control = "heartbeatUrl",
         .written = K::OnceChosen,
         .text = &O::HeartbeatUrl,
         .trimmed = true},
        {.key = "HeartbeatFormat",
         .kind = K::Word,
         .control = "heartbeatFormat",
         .written = K::OnceChosen,
         .wordOf = [](const O& o) { return HeartbeatFormatText(o.Heartbeat); },
         .setWord =
             [](O& o, const QString& word) {
                 o.Heartbeat = HeartbeatFormatFromText(word).value_or(O{}.Heartbeat);
             }},
    };
    return keys;
}

OutboundOptions OutboundOptionsFromTexts(const StoredOutboundText& stored)
{
    return OptionsFromTexts(OutboundOptionKeys(), stored);
}

QList<QPair<QString, QString>> OutboundOptionsTexts(const OutboundOptions& o,
                                                    const StoredOutboundText& stored)
{
    // The lookup of stored keys matters when a choice goes back to its default: after "ntfy" was
    // stored, "json" must be written too, or the next load would bring "ntfy" back.
    return OptionTextsToWrite(OutboundOptionKeys(), o, stored);
}

OutboundOptions LoadOutboundOptions()
{
    return LoadOptions(OutboundOptionKeys());
}

Result<void> SaveOutboundOptions(const OutboundOptions& options)
{
    return SaveOptions(OutboundOptionKeys(), options);
}
