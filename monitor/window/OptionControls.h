#pragma once

#include "monitor/settings/OptionKeys.h"

#include <QWidget>

// The dialog's side of an option key table: each row's control, found by the object name the row
// gives, shows the row's field and gives it back. A row whose control is missing or of another kind
// is a fault of the table and stops a debug build.
namespace OptionControls
{

struct Shown {
    bool flag = false;
    int number = 0;
    double decimal = 0;
    QString text;
};
// One control: what the row's kind shows in it, and what it shows now.
void Show(QWidget* control, OptionKind kind, const Shown& value);
Shown Read(const QWidget* control, OptionKind kind);
QWidget* Control(const QWidget* root, const char* name);

} // namespace OptionControls

// Fills the controls under `root` from the options, row by row.
template <class O> void ShowOptions(const std::vector<OptionKey<O>>& table, const O& o, QWidget* root)
{
    using K = OptionKey<O>;
    for (const K& row : table) {
        OptionControls::Shown v;
        switch (row.kind) {
        case K::Flag:
            v.flag = o.*row.flag;
            break;
        case K::Number:
            v.number = o.*row.number;
            break;
        case K::Decimal:
            v.decimal = o.*row.decimal;
            break;
        case K::Word:
            v.text = row.wordOf(o);
            break;
        case K::Text:
            v.text = o.*row.text;
            break;
        }
        OptionControls::Show(OptionControls::Control(root, row.control), row.kind, v);
    }
}

// The options as the controls under `root` show them; a field without a row keeps its default.
template <class O> O ShownOptions(const std::vector<OptionKey<O>>& table, const QWidget* root)
{
    using K = OptionKey<O>;
    O o;
    for (const K& row : table) {
        const OptionControls::Shown v =
            OptionControls::Read(OptionControls::Control(root, row.control), row.kind);
        switch (row.kind) {
        case K::Flag:
            o.*row.flag = v.flag;
            break;
        case K::Number:
            o.*row.number = v.number;
            break;
        case K::Decimal:
            o.*row.decimal = v.decimal;
            break;
        case K::Word:
            row.setWord(o, v.text);
            break;
        case K::Text:
            o.*row.text = row.trimmed ? v.text.trimmed() : v.text;
            break;
        }
    }
    return o;
}
