#pragma once

#include <QByteArray>
#include <QtGlobal>

// The environment variable set for the life of the object, and put back afterwards.
class EnvironmentVariable
{
public:
    EnvironmentVariable(const char* name, const QByteArray& value) : m_name(name), m_old(qgetenv(name))
    {
        m_was = qEnvironmentVariableIsSet(name);
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    ~EnvironmentVariable()
    {
        if (m_was)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    const char* m_name;
    QByteArray m_old;
    bool m_was = false;
};
