/*
 * Checks the Base64 line encoder for line lengths, padding, feeding in pieces and early stop.
 * Base64Lines encodes a whole array at once and serves as the reference for Base64LineEncoder,
 * which takes pieces through Feed, hands lines to a sink and gives the rest from Finish. Random
 * input comes from fixed seeds, so a failure can be repeated.
 */
#include "mail/Base64Lines.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace
{
QByteArray bytesOf(qsizetype n, quint32 seed)
{
    // The array may start uninitialized because the loop writes each byte. bounded(256) excludes
    // 256, so the values run from 0 to 255.
    QByteArray b(n, Qt::Uninitialized);
    QRandomGenerator gen(seed);
    for (char& c : b)
        c = char(gen.bounded(256));
    return b;
}

std::vector<qsizetype> lengths(const QList<QByteArray>& lines)
{
    std::vector<qsizetype> out;
    for (const QByteArray& l : lines)
        out.push_back(l.size());
    return out;
}
} // namespace

TEST(Base64Lines, LineShapesByFileLength)
{
    // A full line takes 51 bytes, 17 groups of 3, and gives 68 characters. One or two bytes left
    // over after that join the last line: 52 gives 72. Three bytes left over make a line of their
    // own: 54 gives 68 and 4.
    const std::vector<std::pair<qsizetype, std::vector<qsizetype>>> cases = {
        {0, {}},
        {1, {4}},
        {2, {4}},
        {3, {4}},
        {50, {68}},
        {51, {68}},
        {52, {72}},
        {53, {72}},
        {54, {68, 4}},
        {102, {68, 68}},
        {103, {68, 72}},
        {105, {68, 68, 4}},
        {510, std::vector<qsizetype>(10, 68)},
    };
    for (const auto& [n, want] : cases) {
        const QByteArray data = bytesOf(n, quint32(n));
        const QList<QByteArray> lines = Base64Lines(data);
        EXPECT_EQ(lengths(lines), want) << n << " bytes";
        // Joined without line breaks, the lines must decode to the input. With this option a bad
        // character gives an empty result instead of being skipped, so it cannot go unnoticed.
        EXPECT_EQ(QByteArray::fromBase64(lines.join(), QByteArray::AbortOnBase64DecodingErrors), data)
            << n << " bytes";
    }
}

TEST(Base64Lines, TailsOfOneAndTwoBytes)
{
    // The explicit lengths matter for a zero byte, which would otherwise end the string. For 0xff
    // the bits split into 111111 and 110000, that is 63 and 48, hence "/w" and two padding signs.
    const std::vector<std::pair<QByteArray, QByteArray>> cases = {
        {QByteArray("\x00", 1), "AA=="},
        {QByteArray("\xff", 1), "/w=="},
        {"M", "TQ=="},
        {"Ma", "TWE="},
        {"Man", "TWFu"},
        {QByteArray("\xff\xff", 2), "//8="},
        {QByteArray("\xfb\xff\xbf", 3), "+/+/"},
    };
    for (const auto& [in, out] : cases) {
        const QList<QByteArray> lines = Base64Lines(in);
        ASSERT_EQ(lines.size(), 1);
        EXPECT_EQ(lines.first(), out);
    }
}

TEST(Base64Lines, TheTailDependsOnTheLastBytesAlone)
{
    // Different bytes before the tail must leave the tail's characters unchanged.
    for (const QByteArray& tail : {QByteArray("\x01"), QByteArray("\x80\x7f")}) {
        // Three bytes fill one group exactly, so the tail starts a new group and its characters
        // are the last four, whatever came before.
        const QByteArray a = Base64Lines(QByteArray(3, '\x00') + tail).last().right(4);
        const QByteArray b = Base64Lines(QByteArray(3, '\xff') + tail).last().right(4);
        EXPECT_EQ(a, b);
        EXPECT_EQ(a, Base64Lines(tail).first());
    }
}

TEST(Base64Lines, FeedingInPiecesGivesTheSameLines)
{
    // 10,000 is 3 times 3,333 plus 1, so the data ends in a padded tail. Most of the piece sizes
    // are no multiple of 3, which makes the encoder carry bytes from one Feed to the next.
    const QByteArray data = bytesOf(10'000, 7);
    const QList<QByteArray> whole = Base64Lines(data);
    for (qsizetype piece : {1, 2, 4, 5, 51, 1000}) {
        Base64LineEncoder encoder;
        QList<QByteArray> lines;
        for (qsizetype at = 0; at < data.size(); at += piece)
            encoder.Feed(QByteArrayView(data).sliced(at, std::min(piece, data.size() - at)),
                         [&](const QByteArray& l) {
                             lines.append(l);
                             return true;
                         });
        // Finish gives what Feed still holds back; without it the end of the data would be
        // lacking.
        lines.append(encoder.Finish());
        EXPECT_EQ(lines, whole) << "pieces of " << piece;
    }
}

TEST(Base64Lines, ASinkThatSaysStopEndsTheFeed)
{
    Base64LineEncoder encoder;
    int taken = 0;
    // The data would fill ten lines. The sink returns true for the first (1 < 2) and false for the
    // second, so it must not be called a third time.
    const bool goOn = encoder.Feed(bytesOf(51 * 10, 3), [&](const QByteArray&) { return ++taken < 2; });
    EXPECT_FALSE(goOn);
    EXPECT_EQ(taken, 2);
}
