/*
 * Tests the text side of sending mail, without a network. The functions follow the dialogue:
 * CheckSettings refuses unusable values, RecipientWalk splits the address list, the command and
 * message functions build what is sent, SmtpReplyCounter turns arriving bytes into replies,
 * ReadEhloReply reads one of them and MaskSecrets hides the login in what is shown. Many tests are
 * tables of an input and the exact text expected. The walk and the counter keep state between
 * calls, so each case gets a new one.
 */
#include "mail/MailOptions.h"
#include "mail/SmtpReply.h"
#include "mail/SmtpText.h"
#include "mail/WaitLimit.h"
#include "mail/clsSendMail.h"

#include <QRegularExpression>
#include <QStringList>
#include <QTimeZone>
#include <gtest/gtest.h>

using namespace SmtpText;

namespace
{

// addresses holds one entry for each RCPT command, empty ones included; toHeader is the list as
// rebuilt for the header.
struct WalkCase {
    const char* list;
    std::vector<const char*> addresses;
    const char* toHeader;
};

// Runs the walk to its end. The addresses come back as the result and the rebuilt list through to.
std::vector<std::string> walkAll(const QString& list, QString& to)
{
    RecipientWalk walk{list, {}};
    std::vector<std::string> addresses;
    // The bound ends the test if the walk should keep saying that more follows; the longest list
    // here needs three steps.
    for (int guard = 0; guard < 100; ++guard) {
        const NextRecipient next = TakeRecipient(walk);
        // Stored before more is looked at, because the last address arrives together with more
        // being false.
        addresses.push_back(next.address.toStdString());
        if (!next.more)
            break;
    }
    // working is complete only after the last step, so it is read after the loop.
    to = walk.working;
    return addresses;
}

} // namespace

TEST(RecipientWalk, OneCommandPerAddressAndTheRebuiltList)
{
    const std::vector<WalkCase> cases = {
        {"a@x.test", {"a@x.test"}, "a@x.test"},
        {"  a@x.test  ", {"a@x.test"}, "a@x.test"},
        {"a@x.test,b@y.test,c@z.test", {"a@x.test", "b@y.test", "c@z.test"}, "a@x.test,b@y.test,c@z.test"},
        // blanks after a comma go, blanks before one stay in the header
        {" a@x.test , b@y.test ,c@z.test ",
         {"a@x.test", "b@y.test", "c@z.test"},
         "a@x.test ,b@y.test ,c@z.test"},
        {"a@x.test,,b@y.test", {"a@x.test", "", "b@y.test"}, "a@x.test,,b@y.test"},
        {"a@x.test,", {"a@x.test", ""}, "a@x.test,"},
        // only spaces are blanks; a tab stays part of the address
        {"\ta@x.test", {"\ta@x.test"}, "\ta@x.test"},
    };
    for (const WalkCase& c : cases) {
        QString to;
        const auto got = walkAll(QString::fromLatin1(c.list), to);
        // Copied into strings because comparing const char* would compare addresses in memory, not
        // text.
        std::vector<std::string> want(c.addresses.begin(), c.addresses.end());
        EXPECT_EQ(got, want) << c.list;
        EXPECT_EQ(to.toStdString(), c.toHeader) << c.list;
    }
}

TEST(SmtpCommands, TextsAsSent)
{
    EXPECT_EQ(HeloCommand("host1"), "HELO host1\r\n");
    // The blanks around the sender are removed here, inside the angle brackets of the command.
    EXPECT_EQ(MailFromCommand("  me@x.test "), "MAIL FROM: <me@x.test>\r\n");
    EXPECT_EQ(RcptToCommand("you@y.test"), "RCPT TO: <you@y.test>\r\n");
    EXPECT_EQ(RcptToCommand(""), "RCPT TO: <>\r\n");
    // Both texts begin with a line break of their own, so they end the last line of the data
    // whether or not it was finished.
    EXPECT_EQ(EndOfData(), "\r\n.\r\n");
    EXPECT_EQ(ClosingBoundary(), "\r\n--NextMimePart--\r\n");
}

