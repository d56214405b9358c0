/*
 * Loads VST 2 libraries and drives the plug-in records that their entries hand out. Loaded
 * libraries and run settings sit in two program-wide stores, both looked up by path. Create checks
 * a record and copies its counts and flags into the wrapper, which later calls use as their
 * bounds. A run then goes through Start once, and AnnounceBlock and Process for every block. The
 * destructor calls into the plug-in, so an instance must go before its library is unloaded.
 */
#include "plugins/LVSTInstance.h"

#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <cstring>
#include <map>

#include "base/LTrace.h"

namespace sonetto {

namespace {

// Texts land in the first 512 bytes; the rest is a guard for plug-ins that write past them.
constexpr size_t kTextBytes = 512;
constexpr size_t kTextGuardBytes = 4096;
// 1048576 frames, about 24 seconds at 44100 Hz; it bounds how far an effect source reads ahead to
// make up for latency.
constexpr int32_t kMaxInitialDelay = 1 << 20;

// The entry of a library by name, only when it lies in that library itself: dlsym also searches
// what the library depends on.
vst::LVSTEntry OwnEntry(void* handle, const char* name) {
    void* symbol = ::dlsym(handle, name);
    if (!symbol)
        return nullptr;
    // A loaded library has one link map, so comparing the library's own with that of the symbol's
    // holder tells whether the entry is its own.
    link_map* own = nullptr;
    if (::dlinfo(handle, RTLD_DI_LINKMAP, &own) != 0 || !own)
        return nullptr;
    Dl_info info{};
    link_map* holder = nullptr;
    if (::dladdr1(symbol, &info, reinterpret_cast<void**>(&holder), RTLD_DL_LINKMAP) == 0 ||
        holder != own) {
        LTRACE("LoadVSTModule %s lies outside the library", name);
        return nullptr;
    }
    return reinterpret_cast<vst::LVSTEntry>(symbol);
}

std::vector<std::unique_ptr<LVSTModule>>& ModuleCache() {
    // Newest first; never unloaded, since instances made from a library may live until the end.
    static std::vector<std::unique_ptr<LVSTModule>> cache;
    return cache;
}

std::map<std::string, LVSTSettings>& RunSettings() {
    static std::map<std::string, LVSTSettings> settings;
    return settings;
}

} // namespace

bool LoadVSTModule(const std::string& path, LVSTModule& module, std::string& problem) {
    // Cleared first, so after a failed load the handle is null and UnloadVSTModule has nothing to
    // close.
    module = LVSTModule{};
    // RTLD_NOW makes unresolved functions fail the load here instead of in the middle of a run.
    // RTLD_LOCAL keeps the library's names, such as its entry, from serving libraries loaded
    // later.
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* error = ::dlerror();
        problem = std::string("The library does not load: ") + (error ? error : "unknown error");
        return false;
    }
    vst::LVSTEntry entry = OwnEntry(handle, "VSTPluginMain");
    if (!entry)
        entry = OwnEntry(handle, "main");
    if (!entry) {
        ::dlclose(handle);
        problem = "The library has no VST entry.";
        return false;
    }
    module.path = path;
    module.handle = handle;
    module.entry = entry;
    return true;
}

void UnloadVSTModule(LVSTModule& module) {
    if (module.handle)
        ::dlclose(module.handle);
    // The cleared handle makes a second unload of the same module do nothing.
    module = LVSTModule{};
}

const LVSTModule* FindOrAddVSTModule(const std::string& path, std::string& problem) {
    auto& cache = ModuleCache();
    for (const auto& module : cache)
        if (module->path == path)
            return module.get();
    auto module = std::make_unique<LVSTModule>();
    if (!LoadVSTModule(path, *module, problem))
        return nullptr;
    // The insertion shifts the owning pointers, not the modules, so addresses handed out earlier
    // stay valid. A failed load is not stored, so the next request for that path tries again.
    cache.insert(cache.begin(), std::move(module));
    return cache.front().get();
}

