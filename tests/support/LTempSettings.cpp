/*
 * Redirects two environment variables into a temporary folder and puts them back on destruction.
 * The environment belongs to the whole process, so overlapping instances must end in reverse
 * order.
 */
#include "support/LTempSettings.h"

#include <cstdlib>

namespace sonetto::test {

namespace {
void Remember(const char* name, bool& had, std::string& old) {
    const char* value = std::getenv(name);
    // Tells an unset variable from an empty one, so Restore can unset it again.
    had = value != nullptr;
    if (value)
        old = value;
}

void Restore(const char* name, bool had, const std::string& old) {
    if (had)
        setenv(name, old.c_str(), 1);
    else
        unsetenv(name);
}
} // namespace

LTempSettings::LTempSettings() {
    Remember("XDG_CONFIG_HOME", m_hadConfig, m_oldConfig);
    Remember("XDG_DATA_HOME", m_hadData, m_oldData);
    setenv("XDG_CONFIG_HOME", ConfigHome().c_str(), 1);
    setenv("XDG_DATA_HOME", DataHome().c_str(), 1);
}

LTempSettings::~LTempSettings() {
    // Runs before the folder member is destroyed, so the variables stop naming it before it is
    // removed.
    Restore("XDG_CONFIG_HOME", m_hadConfig, m_oldConfig);
    Restore("XDG_DATA_HOME", m_hadData, m_oldData);
}

} // namespace sonetto::test
