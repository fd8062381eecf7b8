/*
 * Checks which characters the boxes let through, how entries get into and out of the computer and
 * address lists, and whom an alert then reaches. The fixture puts a script in place of smbclient
 * and a small mail server in place of a real one, and both write down their recipients. alert()
 * sends one alert and waits until it is logged; messaged() and mail.messages then tell who got it.
 * A test that reads the mail has to call mail.Listen() first and is skipped where port 25 cannot
 * be taken.
 */
#include "monitor/window/KeyRules.h"
#include "tests/monitor/window/WindowFixture.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <memory>

namespace
{

// A mail server on a loopback address of its own, on port 25 as the product always uses: it takes
// every message and keeps the recipients of each.
class MailPeer : public QObject
{
public:
    // Returns false when the port cannot be taken, for instance for lack of rights; the tests then
    // skip instead of failing.
    bool Listen()
    {
        // An address per process, so tests running side by side do not meet.
        const qint64 pid = QCoreApplication::applicationPid();
        // The process number is spread over the last three parts of the address: 4660, which is
        // 0x1234, gives 127.1.18.53. The remainder by 254 plus one keeps the first and last of
        // these between 1 and 254.
        m_address = QHostAddress(QStringLiteral("127.%1.%2.%3")
                                     .arg(1 + (pid >> 16) % 254)
                                     .arg((pid >> 8) & 255)
                                     .arg(1 + (pid & 255) % 254));
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // Takes connections until none is waiting, so several arriving together are all
            // served.
            while (QTcpSocket* s = m_server.nextPendingConnection())
                serve(s);
        });
        return m_server.listen(m_address, 25);
    }
    QString Host() const { return m_address.toString(); }

    // The recipients of each message taken, in the order the sender named them.
    QList<QStringList> messages;

private:
    // Speaks just enough SMTP for a sender to deliver: it collects recipients until DATA, drops
    // the text, and files the recipients once the message ends.
    void serve(QTcpSocket* s)
    {
        // This state belongs to one connection. The handler below holds it, so it lives as long as
        // the socket's connection to that handler.
        auto recipients = std::make_shared<QStringList>();
        auto inData = std::make_shared<bool>(false);
        connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
        connect(s, &QTcpSocket::readyRead, s, [this, s, recipients, inData] {
            // One signal may bring part of a line or several lines. Only whole lines are read; the
            // rest stays buffered until more arrives.
            while (s->canReadLine()) {
                QByteArray line = s->readLine();
                if (line.endsWith("\r\n"))
                    line.chop(2);
                // Within the message a lone dot is the only line with a meaning.
                if (*inData) {
                    if (line == ".") {
                        *inData = false;
                        messages << *recipients;
                        // Emptied so that a second message on the same connection does not inherit
                        // these recipients.
                        recipients->clear();
                        s->write("250 OK\r\n");
                    }
                    // Without this, a line of the message text that begins with RCPT would count
                    // as a command.
                    continue;
                }
                const QByteArray verb = line.left(4).toUpper();
                if (verb == "RCPT") {
                    QString to = QString::fromLatin1(line.mid(line.indexOf(':') + 1)).trimmed();
                    if (to.startsWith('<') && to.endsWith('>'))
                        to = to.mid(1, to.size() - 2);
                    *recipients << to;
                    s->write("250 OK\r\n");
                } else if (verb == "DATA") {
                    *inData = true;
                    s->write("354 End data with <CR><LF>.<CR><LF>\r\n");
                } else if (verb == "QUIT") {
                    s->write("221 Bye\r\n");
                    s->disconnectFromHost();
                } else {
                    // Other commands, such as the greeting and the sender, are accepted without a
                    // look at them.
                    s->write("250 OK\r\n");
                }
            }
        });
        // In SMTP the server speaks first; a sender waits for this line before its first command.
        s->write("220 peer ready\r\n");
    }

    QTcpServer m_server;
    QHostAddress m_address;
};

