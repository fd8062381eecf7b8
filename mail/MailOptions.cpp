/*
 * Turns the security modes into their settings words and back, and gives the port for each.
 * MailSecurityText holds the words for both directions, so reading and writing cannot drift apart.
 */
#include "mail/MailOptions.h"

#include "platform/core/TextRules.h"

std::optional<MailSecurity> MailSecurityFromText(const QString& text)
{
    // A new mode must be added to this list too, or its word is never recognised.
    return TextRules::ValueOfWord(text, {MailSecurity::None, MailSecurity::StartTls, MailSecurity::Tls},
                                  MailSecurityText);
}

QString MailSecurityText(MailSecurity security)
{
    switch (security) {
    case MailSecurity::StartTls:
        return QStringLiteral("starttls");
    case MailSecurity::Tls:
        return QStringLiteral("tls");
    case MailSecurity::None:
        break;
    }
    return QStringLiteral("none");
}

int32_t UsualMailPort(MailSecurity security)
{
    switch (security) {
    case MailSecurity::StartTls:
        return 587;
    case MailSecurity::Tls:
        return 465;
    case MailSecurity::None:
        break;
    }
    return 25;
}
