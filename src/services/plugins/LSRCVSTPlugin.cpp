/*
 * Feeds a sound source's channels to one or two VST instances. The constructor finds the library,
 * creates a first instance, lets PlanPluginChannels judge its layout, adds a second if the plan
 * wants one, and starts them once the set is complete. A refusal on the way goes to Fail, after
 * which the base class no longer calls the plug-in. Otherwise the base class calls ProcessBlock
 * for its blocks and Latency after the first.
 */
#include "plugins/LSRCVSTPlugin.h"

#include <algorithm>

#include "base/LTrace.h"
#include "plugins/LPluginScan.h"

namespace sonetto {

const LVSTModule* LSRCVSTPlugin::FindOrAdd(const std::string& path, std::string& problem) {
    // Asked before loading, because opening a library already runs its initialisers in this
    // process.
    if (IsPluginBlacklisted(LPluginTarget::VST(path))) {
        problem = "This plug-in failed its test run and is not loaded.";
        return nullptr;
    }
    return FindOrAddVSTModule(path, problem);
}

LSRCVSTPlugin::LSRCVSTPlugin(LSoundSource inner, const std::string& path,
                             const LVSTSettings& settings)
    : LSRCPluginEffect(std::move(inner)) {
    if (!IsOk())
        return;
    std::string problem;
    const LVSTModule* module = FindOrAdd(path, problem);
    std::unique_ptr<LVSTInstance> first =
        module ? LVSTInstance::Create(module->entry, problem) : nullptr;
    if (!first) {
        LTRACE("LSRCVSTPlugin::LSRCVSTPlugin %s: %s", path.c_str(), problem.c_str());
        Fail(problem);
        return;
    }
    if (!first->CanReplace()) {
        Fail("This plug-in cannot process audio in place of its input, which this program "
             "needs.");
        return;
    }
    const LPluginChannelPlan plan =
        PlanPluginChannels(first->Inputs(), first->Outputs(), GetChannels());
    if (plan.instances == 0) {
        Fail(plan.problem);
        return;
    }
    m_feedTwice = plan.feedTwice;
    m_instances.push_back(std::move(first));
    while (m_instances.size() < size_t(plan.instances)) {
        auto more = LVSTInstance::Create(module->entry, problem);
        if (!more) {
            Fail(problem);
            // Dropping the instances made so far keeps Instance() from handing out part of a
            // failed set.
            m_instances.clear();
            return;
        }
        m_instances.push_back(std::move(more));
    }
    for (const auto& instance : m_instances)
        instance->Start(static_cast<float>(GetSampleRate()), settings);
    m_spareInput.assign(size_t{kBlockFrames}, 0.0f);
    m_spareOutput.assign(size_t{kBlockFrames}, 0.0f);
}

LSRCVSTPlugin::~LSRCVSTPlugin() {
    // Each instance suspends and closes as it goes; the library stays in the cache.
    m_instances.clear();
}

void LSRCVSTPlugin::ProcessBlock(int32_t frames) {
    std::vector<float*> inputs, outputs;
    if (m_instances.size() > 1) {
        // One mono instance per channel.
        for (size_t c = 0; c < m_instances.size(); ++c) {
            float* in = Input(c);
            float* out = Output(c);
            m_instances[c]->AnnounceBlock(frames);
            m_instances[c]->Process(&in, &out, frames);
        }
        return;
    }
    // front() needs an instance: the base class calls this only while the source is OK, and the
    // constructor fails the source whenever it leaves the list empty.
    LVSTInstance& instance = *m_instances.front();
    if (m_feedTwice) {
        // The second input gets a copy of its own, so a plug-in that writes into one input does
        // not alter the other.
        std::copy_n(Input(0), frames, m_spareInput.data());
        inputs = {Input(0), m_spareInput.data()};
        outputs = {Output(0), m_spareOutput.data()};
    } else {
        // The plan has matched both counts to the file's channels, so these tables are as long as
        // the plug-in expects.
        for (size_t c = 0; c < GetChannels(); ++c) {
            inputs.push_back(Input(c));
            outputs.push_back(Output(c));
        }
    }
    instance.AnnounceBlock(frames);
    instance.Process(inputs.data(), outputs.data(), frames);
}

int32_t LSRCVSTPlugin::Latency() {
    // The first instance speaks for a pair too, since the base class drops one common number of
    // frames for all channels.
    return m_instances.empty() ? 0 : m_instances.front()->InitialDelay();
}

LSoundSource LSPVSTPlugin::OpenSource(LSoundSource source) {
    // The settings are copied when the source opens, so a later SetVSTRunSettings does not reach a
    // source already running.
    return LSoundSource(new LSRCVSTPlugin(std::move(source), m_path, VSTRunSettings(m_path)));
}

} // namespace sonetto
