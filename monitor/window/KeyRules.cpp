/*
 * Stateless rules that map a box index and a typed character to the character to keep, or to 0
 * with a beep when it is refused.
 */
#include "monitor/window/KeyRules.h"
#include "platform/core/TextRules.h"

namespace KeyRules
{

namespace
{
constexpr int kBackspace = 8;
bool isDigit(int c)
{
    return c >= '0' && c <= '9';
}
} // namespace

Outcome TextKeyPress(int16_t index, int keyAscii)
{
    switch (index) {
    case 1:
        if (keyAscii == kBackspace || isDigit(keyAscii))
            return {keyAscii, false};
        return {0, true};
    case 3:
        // Only a to z change: 'a' (97) becomes 'A' (65), while an accented letter passes as typed.
        if (keyAscii >= 'a' && keyAscii <= 'z')
            return {keyAscii - 32, false};
        return {keyAscii, false};
    case 5:
    case 7:
        if (keyAscii >= 'A' && keyAscii <= 'Z')
            return {keyAscii + 32, false};
        return {keyAscii, false};
    default:
        return {keyAscii, false};
    }
}

Outcome ComboKeyPress(int16_t index, int keyAscii, const QString& currentText)
{
    if (index != 0 || keyAscii == kBackspace)
        return {keyAscii, false};
    // The whole current text counts, even when the key would replace a selection.
    if (isDigit(keyAscii) && TextRules::TrimBlanks(currentText).size() <= 1)
        return {keyAscii, false};
    // A digit typed after "5" was let through above; after "59" it ends here.
    return {0, true};
}

} // namespace KeyRules
