#pragma once
// Passwords kept in the desktop's Secret Service (GNOME Keyring, KWallet) through libsecret, under
// the service ("smtp", "ftp"), the server and the user name. Where no Secret Service runs (no
// session bus, or nobody answers on it) nothing is stored: the password is asked for each time it
// is needed, and never written anywhere in the clear.

#include <optional>
#include <string>
#include <string_view>

namespace sonetto {

class LSecretStore {
public:
    // True when a Secret Service answers.
    static bool IsAvailable();
    // The stored password; nothing when there is none or no Secret Service.
    static std::optional<std::string> Lookup(std::string_view service, std::string_view server,
                                             std::string_view user);
    // Stores (or replaces) a password; false when there is no Secret Service or it refused.
    static bool Store(std::string_view service, std::string_view server, std::string_view user,
                      std::string_view password);
    // Removes a stored password; true when none is left.
    static bool Clear(std::string_view service, std::string_view server, std::string_view user);
};

} // namespace sonetto
