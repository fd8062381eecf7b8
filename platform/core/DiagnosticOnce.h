#pragma once

#include <QString>

// Diagnostic(), but a text already said is not said again: for what is found again at each reading
// (a folder passed over, a setting not understood), which the terminal needs to hear once.
void DiagnosticOnce(const QString& text);
