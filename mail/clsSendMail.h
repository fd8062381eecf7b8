#pragma once

// The SMTP client that sends one alert message per session.
class clsSendMail
{
};
