#pragma once

#include <QString>
#include <cstdint>

class IWinsock;

// The SMTP client that sends one alert message per session over a socket the caller lends it.
class clsSendMail
{
public:
    void SendEmail(IWinsock* Wnsk, const QString& strMailServer, const QString& strFrom, const QString& strTo,
                   const QString& strSubject, const QString& strBody, const QString& strAttachment = {});
    int16_t SessionStep = 0;
};
