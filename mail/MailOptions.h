#pragma once

#include <QString>
#include <cstdint>
#include <optional>

// How a session protects itself: not at all (the plain session), STARTTLS on a plain connection
// (usually port 587), or TLS from the first byte (usually port 465).
enum class MailSecurity { None, StartTls, Tls };

// The settings' words for it: "none", "starttls", "tls" (any case); nothing for another word.
std::optional<MailSecurity> MailSecurityFromText(const QString& text);
QString MailSecurityText(MailSecurity security);
// The port a mail service usually listens on for each: 25, 587, 465.
int32_t UsualMailPort(MailSecurity security);

// How the session reaches the server. Without security the session is the plain one of old, byte for
// byte (HELO, no login, no Date or Message-ID), on whatever port; with STARTTLS or TLS it speaks
// EHLO, logs in where a user is set, and dates and names the message with Date and Message-ID
// headers, as mail services of today require.
struct MailOptions {
    int32_t Port = 25;
    MailSecurity Security = MailSecurity::None;
    // A login is made (AUTH PLAIN, or AUTH LOGIN where the server offers only that) when User is set;
    // the password is only ever sent over an encrypted connection.
    QString User = {};
    QString Password = {};
    // The longest wait for any one answer of the server, in whole seconds.
    int32_t WaitLimitSeconds = 50;

    // Whether this is the plain session of old. (A login without security is refused: the password
    // never travels in clear.)
    bool Plain() const { return Security == MailSecurity::None; }
};
