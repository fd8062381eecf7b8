// A site's certificates (the server chooses their bytes), read as the transfer component reads them,
// and their end dates judged over a run of checks: the days left, the warnings, the expired text.

#include "fuzz/FuzzSupport.h"
#include "monitor/rules/CertificateWatch.h"

#include <QSslCertificate>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::App();
    Fuzz::Input in(data, size);
    const uint8_t flags = in.Byte();
    const int warnDays = 1 + in.Byte() % 60;
    const QByteArray bytes = in.Rest().toByteArray();
    QList<QDateTime> ends;
    for (const QSslCertificate& c :
         QSslCertificate::fromData(bytes, (flags & 1) != 0 ? QSsl::Pem : QSsl::Der))
        ends.append(c.expiryDate().toUTC());
    const QDateTime first = FirstCertificateEnd(ends);
    if (!first.isValid())
        return 0;
    CertificateWatch watch;
    // Checks a day apart, from some weeks before the end to a day after it.
    QDateTime now = first.addDays(-int(flags >> 1));
    for (int check = 0; check < 130 && now <= first.addDays(1); ++check, now = now.addDays(1)) {
        const CertificateWatch::Step step = watch.Observe(ends, now, warnDays);
        const int days = CertificateDaysLeft(ends, now);
        Fuzz::Expect(step.expired == (days <= 0), "a certificate has expired exactly when no day is left");
        Fuzz::Expect(step.warning.isEmpty() || days <= warnDays, "no warning before the chosen day");
    }
    CertificateExpiredText(first);
    return 0;
}