// The window with both alert channels led to recorders, plus short ways to add an entry and to
// send an alert.
class Lists : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // The network messages go to a messenger that notes each computer it was started for.
        m_oldPath = qgetenv("PATH");
        const QString bin = sb.Root() + "/bin";
        // The script reads its input to the end, then appends its second argument as a line of its
        // own. The quotes around $2 keep outer spaces, which the tests compare. cat needs its full
        // path, because PATH holds nothing but this directory.
        Sandbox::WriteAll(bin + "/smbclient", QStringLiteral("#!/bin/sh\n/bin/cat > /dev/null\n"
                                                             "printf '%s\\n' \"$2\" >> \"%1\"\n")
                                                  .arg(messagedFile())
                                                  .toLocal8Bit());
        QFile::setPermissions(bin + "/smbclient", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // PATH is replaced, not extended, so an installed smbclient cannot be found by its name.
        qputenv("PATH", bin.toLocal8Bit());
    }
    void TearDown() override
    {
        // The environment belongs to the whole process, so the old path is put back for the tests
        // that follow.
        qputenv("PATH", m_oldPath);
        WindowTest::TearDown();
    }

    static QStringList entries(const QListWidget* l)
    {
        QStringList out;
        for (int i = 0; i < l->count(); ++i)
            out << l->item(i)->text();
        return out;
    }
    void add(const QString& text)
    {
        // setText goes round the key rules, so "pc1" stays in lower case here, where typing would
        // make it "PC1".
        ui->text(FormIndex::ComputerName)->setText(text);
        ui->click(ui->image2(FormIndex::AddComputer));
    }
    int duplicates() const
    {
        // Only a box with the right prompt, style and title counts, so a changed message shows as
        // a missing duplicate.
        int n = 0;
        for (const Box& b : boxes)
            if (b.prompt == "Duplicated record" && b.style == Vb::vbCritical && b.title == "Tavisent")
                ++n;
        return n;
    }

    // An outage's alert goes out now, by network message and by e-mail: it reads the lists as the
    // window holds them for it.
    void alert()
    {
        ui->check(FormIndex::NetSend)->setChecked(true);
        ui->check(FormIndex::SendEmail)->setChecked(true);
        ui->text(FormIndex::MailServer)->setText(mail.Host());
        ui->text(FormIndex::MailSender)->setText("monitor@example.org");
        // The alert is out once its log line is written, after every channel has answered.
        QSignalSpy logged(ui->alerts(), &AlertDispatcher::alertLogged);
        ui->alerts()->SendAlert();
        // The log line may already be written when SendAlert returns. Waiting then would be for a
        // second signal and would run into the time limit.
        if (logged.isEmpty()) {
            ASSERT_TRUE(logged.wait(10000));
        }
    }
    // The computers the alert's messages went to, once `count` have arrived, in alphabetical order:
    // the messengers run side by side.
    QStringList messaged(int count) const
    {
        QStringList names;
        const bool arrived = QTest::qWaitFor(
            [&] {
                names = QString::fromLocal8Bit(Sandbox::ReadAll(messagedFile())).split('\n');
                names.removeLast(); // after the last line's end
                // More names than asked for also end the wait. They stay in the result, so the
                // caller's comparison shows a message too many.
                return names.size() >= count;
            },
            5000);
        // Reported without ending the test, so the caller still compares the names that did
        // arrive.
        EXPECT_TRUE(arrived) << names.join('|').toStdString();
        names.sort();
        return names;
    }
    // Puts an expected list into the order messaged() uses, so a test can write the names in the
    // order it added them.
    static QStringList sorted(QStringList l)
    {
        l.sort();
        return l;
    }
    QString messagedFile() const { return sb.Root() + "/messaged.txt"; }

    static constexpr const char* kNoMailPort = "port 25 of a loopback address cannot be taken here";
    MailPeer mail;
    QByteArray m_oldPath;
};

// One key on one box. The combo text is what the box holds before the key, and a result of 0 means
// the key is swallowed.
struct KeyCase {
    const char* box; // "Text1(n)" or "Combo1(0)"
    int index;
    int typed;
    const char* comboText;
    int result;
};

} // namespace

