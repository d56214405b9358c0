/*
 * Finds the installed LV2 plug-ins through lilv, describes their ports and runs them as sound
 * effects. LLV2World holds the lilv world, the descriptions and the URI numbers that plug-ins and
 * host share. LLV2Instance wraps one running plug-in: Create instantiates it, connects its
 * buffers, sets the controls and activates it, and Run then handles one block. LSRCLV2Effect sits
 * on a sound source, makes as many instances as the channel plan asks for and feeds them block by
 * block. Control values chosen by the user are kept by plug-in URI and are read when LSPLV2Effect
 * opens a source.
 */
#include "plugins/LLV2Host.h"

#include <dlfcn.h>
#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/log/log.h>
#include <lv2/options/options.h>
#include <lv2/parameters/parameters.h>
#include <lv2/resize-port/resize-port.h>
#include <lv2/ui/ui.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <set>

#include "base/LTrace.h"
#include "plugins/LPluginScan.h"

namespace sonetto {

namespace {

// The longest block announced to plug-ins in LOptions. Run holds to it and the CV buffers are
// sized by it, so the three must change together.
constexpr int32_t kMaxBlock = 8192;
constexpr size_t kMinAtomBytes = 8192;
// The run of silence before the first block of a plug-in that reports latency.
constexpr int32_t kLatencyPrimeFrames = 64;

// What the host provides; a plug-in that requires anything else is not run.
const std::set<std::string, std::less<>>& SupportedFeatures() {
    // The transparent comparison lets a C string be looked up without building a std::string.
    static const std::set<std::string, std::less<>> features = {
        LV2_URID__map,
        LV2_URID__unmap,
        LV2_OPTIONS__options,
        LV2_BUF_SIZE__boundedBlockLength,
        LV2_LOG__log,
        LV2_CORE__hardRTCapable,
        // Inputs and outputs never share a buffer here.
        LV2_CORE__inPlaceBroken,
    };
    return features;
}

const std::set<std::string, std::less<>>& SupportedOptions() {
    static const std::set<std::string, std::less<>> options = {
        LV2_BUF_SIZE__maxBlockLength, LV2_BUF_SIZE__minBlockLength,
        LV2_BUF_SIZE__nominalBlockLength, LV2_PARAMETERS__sampleRate};
    return options;
}

// Held in memory only and shared by all users of a plug-in: one set of values for each URI.
std::map<std::string, LLV2Controls>& RunControls() {
    static std::map<std::string, LLV2Controls> controls;
    return controls;
}

// A file URI as a path; empty for anything else.
std::string FilePath(const LilvNode* node) {
    if (!node || !lilv_node_is_uri(node))
        return {};
    // lilv allocates the parsed path, so it is copied and then freed with lilv_free.
    char* path = lilv_file_uri_parse(lilv_node_as_uri(node), nullptr);
    if (!path)
        return {};
    std::string text(path);
    lilv_free(path);
    return text;
}

// Keeps a plug-in library loaded for the run: lilv unloads a library with its last instance, and
// a plug-in library that is unloaded and loaded again may not survive it.
void KeepLoaded(const std::string& binary) {
    static std::set<std::string> kept;
    if (binary.empty() || kept.count(binary))
        return;
    // The handle is dropped on purpose of the count: this extra reference is never closed, so the
    // library stays mapped. A failed load is not recorded and is tried again next time.
    if (::dlopen(binary.c_str(), RTLD_NOW | RTLD_LOCAL))
        kept.insert(binary);
}

int LogPrintf(LV2_Log_Handle, LV2_URID, const char* format, ...) {
    char text[1024];
    va_list arguments;
    va_start(arguments, format);
    // Longer messages are cut to 1023 characters in the trace, while the returned count is that of
    // the full text, as with printf.
    const int n = std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    LTRACE("LV2 log: %s", text);
    return n;
}

int LogVprintf(LV2_Log_Handle, LV2_URID, const char* format, va_list arguments) {
    char text[1024];
    const int n = std::vsnprintf(text, sizeof text, format, arguments);
    LTRACE("LV2 log: %s", text);
    return n;
}

LV2_URID MapUri(LV2_URID_Map_Handle handle, const char* uri) {
    return static_cast<LLV2World*>(handle)->Map(uri);
}

const char* UnmapUrid(LV2_URID_Unmap_Handle handle, LV2_URID urid) {
    return static_cast<LLV2World*>(handle)->Unmap(urid);
}

LilvWorld* World(void* world) {
    return static_cast<LilvWorld*>(world);
}

// The lilv nodes the reading needs, freed together.
struct LNodes {
    // The nodes belong to the given world, so an LNodes must be gone before that world is freed.
    explicit LNodes(LilvWorld* world)
        : audio(lilv_new_uri(world, LV2_CORE__AudioPort)),
          control(lilv_new_uri(world, LV2_CORE__ControlPort)),
          cv(lilv_new_uri(world, LV2_CORE__CVPort)), atom(lilv_new_uri(world, LV2_ATOM__AtomPort)),
          input(lilv_new_uri(world, LV2_CORE__InputPort)),
          output(lilv_new_uri(world, LV2_CORE__OutputPort)),
          toggled(lilv_new_uri(world, LV2_CORE__toggled)),
          integer(lilv_new_uri(world, LV2_CORE__integer)),
          optional(lilv_new_uri(world, LV2_CORE__connectionOptional)),
          minimumSize(lilv_new_uri(world, LV2_RESIZE_PORT__minimumSize)),
          requiredOption(lilv_new_uri(world, LV2_OPTIONS__requiredOption)),
          x11(lilv_new_uri(world, LV2_UI__X11UI)) {}
    ~LNodes() {
        for (LilvNode* node : {audio, control, cv, atom, input, output, toggled, integer, optional,
                               minimumSize, requiredOption, x11})
            lilv_node_free(node);
    }
    // A copy would free the same nodes twice.
    LNodes(const LNodes&) = delete;
    LNodes& operator=(const LNodes&) = delete;
    LilvNode *audio, *control, *cv, *atom, *input, *output, *toggled, *integer, *optional,
        *minimumSize, *requiredOption, *x11;
};

float NodeFloat(const LilvNode* node, float fallback) {
    // Integer nodes count too, since plug-in data often writes a bound as 1 and not 1.0. Missing,
    // non-numeric, infinite and NaN values give the fallback.
    if (!node || !(lilv_node_is_float(node) || lilv_node_is_int(node)))
        return fallback;
    const float value = lilv_node_as_float(node);
    return std::isfinite(value) ? value : fallback;
}

LLV2Port ReadPort(const LilvPlugin* plugin, const LilvPort* port, uint32_t index,
                  const LNodes& nodes) {
    LLV2Port info;
    info.index = index;
    const bool input = lilv_port_is_a(plugin, port, nodes.input);
    const bool output = lilv_port_is_a(plugin, port, nodes.output);
    using K = LLV2Port::Kind;
    // A port must be exactly one of input and output; neither or both makes it Unknown, which
    // ProblemOf refuses unless the port is optional.
    if (input == output)
        info.kind = K::Unknown;
    else if (lilv_port_is_a(plugin, port, nodes.audio))
        info.kind = input ? K::AudioIn : K::AudioOut;
    else if (lilv_port_is_a(plugin, port, nodes.control))
        info.kind = input ? K::ControlIn : K::ControlOut;
    else if (lilv_port_is_a(plugin, port, nodes.atom))
        info.kind = input ? K::AtomIn : K::AtomOut;
    else if (lilv_port_is_a(plugin, port, nodes.cv))
        info.kind = input ? K::CVIn : K::CVOut;
    // The symbol node stays lilv's, while the name node below is handed over and must be freed.
    if (const LilvNode* symbol = lilv_port_get_symbol(plugin, port))
        info.symbol = lilv_node_as_string(symbol);
    if (LilvNode* name = lilv_port_get_name(plugin, port)) {
        info.name = lilv_node_as_string(name);
        lilv_node_free(name);
    }
    LilvNode *def = nullptr, *min = nullptr, *max = nullptr;
    lilv_port_get_range(plugin, port, &def, &min, &max);
    // Missing bounds are filled in order, each from the one before. With no range at all the port
    // gets 0 to 1 and default 0; with only a minimum of 20 it gets 20 to 20, and with only a
    // minimum of -60 it gets -60 to 1.
    info.minimum = NodeFloat(min, 0.0f);
    info.maximum = NodeFloat(max, std::max(info.minimum, 1.0f));
    info.defaultValue = NodeFloat(def, info.minimum);
    lilv_node_free(def);
    lilv_node_free(min);
    lilv_node_free(max);
    info.toggled = lilv_port_has_property(plugin, port, nodes.toggled);
    info.integer = lilv_port_has_property(plugin, port, nodes.integer);
    info.optional = lilv_port_has_property(plugin, port, nodes.optional);
    if (info.kind == K::AtomIn || info.kind == K::AtomOut) {
        info.atomBytes = kMinAtomBytes;
        if (LilvNode* size = lilv_port_get(plugin, port, nodes.minimumSize)) {
            // The plug-in's request is held between 8192 bytes and 16 MiB: 100 gives 8192, 65536
            // stays, and a negative number becomes 0 and then 8192.
            if (lilv_node_is_int(size))
                info.atomBytes = std::clamp<size_t>(size_t(std::max(lilv_node_as_int(size), 0)),
                                                    kMinAtomBytes, size_t{1} << 24);
            lilv_node_free(size);
        }
    }
    return info;
}

// Why the host cannot run the plug-in; empty when it can.
std::string ProblemOf(const LilvPlugin* plugin, const LLV2PluginInfo& info, const LNodes& nodes) {
    if (info.binary.empty())
        return "The plug-in has no library.";
    std::string problem;
    if (LilvNodes* required = lilv_plugin_get_required_features(plugin)) {
        // The word "nodes" in this macro selects the lilv_nodes_ functions and is not the
        // parameter of that name. The loop runs to its end and keeps the first problem, so that
        // the list is freed on one path.
        LILV_FOREACH(nodes, i, required) {
            const char* uri = lilv_node_as_uri(lilv_nodes_get(required, i));
            if (uri && !SupportedFeatures().count(uri) && problem.empty())
                problem = std::string("The plug-in needs a feature this program does not "
                                      "offer: ") +
                          uri;
        }
        lilv_nodes_free(required);
    }
    if (!problem.empty())
        return problem;
    if (LilvNodes* options = lilv_plugin_get_value(plugin, nodes.requiredOption)) {
        LILV_FOREACH(nodes, i, options) {
            const LilvNode* option = lilv_nodes_get(options, i);
            const char* uri = lilv_node_is_uri(option) ? lilv_node_as_uri(option) : nullptr;
            // A required option that is not a URI cannot be matched, so it counts as unsupported
            // and shows as "?".
            if ((!uri || !SupportedOptions().count(uri)) && problem.empty())
                problem = std::string("The plug-in needs an option this program does not "
                                      "offer: ") +
                          (uri ? uri : "?");
        }
        lilv_nodes_free(options);
    }
    if (!problem.empty())
        return problem;
    // An optional port of an unknown kind is let through, because the instance may connect it to
    // null.
    for (const LLV2Port& port : info.ports)
        if (port.kind == LLV2Port::Kind::Unknown && !port.optional)
            return "The plug-in has a port of a kind this program cannot connect: " + port.symbol;
    return {};
}

} // namespace

// Returns a copy, so later changes do not reach a caller that already has its values. A URI
// without stored values gives an empty set, which leaves the plug-in's defaults.
LLV2Controls LV2RunControls(const std::string& uri) {
    const auto found = RunControls().find(uri);
    return found == RunControls().end() ? LLV2Controls{} : found->second;
}

void SetLV2RunControls(const std::string& uri, LLV2Controls controls) {
    RunControls()[uri] = std::move(controls);
}

LLV2World& LLV2World::Get() {
    // Never freed: instances and libraries may be in use until the program ends.
    static LLV2World* world = new LLV2World();
    return *world;
}

LLV2World::LLV2World() {
    // The features point at members of this object and the callbacks get its address, so it must
    // not be moved or copied while a plug-in may use them.
    m_map = {this, MapUri};
    m_unmap = {this, UnmapUrid};
    m_mapFeature = {LV2_URID__map, &m_map};
    m_unmapFeature = {LV2_URID__unmap, &m_unmap};
    auto* log = new LV2_Log_Log{this, LogPrintf, LogVprintf};
    m_log = log;
    m_logFeature = {LV2_LOG__log, log};
    m_world = lilv_world_new();
    LilvWorld* world = World(m_world);
    // The manifests only: each plug-in's own data is read when it is first described.
    lilv_world_load_all(world);
    const LilvPlugins* plugins = lilv_world_get_all_plugins(world);
    LILV_FOREACH(plugins, i, plugins) {
        const LilvPlugin* plugin = lilv_plugins_get(plugins, i);
        // The plug-in pointers belong to the lilv world and are good only as long as it is.
        m_lilvPlugins[lilv_node_as_uri(lilv_plugin_get_uri(plugin))] = plugin;
    }
}

LLV2World::~LLV2World() {
    lilv_world_free(World(m_world));
    delete static_cast<LV2_Log_Log*>(m_log);
}

// Reads a plug-in's data once and caches the result, null included. Only lilv's data is read here;
// the plug-in's library is not run.
const LLV2PluginInfo* LLV2World::Describe(const std::string& uri, const void* lilvPlugin) {
    const auto known = m_infos.find(uri);
    if (known != m_infos.end())
        return known->second.get();
    // The empty slot is made before the reading, so a plug-in turned away below is remembered as
    // null and not read again.
    std::unique_ptr<LLV2PluginInfo>& slot = m_infos[uri];
    const auto* plugin = static_cast<const ::LilvPlugin*>(lilvPlugin);
    const LNodes nodes(World(m_world));
    auto info = std::make_unique<LLV2PluginInfo>();
    info->uri = uri;
    if (LilvNode* name = lilv_plugin_get_name(plugin)) {
        info->name = lilv_node_as_string(name);
        lilv_node_free(name);
    }
    if (info->name.empty())
        info->name = info->uri;
    info->binary = FilePath(lilv_plugin_get_library_uri(plugin));
    info->bundle = FilePath(lilv_plugin_get_bundle_uri(plugin));
    const uint32_t count = lilv_plugin_get_num_ports(plugin);
    // Ports are read in index order. The instance's buffers, SetControl and the latency mark all
    // use a port's index as a position, so this vector must not be sorted or filtered.
    for (uint32_t p = 0; p < count; ++p) {
        const LilvPort* port = lilv_plugin_get_port_by_index(plugin, p);
        if (!port)
            continue;
        LLV2Port portInfo = ReadPort(plugin, port, p, nodes);
        // Optional audio ports count too: a stereo plug-in may mark its second input optional.
        if (portInfo.kind == LLV2Port::Kind::AudioIn)
            ++info->audioInputs;
        if (portInfo.kind == LLV2Port::Kind::AudioOut)
            ++info->audioOutputs;
        info->ports.push_back(std::move(portInfo));
    }
    // An effect needs sound in and out. Generators without an audio input and meters without an
    // audio output end here and are never listed.
    if (info->audioInputs == 0 || info->audioOutputs == 0)
        return nullptr;
    if (lilv_plugin_has_latency(plugin)) {
        const uint32_t port = lilv_plugin_get_latency_port_index(plugin);
        // Only a control output can be marked, because LLV2Instance::Latency reads the value from
        // the control buffer that the plug-in writes.
        if (port < info->ports.size() && info->ports[port].kind == LLV2Port::Kind::ControlOut)
            info->ports[port].latency = true;
    }
    // A plug-in with a problem is still described and listed; the text tells why Create refuses
    // it.
    info->problem = ProblemOf(plugin, *info, nodes);
    if (LilvUIs* uis = lilv_plugin_get_uis(plugin)) {
        LILV_FOREACH(uis, u, uis) {
            const LilvUI* ui = lilv_uis_get(uis, u);
            // The first X11 interface is taken and the search stops there. If its library is not a
            // local file, uiUri is left empty.
            if (!lilv_ui_is_a(ui, nodes.x11))
                continue;
            info->uiUri = lilv_node_as_uri(lilv_ui_get_uri(ui));
            info->uiBinary = FilePath(lilv_ui_get_binary_uri(ui));
            info->uiBundle = FilePath(lilv_ui_get_bundle_uri(ui));
            if (info->uiBinary.empty())
                info->uiUri.clear();
            break;
        }
        lilv_uis_free(uis);
    }
    slot = std::move(info);
    return slot.get();
}

const std::vector<const LLV2PluginInfo*>& LLV2World::Plugins() {
    if (m_allRead)
        return m_plugins;
    m_allRead = true;
    for (const auto& [uri, plugin] : m_lilvPlugins)
        if (const LLV2PluginInfo* info = Describe(uri, plugin))
            m_plugins.push_back(info);
    // Names compare by character code, so "Zeta" comes before "alpha". The stable sort keeps equal
    // names in the order of m_lilvPlugins.
    std::stable_sort(
        m_plugins.begin(), m_plugins.end(),
        [](const LLV2PluginInfo* a, const LLV2PluginInfo* b) { return a->name < b->name; });
    return m_plugins;
}

// Describes just the one plug-in asked for, without reading all the others. Null means either not
// installed or not an audio effect.
const LLV2PluginInfo* LLV2World::Find(std::string_view uri) {
    const auto found = m_lilvPlugins.find(uri);
    return found == m_lilvPlugins.end() ? nullptr : Describe(found->first, found->second);
}

const void* LLV2World::FindLilvPlugin(std::string_view uri) const {
    const auto found = m_lilvPlugins.find(uri);
    return found == m_lilvPlugins.end() ? nullptr : found->second;
}

LV2_URID LLV2World::Map(const char* uri) {
    if (!uri)
        return 0;
    const auto found = m_urids.find(std::string_view(uri));
    if (found != m_urids.end())
        return found->second;
    // Each string has its own heap block, so the pointers Unmap hands out stay good when the
    // vector grows.
    m_uris.push_back(std::make_unique<std::string>(uri));
    // Numbers start at 1, as 0 means "no URID" in LV2. The first URI mapped gets 1 and is found
    // again at m_uris[0].
    const auto urid = static_cast<LV2_URID>(m_uris.size());
    m_urids.emplace(*m_uris.back(), urid);
    return urid;
}

const char* LLV2World::Unmap(LV2_URID urid) const {
    if (urid == 0 || urid > m_uris.size())
        return nullptr;
    return m_uris[urid - 1]->c_str();
}

// The options feature of one instance: it carries the instance's rate.
struct LLV2Instance::LOptions {
    int32_t minBlock = 1;
    int32_t maxBlock = kMaxBlock;
    int32_t nominalBlock = kMaxBlock;
    float sampleRate = 44100.0f;
    // The option entries point at the fields above and the feature list at the fields below. The
    // object must therefore stay at one address for the instance's whole life; Create moves only
    // the unique_ptr that owns it.
    LV2_Options_Option options[5]{};
    LV2_Feature optionsFeature{};
    LV2_Feature boundedFeature{LV2_BUF_SIZE__boundedBlockLength, nullptr};
    std::vector<const LV2_Feature*> features;

