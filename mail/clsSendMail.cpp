#include "clsSendMail.h"

void clsSendMail::SendEmail(IWinsock*, const QString&, const QString&, const QString&, const QString&,
                            const QString&, const QString&)
{
}