// The plug-in may call this from within its entry, before Create has a record, so no answer
// depends on the effect argument.
intptr_t VSTHostCallback(vst::LVSTEffect*, int32_t opcode, int32_t, intptr_t, void*, float) {
    if (opcode == vst::kHostVersion)
        return 2;
    if (opcode == vst::kHostCurrentId)
        return 1;
    return 0;
}

LVSTSettings VSTRunSettings(const std::string& path) {
    const auto found = RunSettings().find(path);
    // An unknown path gives empty settings, with which Start sets neither chunk nor parameters and
    // the plug-in keeps its own values.
    return found == RunSettings().end() ? LVSTSettings{} : found->second;
}

void SetVSTRunSettings(const std::string& path, LVSTSettings settings) {
    RunSettings()[path] = std::move(settings);
}

std::unique_ptr<LVSTInstance> LVSTInstance::Create(vst::LVSTEntry entry, std::string& problem) {
    vst::LVSTEffect* effect = entry ? entry(VSTHostCallback) : nullptr;
    if (!effect) {
        problem = "The plug-in gave no instance.";
        return nullptr;
    }
    if (effect->magic != vst::kMagic) {
        // Not a plug-in record: nothing in it can be called, not even its close.
        problem = "The library is no VST plug-in.";
        return nullptr;
    }
    if (!effect->dispatcher) {
        problem = "The plug-in has no dispatcher.";
        return nullptr;
    }
    // From here the wrapper owns the record, and a return without it closes the plug-in. That
    // needs a dispatcher, which is why the checks above come first.
    std::unique_ptr<LVSTInstance> instance(new LVSTInstance(effect));
    if (effect->numParams < 0 || effect->numParams > kMaxVSTParameters || effect->numInputs < 0 ||
        effect->numInputs > kMaxVSTChannels || effect->numOutputs < 0 ||
        effect->numOutputs > kMaxVSTChannels) {
        problem = "The plug-in reports impossible counts of parameters, inputs or outputs.";
        return nullptr; // closed by the wrapper's destructor
    }
    // Copies of the checked counts: a plug-in that changes its record later cannot move the bounds
    // used here.
    instance->m_parameters = effect->numParams;
    instance->m_inputs = effect->numInputs;
    instance->m_outputs = effect->numOutputs;
    instance->m_flags = effect->flags;
    // CanReplace reads m_flags, so this has to follow the copy. A plug-in without the flag is
    // accepted even with no process entry, as Process then does nothing.
    if (instance->CanReplace() && !effect->processReplacing) {
        problem = "The plug-in has no process entry.";
        return nullptr;
    }
    return instance;
}

LVSTInstance::LVSTInstance(vst::LVSTEffect* effect)
    : m_effect(effect), m_text(kTextBytes + kTextGuardBytes, 0) {}

LVSTInstance::~LVSTInstance() {
    // Only Start and AnnounceBlock set m_resumed. A caller that resumes through Dispatch itself
    // must also suspend.
    if (m_resumed)
        Dispatch(vst::kMainsChanged, 0, 0);
    // Close frees the record; it is never touched afterwards.
    m_effect->dispatcher(m_effect, vst::kClose, 0, 0, nullptr, 0.0f);
}

intptr_t LVSTInstance::Dispatch(int32_t opcode, int32_t index, intptr_t value, void* ptr,
                                float opt) {
    return m_effect->dispatcher(m_effect, opcode, index, value, ptr, opt);
}

std::string LVSTInstance::Text(int32_t opcode, int32_t index) {
    // Without the zeroing, a plug-in that ignores the opcode would seem to answer with the
    // previous text.
    std::fill(m_text.begin(), m_text.end(), 0);
    Dispatch(opcode, index, 0, m_text.data());
    return std::string(m_text.data(), ::strnlen(m_text.data(), kTextBytes - 1));
}

