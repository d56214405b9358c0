#pragma once
// Points the settings store and the data folders at a fresh temporary folder while it lives
// (XDG_CONFIG_HOME and XDG_DATA_HOME), so no test reads or changes the user's own settings.

#include <string>

#include "support/LTempDir.h"

namespace sonetto::test {

class LTempSettings {
public:
    LTempSettings();
    ~LTempSettings();
    LTempSettings(const LTempSettings&) = delete;
    LTempSettings& operator=(const LTempSettings&) = delete;

    const std::string& Root() const { return m_dir.Path(); }
    std::string ConfigHome() const { return m_dir.File("config"); }
    std::string DataHome() const { return m_dir.File("data"); }
    // Where the settings file must be: "$XDG_CONFIG_HOME/Halvorn Sonics/Sonetto/settings.ini".
    std::string SettingsFolder() const { return ConfigHome() + "/Halvorn Sonics/Sonetto"; }
    std::string SettingsFile() const { return SettingsFolder() + "/settings.ini"; }

private:
    LTempDir m_dir;
    bool m_hadConfig = false;
    bool m_hadData = false;
    std::string m_oldConfig;
    std::string m_oldData;
};

} // namespace sonetto::test
