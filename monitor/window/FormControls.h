#pragma once

#include <QString>
#include <QStringList>

class QLabel;
class QListWidget;
class QWidget;

// Small pieces the window's parts share when they build and read their controls.

// A transparent caption in the highlight-text colour at a place given in twips.
QLabel* MakeCaption(QWidget* parent, const QString& text, int left, int top, bool bold = false);

// The entries of a list box, in list order.
QStringList ListEntries(const QListWidget* list);