    LOptions(LLV2World& world, double rate) : sampleRate(static_cast<float>(rate)) {
        const LV2_URID intType = world.Map(LV2_ATOM__Int);
        const LV2_URID floatType = world.Map(LV2_ATOM__Float);
        options[0] = {LV2_OPTIONS_INSTANCE, 0,       world.Map(LV2_BUF_SIZE__minBlockLength),
                      sizeof(int32_t),      intType, &minBlock};
        options[1] = {LV2_OPTIONS_INSTANCE, 0,       world.Map(LV2_BUF_SIZE__maxBlockLength),
                      sizeof(int32_t),      intType, &maxBlock};
        options[2] = {LV2_OPTIONS_INSTANCE, 0,       world.Map(LV2_BUF_SIZE__nominalBlockLength),
                      sizeof(int32_t),      intType, &nominalBlock};
        options[3] = {LV2_OPTIONS_INSTANCE, 0,         world.Map(LV2_PARAMETERS__sampleRate),
                      sizeof(float),        floatType, &sampleRate};
        // The entry with key 0 ends the option array, as the null pointer ends the feature list
        // below.
        options[4] = {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr};
        optionsFeature = {LV2_OPTIONS__options, options};
        features = {world.MapFeature(), world.UnmapFeature(), world.LogFeature(),
                    &optionsFeature,    &boundedFeature,      nullptr};
    }
};

std::unique_ptr<LLV2Instance> LLV2Instance::Create(const LLV2PluginInfo& info, double sampleRate,
                                                   const LLV2Controls& controls,
                                                   std::string& problem) {
    if (!info.IsUsable()) {
        problem = info.problem;
        return nullptr;
    }
    LLV2World& world = LLV2World::Get();
    const auto* plugin = static_cast<const ::LilvPlugin*>(world.FindLilvPlugin(info.uri));
    if (!plugin) {
        problem = "The plug-in is not installed.";
        return nullptr;
    }
    // Comes before the instantiation, so the library is already held when the first instance is
    // freed.
    KeepLoaded(info.binary);
    // The plug-in may read the options while it is instantiated and may keep the pointers, so they
    // are built first and then handed to the instance.
    auto options = std::make_unique<LOptions>(world, sampleRate);
    LilvInstance* instance = lilv_plugin_instantiate(plugin, sampleRate, options->features.data());
    if (!instance) {
        problem = "The plug-in could not be started.";
        return nullptr;
    }
    std::unique_ptr<LLV2Instance> made(new LLV2Instance(info, instance, sampleRate));
    made->m_options = std::move(options);
    // The values are in place before activation, so the first run already uses them. SetControl
    // skips ports that do not exist or are not control inputs, so a stale entry does no harm to
    // the rest.
    for (const auto& [port, value] : controls)
        made->SetControl(port, value);
    lilv_instance_activate(instance);
    made->m_active = true;
    return made;
}

LLV2Instance::LLV2Instance(const LLV2PluginInfo& info, void* instance, double)
    : m_info(info), m_instance(instance) {
    auto* lilv = static_cast<LilvInstance*>(m_instance);
    const size_t ports = info.ports.size();
    // The plug-in is given the addresses of these elements, so the buffers must not be resized
    // once the ports are connected.
    m_controls.assign(ports, 0.0f);
    m_atoms.resize(ports);
    m_cv.resize(ports);
    const LV2_URID sequence = LLV2World::Get().Map(LV2_ATOM__Sequence);
    using K = LLV2Port::Kind;
    for (const LLV2Port& port : info.ports) {
        const uint32_t p = port.index;
        switch (port.kind) {
        case K::ControlIn:
            // The bounds are put in order first, because std::clamp needs low <= high. A range
            // given as 1 to 0 with default 2 yields 1.
            m_controls[p] = std::clamp(port.defaultValue, std::min(port.minimum, port.maximum),
                                       std::max(port.minimum, port.maximum));
            lilv_instance_connect_port(lilv, p, &m_controls[p]);
            break;
        case K::ControlOut:
            lilv_instance_connect_port(lilv, p, &m_controls[p]);
            break;
        case K::AtomIn:
        case K::AtomOut: {
            // Counted in 64-bit words, rounded up, which gives atoms the 8-byte alignment they
            // need: 8192 bytes make 1024 words, 8193 make 1025.
            m_atoms[p].assign((port.atomBytes + 7) / 8, 0);
            auto* atom = reinterpret_cast<LV2_Atom*>(m_atoms[p].data());
            atom->type = sequence;
            lilv_instance_connect_port(lilv, p, m_atoms[p].data());
            break;
        }
        case K::AudioIn:
            // Audio ports are only noted here; Run connects them, as their buffers come from the
            // caller.
            m_audioIn.push_back(p);
            break;
        case K::AudioOut:
            m_audioOut.push_back(p);
            break;
        case K::CVIn:
        case K::CVOut:
            // CV inputs stay at zero throughout, and what a plug-in writes to CV outputs is not
            // used here.
            m_cv[p].assign(size_t{kMaxBlock}, 0.0f);
            lilv_instance_connect_port(lilv, p, m_cv[p].data());
            break;
        case K::Unknown:
            // ProblemOf lets only optional ports of this kind through, and LV2 allows null for
            // those.
            lilv_instance_connect_port(lilv, p, nullptr);
            break;
        }
    }
}

// The plug-in is stopped and freed in the body, before the members go, so the buffers and options
// it points to outlast it.
LLV2Instance::~LLV2Instance() {
    auto* lilv = static_cast<LilvInstance*>(m_instance);
    if (m_active)
        lilv_instance_deactivate(lilv);
    lilv_instance_free(lilv);
}

// Runs one block. The lists are matched to the audio ports in port order; a port beyond the end of
// a list keeps its earlier connection, so callers should cover them all.
void LLV2Instance::Run(const std::vector<float*>& inputs, const std::vector<float*>& outputs,
                       int32_t frames) {
    auto* lilv = static_cast<LilvInstance*>(m_instance);
    for (size_t k = 0; k < m_audioIn.size() && k < inputs.size(); ++k)
        lilv_instance_connect_port(lilv, m_audioIn[k], inputs[k]);
    for (size_t k = 0; k < m_audioOut.size() && k < outputs.size(); ++k)
        lilv_instance_connect_port(lilv, m_audioOut[k], outputs[k]);
    const LV2_URID sequence = LLV2World::Get().Map(LV2_ATOM__Sequence);
    const LV2_URID chunk = LLV2World::Get().Map(LV2_ATOM__Chunk);
    for (const LLV2Port& port : m_info.ports) {
        std::vector<uint64_t>& buffer = m_atoms[port.index];
        // Only atom ports were given a buffer, so an empty one means another kind of port.
        if (buffer.empty())
            continue;
        auto* atom = reinterpret_cast<LV2_Atom_Sequence*>(buffer.data());
        // The headers are set again for every block, because the plug-in overwrites those of its
        // outputs with what it wrote.
        if (port.kind == LLV2Port::Kind::AtomIn) {
            // An empty sequence: no events for the plug-in this block.
            atom->atom.type = sequence;
            atom->atom.size = sizeof(LV2_Atom_Sequence_Body);
            atom->body.unit = 0;
            atom->body.pad = 0;
        } else {
            // Room for what the plug-in writes.
            atom->atom.type = chunk;
            // The size leaves out the atom's own 8-byte header: a buffer of 8192 bytes offers
            // 8184.
            atom->atom.size = static_cast<uint32_t>(buffer.size() * 8 - sizeof(LV2_Atom));
        }
    }
    // No more than kMaxBlock frames are run, whatever is asked, so callers must split longer
    // blocks themselves.
    lilv_instance_run(lilv, static_cast<uint32_t>(std::clamp(frames, 0, kMaxBlock)));
}

// Clears the plug-in's inner state, such as delay lines, while port connections and control values
// stay. LV2 wants the deactivation before a second activation.
void LLV2Instance::Restart() {
    auto* lilv = static_cast<LilvInstance*>(m_instance);
    lilv_instance_deactivate(lilv);
    lilv_instance_activate(lilv);
}

// Gives the value from the latest run, in whole frames: 64.9 gives 64, while a negative or NaN
// value gives 0. Before a run the buffer still holds its initial 0 unless the plug-in has written
// to it.
int32_t LLV2Instance::Latency() const {
    for (const LLV2Port& port : m_info.ports)
        if (port.latency) {
            const float value = m_controls[port.index];
            return std::isfinite(value) ? static_cast<int32_t>(std::clamp(value, 0.0f, 1048576.0f))
                                        : 0;
        }
    return 0;
}

// Serves control outputs too, with the value the plug-in wrote last. Other kinds of port, and
// numbers out of range, read 0.
float LLV2Instance::Control(uint32_t port) const {
    return port < m_controls.size() ? m_controls[port] : 0.0f;
}

void LLV2Instance::SetControl(uint32_t port, float value) {
    if (port >= m_info.ports.size() || m_info.ports[port].kind != LLV2Port::Kind::ControlIn ||
        !std::isfinite(value))
        return;
    const LLV2Port& info = m_info.ports[port];
    // Written straight into the float the plug-in is connected to, so it takes effect at the next
    // Run.
    m_controls[port] = std::clamp(value, std::min(info.minimum, info.maximum),
                                  std::max(info.minimum, info.maximum));
}

void* LLV2Instance::Handle() const {
    return lilv_instance_get_handle(static_cast<LilvInstance*>(m_instance));
}

LSRCLV2Effect::LSRCLV2Effect(LSoundSource inner, const std::string& uri,
                             const LLV2Controls& controls)
    : LSRCPluginEffect(std::move(inner)) {
    if (!IsOk())
        return;
    const LLV2PluginInfo* info = LLV2World::Get().Find(uri);
    if (!info) {
        Fail("The LV2 plug-in " + uri + " is not installed.");
        return;
    }
    // Must come before Create, which loads the library and runs its code in this process; Find has
    // only read its data.
    if (IsPluginBlacklisted(LPluginTarget::LV2(info->binary, uri))) {
        Fail("This plug-in failed its test run and is not loaded.");
        return;
    }
    const LPluginChannelPlan plan =
        PlanPluginChannels(info->audioInputs, info->audioOutputs, GetChannels());
    if (plan.instances == 0) {
        Fail(plan.problem);
        return;
    }
    m_feedTwice = plan.feedTwice;
    for (int i = 0; i < plan.instances; ++i) {
        std::string problem;
        auto instance = LLV2Instance::Create(*info, GetSampleRate(), controls, problem);
        if (!instance) {
            LTRACE("LSRCLV2Effect::LSRCLV2Effect %s: %s", uri.c_str(), problem.c_str());
            // All or none: a partial set would leave channels without a plug-in, so the instances
            // already made are dropped.
            m_instances.clear();
            Fail(problem);
            return;
        }
        m_instances.push_back(std::move(instance));
    }
    // Sized for one block of kBlockFrames, which is the most ProcessBlock may copy here when one
    // channel feeds two ports.
    m_spareInput.assign(size_t{kBlockFrames}, 0.0f);
    m_spareOutput.assign(size_t{kBlockFrames}, 0.0f);
    // A plug-in reports its latency from a run, and some (a delay that follows its control)
    // report what applied before that run. So an instance of its own is asked first: when it
    // reports a latency after short runs of silence, every instance gets such runs (and a
    // restart) before the audio, and the value its first block reports is the one that holds.
    // Instances of plug-ins without latency are left untouched.
    if (std::any_of(info->ports.begin(), info->ports.end(),
                    [](const LLV2Port& port) { return port.latency; })) {
        std::string problem;
        std::unique_ptr<LLV2Instance> probe =
            LLV2Instance::Create(*info, GetSampleRate(), controls, problem);
        // A probe that cannot be made is no failure: the effect then runs without the priming.
        if (probe && RunSilence(*probe, *info) > 0)
            for (const auto& instance : m_instances) {
                RunSilence(*instance, *info);
                // Drops what the silent runs left in the plug-in's state, so the audio starts
                // clean but with the latency settled.
                instance->Restart();
            }
    }
}

// The inputs can share one array as they are only read, but each output needs its own. The arrays
// end with this function, so the ports must be connected anew before the next run, which Run does.
int32_t LSRCLV2Effect::RunSilence(LLV2Instance& instance, const LLV2PluginInfo& info) {
    std::vector<float> silence(size_t{kLatencyPrimeFrames}, 0.0f);
    std::vector<std::vector<float>> sink(size_t(info.audioOutputs),
                                         std::vector<float>(size_t{kLatencyPrimeFrames}));
    const std::vector<float*> inputs(size_t(info.audioInputs), silence.data());
    std::vector<float*> outputs;
    for (auto& array : sink)
        outputs.push_back(array.data());
    // Twice: a value reported before a run has been taken up shows after the second.
    instance.Run(inputs, outputs, kLatencyPrimeFrames);
    instance.Run(inputs, outputs, kLatencyPrimeFrames);
    return instance.Latency();
}

LSRCLV2Effect::~LSRCLV2Effect() = default;

void LSRCLV2Effect::ProcessBlock(int32_t frames) {
    // With several instances, number c takes channel c alone, so a stereo source through two mono
    // instances keeps left and right apart.
    if (m_instances.size() > 1) {
        for (size_t c = 0; c < m_instances.size(); ++c)
            m_instances[c]->Run({Input(c)}, {Output(c)}, frames);
        return;
    }
    if (m_feedTwice) {
        // One channel through a plug-in with two inputs: both get the same samples, the first
        // output is kept and the second goes to the spare buffer and is dropped.
        std::copy_n(Input(0), frames, m_spareInput.data());
        m_instances.front()->Run({Input(0), m_spareInput.data()}, {Output(0), m_spareOutput.data()},
                                 frames);
        return;
    }
    std::vector<float*> inputs, outputs;
    for (size_t c = 0; c < GetChannels(); ++c) {
        inputs.push_back(Input(c));
        outputs.push_back(Output(c));
    }
    // One instance takes all channels together. This needs an instance to exist; where the
    // constructor fails, m_instances is empty.
    m_instances.front()->Run(inputs, outputs, frames);
}

// All instances run the same plug-in with the same controls, so the first one answers for them.
int32_t LSRCLV2Effect::Latency() {
    return m_instances.empty() ? 0 : m_instances.front()->Latency();
}

LSoundSource LSPLV2Effect::OpenSource(LSoundSource source) {
    // The control values are taken at this moment; a later SetLV2RunControls affects the next
    // source opened, not this one.
    return LSoundSource(new LSRCLV2Effect(std::move(source), m_uri, LV2RunControls(m_uri)));
}

} // namespace sonetto
