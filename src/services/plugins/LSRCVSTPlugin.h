#pragma once
// The VST effect source and its processor. The source takes an instance of its own from the
// module cache's library (LVSTInstance.h): opened, given the run's settings of its path, suspended,
// told the rate and resumed; before every block it is suspended, told the block size and resumed.
// It runs only a plug-in that can replace (flags bit 4) and whose inputs and outputs fit the
// file's channels (LSRCPluginEffect.h), one instance per channel for a mono plug-in on a stereo
// file. Without one (a library that does not load, no entry, no instance, a refused layout) the
// source is failed with the reason, so the pass fails instead of passing the audio through as if
// it had been processed.

#include <memory>
#include <string>
#include <vector>

#include "plugins/LSRCPluginEffect.h"
#include "plugins/LVSTInstance.h"
#include "stream/LSoundProcessor.h"

namespace sonetto {

class LSRCVSTPlugin final : public LSRCPluginEffect {
public:
    LSRCVSTPlugin(LSoundSource inner, const std::string& path, const LVSTSettings& settings);
    ~LSRCVSTPlugin() override;

    // The cache's library for a path, loaded on first use; nullptr (with the reason) when it
    // cannot be loaded. Blacklisted files are never loaded.
    static const LVSTModule* FindOrAdd(const std::string& path, std::string& problem);
    // The first instance (the configuration works on it); nullptr without one.
    LVSTInstance* Instance() const { return m_instances.empty() ? nullptr : m_instances[0].get(); }

private:
    void ProcessBlock(int32_t frames) override;
    int32_t Latency() override;

    std::vector<std::unique_ptr<LVSTInstance>> m_instances;
    bool m_feedTwice = false;
    std::vector<float> m_spareInput;  // the second input of a stereo plug-in on a mono file
    std::vector<float> m_spareOutput; // the output that is not kept
};

// The processor of one VST plug-in with the settings of its path for the run.
class LSPVSTPlugin final : public LSoundProcessor {
public:
    explicit LSPVSTPlugin(std::string path) : m_path(std::move(path)) {}

    LSoundSource OpenSource(LSoundSource source) override;
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

} // namespace sonetto
