/*
 * Remembers each text for the whole run and passes only new ones on.
 */
#include "platform/core/DiagnosticOnce.h"

#include "platform/interfaces/Diagnostics.h"

#include <QSet>

void DiagnosticOnce(const QString& text)
{
    static QSet<QString> said;
    if (said.contains(text))
        return;
    said.insert(text);
    Diagnostic(text);
}