TEST(KeyRules, EveryBoxByIndex)
{
    // The rows include the neighbours of each range: '/' and ':' lie just outside the digits, '{'
    // just after 'z' and '[' just after 'Z'. For the combo box outer spaces do not count, so a 5
    // after " 1 " passes as the second digit, while a 5 after "10" would be a third.
    const KeyCase rows[] = {
        // check interval: digits and backspace only
        {"Text1", 1, '0', "", '0'},
        {"Text1", 1, '9', "", '9'},
        {"Text1", 1, 8, "", 8},
        {"Text1", 1, 'a', "", 0},
        {"Text1", 1, '-', "", 0},
        {"Text1", 1, 13, "", 0},
        {"Text1", 1, ' ', "", 0},
        {"Text1", 1, '/', "", 0},
        {"Text1", 1, ':', "", 0},
        // computer name: lower case up
        {"Text1", 3, 'a', "", 'A'},
        {"Text1", 3, 'z', "", 'Z'},
        {"Text1", 3, 'Q', "", 'Q'},
        {"Text1", 3, '1', "", '1'},
        {"Text1", 3, '{', "", '{'},
        {"Text1", 3, 0xE9, "", 0xE9},
        // mail server and address: upper case down
        {"Text1", 5, 'A', "", 'a'},
        {"Text1", 5, 'Z', "", 'z'},
        {"Text1", 5, '@', "", '@'},
        {"Text1", 5, '[', "", '['},
        {"Text1", 7, 'M', "", 'm'},
        {"Text1", 7, 'm', "", 'm'},
        // no rule
        {"Text1", 0, 'a', "", 'a'},
        {"Text1", 2, 'x', "", 'x'},
        {"Text1", 6, 'B', "", 'B'},
        // performance interval: at most two digits, judged on the whole text
        {"Combo1", 0, '5', "", '5'},
        {"Combo1", 0, '5', "1", '5'},
        {"Combo1", 0, '5', " 1 ", '5'},
        {"Combo1", 0, '5', "10", 0},
        {"Combo1", 0, 8, "10", 8},
        {"Combo1", 0, 'a', "", 0},
        {"Combo1", 0, 13, "1", 0},
    };
    for (const KeyCase& r : rows) {
        SCOPED_TRACE(std::string(r.box) + "(" + std::to_string(r.index) + ") key " + std::to_string(r.typed) +
                     " over '" + r.comboText + "'");
        const KeyRules::Outcome o = std::string(r.box) == "Combo1"
                                        ? KeyRules::ComboKeyPress(int16_t(r.index), r.typed, r.comboText)
                                        : KeyRules::TextKeyPress(int16_t(r.index), r.typed);
        EXPECT_EQ(o.keyAscii, r.result);
        // The beep has to follow from the result alone, so no row needs a column of its own for
        // it.
        EXPECT_EQ(o.beep, r.result == 0) << "a swallowed key beeps, a passed one does not";
    }
}

TEST_F(Lists, TypedCharactersFollowEachBoxsRule)
{
    using namespace FormIndex;
    form->show();
    ui->text(ComputerName)->clear();
    ui->type(ui->text(ComputerName), "pc1");
    EXPECT_EQ(ui->text(ComputerName)->text(), "PC1");

    ui->text(MailServer)->clear();
    ui->type(ui->text(MailServer), "Mail.Example.COM");
    EXPECT_EQ(ui->text(MailServer)->text(), "mail.example.com");
    ui->text(EmailAddress)->clear();
    ui->type(ui->text(EmailAddress), "Ops@Example.org");
    EXPECT_EQ(ui->text(EmailAddress)->text(), "ops@example.org");
    EXPECT_EQ(beeps, 0);

    QLineEdit* minutes = ui->text(CheckMinutes);
    minutes->clear();
    ui->type(minutes, "a-");
    QTest::keyClick(minutes, Qt::Key_Return);
    // The 'a', the '-' and Return are refused with one beep apiece.
    EXPECT_EQ(beeps, 3);
    ui->type(minutes, "4");
    EXPECT_EQ(minutes->text(), "4");
    QTest::keyClick(minutes, Qt::Key_Backspace);
    EXPECT_EQ(minutes->text(), "");
    // Backspace arrives as character 8, which the digit rule lets through, so the count stays at
    // 3.
    EXPECT_EQ(beeps, 3);
}

