/*
 * Files, finds and removes passwords through libsecret's blocking calls, using one schema with
 * three text attributes. Store, Lookup and Clear first test the session bus, then turn their
 * arguments into C strings and call the library; no state of their own is kept between calls.
 * Library errors are traced and come back as an empty or false result. IsAvailable goes one step
 * further than the others and opens a session with the Secret Service.
 */
#include "net/LSecretStore.h"

#include <libsecret/secret.h>

#include "base/LTrace.h"

namespace sonetto {

namespace {

// The schema's name is matched along with the attributes, so changing the name or an attribute key
// would leave passwords already stored out of reach. The entry with the null name ends the
// attribute table.
const SecretSchema* Schema() {
    static const SecretSchema schema = {"com.halvornsonics.Sonetto.Password",
                                        SECRET_SCHEMA_NONE,
                                        {
                                            {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                            {"server", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                            {"user", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                            {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
                                        },
                                        0,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr};
    return &schema;
}

// The session bus, with its exit-on-close turned off: GLib's shared bus ends the whole program
// when the bus goes away, and a keyring daemon that stops must not take the editor with it.
bool SessionBusAnswers() {
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!bus) {
        LTRACE("LSecretStore no session bus: %s", error ? error->message : "");
        g_clear_error(&error);
        return false;
    }
    // The connection is shared by the whole process, so the flag also holds for its other users.
    // The unref below gives back this function's reference only.
    g_dbus_connection_set_exit_on_close(bus, FALSE);
    const bool open = !g_dbus_connection_is_closed(bus);
    g_object_unref(bus);
    return open;
}

// libsecret takes zero-terminated strings, which a string_view does not promise.
std::string Text(std::string_view text) {
    return std::string(text);
}

} // namespace

bool LSecretStore::IsAvailable() {
    if (!SessionBusAnswers())
        return false;
    GError* error = nullptr;
    SecretService* service = secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &error);
    if (!service) {
        LTRACE("LSecretStore no Secret Service: %s", error ? error->message : "");
        g_clear_error(&error);
        return false;
    }
    g_object_unref(service);
    return true;
}

std::optional<std::string> LSecretStore::Lookup(std::string_view service, std::string_view server,
                                                std::string_view user) {
    if (!SessionBusAnswers())
        return std::nullopt;
    GError* error = nullptr;
    const std::string s = Text(service), h = Text(server), u = Text(user);
    // The attribute pairs are variadic: their names must be those of the schema, and nullptr must
    // end the list. Null without an error means that no entry matches.
    gchar* found = secret_password_lookup_sync(Schema(), nullptr, &error, "service", s.c_str(),
                                               "server", h.c_str(), "user", u.c_str(), nullptr);
    if (error) {
        LTRACE("LSecretStore::Lookup %s", error->message);
        g_clear_error(&error);
    }
    if (!found)
        return std::nullopt;
    std::string password(found);
    // libsecret's own free call also wipes the buffer.
    secret_password_free(found);
    return password;
}

bool LSecretStore::Store(std::string_view service, std::string_view server, std::string_view user,
                         std::string_view password) {
    if (!SessionBusAnswers())
        return false;
    GError* error = nullptr;
    const std::string s = Text(service), h = Text(server), u = Text(user), p = Text(password);
    // The label is what a keyring manager shows; lookups do not use it.
    const std::string label = "Sonetto " + s + " password for " + u + " on " + h;
    // An entry with the same three attributes is replaced, so no duplicates build up.
    const gboolean stored = secret_password_store_sync(
        Schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), p.c_str(), nullptr, &error, "service",
        s.c_str(), "server", h.c_str(), "user", u.c_str(), nullptr);
    if (error) {
        LTRACE("LSecretStore::Store %s", error->message);
        g_clear_error(&error);
    }
    return stored;
}

bool LSecretStore::Clear(std::string_view service, std::string_view server, std::string_view user) {
    if (!SessionBusAnswers())
        return true;
    GError* error = nullptr;
    const std::string s = Text(service), h = Text(server), u = Text(user);
    // The call's own result is not used: it is also false when nothing matched, which counts as
    // success here.
    secret_password_clear_sync(Schema(), nullptr, &error, "service", s.c_str(), "server", h.c_str(),
                               "user", u.c_str(), nullptr);
    if (error) {
        LTRACE("LSecretStore::Clear %s", error->message);
        g_clear_error(&error);
        return false;
    }
    return true;
}

} // namespace sonetto
