#pragma once

#include "platform/core/Result.h"
#include "platform/interfaces/PlatformError.h"

#include <type_traits>
#include <utility>

// A component raises its error (PlatformError, with the Err number its callers test for); a part
// takes it as a value here, right where it calls the component, and decides there what it means. Any
// other exception is no component's word and goes on up.
template <typename Call> Result<std::invoke_result_t<Call>> ComponentCall(Call&& call)
{
    try {
        if constexpr (std::is_void_v<std::invoke_result_t<Call>>) {
            std::forward<Call>(call)();
            return {};
        } else {
            return std::forward<Call>(call)();
        }
    } catch (const PlatformError& e) {
        return Failure{e.Description(), e.Number()};
    }
}
