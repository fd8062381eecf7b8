#pragma once

#include <QString>
#include <QStringList>

class QComboBox;
class QLabel;
class QListWidget;
class QWidget;

// Small pieces the window's parts share when they build and read their controls.

// A transparent caption in the highlight-text colour at a place given in twips.
QLabel* MakeCaption(QWidget* parent, const QString& text, int left, int top, bool bold = false);

// Makes a combo box editable as setEditable(true) does, without making its drop-down list before the
// list is first opened: that list is a window of its own, built with its view, its delegate and its
// scrollers, and setEditable builds it at once.
void MakeEditable(QComboBox* combo);

// The entries of a list box, in list order.
QStringList ListEntries(const QListWidget* list);
