#pragma once

#include <QString>

namespace modGeneral
{

// The logged-on user's name, or the empty text when the system cannot give it.
QString GetCurrentUserName();

} // namespace modGeneral
