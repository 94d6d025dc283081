// An environment variable set, emptied or unset for as long as this lives, for tests of
// what the program makes of its environment; child processes started meanwhile inherit it.
#pragma once

#include <optional>

#include <QByteArray>
#include <QtGlobal>

namespace varnholt::test {

// Sets or removes an environment variable for as long as it lives.
class EnvironmentValue {
public:
    EnvironmentValue(const char* name, const std::optional<QByteArray>& value)
        : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name))
    {
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    }
    ~EnvironmentValue()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }
    EnvironmentValue(const EnvironmentValue&) = delete;
    EnvironmentValue& operator=(const EnvironmentValue&) = delete;

private:
    const char* m_name;
    bool m_had;
    QByteArray m_old;
};

} // namespace varnholt::test
