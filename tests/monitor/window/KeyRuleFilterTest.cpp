#include "monitor/window/KeyRuleFilter.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

// The filter between the keyboard and a box, with handlers of the tests' own: which keys reach the
// handler, and what the box receives when the handler replaces or swallows a character.

namespace
{

class KeyRuleFilterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        box = std::make_unique<QLineEdit>();
        filter = std::make_unique<KeyRuleFilter>(nullptr);
        filter->Watch(box.get(), [this](int& KeyAscii) {
            seen.push_back(KeyAscii);
            if (KeyAscii >= 'a' && KeyAscii <= 'z')
                KeyAscii -= 32;
            else if (KeyAscii == '#')
                KeyAscii = 0;
        });
    }
    // A key as the desktop delivers it, with the text it carries.
    void press(Qt::Key key, const QString& text, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QKeyEvent e(QEvent::KeyPress, key, mods, text);
        QCoreApplication::sendEvent(box.get(), &e);
    }

    std::unique_ptr<QLineEdit> box;
    std::unique_ptr<KeyRuleFilter> filter;
    std::vector<int> seen;
};

TEST_F(KeyRuleFilterTest, TheBoxReceivesTheReplacedCharacter)
{
    press(Qt::Key_A, "a");
    press(Qt::Key_1, "1");
    EXPECT_EQ(box->text(), "A1");
    EXPECT_EQ(seen, (std::vector<int>{'a', '1'}));
}

TEST_F(KeyRuleFilterTest, ZeroSwallowsTheCharacter)
{
    press(Qt::Key_NumberSign, "#");
    EXPECT_EQ(box->text(), "");
}

TEST_F(KeyRuleFilterTest, KeysWithoutATypedCharacterPassTheHandlerBy)
{
    box->setText("ab");
    press(Qt::Key_Left, QString());
    press(Qt::Key_Delete, QString(QChar(127)));
    press(Qt::Key_Tab, "\t");
    QGuiApplication::clipboard()->setText("xyz");
    press(Qt::Key_V, "\x16", Qt::ControlModifier);
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(box->text(), "axyz") << "Delete took the b, the paste came in as it was";
}

TEST_F(KeyRuleFilterTest, ACharacterBeyondTheSixteenBitRangeIsOneTypedCharacter)
{
    const QString smile = QString::fromUcs4(U"\U0001F600");
    press(Qt::Key_unknown, smile);
    EXPECT_EQ(seen, (std::vector<int>{0x1F600}));
    EXPECT_EQ(box->text(), smile);
}

TEST_F(KeyRuleFilterTest, AnUnwatchedBoxTypesAsItIs)
{
    QLineEdit other;
    QKeyEvent e(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
    QCoreApplication::sendEvent(&other, &e);
    EXPECT_EQ(other.text(), "a");
    EXPECT_TRUE(seen.empty());
}

} // namespace
