// The tests' own LV2 plug-ins, all in one library: a stereo gain (control "gain", default 0.5),
// a DC offset of 0.25, a gain with a latency of 64 frames that it reports, a gain with atom ports
// (it passes the audio only while its atom input holds a well-formed sequence and its atom output
// has room), one that needs a feature no host here offers, and one that crashes when instantiated.
#include <lv2/atom/atom.h>
#include <lv2/core/lv2.h>
#include <lv2/urid/urid.h>

#include <csignal>
#include <cstring>

namespace {

enum class Kind { Gain, Dc, Latency, Atom, Needs, Crash };

// One struct serves all the kinds. The port pointers stay null until Connect stores the host's
// buffers in them, and Run then works straight on those buffers, so the host must keep them alive
// while it runs the instance.
struct Plugin {
    Kind kind;
    const float* in[2] = {};
    float* out[2] = {};
    const float* gain = nullptr;
    float* latency = nullptr;
    const LV2_Atom_Sequence* atomIn = nullptr;
    LV2_Atom_Sequence* atomOut = nullptr;
    LV2_URID sequence = 0;
    LV2_URID chunk = 0;
    float history[2][64] = {};
    unsigned at = 0;
};

// The LV2 instantiate call is not passed anything that tells the kinds apart except the
// descriptor, so the kind is a template argument and each descriptor gets a function of its own.
template <Kind K>
LV2_Handle Instantiate(const LV2_Descriptor*, double, const char*,
                       const LV2_Feature* const* features) {
    if (K == Kind::Crash)
        std::raise(SIGSEGV);
    const LV2_URID_Map* map = nullptr;
    // The feature array ends with a null pointer, and a null array counts as empty. Without the
    // URID map no kind can be instantiated, because the two atom types below are resolved for all
    // of them.
    for (int i = 0; features && features[i]; ++i)
        if (std::strcmp(features[i]->URI, LV2_URID__map) == 0)
            map = static_cast<const LV2_URID_Map*>(features[i]->data);
    if (!map)
        return nullptr;
    auto* plugin = new Plugin{K};
    plugin->sequence = map->map(map->handle, LV2_ATOM__Sequence);
    plugin->chunk = map->map(map->handle, LV2_ATOM__Chunk);
    return plugin;
}

void Connect(LV2_Handle handle, uint32_t port, void* data) {
    auto* p = static_cast<Plugin*>(handle);
    switch (port) {
    case 0:
        p->in[0] = static_cast<const float*>(data);
        break;
    case 1:
        p->in[1] = static_cast<const float*>(data);
        break;
    case 2:
        p->out[0] = static_cast<float*>(data);
        break;
    case 3:
        p->out[1] = static_cast<float*>(data);
        break;
    case 4:
        p->gain = static_cast<const float*>(data);
        break;
    // Port 5 has two meanings: the latency kind reports through it as a control output, while the
    // others take it as the atom input.
    case 5:
        if (p->kind == Kind::Latency)
            p->latency = static_cast<float*>(data);
        else
            p->atomIn = static_cast<const LV2_Atom_Sequence*>(data);
        break;
    case 6:
        p->atomOut = static_cast<LV2_Atom_Sequence*>(data);
        break;
    default:
        break;
    }
}

void Run(LV2_Handle handle, uint32_t frames) {
    auto* p = static_cast<Plugin*>(handle);
    bool pass = true;
    if (p->kind == Kind::Atom) {
        // The input must be an empty sequence, a body of 8 bytes with no events after it. The
        // output must arrive as a chunk whose size states its room, at least 8192 - 8 = 8184
        // bytes.
        pass = p->atomIn && p->atomIn->atom.type == p->sequence &&
               p->atomIn->atom.size == sizeof(LV2_Atom_Sequence_Body) && p->atomOut &&
               p->atomOut->atom.type == p->chunk &&
               p->atomOut->atom.size >= 8192 - sizeof(LV2_Atom);
        // This comes after the check because it overwrites what the check reads. The host has to
        // set the chunk type and capacity again before the next run, or that run is silent.
        if (p->atomOut) {
            p->atomOut->atom.type = p->sequence;
            p->atomOut->atom.size = sizeof(LV2_Atom_Sequence_Body);
        }
    }
    const float gain = p->kind == Kind::Dc ? 1.0f : (p->gain ? *p->gain : 1.0f);
    for (unsigned c = 0; c < 2; ++c)
        for (uint32_t i = 0; i < frames; ++i) {
            float y = pass ? p->in[c][i] * gain : 0.0f;
            if (p->kind == Kind::Dc)
                y += 0.25f;
            if (p->kind == Kind::Latency) {
                // The slot is read before it is overwritten, so it yields the sample from 64
                // frames ago. After a first block of 48 frames `at` is 48, and frame 16 of the
                // next block reads slot (48 + 16) % 64 = 0, which holds the very first sample.
                float& slot = p->history[c][(p->at + i) % 64];
                const float delayed = slot;
                slot = y;
                y = delayed;
            }
            p->out[c][i] = y;
        }
    // Moved on only after both channels are done, since they share the position.
    p->at = (p->at + frames) % 64;
    if (p->latency)
        *p->latency = 64.0f;
}

void Cleanup(LV2_Handle handle) {
    delete static_cast<Plugin*>(handle);
}

#define SONETTO_TEST_DESCRIPTOR(uri, kind)                                                         \
    LV2_Descriptor {                                                                               \
        uri, Instantiate<kind>, Connect, nullptr, Run, nullptr, Cleanup, nullptr                   \
    }

const LV2_Descriptor kDescriptors[] = {
    SONETTO_TEST_DESCRIPTOR("urn:sonetto:test:gain", Kind::Gain),
    SONETTO_TEST_DESCRIPTOR("urn:sonetto:test:dc", Kind::Dc),
    SONETTO_TEST_DESCRIPTOR("urn:sonetto:test:latency", Kind::Latency),
    SONETTO_TEST_DESCRIPTOR("urn:sonetto:test:atom", Kind::Atom),
    SONETTO_TEST_DESCRIPTOR("urn:sonetto:test:needs", Kind::Needs),
    SONETTO_TEST_DESCRIPTOR("urn:sonetto:test:crash", Kind::Crash),
};

} // namespace

// A host counts the index up from 0 until it gets null; with six descriptors, index 6 ends the
// list.
LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor(uint32_t index) {
    return index < sizeof kDescriptors / sizeof kDescriptors[0] ? &kDescriptors[index] : nullptr;
}