TEST(MessageLayout, PlainMessageHasFourHeadersAnEmptyLineAndTheBody)
{
    // Unlike MAIL FROM, the From header keeps the blank before the address, in both places. The
    // subject's three blanks also stay, and the body's own leading line break follows the empty
    // line that ends the headers.
    const QString text = MessageText(" me@x.test", "a@x.test,b@y.test", "Message Subject:   Web Alert",
                                     "\r\nline one\r\nline two", "Tavisent", false);
    EXPECT_EQ(text.toStdString(), "From: \" me@x.test\" < me@x.test>\r\n"
                                  "To: a@x.test,b@y.test\r\n"
                                  "Subject: Message Subject:   Web Alert\r\n"
                                  "X-Mailer: Tavisent clsSendMail 1.0 - Tavisent\r\n"
                                  "\r\n"
                                  "\r\nline one\r\nline two");
}

TEST(MessageLayout, AttachmentAddsTheMimeLinesBeforeTheBody)
{
    // The last argument turns on the MIME frame. The boundary named in Content-Type must be the
    // same NextMimePart that AttachmentPartHeader and ClosingBoundary write, or a reader could not
    // find the parts. The empty line right after the first boundary means that the text part has
    // no headers of its own.
    const QString text = MessageText("me@x.test", "a@x.test", "S", "body", "Tavisent", true);
    EXPECT_EQ(text.toStdString(), "From: \"me@x.test\" <me@x.test>\r\n"
                                  "To: a@x.test\r\n"
                                  "Subject: S\r\n"
                                  "X-Mailer: Tavisent clsSendMail 1.0 - Tavisent\r\n"
                                  "Mime-Version: 1.0\r\n"
                                  "Content-Type: multipart/mixed; boundary=\"NextMimePart\"\r\n"
                                  "\r\n"
                                  "This is a multi-part message in MIME format.\r\n"
                                  "--NextMimePart\r\n"
                                  "\r\n"
                                  "body");
}

TEST(MessageLayout, AttachmentPartHeader)
{
    // The leading line break closes the body text, and the empty line at the end separates the
    // part's headers from the base64 data that follows.
    EXPECT_EQ(AttachmentPartHeader("re\"port.pdf").toStdString(),
              "\r\n--NextMimePart\r\n"
              "Content-Type: application/octet-stream; name=\"re\"port.pdf\"\r\n"
              "Content-Transfer-Encoding: base64\r\n"
              "Content-Disposition: attachment; filename=\"re\"port.pdf\"\r\n"
              "\r\n");
}

TEST(MessageLayout, AnOverlongToHeaderIsFoldedAfterCommasAndKeepsEveryAddress)
{
    QStringList addresses;
    for (int i = 0; i < 100; ++i)
        addresses << QStringLiteral("user%1@example.test").arg(i);
    const QString header = ToHeader(addresses.join(','));
    ASSERT_TRUE(header.endsWith("\r\n"));
    // The final line break is cut off first, otherwise the split would give an empty last line.
    const QStringList lines = header.chopped(2).split("\r\n");
    EXPECT_GT(lines.size(), 1);
    for (const QString& line : lines)
        EXPECT_LE(line.size(), 78) << line.toStdString();
    // Starts at 1 because the first line begins with "To:". A later line without a leading blank
    // would be read as a new header.
    for (qsizetype i = 1; i < lines.size(); ++i)
        EXPECT_TRUE(lines[i].startsWith(' '));
    // unfolding (removing CRLF before a blank) gives the list back with one blank after each comma
    QString unfolded = header.chopped(2);
    unfolded.replace("\r\n", "");
    EXPECT_EQ(unfolded, "To: " + addresses.join(", "));
    // a list that fits stays on one line, byte for byte
    EXPECT_EQ(ToHeader("a@x.test,b@y.test"), "To: a@x.test,b@y.test\r\n");
}

