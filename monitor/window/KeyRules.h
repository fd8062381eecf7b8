#pragma once

#include <QString>
#include <cstdint>

// What the boxes do with a typed character. A result of 0 swallows the key.
namespace KeyRules
{

struct Outcome {
    int keyAscii;
    bool beep;
};

// The Text1 array by index: 1 digits and backspace only; 3 upper case; 5 and 7 lower case.
Outcome TextKeyPress(int16_t index, int keyAscii);
// Combo1(0): backspace, and a digit while the trimmed text holds at most one character.
Outcome ComboKeyPress(int16_t index, int keyAscii, const QString& currentText);

} // namespace KeyRules
