/*
 * Builds the text of a page-load log as a title line and entries padded with blanks. Entry takes
 * its load time already padded, the way LoadTimeField returns it.
 */
#include "PerformanceLog.h"

#include "DateFormats.h"
#include "IWebBrowser.h"

namespace PerformanceLog
{

namespace
{
QString blanks(int n)
{
    return QString(n, QLatin1Char(' '));
}
} // namespace

QString TitleLine()
{
    return blanks(3) + QStringLiteral("Date") + blanks(10) + QStringLiteral("Time") + blanks(9) +
           QStringLiteral("LoadTime (ms)") + blanks(15) + QStringLiteral("URL");
}

QString LoadTimeText(const QString& pageLoadResult)
{
    const qsizetype n = pageLoadResult.size();
    // One to four characters are padded to five, so "87" gets three blanks in front; an empty or
    // longer text stays as it is.
    if (n >= 1 && n <= 4)
        return blanks(int(5 - n)) + pageLoadResult;
    return pageLoadResult;
}

bool IsErrorPage(const QString& locationURL)
{
    return locationURL.left(9) == QStringLiteral("res://C:\\") ||
           locationURL.startsWith(QLatin1String(WebBrowserErrorPagePrefix));
}

QString LoadTimeField(const QString& pageLoadResult, const QString& locationURL)
{
    // An error page counts as 0, whatever time was measured for it.
    return IsErrorPage(locationURL) ? blanks(4) + QStringLiteral("0") : LoadTimeText(pageLoadResult);
}

QString Entry(const QDateTime& now, const QString& loadTimeField, const QString& locationURL)
{
    return QStringLiteral("\r\n") + FormatDateMDY(now) + blanks(4) + FormatTime12(now) + blanks(9) +
           loadTimeField + blanks(11) + locationURL;
}

} // namespace PerformanceLog