TEST_F(Lists, DeleteAsX11SendsItEditsTheNumberBoxesWithoutABeep)
{
    form->show();
    for (QLineEdit* box : {ui->text(FormIndex::CheckMinutes), ui->combo()->lineEdit()}) {
        box->setText("12");
        // Delete takes the character after the cursor, so from the start "12" becomes "2".
        box->setCursorPosition(0);
        // X11 delivers Delete with the character 127.
        QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier, QString(QChar(127)));
        QApplication::sendEvent(box, &del);
        EXPECT_EQ(box->text(), "2");
    }
    EXPECT_EQ(beeps, 0);
}

TEST_F(Lists, CharactersBeyondOneByteAreRefusedByTheNumberBoxesWithTheBeep)
{
    form->show();
    // An Arabic-Indic three, a Euro sign and a character beyond the 16-bit range (two halves).
    const QStringList wide = {QString(QChar(0x0663)), QString(QChar(0x20AC)),
                              QString::fromUcs4(U"\U0001F600", 1)};
    for (QLineEdit* box : {ui->text(FormIndex::CheckMinutes), ui->combo()->lineEdit()}) {
        box->setText("1");
        // The cursor goes to the end with nothing selected, so a character let through by mistake
        // would be appended and seen.
        box->end(false);
        for (const QString& ch : wide) {
            QKeyEvent typed(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, ch);
            QApplication::sendEvent(box, &typed);
        }
        EXPECT_EQ(box->text(), "1");
    }
    // Two boxes with three characters make six beeps: the character stored as two halves is
    // refused once, not once per half.
    EXPECT_EQ(beeps, 6);
    // The case rules leave such a character as it was typed.
    QLineEdit* computer = ui->text(FormIndex::ComputerName);
    computer->clear();
    QKeyEvent euro(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(QChar(0x20AC)));
    QApplication::sendEvent(computer, &euro);
    EXPECT_EQ(computer->text(), QString(QChar(0x20AC)));
    EXPECT_EQ(beeps, 6);
}

TEST_F(Lists, ThePerformanceBoxRefusesAThirdDigitEvenOverASelection)
{
    form->show();
    QComboBox* combo = ui->combo();
    ASSERT_EQ(combo->currentText(), "10");
    // An ordinary edit would replace the selection and leave "5". The rule looks at the whole text
    // "10" instead, finds two digits and refuses a third.
    combo->lineEdit()->selectAll();
    ui->type(combo, "5");
    EXPECT_EQ(combo->currentText(), "10");
    EXPECT_EQ(beeps, 1);
    combo->setEditText("1");
    combo->lineEdit()->end(false);
    ui->type(combo, "5");
    EXPECT_EQ(combo->currentText(), "15");
    ui->type(combo, "x");
    EXPECT_EQ(combo->currentText(), "15");
    EXPECT_EQ(beeps, 2);
    // Keys that reach the combo's own line edit follow the same rule, once.
    ui->type(combo->lineEdit(), "7");
    EXPECT_EQ(combo->currentText(), "15");
    // One more beep, not two: the key is judged once, although the line edit sits inside the combo
    // box.
    EXPECT_EQ(beeps, 3);
    combo->setEditText("");
    ui->type(combo->lineEdit(), "3");
    EXPECT_EQ(combo->currentText(), "3");
    EXPECT_EQ(beeps, 3);
}

