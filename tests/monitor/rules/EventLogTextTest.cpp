/*
 * Pins the exact text of the event log: the date and time formats, the header lines, both title
 * variants and the entry for each code from 1 to 7. The expected strings are compared character by
 * character and their column positions are checked as well, so a changed number of blanks fails
 * here.
 */
#include "monitor/logs/EventLogText.h"
#include "monitor/rules/DateFormats.h"

#include <gtest/gtest.h>

using namespace EventLogText;

TEST(DateFormats, TwelveHourClockWithFixedDesignators)
{
    // The rows cover both turns of the 12-hour clock: hour 0 reads as 12 AM, hour 12 as 12 PM, and
    // hour 13 as 01 PM.
    const struct {
        QTime t;
        const char* text;
    } rows[] = {{QTime(0, 0, 0), "12:00:00 AM"},  {QTime(0, 59, 59), "12:59:59 AM"},
                {QTime(9, 5, 7), "09:05:07 AM"},  {QTime(12, 0, 0), "12:00:00 PM"},
                {QTime(13, 1, 2), "01:01:02 PM"}, {QTime(23, 59, 59), "11:59:59 PM"}};
    for (const auto& r : rows)
        EXPECT_EQ(FormatTime12(QDateTime(QDate(2026, 1, 2), r.t)), r.text);
    EXPECT_EQ(FormatDateMDY(QDateTime(QDate(2026, 1, 2), QTime(0, 0))), "01/02/2026");
    // The year is padded to four digits: 987 becomes 0987.
    EXPECT_EQ(FormatDateMDY(QDateTime(QDate(987, 12, 31), QTime(0, 0))), "12/31/0987");
}

TEST(EventLogText, HeaderLinesAndTitleVariants)
{
    const QDateTime t(QDate(2026, 3, 14), QTime(21, 5, 7));
    EXPECT_EQ(AsteriskLine(), QString(46, '*'));
    EXPECT_EQ(CreateDateLine(t), "* Create Date:     03/14/2026    09:05:07 PM *");
    // The date line is as wide as the line of 46 asterisks, which closes the header's box.
    EXPECT_EQ(CreateDateLine(t).size(), 46);

    const QString startUp = TitleLine(TitleVariant::StartUp);
    EXPECT_EQ(startUp, "   Date          Time             Event             Response");
    EXPECT_EQ(startUp.size(), 60);
    EXPECT_EQ(startUp.indexOf("Time"), 17);
    EXPECT_EQ(startUp.indexOf("Event"), 34);
    EXPECT_EQ(startUp.indexOf("Response"), 52);
    const QString menu = TitleLine(TitleVariant::Menu);
    EXPECT_EQ(menu.size(), 57);
    EXPECT_EQ(menu.indexOf("Response"), 49);
    // The titles agree up to the end of "Event", 34 + 5 = 39 characters; after that the menu's
    // "Response" stands three columns further left, at 49 instead of 52.
    EXPECT_EQ(menu.left(39), startUp.left(39));
}

TEST(EventLogText, EntriesOfEveryCode)
{
    const QDateTime t(QDate(2026, 12, 1), QTime(0, 30, 0));
    const QString head = "\r\n12/01/2026    12:30:00 AM    ";
    const struct {
        int16_t code;
        const char* tail;
    } rows[] = {
        {1, "-Tavisent starts          OK"},
        {2, "-Testing begins           OK"},
        {3, "-Testing stopped          OK"},
        {4, "-WebServer is down    Alert sent"},
        {5, "-WebServer is up          OK"},
        {6, "-Application closed       OK"},
        {7, "-WebName not resolved  //Job not initiated"},
    };
    for (const auto& r : rows) {
        const QString e = Entry(r.code, t);
        EXPECT_EQ(e, head + r.tail) << r.code;
        // The 2 taken off is the leading CRLF. Date, time and blanks take 29 characters and the
        // tail for code 1 takes 28, which makes 57. The longer response of code 4 ends at 61, and
        // code 7 follows no such column.
        if (r.code != 7) {
            EXPECT_EQ(e.size() - 2, r.code == 4 ? 61 : 57)
                << "response ends at a fixed column, code " << r.code;
        }
    }
    // Codes just outside 1 to 7 give empty text, not an error.
    EXPECT_EQ(EventText(8), "");
    EXPECT_EQ(ResponseText(0), "");
}
