#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

// Why something was not done, in words the person who reads it can act on.
struct Failure {
    QString why;
    // The Err number of an error a component raised (see PlatformError); none for a failure the
    // program found itself.
    std::optional<int32_t> number = std::nullopt;
};

// A value, or why there is none. A part hands it back up to the one that decides who hears of a
// failure, once: the person in a box, or the terminal through Diagnostic().
template <typename T> class [[nodiscard]] Result
{
    // A Result<bool> would read two ways in a condition; name the two answers instead.
    static_assert(!std::is_same_v<T, bool> && !std::is_reference_v<T>);

public:
    Result(T value) : m_value(std::in_place_index<0>, std::move(value)) {}
    Result(Failure failure) : m_value(std::in_place_index<1>, std::move(failure)) {}

    bool ok() const { return m_value.index() == 0; }
    explicit operator bool() const { return ok(); }

    // Only when ok().
    T& value() & { return std::get<0>(m_value); }
    const T& value() const& { return std::get<0>(m_value); }
    T&& value() && { return std::get<0>(std::move(m_value)); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    // Empty when there is a value.
    QString why() const { return ok() ? QString() : std::get<1>(m_value).why; }
    std::optional<int32_t> number() const { return ok() ? std::nullopt : std::get<1>(m_value).number; }
    // Only when !ok(): the failure, to hand on up as it is.
    const Failure& failure() const { return std::get<1>(m_value); }

private:
    std::variant<T, Failure> m_value;
};

// Whether something was done, and why not.
template <> class [[nodiscard]] Result<void>
{
public:
    Result() = default;
    Result(Failure failure) : m_failure(std::move(failure)) {}

    bool ok() const { return !m_failure.has_value(); }
    explicit operator bool() const { return ok(); }

    // Empty when it was done.
    QString why() const { return m_failure ? m_failure->why : QString(); }
    std::optional<int32_t> number() const { return m_failure ? m_failure->number : std::nullopt; }
    // Only when !ok(): the failure, to hand on up as it is.
    const Failure& failure() const { return *m_failure; }

private:
    std::optional<Failure> m_failure;
};
