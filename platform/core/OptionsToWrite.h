#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <functional>
#include <optional>

// Which of a group of option keys go into the settings file. A user who never chose any of them
// keeps the file byte for byte: a group none of whose keys is chosen or stored is not written at
// all. Once the group is written, its keys are written too, except a key that came later: that one
// is written only once it is chosen or is stored already.

// A key's stored text, or nothing when the key is absent (an empty text is a stored value).
using StoredOptionText = std::function<std::optional<QString>(const QString& key)>;

struct OptionText {
    QString key;
    QString text;
    bool chosen = false;         // the value is not the default
    bool onlyOnceChosen = false; // a later key: absent from the file until it is chosen
};

// The keys and texts to write, in the group's order; empty when nothing is to be written.
QList<QPair<QString, QString>> OptionTextsToWrite(const QList<OptionText>& group,
                                                  const StoredOptionText& stored);

// The program's "Options" section of the settings store: a key's stored text there, and the texts
// saved there (Settings().Flush writes the file).
std::optional<QString> StoredOption(const QString& key);
void SaveOptionTexts(const QList<QPair<QString, QString>>& texts);

// Says once on the terminal that the stored text of `key` is not understood, and what is used in its
// place: "the setting Key=\"text\" in [Options] is not understood; <used> is used instead".
void SayOptionNotUnderstood(const QString& key, const QString& stored, const QString& used);
// The same for a key of another section of the program's settings file.
void SaySettingNotUnderstood(const QString& section, const QString& key, const QString& stored,
                             const QString& used);
