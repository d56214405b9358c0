#pragma once
// LV2 plug-ins through lilv: the system's effect plug-ins (LV2_PATH, else lilv's default folders),
// read from their data files when a plug-in dialog first needs them; reading them runs no plug-in
// code. A plug-in is an effect here when it has audio inputs and outputs.
//
// The host gives every instance these features: URID map and unmap, options (sample rate, block
// lengths 1 ... 8192 with bounded block length), and a log that goes to the trace. A plug-in that
// requires any other feature or option, or has a port of a kind the host cannot feed, is listed
// but disabled with the reason. Control inputs take the run's values for the plug-in's URI (the
// configuration's, else the port defaults); atom inputs get an empty sequence each block, atom
// outputs a buffer of their minimum size (at least 8 KiB); CV ports get zeroed buffers.

#include <lv2/core/lv2.h>
#include <lv2/urid/urid.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "plugins/LSRCPluginEffect.h"
#include "stream/LSoundProcessor.h"

namespace sonetto {

struct LLV2Port {
    enum class Kind : uint8_t {
        AudioIn,
        AudioOut,
        ControlIn,
        ControlOut,
        AtomIn,
        AtomOut,
        CVIn,
        CVOut,
        Unknown,
    };
    uint32_t index = 0;
    Kind kind = Kind::Unknown;
    std::string symbol;
    std::string name;
    float minimum = 0.0f;
    float maximum = 1.0f;
    float defaultValue = 0.0f;
    bool toggled = false;
    bool integer = false;
    bool latency = false;  // the control output that reports latency
    bool optional = false; // lv2:connectionOptional
    size_t atomBytes = 0;  // AtomIn / AtomOut buffer size
};

struct LLV2PluginInfo {
    std::string uri;
    std::string name;
    std::string binary; // the plug-in's library file
    std::string bundle; // its bundle folder (a path, with a trailing "/")
    int32_t audioInputs = 0;
    int32_t audioOutputs = 0;
    std::vector<LLV2Port> ports;
    std::string problem; // why it cannot be run here; empty when it can
    // Its X11 user interface, when it has one.
    std::string uiUri;
    std::string uiBinary;
    std::string uiBundle;

    bool IsUsable() const { return problem.empty(); }
    bool HasX11UI() const { return !uiUri.empty(); }
};

// The run's control values of a plug-in, by port index (empty until it was configured).
using LLV2Controls = std::map<uint32_t, float>;
LLV2Controls LV2RunControls(const std::string& uri);
void SetLV2RunControls(const std::string& uri, LLV2Controls controls);

class LLV2World {
public:
    // The world, loaded on its first use.
    static LLV2World& Get();

    // Every plug-in with audio inputs and outputs, by name. Reading them all takes a while (each
    // plug-in's data is read), so only the dialog's list asks for all.
    const std::vector<const LLV2PluginInfo*>& Plugins();
    // One plug-in with audio inputs and outputs; nullptr for any other URI.
    const LLV2PluginInfo* Find(std::string_view uri);

    LV2_URID Map(const char* uri);
    const char* Unmap(LV2_URID urid) const;
    // The features every instance and user interface gets, without the options (those carry the
    // sample rate: see LLV2Instance).
    const LV2_Feature* MapFeature() const { return &m_mapFeature; }
    const LV2_Feature* UnmapFeature() const { return &m_unmapFeature; }
    const LV2_Feature* LogFeature() const { return &m_logFeature; }
    // The lilv world and the plug-in of a URI (for the instances).
    void* Lilv() const { return m_world; }
    const void* FindLilvPlugin(std::string_view uri) const;

    ~LLV2World();
    LLV2World(const LLV2World&) = delete;
    LLV2World& operator=(const LLV2World&) = delete;

private:
    LLV2World();
    // The plug-in's description, read on first use; nullptr when it is no effect.
    const LLV2PluginInfo* Describe(const std::string& uri, const void* plugin);