TEST(DotStuffing, ALeadingDotIsDoubledOnEveryLine)
{
    // A line holding a single dot ends the data in SMTP, so one dot is added wherever a line
    // begins with one: "..two" becomes "...two". Dots further inside a line stay, as in " x.", and
    // a bare line feed starts a new line just as CRLF does.
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"no dots", "no dots"},
        {".", ".."},
        {"a\r\n.\r\nb", "a\r\n..\r\nb"},
        {"a\r\n.hidden\r\n..two", "a\r\n..hidden\r\n...two"},
        {"a.b\r\n x.", "a.b\r\n x."},
        {"a\n.b", "a\n..b"},
        {"", ""},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(DotStuff(in).toStdString(), out) << in;
}

TEST(AttachmentName, OnlyABackslashSeparates)
{
    // The name is what follows the last backslash. A path ending in one therefore gives an empty
    // name, and a path with forward slashes comes back whole.
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"C:\\Reports\\week.pdf", "week.pdf"},
        {"week.pdf", "week.pdf"},
        {"/tmp/files/week.pdf", "/tmp/files/week.pdf"},
        {"C:\\Reports\\", ""},
        {"a\\b/c", "b/c"},
        {"", ""},
    };
    for (const auto& [path, name] : cases)
        EXPECT_EQ(clsSendMail::GetFileName(path).toStdString(), name) << path;
}