int32_t LVSTInstance::InitialDelay() const {
    // Read from the record at each call, because the value may change while the plug-in runs. A
    // negative delay counts as 0.
    return std::clamp(m_effect->initialDelay, 0, kMaxInitialDelay);
}

void LVSTInstance::Start(float sampleRate, const LVSTSettings& settings) {
    if (!m_opened) {
        Dispatch(vst::kOpen);
        m_opened = true;
    }
    if (!settings.chunk.empty() && HasChunks()) {
        // A chunk takes the place of the parameter values, which are not sent as well.
        SetChunk(settings.chunk);
    } else {
        // Settings may hold more or fewer values than the plug-in has parameters: 10 stored values
        // for 8 parameters set the first 8.
        const auto count = std::min<size_t>(settings.parameters.size(), size_t(m_parameters));
        for (size_t i = 0; i < count; ++i)
            SetParameter(static_cast<int32_t>(i), settings.parameters[i]);
    }
    // The rate is set while the plug-in is suspended, since VST plug-ins expect rate and block
    // size to change only in that state.
    Dispatch(vst::kMainsChanged, 0, 0);
    Dispatch(vst::kSetSampleRate, 0, 0, nullptr, sampleRate);
    Dispatch(vst::kMainsChanged, 0, 1);
    m_resumed = true;
}

void LVSTInstance::AnnounceBlock(int32_t frames) {
    Dispatch(vst::kMainsChanged, 0, 0);
    Dispatch(vst::kSetBlockSize, 0, frames);
    Dispatch(vst::kMainsChanged, 0, 1);
    m_resumed = true;
}

void LVSTInstance::Process(float** inputs, float** outputs, int32_t frames) {
    // Without the flag the output arrays stay as the caller filled them.
    if (CanReplace())
        m_effect->processReplacing(m_effect, inputs, outputs, frames);
}

float LVSTInstance::GetParameter(int32_t index) {
    // Create does not check this function pointer, so it is tested at each use.
    if (!m_effect->getParameter || index < 0 || index >= m_parameters)
        return 0.0f;
    return m_effect->getParameter(m_effect, index);
}

void LVSTInstance::SetParameter(int32_t index, float value) {
    if (m_effect->setParameter && index >= 0 && index < m_parameters)
        m_effect->setParameter(m_effect, index, value);
}

std::vector<uint8_t> LVSTInstance::GetChunk() {
    if (!HasChunks())
        return {};
    void* data = nullptr;
    // The plug-in writes the address of its own memory into `data` and returns the size. That
    // memory stays the plug-in's, so the bytes are copied out below and never freed here.
    const intptr_t size = Dispatch(vst::kGetChunk, 0, 0, &data);
    if (size <= 0 || static_cast<size_t>(size) > kMaxVSTChunkBytes || !data) {
        LTRACE("LVSTInstance::GetChunk no usable chunk (%ld bytes)", static_cast<long>(size));
        return {};
    }
    const auto* bytes = static_cast<const uint8_t*>(data);
    return std::vector<uint8_t>(bytes, bytes + size);
}

void LVSTInstance::SetChunk(const std::vector<uint8_t>& chunk) {
    if (!HasChunks() || chunk.empty() || chunk.size() > kMaxVSTChunkBytes)
        return;
    // The plug-in may keep or change what it is given: a copy that lives as long as it does.
    m_chunk = chunk;
    Dispatch(vst::kSetChunk, 0, static_cast<intptr_t>(m_chunk.size()), m_chunk.data());
}

LVSTSettings LVSTInstance::ReadSettings() {
    LVSTSettings settings;
    for (int32_t i = 0; i < m_parameters; ++i)
        settings.parameters.push_back(GetParameter(i));
    // Empty for a plug-in without chunks, which makes Start fall back to the parameter values
    // gathered above.
    settings.chunk = GetChunk();
    return settings;
}

} // namespace sonetto