TEST_F(Lists, ShortcutsAndPastedTextAreNotChanged)
{
    form->show();
    QLineEdit* computer = ui->text(FormIndex::ComputerName);
    computer->clear();
    computer->insert("pc1"); // as a paste puts it in
    EXPECT_EQ(computer->text(), "pc1");
    QLineEdit* minutes = ui->text(FormIndex::CheckMinutes);
    minutes->setText("12");
    QTest::keyClick(minutes, Qt::Key_A, Qt::ControlModifier); // select all, not a typed 'a'
    EXPECT_EQ(beeps, 0);
    // The selection proves that the shortcut did its work, and was not just swallowed without a
    // beep.
    EXPECT_EQ(minutes->selectedText(), "12");
}

TEST_F(Lists, AddingRefusesATrimmedExactDuplicate)
{
    QListWidget* computers = ui->list(FormIndex::Computers);
    add("PC1");
    EXPECT_EQ(entries(computers), QStringList{"PC1"});
    EXPECT_EQ(ui->text(FormIndex::ComputerName)->text(), "") << "the entry box is emptied";
    add("PC1");
    EXPECT_EQ(duplicates(), 1);
    EXPECT_EQ(ui->text(FormIndex::ComputerName)->text(), "PC1") << "the entry box keeps a refused text";
    // Possible only because add() sets the text directly; typed letters would have become upper
    // case and made this a duplicate.
    add("pc1");
    EXPECT_EQ(entries(computers), QStringList({"PC1", "pc1"})) << "the comparison minds letter case";
    add("PC2");
    add(" PC2 ");
    EXPECT_EQ(duplicates(), 2) << "outer spaces are not compared";
    add(" PC3 ");
    EXPECT_EQ(entries(computers), QStringList({"PC1", "pc1", "PC2", " PC3 "})) << "stored with its spaces";
    add("   ");
    EXPECT_EQ(entries(computers).last(), "   ") << "spaces alone are not an empty box";
    // One space and the three spaces stored before are both empty once trimmed, so they count as
    // the same entry.
    add(" ");
    EXPECT_EQ(duplicates(), 3) << "a blank entry is already there";
}

TEST_F(Lists, TheNextAlertGoesToEveryComputerAddedAsItWasTyped)
{
    // Without a listening server the mail part of the alert could not be judged, so the test is
    // skipped.
    if (!mail.Listen())
        GTEST_SKIP() << kNoMailPort;
    for (const char* name : {"PC1", "pc1", "PC2", " PC3 ", "   "})
        add(QString::fromLatin1(name));
    alert();
    // Both sides are sorted, as the scripts finish in no fixed order. "PC1" and "pc1" are two
    // recipients, and the spaces arrive as stored.
    EXPECT_EQ(messaged(5), sorted({"PC1", "pc1", "PC2", " PC3 ", "   "}));
    EXPECT_TRUE(mail.messages.isEmpty()) << "no address, no e-mail";
}

TEST_F(Lists, AnEmptyBoxAddsNothingButTheAlertsTakeTheListsAsTheyAreAfterEveryClick)
{
    if (!mail.Listen())
        GTEST_SKIP() << kNoMailPort;
    // Entries that did not come through the images, as loaded ones do not.
    ui->list(FormIndex::Computers)->addItem("A");
    ui->list(FormIndex::Computers)->addItem("B,");
    ui->list(FormIndex::Addresses)->addItem("x@example.org");
    ui->text(FormIndex::ComputerName)->clear();
    ui->click(ui->image2(FormIndex::AddComputer));
    EXPECT_EQ(entries(ui->list(FormIndex::Computers)), QStringList({"A", "B,"}));
    EXPECT_TRUE(boxes.empty());
    // The click added nothing, yet the alert has to find the entries that were put straight into
    // the lists.
    alert();
    EXPECT_EQ(messaged(2), QStringList({"A", "B"})) << "an entry ending in a comma loses it";
    // One message with one recipient; the inner list holds the addresses of a single message.
    EXPECT_EQ(mail.messages, (QList<QStringList>{{"x@example.org"}}));
}

