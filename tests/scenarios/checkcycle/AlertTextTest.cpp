/*
 * Checks the wording of alerts and the small text rules behind it: captions for a site going up or
 * down, the message subject and body, the list of receivers and the minutes value. Most tests run
 * tables of input and expected output, where the odd rows record edge behaviour that callers get
 * as it is. The body is compared byte by byte, line breaks included.
 */
#include "monitor/rules/AlertText.h"

#include <gtest/gtest.h>

TEST(AlertText, Captions)
{
    struct Row {
        const char* address;
        const char* up;
        const char* down;
    };
    const Row rows[] = {
        {"http://localhost/", "localhost/  is up", "localhost/  is down"},
        {"http://www.example.org/shop/cart.html", "www.example.org/shop/cart.html  is up",
         "www.example.org/  is down"},
        {"http://www.example.org", "www.example.org  is up", "www.example.org  is down"},
        {"www.example.org:8080/a/b", "www.example.org:8080/a/b  is up", "www.example.org:8080/  is down"},
        // The removal is case-sensitive: a scheme in capitals stays, and its first slash cuts.
        {"HTTP://www.example.org/shop", "HTTP://www.example.org/shop  is up", "HTTP:/  is down"},
        {"https://secure.example.org/x", "https://secure.example.org/x  is up", "https:/  is down"},
        {"http://a/http://b", "a/b  is up", "a/  is down"},
        {"", "  is up", "  is down"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.address);
        EXPECT_EQ(AlertText::UpCaption(QString::fromLatin1(r.address)), QString::fromLatin1(r.up));
        EXPECT_EQ(AlertText::DownCaption(QString::fromLatin1(r.address)), QString::fromLatin1(r.down));
    }
    EXPECT_EQ(AlertText::NameNotResolvedCaption(), QStringLiteral(" Server name not resolved"));
    EXPECT_EQ(AlertText::BadUrlCaption(), QStringLiteral("Bad URL"));
    EXPECT_EQ(AlertText::ConnectionLostCaption(), QStringLiteral("Connection Lost"));
    EXPECT_EQ(AlertText::ErrorCaption(12345), QStringLiteral("Error 12345"));
    EXPECT_EQ(AlertText::ErrorCaption(-5), QStringLiteral("Error -5"));
}

TEST(AlertText, SubjectAndBodyByteForByte)
{
    EXPECT_EQ(AlertText::Subject().toLatin1(), QByteArray("Message Subject:   Web Alert"));
    // The time and the date come from two readings of the clock, which may straddle midnight.
    const QDateTime time(QDate(2026, 12, 31), QTime(23, 59, 59));
    const QDateTime date(QDate(2027, 1, 1), QTime(0, 0, 0));
    // Only spaces are trimmed from the address, so the tab survives along with the space before
    // it. The time line comes from the first reading and the date line from the second, hence
    // 11:59:59 PM beside 01/01/2027.
    EXPECT_EQ(AlertText::Body(QStringLiteral("   http://www.example.org/ \t "), time, date).toLatin1(),
              QByteArray("\r\nAttention! Web Site http://www.example.org/ \t is down.\r\n\r\n\r\n"
                         "detected by Tavisent at\r\n11:59:59 PM\r\n01/01/2027"));
    // Hour 0 must show as 12 AM, and a day and month that differ prove the month comes first.
    const QDateTime morning(QDate(2026, 3, 4), QTime(0, 5, 9));
    EXPECT_EQ(AlertText::Body(QStringLiteral("x"), morning, morning).toLatin1(),
              QByteArray("\r\nAttention! Web Site x is down.\r\n\r\n\r\ndetected by Tavisent at\r\n"
                         "12:05:09 AM\r\n03/04/2026"));
    // The body brings its own leading line break. The network form puts one more between subject
    // and body, the local form two, so the results hold two and three in a row.
    EXPECT_EQ(AlertText::NetworkMessage(QStringLiteral("S"), QStringLiteral("\r\nB")),
              QStringLiteral("S\r\n\r\nB"));
    EXPECT_EQ(AlertText::LocalMessage(QStringLiteral("S"), QStringLiteral("\r\nB")),
              QStringLiteral("S\r\n\r\n\r\nB"));
}

TEST(AlertText, NetSendNamesKeepEveryPiece)
{
    struct Row {
        const char* list;
        QStringList names;
    };
    // Each comma splits, so a list with n commas gives n + 1 names: "A,,B" gives three, the middle
    // one empty. Blanks around a name are kept, and an empty list still gives one empty name.
    const Row rows[] = {
        {"A,B,C", {"A", "B", "C"}},
        {"A", {"A"}},
        {"A,", {"A", ""}},
        {",A", {"", "A"}},
        {"A,,B", {"A", "", "B"}},
        {" A , B", {" A ", " B"}},
        {"", {""}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.list);
        EXPECT_EQ(AlertText::NetSendNames(QString::fromLatin1(r.list)), r.names);
    }
}

TEST(AlertText, MinutesValue)
{
    struct Row {
        const char* text;
        int64_t value;
    };
    // Reading stops at the first character that does not fit, so "5x" gives 5, "1.5" gives 1 and
    // "x5" gives 0. Negative values become 0, and a number too large for 64 bits ends at the upper
    // limit of 52704000 instead of wrapping round.
    const Row rows[] = {{"1", 1},  {"10", 10}, {"", 0},   {"0", 0},   {" 7", 7},
                        {"5x", 5}, {"x5", 0},  {"-3", 0}, {"1.5", 1}, {"99999999999999999999", 52704000}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(AlertText::MinutesValue(QString::fromLatin1(r.text)), r.value);
    }
}

TEST(AlertText, TrimBlanksRemovesSpacesOnly)
{
    EXPECT_EQ(AlertText::TrimBlanks(QStringLiteral("  a b  ")), QStringLiteral("a b"));
    // A tab at either end also shields any spaces behind it, which is why the body test above
    // keeps " \t".
    EXPECT_EQ(AlertText::TrimBlanks(QStringLiteral("\ta\t")), QStringLiteral("\ta\t"));
    EXPECT_EQ(AlertText::TrimBlanks(QStringLiteral("   ")), QString());
}