TEST(ReplyCompletion, StepsOncePerCompleteReplyWhateverTheSplit)
{
    // Both lists have the same length: replies[i] is how many replies become complete when
    // arrivals[i] is fed.
    struct Case {
        std::vector<const char*> arrivals;
        std::vector<int> replies; // completed by each arrival
    };
    // A reply ends with the line that has no hyphen after its code. In the fifth row the code of
    // the last line is itself split, "22" and "0 last", and the counter must join the pieces
    // before it can judge the line.
    const std::vector<Case> cases = {
        {{"220 ready\r\n"}, {1}},
        {{"220 rea", "dy\r\n"}, {0, 1}},
        {{"220 ready\r", "\n"}, {0, 1}},
        {{"250 OK\r\n250 OK\r\n"}, {2}},
        {{"220-first\r\n", "220-sec", "ond\r\n22", "0 last\r\n"}, {0, 0, 0, 1}},
        {{"250-a\r\n250-b\r\n250 c\r\n354 go\r\n"}, {2}},
        {{"250\r\n"}, {1}},        // a bare code
        {{"220 a\r\n250-b"}, {1}}, // the started continuation waits for its end
        {{"hello\r\n"}, {1}},      // an odd line still answers, as any data did before
        {{"250 ok\n"}, {1}},       // a lone line feed ends a line too
        {{"2", "5", "0", "-", "x\r\n", "250 y\r\n"}, {0, 0, 0, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        // One counter for all arrivals of a case, since it has to remember the unfinished line.
        SmtpReplyCounter counter;
        std::vector<int> got;
        for (const char* a : c.arrivals)
            got.push_back(int(counter.Feed(QByteArrayView(a)).size()));
        EXPECT_EQ(got, c.replies) << c.arrivals.front();
    }
}

TEST(ReplyCompletion, EachReplyGivesItsCodeAndAllItsLines)
{
    // Here the arrivals do not matter one by one; the replies are collected over the whole case.
    struct Case {
        std::vector<const char*> arrivals;
        std::vector<std::pair<int, const char*>> replies; // code and text, in order
    };
    // The text keeps the line breaks between the lines of a reply but not the last one, and the
    // codes of the continuation lines stay in it. A line that does not start with exactly three
    // digits gets code 0.
    const std::vector<Case> cases = {
        {{"220 ready\r\n"}, {{220, "220 ready"}}},
        {{"550-5.1.1 first\r\n550-5.1.1 sec", "ond\r\n550 5.1.1 last\r\n"},
         {{550, "550-5.1.1 first\r\n550-5.1.1 second\r\n550 5.1.1 last"}}},
        {{"250 OK\r\n421 4.3.2 closing\r\n"}, {{250, "250 OK"}, {421, "421 4.3.2 closing"}}},
        {{"354\r\n"}, {{354, "354"}}},
        {{"hello\r\n"}, {{0, "hello"}}},       // no code: neither agreement nor refusal
        {{"2500 odd\r\n"}, {{0, "2500 odd"}}}, // four digits are no reply code
        {{"452 full\n"}, {{452, "452 full"}}},
    };
    for (const Case& c : cases) {
        SmtpReplyCounter counter;
        std::vector<std::pair<int, std::string>> got;
        for (const char* a : c.arrivals)
            for (const SmtpReply& r : counter.Feed(QByteArrayView(a)))
                got.emplace_back(r.Code, r.Text.toStdString());
        std::vector<std::pair<int, std::string>> want;
        for (const auto& [code, text] : c.replies)
            want.emplace_back(code, text);
        EXPECT_EQ(got, want) << c.arrivals.front();
    }
    // Codes from the 4xx and 5xx ranges refuse. 354 asks for the data and 0 means that no code was
    // found, so neither counts as a refusal.
    EXPECT_TRUE((SmtpReply{421, {}}).IsRefusal());
    EXPECT_TRUE((SmtpReply{554, {}}).IsRefusal());
    EXPECT_FALSE((SmtpReply{354, {}}).IsRefusal());
    EXPECT_FALSE((SmtpReply{0, {}}).IsRefusal());
}

TEST(ReplyCompletion, AnEndlessLineKeepsOnlyItsStart)
{
    SmtpReplyCounter counter;
    // 1 << 20 is 1,048,576 bytes, fed eight times without a line end: about 8 MB that must not all
    // be kept.
    const QByteArray junk(1 << 20, 'x');
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE(counter.Feed(junk).isEmpty());
    const QList<SmtpReply> replies = counter.Feed("\r\n");
    ASSERT_EQ(replies.size(), 1);
    // The 3 leaves room for the "..." that marks the cut.
    EXPECT_LE(replies[0].Text.size(), SmtpReplyCounter::kTextLimit + 3);
    EXPECT_TRUE(replies[0].Text.endsWith("..."));
}

TEST(ReplyCompletion, EndlessContinuationLinesKeepOnlyTheReplysStart)
{
    SmtpReplyCounter counter;
    // One line has 22 bytes, so a feed brings 220,000 bytes and the twenty feeds 4.4 million, in
    // complete lines that still belong to one unfinished reply.
    QByteArray lines;
    for (int i = 0; i < 10000; ++i)
        lines += "250-more of the same\r\n";
    for (int i = 0; i < 20; ++i)
        EXPECT_TRUE(counter.Feed(lines).isEmpty());
    const QList<SmtpReply> replies = counter.Feed("250 end\r\n");
    ASSERT_EQ(replies.size(), 1);
    // The code must be right although the line that ends the reply comes long after the text limit
    // was reached.
    EXPECT_EQ(replies[0].Code, 250);
    EXPECT_TRUE(replies[0].Text.startsWith("250-more of the same\r\n"));
    EXPECT_LE(replies[0].Text.size(), SmtpReplyCounter::kTextLimit + 3);
}

TEST(SettingChecks, ALineBreakOrNulInAnAddressOrTheServerIsNamed)
{
    // The values are QString, not const char*, because one of them holds a NUL, at which a C
    // string would end.
    struct Case {
        QString server, from, to;
        const char* problem; // empty: nothing to refuse
    };
    // A line break inside a value would end the SMTP command early and turn the rest into a
    // command of its own. The message names the first such character, so CR is named for CRLF,
    // shows it as <CR>, <LF> or <NUL>, and for the address list quotes just the one entry, without
    // the blank before it.
    const std::vector<Case> cases = {
        {"mail.example.test", "me@example.test", "a@example.test, b@example.test", ""},
        {"mail.example.test\r\nRSET", "me@example.test", "a@example.test",
         "the Mail Server setting \"mail.example.test<CR><LF>RSET\" holds a carriage return (CR)"},
        {"mail.example.test", "me@example.test>\nRCPT TO: <eve@evil.test", "a@example.test",
         "the Sender setting \"me@example.test><LF>RCPT TO: <eve@evil.test\" holds a line feed (LF)"},
        {"mail.example.test", "me@example.test", QStringLiteral("a@example.test, b@x") + QChar(0) + "y",
         "the E-Mail Addresses entry \"b@x<NUL>y\" holds a NUL character"},
        {"mail.example.test", "me@example.test", "a@example.test,b@example.test>\r\nBcc: eve@evil.test",
         "the E-Mail Addresses entry \"b@example.test><CR><LF>Bcc: eve@evil.test\" holds a carriage return "
         "(CR)"},
    };
    for (const Case& c : cases) {
        const QString got = CheckSettings(c.server, c.from, c.to).why();
        if (*c.problem == '\0') {
            EXPECT_TRUE(got.isEmpty()) << got.toStdString();
            continue;
        }
        // The start and the end are checked separately, which leaves the words between them free.
        EXPECT_TRUE(got.startsWith(QString::fromLatin1(c.problem))) << got.toStdString();
        EXPECT_TRUE(got.endsWith("; nothing was sent")) << got.toStdString();
    }
}

TEST(WaitLimitTest, ElapsedCountsInRoundedSeconds)
{
    // A half goes to the even neighbour: 0.5 s gives 0, 1.5 s gives 2 and 2.5 s gives 2 again.
    EXPECT_EQ(WaitLimit::RoundedSeconds(0), 0);
    EXPECT_EQ(WaitLimit::RoundedSeconds(499), 0);
    EXPECT_EQ(WaitLimit::RoundedSeconds(500), 0);  // half to even
    EXPECT_EQ(WaitLimit::RoundedSeconds(1500), 2); // half to even
    EXPECT_EQ(WaitLimit::RoundedSeconds(1501), 2);
    EXPECT_EQ(WaitLimit::RoundedSeconds(2500), 2);

    // start 10.2 s rounds to 10; the limit passes once the rounded time reaches 61, at 60.5 s
    EXPECT_FALSE(WaitLimit::TimedOut(10'200, 60'499, 50));
    EXPECT_FALSE(WaitLimit::TimedOut(10'200, 60'500, 50)); // 60.5 rounds to 60
    EXPECT_TRUE(WaitLimit::TimedOut(10'200, 60'501, 50));
    // The limit passes at 60,501 ms, and 60,501 - 10,200 = 50,301.
    EXPECT_EQ(WaitLimit::MsUntilTimeout(10'200, 10'200, 50), 50'301);
    // start 10.7 s rounds to 11; 61.5 rounds to 62, so the limit passes at 61.5 s exactly
    EXPECT_FALSE(WaitLimit::TimedOut(10'700, 61'499, 50));
    EXPECT_TRUE(WaitLimit::TimedOut(10'700, 61'500, 50));
    // Here it passes at 61,500 ms, and 61,500 - 11,000 = 50,500: the wait counts from now, not
    // from the start.
    EXPECT_EQ(WaitLimit::MsUntilTimeout(10'700, 11'000, 50), 50'500);
    // At 70 s the limit is long past; the answer is 0, not a negative time.
    EXPECT_EQ(WaitLimit::MsUntilTimeout(10'700, 70'000, 50), 0);
    // Steps of 97 ms do not divide a second evenly, so now falls on many different fractions of
    // it. 53 seconds reach beyond the limit for these starts; the latest, for 1500, comes 51,001
    // ms after the start.
    for (int64_t start : {0, 499, 500, 777, 1500, 123'456})
        for (int64_t now = start; now < start + 53'000; now += 97) {
            // The wait must be exact to the millisecond: the limit has passed when it is over and
            // has not passed one millisecond earlier. A shorter answer would wake the caller too
            // soon.
            const int64_t wait = WaitLimit::MsUntilTimeout(start, now, 50);
            EXPECT_EQ(wait == 0, WaitLimit::TimedOut(start, now, 50)) << start << " " << now;
            if (wait > 0) {
                EXPECT_TRUE(WaitLimit::TimedOut(start, now + wait, 50));
                EXPECT_FALSE(WaitLimit::TimedOut(start, now + wait - 1, 50));
            }
        }
}

TEST(ExtendedDialogue, WhatTheServerOffersInItsAnswerToEhlo)
{
    struct Case {
        const char* reply;
        bool startTls;
        QStringList auth;
    };
    // Keywords count in either case but only as whole words, so STARTTLSX and XAUTH offer nothing.
    // "auth=login" is read like "AUTH LOGIN"; together with the later AUTH line it gives LOGIN
    // once, in the order first seen. The first line of the reply names the server and offers
    // nothing.
    const std::vector<Case> cases = {
        {"250-capture.test\r\n250-SIZE 1000\r\n250-STARTTLS\r\n250-AUTH LOGIN PLAIN\r\n250 HELP",
         true,
         {"LOGIN", "PLAIN"}},
        {"250-mx.test\r\n250-auth=login\r\n250 AUTH CRAM-MD5 LOGIN", false, {"LOGIN", "CRAM-MD5"}},
        {"250-mx.test\r\n250 starttls", true, {}},
        {"250 mx.test greets you", false, {}},
        {"250-mx.test\r\n250-STARTTLSX\r\n250 XAUTH PLAIN", false, {}},
    };
    for (const Case& c : cases) {
        const ServerOffers offers = ReadEhloReply(QString::fromLatin1(c.reply));
        EXPECT_EQ(offers.startTls, c.startTls) << c.reply;
        EXPECT_EQ(offers.auth, c.auth) << c.reply;
    }
}

TEST(ExtendedDialogue, LoginTextsInBase64OfUtf8)
{
    // The length is given because the text holds NUL bytes: 1 + 5 for the user, 1 + 9 for the
    // password, whose ä takes two bytes in UTF-8, makes 16.
    EXPECT_EQ(AuthPlainCommand("alice", "pässword").toStdString(),
              "AUTH PLAIN " + QByteArray("\0alice\0p\xc3\xa4ssword", 16).toBase64().toStdString() + "\r\n");
    EXPECT_EQ(Base64Line("alice").toStdString(), "YWxpY2U=\r\n");
}

TEST(ExtendedDialogue, DateAndMessageIdHeaders)
{
    // The zone is given as seconds east of UTC: 3600 is written +0100 and -(5 * 3600 + 30 * 60) =
    // -19,800 is written -0530. One-digit days and hours get a leading zero.
    const QDate day(2026, 3, 14);
    EXPECT_EQ(DateHeader(QDateTime(day, QTime(9, 5, 7), QTimeZone(3600))).toStdString(),
              "Date: Sat, 14 Mar 2026 09:05:07 +0100\r\n");
    EXPECT_EQ(DateHeader(QDateTime(day, QTime(23, 59, 0), QTimeZone(-(5 * 3600 + 30 * 60)))).toStdString(),
              "Date: Sat, 14 Mar 2026 23:59:00 -0530\r\n");
    EXPECT_EQ(DateHeader(QDateTime(QDate(2026, 1, 1), QTime(0, 0, 0), QTimeZone(0))).toStdString(),
              "Date: Thu, 01 Jan 2026 00:00:00 +0000\r\n");

    struct Case {
        const char* from;
        const char* host;
        const char* domain;
    };
    // The part after the @ is used when it is a plain domain name. Without an @, or with an
    // address in brackets, the host's name takes its place; when that holds a blank too, localhost
    // remains.
    for (const Case& c : {Case{" monitor@example.test ", "vm", "example.test"},
                          Case{"nobody", "vm.example.org", "vm.example.org"},
                          Case{"a@[192.0.2.1]", "vm", "vm"}, Case{"a@b c", "host name", "localhost"}}) {
        const QString id = MessageIdHeader(QString::fromLatin1(c.from), QString::fromLatin1(c.host));
        // The first part is random or at least not known here, so only its shape is checked: 32
        // hexadecimal digits. The domain is escaped because its dots would otherwise match any
        // character.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^Message-ID: <[0-9a-f]{32}\\.tavisent@") +
                                       QRegularExpression::escape(QString::fromLatin1(c.domain)) +
                                       QStringLiteral(">\r\n$"))
                        .match(id)
                        .hasMatch())
            << id.toStdString();
    }
}

TEST(ExtendedDialogue, TheSecuritySettingsWords)
{
    // Text and value must convert both ways, or a saved setting would come back as another one.
    // Reading also accepts capitals and blanks around the word, and an unknown word gives no value
    // instead of a default.
    for (const MailSecurity s : {MailSecurity::None, MailSecurity::StartTls, MailSecurity::Tls})
        EXPECT_EQ(MailSecurityFromText(MailSecurityText(s)), s);
    EXPECT_EQ(MailSecurityFromText(" STARTTLS "), MailSecurity::StartTls);
    EXPECT_EQ(MailSecurityFromText("ssl"), std::nullopt);
    EXPECT_EQ(UsualMailPort(MailSecurity::None), 25);
    EXPECT_EQ(UsualMailPort(MailSecurity::StartTls), 587);
    EXPECT_EQ(UsualMailPort(MailSecurity::Tls), 465);
    // Options nobody has touched mean a plain connection on port 25, with the 50 seconds that the
    // wait limit test above counts with.
    EXPECT_TRUE(MailOptions{}.Plain());
    EXPECT_EQ(MailOptions{}.Port, 25);
    EXPECT_EQ(MailOptions{}.WaitLimitSeconds, 50);
}

// What a server says comes into a box on screen, and a server may echo the login it was sent: neither
// the password nor any form of it the login sends is shown.
TEST(ExtendedDialogue, SecretsAreMaskedInWhatAServerSays)
{
    const QString user = QStringLiteral("alice");
    // The ä makes the base64 forms depend on UTF-8, so masking must encode the password the same
    // way as the login does.
    const QString password = QStringLiteral("s3cret-Pässword");
    // "AUTH PLAIN " has 11 characters; what remains, without the line break, is the encoded login
    // alone.
    const QString plain = AuthPlainCommand(user, password).trimmed().mid(11);
    const QString login = Base64Line(password).trimmed();
    struct Row {
        const char* name;
        QString said;
        QString shown;
    };
    // The mask has eight asterisks whatever the length of the text it covers, so it does not give
    // the length away. The second row drops the = signs at the end of the base64 text, which must
    // still be recognised. The last row shows that an ordinary refusal passes unchanged.
    const Row rows[] = {
        {"EchoesAuthPlain", "535 5.7.8 rejected: AUTH PLAIN " + plain,
         "535 5.7.8 rejected: AUTH PLAIN ********"},
        {"EchoesAuthPlainWithoutPadding", "535 bad " + QString(plain).remove(u'='), "535 bad ********"},
        {"EchoesTheLoginLine", "535 rejected " + login, "535 rejected ********"},
        {"EchoesThePassword", "535 the password " + password + " is wrong",
         "535 the password ******** is wrong"},
        {"SaysNothingOfIt", "535 5.7.8 Authentication credentials invalid",
         "535 5.7.8 Authentication credentials invalid"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(MaskSecrets(row.said, user, password).toStdString(), row.shown.toStdString());
    }
    EXPECT_EQ(MaskSecrets("535 no", user, {}).toStdString(), "535 no") << "no password, nothing to mask";
}
