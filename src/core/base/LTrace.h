#pragma once
// The diagnostic trace. Texts name the failing place ("LClass::Method what went wrong") and are
// meant for developers, never for the user. A release build compiles them away; otherwise they go
// to standard error when SONETTO_TRACE is set in the environment, and to a hook when one is set
// (tests use the hook to see which diagnostic a call produced).

#include <functional>
#include <string_view>

namespace sonetto {

using LTraceHook = std::function<void(std::string_view)>;

// Installs a hook that receives every trace text; an empty hook removes it. Returns the old hook.
LTraceHook LTraceSetHook(LTraceHook hook);

// printf-style; the text is cut at 1024 characters.
void LTraceWrite(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace sonetto

#ifdef SONETTO_NO_TRACE
// Compiled away, but the arguments still count as used, so a value computed only for a
// diagnostic does not become a warning in release builds.
#define LTRACE(...)                                                                                \
    do {                                                                                           \
        if (false)                                                                                 \
            ::sonetto::LTraceWrite(__VA_ARGS__);                                                   \
    } while (0)
#else
#define LTRACE(...) ::sonetto::LTraceWrite(__VA_ARGS__)
#endif
