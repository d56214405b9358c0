// The tests' own VST 2 plug-in, built once per variant (SONETTO_TEST_VARIANT_...): a gain
// (parameter 0, default 0.5) that writes every call it gets into the file named by
// SONETTO_TEST_VST_LOG, one line each ("entry", "dispatch OPCODE INDEX VALUE", "process FRAMES",
// "unload"). The variants change one thing each: a DC offset, a latency of 64 frames, a mono
// layout, crashes, a hang, impossible counts, four inputs for two outputs, a wrong magic, no
// replacing process, NaN output, program chunks, an X11 editor, an entry named only "main".
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "plugins/LVSTInterface.h"

#ifdef SONETTO_TEST_VARIANT_EDITOR
#include <X11/Xlib.h>
#endif

using namespace sonetto::vst;

namespace {

std::atomic<int> g_open{0};

void Log(const char* format, long a = 0, long b = 0, long c = 0) {
    const char* path = std::getenv("SONETTO_TEST_VST_LOG");
    if (!path)
        return;
    if (FILE* file = std::fopen(path, "a")) {
        std::fprintf(file, format, a, b, c);
        std::fputc('\n', file);
        std::fclose(file);
    }
}

struct Plugin {
    LVSTEffect effect{};
    float gain = 0.5f;
    float history[2][64] = {}; // the latency variant's delay line
    int at = 0;
    std::string chunk;
#ifdef SONETTO_TEST_VARIANT_EDITOR
    Display* display = nullptr;
    Window window = 0;
    LVSTRect rect{0, 0, 120, 200};
#endif
};

Plugin* Of(LVSTEffect* effect) {
    return static_cast<Plugin*>(effect->object);
}

intptr_t Dispatch(LVSTEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                  float) {
    Log("dispatch %ld %ld %ld", opcode, index, long(value));
    Plugin* plugin = Of(effect);
    switch (opcode) {
    case kClose:
        --g_open;
        delete plugin;
        return 1;
    case kGetParamName:
        std::strcpy(static_cast<char*>(ptr), "Gain");
        return 1;
    case kGetEffectName: {
#ifdef SONETTO_TEST_VARIANT_LONG_NAME
        const std::string name(1000, 'N');
#else
        const std::string name = "Sonetto Test Gain";
#endif
        std::memcpy(ptr, name.c_str(), name.size() + 1);
        return 1;
    }
    case kGetChunk:
        plugin->chunk = std::to_string(plugin->gain);
        *static_cast<void**>(ptr) = plugin->chunk.data();
        return intptr_t(plugin->chunk.size());
    case kSetChunk:
        plugin->gain =
            std::strtof(std::string(static_cast<const char*>(ptr), size_t(value)).c_str(), nullptr);
        return 1;
#ifdef SONETTO_TEST_VARIANT_EDITOR
    case kEditGetRect:
        *static_cast<LVSTRect**>(ptr) = &plugin->rect;
        return 1;
    case kEditOpen:
        plugin->display = XOpenDisplay(nullptr);
        if (plugin->display) {
            plugin->window = XCreateSimpleWindow(plugin->display, Window(intptr_t(ptr)), 0, 0, 200,
                                                 120, 0, 0, 0xFF8000);
            XMapWindow(plugin->display, plugin->window);
            XFlush(plugin->display);
        }
        return 1;
    case kEditIdle:
        if (plugin->display)
            XSync(plugin->display, False);
        return 1;
    case kEditClose:
        if (plugin->display) {
            XDestroyWindow(plugin->display, plugin->window);
            XCloseDisplay(plugin->display);
            plugin->display = nullptr;
        }
        return 1;
#endif
    default:
        return 0;
    }
}

void SetParameter(LVSTEffect* effect, int32_t index, float value) {
    Log("set %ld %ld", index, long(std::lround(value * 1000)));
    if (index == 0)
        Of(effect)->gain = value;
}

float GetParameter(LVSTEffect* effect, int32_t index) {
    return index == 0 ? Of(effect)->gain : 0.0f;
}

void Process(LVSTEffect* effect, float** inputs, float** outputs, int32_t frames) {
    Log("process %ld", frames);
#ifdef SONETTO_TEST_VARIANT_HANG
    for (;;)
        ::pause();
#endif
    Plugin* plugin = Of(effect);
    for (int32_t c = 0; c < effect->numOutputs; ++c)
        for (int32_t i = 0; i < frames; ++i) {
            float y = inputs[c][i] * plugin->gain;
#ifdef SONETTO_TEST_VARIANT_DC
            y += 0.25f;
#endif
#ifdef SONETTO_TEST_VARIANT_LATENCY
            float& slot = plugin->history[c][(plugin->at + i) % 64];
            const float delayed = slot;
            slot = y;
            y = delayed;
#endif
#ifdef SONETTO_TEST_VARIANT_NAN
            if (i % 3 == 0)
                y = std::nanf("");
            else if (i % 3 == 1)
                y = 1e30f;
#endif
            outputs[c][i] = y;
        }
    plugin->at = (plugin->at + frames) % 64;
}

LVSTEffect* Create(LVSTHostCallback host) {
    Log("entry");
#ifdef SONETTO_TEST_VARIANT_CRASH_ENTRY
    ::raise(SIGSEGV);
#endif
    if (!host || host(nullptr, kHostVersion, 0, 0, nullptr, 0.0f) != 2)
        return nullptr;
#ifdef SONETTO_TEST_VARIANT_WRONG_MAGIC
    // A host cannot close a record without the magic: it lives as long as the library.
    static Plugin unclosable;
    Plugin* plugin = &unclosable;
    plugin->effect.magic = 0x12345678;
#else
    auto* plugin = new Plugin;
    plugin->effect.magic = kMagic;
#endif
    LVSTEffect& e = plugin->effect;
    e.dispatcher = Dispatch;
    e.setParameter = SetParameter;
    e.getParameter = GetParameter;
    e.numParams = 1;
#ifdef SONETTO_TEST_VARIANT_HUGE_PARAMETERS
    e.numParams = 2147483647;
#endif
#ifdef SONETTO_TEST_VARIANT_MONO
    e.numInputs = e.numOutputs = 1;
#else
    e.numInputs = e.numOutputs = 2;
#endif
#ifdef SONETTO_TEST_VARIANT_SIDECHAIN
    e.numInputs = 4;
#endif
#ifdef SONETTO_TEST_VARIANT_NEGATIVE_INPUTS
    e.numInputs = -1;
#endif
    e.flags = kFlagCanReplacing;
#ifdef SONETTO_TEST_VARIANT_NO_REPLACE
    e.flags = 0;
#endif
#ifdef SONETTO_TEST_VARIANT_CHUNK
    e.flags |= kFlagProgramChunks;
#endif
#ifdef SONETTO_TEST_VARIANT_EDITOR
    e.flags |= kFlagHasEditor;
#endif
#ifdef SONETTO_TEST_VARIANT_LATENCY
    e.initialDelay = 64;
#endif
    e.processReplacing = Process;
    e.object = plugin;
    ++g_open;
    return &e;
}

// A plug-in whose library goes while an instance is still open crashes, as some real ones do.
__attribute__((destructor)) void Unloaded() {
    Log("unload");
#ifdef SONETTO_TEST_VARIANT_CRASH_UNLOAD_OPEN
    if (g_open.load() > 0)
        ::raise(SIGSEGV);
#endif
}

} // namespace

#ifdef SONETTO_TEST_VARIANT_MAIN_ONLY
// Older plug-ins export only "main".
extern "C" __attribute__((visibility("default"))) LVSTEffect*
LegacyMain(LVSTHostCallback host) __asm__("main");
extern "C" LVSTEffect* LegacyMain(LVSTHostCallback host) {
    return Create(host);
}
#else
extern "C" __attribute__((visibility("default"))) LVSTEffect* VSTPluginMain(LVSTHostCallback host) {
    return Create(host);
}
#endif
