/*
 * Checks the fixed-column text of the page-load log and the arithmetic that decides when a probe
 * is due. PerformanceLog and ProbeSchedule are called without an object, so each test feeds in a
 * few values and compares exact results, and nothing carries over between tests. The schedule
 * tests follow the interval from the text of a box, through its correction, to the due or not due
 * answer.
 */
#include "monitor/logs/PerformanceLog.h"
#include "monitor/rules/ProbeSchedule.h"
#include "platform/interfaces/IWebBrowser.h"

#include <gtest/gtest.h>

TEST(PerformanceLog, TitleLineHasItsColumns)
{
    const QString t = PerformanceLog::TitleLine();
    EXPECT_EQ(t, "   Date          Time         LoadTime (ms)               URL");
    EXPECT_EQ(t.size(), 61);
    // This finds the heading of the time column; the "Time" inside LoadTime comes later, at 34.
    EXPECT_EQ(t.indexOf("Time"), 17);
    EXPECT_EQ(t.indexOf("LoadTime"), 30);
    EXPECT_EQ(t.indexOf("URL"), 58);
}

TEST(PerformanceLog, LoadTimeIsRightAlignedInFiveCharactersAndLongerRunsOn)
{
    const std::pair<const char*, const char*> rows[] = {
        {"7", "    7"},    {"12", "   12"},    {"123", "  123"},
        {"1234", " 1234"}, {"12345", "12345"}, {"123456", "123456"},
    };
    for (const auto& [result, field] : rows)
        EXPECT_EQ(PerformanceLog::LoadTimeText(result), field) << result;
}

TEST(PerformanceLog, ErrorPagesAreTheSystemsAndOurBrowsers)
{
    // The system prefix is matched with its case: drive C counts, drive c does not, and a res:
    // address outside shdoclc.dll is an ordinary page.
    const std::pair<QString, bool> rows[] = {
        {"res://C:\\WINDOWS\\system32\\shdoclc.dll/dnserror.htm#http://x/", true},
        {"res://c:\\WINDOWS\\system32\\shdoclc.dll/dnserror.htm#http://x/", false},
        {"res://C:/x", false},
        {QLatin1String(WebBrowserErrorPagePrefix) + "neterror.htm?error=-105#http://x/", true},
        {"http://res.example/", false},
        {"", false},
    };
    for (const auto& [location, error] : rows) {
        EXPECT_EQ(PerformanceLog::IsErrorPage(location), error) << qPrintable(location);
        EXPECT_EQ(PerformanceLog::LoadTimeField("812", location), error ? "    0" : "  812")
            << qPrintable(location);
    }
}

TEST(PerformanceLog, TheLoggedAddressIsTheShownOneWhenItReadsAsAnAddressElseTheNavigatedOne)
{
    const QString navigated = QStringLiteral("http://watched.example/page");
    const QString ours = QLatin1String(WebBrowserErrorPagePrefix) + "neterror.htm?error=-105#http://x/";
    // The fixed part is 17 characters, so this address is exactly 2048 long, the greatest length
    // still logged as shown.
    const QString longest = "http://a.example/" + QString(2048 - 17, 'a');
    // Control characters are dropped before the text is judged, which leaves "[2J" of an escape
    // sequence behind. A shown address of 2049 characters is passed over for the navigated one,
    // while a navigated address that is too long is cut to 2048 instead, as there is nothing
    // further to fall back on.
    const std::tuple<QString, QString, QString> rows[] = {
        {"http://a.example/after-redirect", navigated, "http://a.example/after-redirect"},
        {ours, navigated, ours},
        {"res://C:\\WINDOWS\\system32\\shdoclc.dll/dnserror.htm", navigated,
         "res://C:\\WINDOWS\\system32\\shdoclc.dll/dnserror.htm"},
        {"http://a.example/\r\x1b[2J\a", navigated, "http://a.example/[2J"},
        {"\r\x1b[2J\a" + QString(300000, 'A'), navigated, navigated},
        {longest, navigated, longest},
        {longest + "a", navigated, navigated},
        {"not an address", navigated, navigated},
        {"", navigated, navigated},
        {"", " http://typed.example/\x07" + QString(3000, 'b'),
         ("http://typed.example/" + QString(3000, 'b')).left(2048)},
    };
    for (const auto& [shown, asked, logged] : rows)
        EXPECT_EQ(PerformanceLog::LoggedAddress(shown, asked), logged) << qPrintable(shown.left(60));
}

TEST(PerformanceLog, EntryColumns)
{
    const QDateTime t(QDate(2026, 3, 4), QTime(21, 5, 7));
    const QString e = PerformanceLog::Entry(t, "    7", "http://a.example/");
    EXPECT_EQ(e, "\r\n03/04/2026    09:05:07 PM         " // date, 4 blanks, time, 9 blanks
                 "    7           http://a.example/");
    // Without its leading line break the entry has the date at 0, the time at 14, the load time at
    // 34 and the address at 50.
    const QString line = e.mid(2);
    EXPECT_EQ(line.mid(14, 11), "09:05:07 PM");
    EXPECT_EQ(line.mid(34, 5), "    7");
    EXPECT_EQ(line.indexOf("http"), 50);
    // A sixth digit is not cut off; it pushes the address one place to the right, from 50 to 51.
    EXPECT_EQ(PerformanceLog::Entry(t, "123456", "http://a.example/").mid(2).indexOf("http"), 51);
}

TEST(ProbeSchedule, LeadingNumberOfABoxText)
{
    const std::pair<const char*, double> rows[] = {
        {"10", 10},   {" 25 min", 25}, {"abc", 0}, {"", 0},  {"-3", -3},
        {"1.5", 1.5}, {"0.5", 0.5},    {"+4", 4},  {".", 0}, {"40x", 40},
    };
    for (const auto& [text, value] : rows)
        EXPECT_DOUBLE_EQ(ProbeSchedule::LeadingNumber(text), value) << text;
}

TEST(ProbeSchedule, NumbersBelowOneAreCorrectedToThirty)
{
    // The limit is on the number, not on its whole part: 0.9 is corrected, 1 is kept.
    const std::tuple<const char*, double, bool> rows[] = {
        {"0", 30, true},   {"", 30, true},  {"none", 30, true}, {"-3", 30, true},
        {"0.9", 30, true}, {"1", 1, false}, {"20", 20, false},
    };
    for (const auto& [text, minutes, corrected] : rows) {
        const auto i = ProbeSchedule::ProbeInterval(text);
        EXPECT_DOUBLE_EQ(i.minutes, minutes) << text;
        EXPECT_EQ(i.corrected, corrected) << text;
    }
}

TEST(ProbeSchedule, DueOnlyWhenTheIntervalAndOneSecondHavePassed)
{
    const QDateTime last(QDate(2026, 3, 4), QTime(10, 0, 0));
    EXPECT_FALSE(ProbeSchedule::ProbeDue(last, last.addSecs(600), 10));
    EXPECT_TRUE(ProbeSchedule::ProbeDue(last, last.addSecs(601), 10));
    // 600.999 seconds count as 600, which is not more than 10 * 60, so the probe has to wait for
    // second 601.
    EXPECT_FALSE(ProbeSchedule::ProbeDue(last, last.addMSecs(600'999), 10)); // whole seconds
    EXPECT_TRUE(ProbeSchedule::ProbeDue(QDateTime(QDate(1899, 12, 30), QTime(0, 0)), last, 40));
    // An interval far beyond the range of any integer type must still compare as not yet over,
    // rather than wrap round to a due probe.
    EXPECT_FALSE(ProbeSchedule::ProbeDue(last, last.addYears(50), 1e300));
}
