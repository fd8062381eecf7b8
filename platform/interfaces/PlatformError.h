#pragma once

#include <QString>
#include <cstdint>
#include <stdexcept>

// The one form in which a platform call that fails at once reports back: the error's number (the
// Windows number where callers test for one) and a description a person can act on. Callers decide
// whether to show, ignore or retry.
class PlatformError : public std::runtime_error
{
public:
    PlatformError(int32_t number, const QString& description)
        : std::runtime_error(description.toStdString()), m_number(number), m_description(description)
    {
    }

    int32_t Number() const noexcept { return m_number; }
    const QString& Description() const noexcept { return m_description; }

private:
    int32_t m_number;
    QString m_description;
};
