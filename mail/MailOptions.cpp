#include "MailOptions.h"

std::optional<MailSecurity> MailSecurityFromText(const QString& text)
{
    const QString word = text.trimmed().toLower();
    if (word == QLatin1String("none"))
        return MailSecurity::None;
    if (word == QLatin1String("starttls"))
        return MailSecurity::StartTls;
    if (word == QLatin1String("tls"))
        return MailSecurity::Tls;
    return std::nullopt;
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
