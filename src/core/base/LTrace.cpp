#include "base/LTrace.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace sonetto {

namespace {
std::mutex g_traceLock;
LTraceHook g_traceHook;

bool TraceToStderr() {
    static const bool enabled = std::getenv("SONETTO_TRACE") != nullptr;
    return enabled;
}
} // namespace

LTraceHook LTraceSetHook(LTraceHook hook) {
    std::lock_guard lock(g_traceLock);
    std::swap(hook, g_traceHook);
    return hook;
}

void LTraceWrite(const char* format, ...) {
    // A diagnostic between a failing call and the code that looks at its errno changes nothing.
    const int savedErrno = errno;
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);

    std::lock_guard lock(g_traceLock);
    if (g_traceHook)
        g_traceHook(text);
    if (TraceToStderr())
        std::fprintf(stderr, "%s\n", text);
    errno = savedErrno;
}

} // namespace sonetto
