#pragma once

#include <QString>
#include <functional>

// How the mail sender tells the person what went wrong, without knowing how it is shown: the
// monitor's window fills this with its modal message box, tests record what they are told.
enum class MailIcon { None, Information };

// `title` empty: the program's own title.
using MailReporter = std::function<void(const QString& text, MailIcon icon, const QString& title)>;
