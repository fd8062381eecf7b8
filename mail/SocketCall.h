#pragma once

#include "PlatformError.h"

#include <QString>
#include <utility>

// The result of a call into the socket layer: it went through, or why not. The socket refuses a
// call it cannot make at once by throwing; the mail sender turns that into this value right at the
// call and decides there what the failure means for the session.
struct SocketOutcome {
    bool ok = true;
    QString why;
};

template <typename Call> SocketOutcome SocketCall(Call&& call)
{
    try {
        std::forward<Call>(call)();
        return {};
    } catch (const PlatformError& e) {
        return {false, e.Description()};
    }
}