TEST_F(Lists, RemovingTakesTheSelectedEntryOnly)
{
    if (!mail.Listen())
        GTEST_SKIP() << kNoMailPort;
    QListWidget* addresses = ui->list(FormIndex::Addresses);
    QLabel* remove = ui->image2(FormIndex::RemoveAddress);
    for (const char* e : {"A", "B", "C"})
        addresses->addItem(e);
    ui->click(remove);
    EXPECT_EQ(entries(addresses), QStringList({"A", "B", "C"})) << "nothing selected, nothing removed";
    // Making the row current also selects it, and the selection is what the remove picture acts
    // on.
    addresses->setCurrentRow(1);
    ui->click(remove);
    EXPECT_EQ(entries(addresses), QStringList({"A", "C"}));
    ui->click(remove);
    EXPECT_EQ(entries(addresses), QStringList({"A", "C"})) << "nothing stays selected after a removal";
    alert();
    // Both remaining entries are recipients of one message, so an alert does not send a separate
    // e-mail to each.
    EXPECT_EQ(mail.messages, (QList<QStringList>{{"A", "C"}}));

    for (int i = 0; i < 2; ++i) {
        addresses->setCurrentRow(0);
        ui->click(remove);
    }
    EXPECT_EQ(entries(addresses), QStringList());
    alert();
    // The count is still that of the first alert, so the second one added nothing.
    EXPECT_EQ(mail.messages.size(), 1) << "an empty list sends no e-mail";
    EXPECT_TRUE(boxes.empty()) << "no confirmation is asked";
}

TEST_F(Lists, TheImagesStayUsableWhileAJobRunsAndTakeMouseClicks)
{
    if (!mail.Listen())
        GTEST_SKIP() << kNoMailPort;
    using namespace FormIndex;
    form->show();
    QListWidget* computers = ui->list(Computers);
    computers->addItem("OLD");
    computers->setCurrentRow(0);
    ui->text(ComputerName)->setText("NEW");
    // Locked as a running job locks them.
    for (QWidget* w : {static_cast<QWidget*>(ui->text(ComputerName)), static_cast<QWidget*>(computers)})
        w->setEnabled(false);
    // The box and the list are disabled now, but the pictures are not, so their clicks still have
    // to work.
    ui->click(ui->image2(AddComputer));
    EXPECT_EQ(entries(computers), QStringList({"OLD", "NEW"}));
    // Selects "OLD" anew, so the removal does not depend on what the add left selected.
    computers->setCurrentRow(0);
    ui->click(ui->image2(RemoveComputer));
    EXPECT_EQ(entries(computers), QStringList{"NEW"});

    ui->text(EmailAddress)->setText("a@example.org");
    ui->click(ui->image2(AddAddress));
    alert();
    // "OLD" is gone and "NEW" is there, so the alert used the lists as the clicks left them
    // although they were locked.
    EXPECT_EQ(messaged(1), QStringList{"NEW"});
    EXPECT_EQ(mail.messages, (QList<QStringList>{{"a@example.org"}}));
}

TEST_F(Lists, ImagesHaveTheirTipsPlacesAndPictures)
{
    const char* tips[] = {"Add computer name to the list", "Remove computer name from the list",
                          "Add e-mail to the list", "Remove e-mail from the list"};
    const int tops[] = {3090, 3480, 4875, 5280};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(ui->image2(i)->toolTip(), tips[i]);
        // The tops are in twips, 15 to the pixel; doubling and adding 15 before dividing by 30
        // rounds to the nearest pixel. 3090 gives 6195 / 30 = 206.
        EXPECT_EQ(ui->image2(i)->geometry(), QRect(120, (tops[i] * 2 + 15) / 30, 32, 32));
        EXPECT_FALSE(ui->image2(i)->pixmap().isNull());
    }
    QStringList captions;
    // Caption and place are joined into one text and sorted below, so the check does not depend on
    // the order in which the labels were created.
    for (QLabel* l : form->findChildren<QLabel*>())
        if (l->text() == "Add to List" || l->text() == "Remove")
            captions << QStringLiteral("%1@%2,%3").arg(l->text()).arg(l->x()).arg(l->y());
    captions.sort();
    EXPECT_EQ(captions,
              QStringList({"Add to List@64,215", "Add to List@64,333", "Remove@64,240", "Remove@64,359"}));
}
