/*
 * Builds the text of the performance log's title line and entries from values handed in, and
 * touches no file itself. Entry joins its field and address exactly as given, so the padding and
 * the removal of control characters must be done before it, by LoadTimeField and LoggedAddress.
 */
#include "monitor/logs/PerformanceLog.h"
#include "platform/core/TextRules.h"

#include "monitor/rules/DateFormats.h"
#include "platform/interfaces/IWebBrowser.h"

#include <QRegularExpression>

namespace PerformanceLog
{

namespace
{
QString withoutControls(QString text)
{
    // The control characters are dropped, not replaced: "a", CR, LF, "b" becomes "ab".
    text.removeIf([](QChar c) { return c.unicode() < 0x20 || (c.unicode() >= 0x7f && c.unicode() <= 0x9f); });
    return text;
}

// "scheme:" and no blank: what an address the browser reports looks like.
bool readsAsAddress(const QString& text)
{
    static const QRegularExpression form(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:[^\\s]*$"));
    return text.size() <= kMaxLoggedAddress && form.match(text).hasMatch();
}
} // namespace

QString LoggedAddress(const QString& locationURL, const QString& navigatedAddress)
{
    QString shown = withoutControls(locationURL);
    if (readsAsAddress(shown))
        return shown;
    // The cut comes after the controls are gone, so they take up none of the allowed length.
    // Blanks inside this address stay.
    return withoutControls(navigatedAddress.trimmed()).left(kMaxLoggedAddress);
}

QString TitleLine()
{
    return TextRules::Blanks(3) + QStringLiteral("Date") + TextRules::Blanks(10) + QStringLiteral("Time") +
           TextRules::Blanks(9) + QStringLiteral("LoadTime (ms)") + TextRules::Blanks(15) +
           QStringLiteral("URL");
}

QString LoadTimeText(const QString& pageLoadResult)
{
    const qsizetype n = pageLoadResult.size();
    // "120" gets 5 - 3 = 2 blanks in front. An empty result stays empty and is not padded.
    if (n >= 1 && n <= 4)
        return TextRules::Blanks(int(5 - n)) + pageLoadResult;
    return pageLoadResult;
}

bool IsErrorPage(const QString& locationURL)
{
    return locationURL.left(9) == QStringLiteral("res://C:\\") ||
           locationURL.startsWith(QLatin1String(WebBrowserErrorPagePrefix));
}

QString LoadTimeField(const QString& pageLoadResult, const QString& locationURL)
{
    // ParseProbeLine reads this 0 back as a sample whose Failed() is true.
    return IsErrorPage(locationURL) ? TextRules::Blanks(4) + QStringLiteral("0")
                                    : LoadTimeText(pageLoadResult);
}

QString Entry(const QDateTime& now, const QString& loadTimeField, const QString& locationURL)
{
    return QStringLiteral("\r\n") + FormatDateMDY(now) + TextRules::Blanks(4) + FormatTime12(now) +
           TextRules::Blanks(9) + loadTimeField + TextRules::Blanks(11) + locationURL;
}

} // namespace PerformanceLog