    void* m_world = nullptr; // LilvWorld
    std::vector<const LLV2PluginInfo*> m_plugins;
    bool m_allRead = false;
    std::map<std::string, const void*, std::less<>> m_lilvPlugins;               // every plug-in
    std::map<std::string, std::unique_ptr<LLV2PluginInfo>, std::less<>> m_infos; // null: no effect
    std::map<std::string, LV2_URID, std::less<>> m_urids;
    std::vector<std::unique_ptr<std::string>> m_uris; // by URID - 1
    LV2_URID_Map m_map{};
    LV2_URID_Unmap m_unmap{};
    LV2_Feature m_mapFeature{};
    LV2_Feature m_unmapFeature{};
    void* m_log = nullptr; // LV2_Log_Log
    LV2_Feature m_logFeature{};
};

// One running instance of an LV2 plug-in: instantiated with the host's features, every port
// connected (audio ports per block), activated; deactivated and freed when it goes.
class LLV2Instance {
public:
    // Nothing (with the reason) when the plug-in is unusable or does not instantiate.
    static std::unique_ptr<LLV2Instance> Create(const LLV2PluginInfo& info, double sampleRate,
                                                const LLV2Controls& controls, std::string& problem);
    ~LLV2Instance();
    LLV2Instance(const LLV2Instance&) = delete;
    LLV2Instance& operator=(const LLV2Instance&) = delete;

    const LLV2PluginInfo& Info() const { return m_info; }
    // Runs `frames` (1 ... 8192) with the audio ports on the given arrays, in port order.
    void Run(const std::vector<float*>& inputs, const std::vector<float*>& outputs, int32_t frames);
    // Deactivates and activates it again: its state is as new, its control values stay.
    void Restart();
    // The latency it reports (0 without a latency port).
    int32_t Latency() const;
    float Control(uint32_t port) const;
    void SetControl(uint32_t port, float value);
    // The plug-in's own handle (for a user interface that asks for instance access).
    void* Handle() const;

private:
    LLV2Instance(const LLV2PluginInfo& info, void* instance, double sampleRate);

    LLV2PluginInfo m_info;
    void* m_instance;                           // LilvInstance
    std::vector<float> m_controls;              // by port index
    std::vector<std::vector<uint64_t>> m_atoms; // by port index (8-byte aligned)
    std::vector<std::vector<float>> m_cv;       // by port index
    std::vector<uint32_t> m_audioIn, m_audioOut;
    struct LOptions;
    std::unique_ptr<LOptions> m_options;
    bool m_active = false;
};

// The LV2 effect source: LSRCPluginEffect over LV2 instances of one URI (one per channel for a
// mono plug-in on a stereo file). A plug-in that is unknown, unusable, blacklisted or does not
// instantiate, or whose channels do not fit, fails the source with the reason.
class LSRCLV2Effect final : public LSRCPluginEffect {
public:
    LSRCLV2Effect(LSoundSource inner, const std::string& uri, const LLV2Controls& controls);
    ~LSRCLV2Effect() override;

private:
    void ProcessBlock(int32_t frames) override;
    int32_t Latency() override;
    // Short runs of silence; the latency the instance reports after them.
    static int32_t RunSilence(LLV2Instance& instance, const LLV2PluginInfo& info);

    std::vector<std::unique_ptr<LLV2Instance>> m_instances;
    bool m_feedTwice = false;
    std::vector<float> m_spareInput;
    std::vector<float> m_spareOutput;
};

// The processor of one LV2 plug-in with the run's control values of its URI.
class LSPLV2Effect final : public LSoundProcessor {
public:
    explicit LSPLV2Effect(std::string uri) : m_uri(std::move(uri)) {}

    LSoundSource OpenSource(LSoundSource source) override;
    const std::string& Uri() const { return m_uri; }

private:
    std::string m_uri;
};

} // namespace sonetto
