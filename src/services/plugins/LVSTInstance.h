#pragma once
// VST 2 libraries and instances. A library is opened with dlopen and its entry looked up
// ("VSTPluginMain", else "main"); the entry must lie inside that library (dladdr), so a library
// without an entry of its own never hands us a function of some other library that happens to be
// loaded. The program-wide module cache keeps each library loaded from its first use until the
// program ends (paths compare exactly); folder scans load and unload their own copies, which only
// the scan child does.
//
// LVSTInstance wraps one plug-in record and checks everything the plug-in reports: the magic
// value, parameter counts 0 ... 65536, input and output counts 0 ... 64 (anything else: not a
// plug-in). Texts from the plug-in land in 512 zeroed bytes (with a zeroed guard behind them) and
// are cut at 511 characters. The instance is always closed (opcode 1, after suspending when it was
// resumed) before the wrapper goes, and so before any library is unloaded: a plug-in left open
// when its library goes may crash.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "plugins/LVSTInterface.h"

namespace sonetto {

inline constexpr int32_t kMaxVSTParameters = 65536;
inline constexpr int32_t kMaxVSTChannels = 64;
// The largest program chunk taken from or given to a plug-in.
inline constexpr size_t kMaxVSTChunkBytes = 16u << 20;

// A loaded library and its entry.
struct LVSTModule {
    std::string path;
    void* handle = nullptr;
    vst::LVSTEntry entry = nullptr;
};

// Loads a library and finds its entry. False (with the reason in `problem`) when it does not load
// or has no entry of its own; nothing stays loaded then.
bool LoadVSTModule(const std::string& path, LVSTModule& module, std::string& problem);
// Unloads a library that LoadVSTModule loaded (never one of the cache's).
void UnloadVSTModule(LVSTModule& module);

// The module cache's entry of a path, loading the library on its first use; nullptr (with the
// reason) when it cannot be loaded. The library stays loaded until the program ends.
const LVSTModule* FindOrAddVSTModule(const std::string& path, std::string& problem);

// The host callback given to every plug-in: version 2 for opcode 1, id 1 for opcode 2, 0
// otherwise.
intptr_t VSTHostCallback(vst::LVSTEffect* effect, int32_t opcode, int32_t index, intptr_t value,
                         void* ptr, float opt);

// What a plug-in's configuration leaves for the run: its parameter values and, for a plug-in with
// program chunks, its chunk. Every new instance of the path gets them after opening.
struct LVSTSettings {
    std::vector<float> parameters;
    std::vector<uint8_t> chunk;
};

class LVSTInstance;
// The settings the run keeps for a path (empty until its configuration was closed).
LVSTSettings VSTRunSettings(const std::string& path);
void SetVSTRunSettings(const std::string& path, LVSTSettings settings);

class LVSTInstance {
public:
    // Calls the entry for a new record and checks it; nullptr (with the reason) when it is no
    // plug-in. A record that fails the checks is closed again at once.
    static std::unique_ptr<LVSTInstance> Create(vst::LVSTEntry entry, std::string& problem);
    ~LVSTInstance();
    LVSTInstance(const LVSTInstance&) = delete;
    LVSTInstance& operator=(const LVSTInstance&) = delete;

    intptr_t Dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr,
                      float opt = 0.0f);
    // A text opcode's answer (8, 45, ...), at most 511 characters.
    std::string Text(int32_t opcode, int32_t index = 0);

    int32_t Inputs() const { return m_inputs; }
    int32_t Outputs() const { return m_outputs; }
    int32_t Parameters() const { return m_parameters; }
    int32_t Flags() const { return m_flags; }
    bool CanReplace() const { return (m_flags & vst::kFlagCanReplacing) != 0; }
    bool HasEditor() const { return (m_flags & vst::kFlagHasEditor) != 0; }
    bool HasChunks() const { return (m_flags & vst::kFlagProgramChunks) != 0; }
    // The latency the plug-in reports (frames, 0 ... 2^20).
    int32_t InitialDelay() const;

    // Opcode 0, the settings (the chunk when there is one, else the parameters), then 12 with 0,
    // 10 with the rate and 12 with 1: the start-up every instance gets.
    void Start(float sampleRate, const LVSTSettings& settings = {});
    // Suspend, block size, resume: what every block is preceded by.
    void AnnounceBlock(int32_t frames);
    // The replacing process entry; the tables hold Inputs() and Outputs() arrays of `frames`.
    void Process(float** inputs, float** outputs, int32_t frames);

    float GetParameter(int32_t index);
    void SetParameter(int32_t index, float value);
    // The program chunk (opcode 23) of a plug-in with the chunk flag; empty when it has none, or
    // when the plug-in answers with a size beyond kMaxVSTChunkBytes or no data.
    std::vector<uint8_t> GetChunk();
    void SetChunk(const std::vector<uint8_t>& chunk);
    // The parameters (and the chunk) as they are now.
    LVSTSettings ReadSettings();

private:
    explicit LVSTInstance(vst::LVSTEffect* effect);

    vst::LVSTEffect* m_effect;
    int32_t m_inputs = 0;
    int32_t m_outputs = 0;
    int32_t m_parameters = 0;
    int32_t m_flags = 0;
    bool m_opened = false;
    bool m_resumed = false;
    std::vector<char> m_text;     // the text buffer with its guard
    std::vector<uint8_t> m_chunk; // the chunk last given to the plug-in
};

} // namespace sonetto
