#pragma once

#include "platform/core/OptionsToWrite.h"
#include "platform/core/Result.h"

#include <QList>
#include <QPair>
#include <QString>
#include <algorithm>
#include <optional>
#include <vector>

// How a stored option's text is read and written, and the control that shows it; the same for every
// table, so the dialog's side (OptionControls) knows the kinds without knowing the options.
enum class OptionKind {
    Flag,    // 1 or 0; any other text reads as the default; a check box
    Number,  // a whole number in [low, high]; one outside is clamped in, or is the default; a spin box
    Decimal, // a number in [low, high], one above brought down to high; six digits; a decimal spin box
    Word,    // one of a few words (any case); another word is the default; a combo box of the words
    Text,    // a text as it stands (trimmed where said); a line
};

// One stored option of the "Options" section: its key, the field of the options it fills, how its
// text is read and written, and the dialog control (by object name) that shows and edits it. Its
// default is the field's in Options{}: an absent or unreadable text leaves it, and a value still at it
// is not "chosen". Every group of options (alert, page checks, outbound) is one table of these rows.
template <class Options> struct OptionKey {
    using Kind = OptionKind;
    using enum OptionKind;
    enum Written {
        Always,     // written whenever the section is
        OnceChosen, // only once it leaves its default or is stored already (a key that came later)
        WithGroup,  // with its whole table, once any row of it leaves its default or is stored already
    };

    const char* key;
    Kind kind;
    const char* control; // the dialog control's object name
    Written written = Always;
    bool Options::*flag = nullptr;      // Flag
    int Options::*number = nullptr;     // Number
    double Options::*decimal = nullptr; // Decimal
    int low = 0;
    int high = 0;
    bool clamped = true;              // Number: outside [low, high] clamped (else the default)
    QString Options::*text = nullptr; // Text
    bool trimmed = false;             // Text: blanks at either end dropped, read and shown
    // Word: the field's word, and the field set from a word (a word not its own leaves it).
    QString (*wordOf)(const Options&) = nullptr;
    void (*setWord)(Options&, const QString&) = nullptr;
};

namespace OptionKeyTexts
{

std::optional<int> WholeNumber(const std::optional<QString>& text);
// Only the 0 and 1 the dialog writes count; anything else is the fallback.
bool Flag(const std::optional<QString>& text, bool fallback);
QString FlagText(bool on);
std::optional<double> Decimal(const std::optional<QString>& text);
QString DecimalText(double value);

} // namespace OptionKeyTexts

// A row's text for the options' field.
template <class O> QString OptionKeyText(const OptionKey<O>& row, const O& o)
{
    using K = OptionKey<O>;
    switch (row.kind) {
    case K::Flag:
        return OptionKeyTexts::FlagText(o.*row.flag);
    case K::Number:
        return QString::number(o.*row.number);
    case K::Decimal:
        return OptionKeyTexts::DecimalText(o.*row.decimal);
    case K::Word:
        return row.wordOf(o);
    case K::Text:
        break;
    }
    return o.*row.text;
}

// The row's field read from its stored text; an absent text leaves the field as it is. A text not
// understood leaves it too, or is brought to the nearer end of its range, and is said once with its
// key and what stands in (SayOptionNotUnderstood).
template <class O> void ReadOptionKey(const OptionKey<O>& row, const std::optional<QString>& stored, O& o)
{
    using K = OptionKey<O>;
    if (!stored)
        return;
    const QString key = QLatin1String(row.key);
    switch (row.kind) {
    case K::Flag:
        if (const auto v = OptionKeyTexts::WholeNumber(stored); v && (*v == 0 || *v == 1))
            o.*row.flag = *v == 1;
        else
            SayOptionNotUnderstood(key, *stored, OptionKeyTexts::FlagText(o.*row.flag));
        return;
    case K::Number:
        if (const auto n = OptionKeyTexts::WholeNumber(stored); n && *n >= row.low && *n <= row.high) {
            o.*row.number = *n;
        } else {
            if (n && row.clamped)
                o.*row.number = std::clamp(*n, row.low, row.high);
            SayOptionNotUnderstood(key, *stored, QString::number(o.*row.number));
        }
        return;
    case K::Decimal:
        if (const auto v = OptionKeyTexts::Decimal(stored); v && *v >= row.low && *v <= row.high) {
            o.*row.decimal = *v;
        } else {
            if (v && *v > row.high)
                o.*row.decimal = row.high;
            SayOptionNotUnderstood(key, *stored, OptionKeyTexts::DecimalText(o.*row.decimal));
        }
        return;
    case K::Word:
        row.setWord(o, *stored);
        if (row.wordOf(o).compare(stored->trimmed(), Qt::CaseInsensitive) != 0)
            SayOptionNotUnderstood(key, *stored, row.wordOf(o));
        return;
    case K::Text:
        o.*row.text = row.trimmed ? stored->trimmed() : *stored;
        return;
    }
}

// The options from their stored texts, row by row of the table; `stored` gives a key's text or nothing
// when the key is absent.
template <class O> O OptionsFromTexts(const std::vector<OptionKey<O>>& table, const StoredOptionText& stored)
{
    O o;
    for (const OptionKey<O>& row : table)
        ReadOptionKey(row, stored(QLatin1String(row.key)), o);
    return o;
}

// Every key's text, in the table's order.
template <class O>
QList<QPair<QString, QString>> OptionsTexts(const std::vector<OptionKey<O>>& table, const O& o)
{
    QList<QPair<QString, QString>> texts;
    for (const OptionKey<O>& row : table)
        texts.append({QLatin1String(row.key), OptionKeyText(row, o)});
    return texts;
}

// The keys and texts to write: a user who never chose anything keeps the file as it was.
template <class O>
QList<QPair<QString, QString>> OptionTextsToWrite(const std::vector<OptionKey<O>>& table, const O& o,
                                                  const StoredOptionText& stored)
{
    const O defaults;
    const bool groupChosen = !(o == defaults);
    QList<OptionText> group;
    for (const OptionKey<O>& row : table) {
        const QString text = OptionKeyText(row, o);
        const bool chosen =
            row.written == OptionKey<O>::WithGroup ? groupChosen : text != OptionKeyText(row, defaults);
        group.append({QLatin1String(row.key), text, chosen, row.written == OptionKey<O>::OnceChosen});
    }
    return OptionTextsToWrite(group, stored);
}

// The options of the settings store's "Options" section, and saving them (the file is written).
template <class O> O LoadOptions(const std::vector<OptionKey<O>>& table)
{
    return OptionsFromTexts(table, StoredOption);
}
Result<void> FlushOptionTexts(const QList<QPair<QString, QString>>& texts);
template <class O> Result<void> SaveOptions(const std::vector<OptionKey<O>>& table, const O& o)
{
    return FlushOptionTexts(OptionTextsToWrite(table, o, StoredOption));
}
