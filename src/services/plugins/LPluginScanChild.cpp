// The scan child's side of LPluginScan.h: what sonetto-plugin-scan does with one plug-in. It runs
// in a process of its own, so whatever the plug-in does cannot harm the editor.
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "plugins/LLV2Host.h"
#include "plugins/LPluginScan.h"
#include "plugins/LVSTInstance.h"

namespace sonetto {

namespace {

constexpr int32_t kSmokeFrames = 512;
constexpr double kSmokeRate = 44100.0;

// A block of 440 Hz at half scale for each of `count` arrays.
std::vector<std::vector<float>> SineBlock(int32_t count) {
    std::vector<std::vector<float>> block(size_t(std::max(count, 0)),
                                          std::vector<float>(size_t{kSmokeFrames}));
    for (auto& array : block)
        for (size_t i = 0; i < array.size(); ++i)
            array[i] = static_cast<float>(
                0.5 * std::sin(2.0 * std::numbers::pi * 440.0 * double(i) / kSmokeRate));
    return block;
}

std::vector<float*> Pointers(std::vector<std::vector<float>>& arrays) {
    std::vector<float*> pointers;
    for (auto& array : arrays)
        pointers.push_back(array.data());
    return pointers;
}

} // namespace

LPluginScanResult ScanVSTPlugin(const std::string& path) {
    LPluginScanResult result;
    LVSTModule module;
    if (!LoadVSTModule(path, module, result.reason))
        return result;
    {
        std::unique_ptr<LVSTInstance> instance = LVSTInstance::Create(module.entry, result.reason);
        if (instance) {
            instance->Dispatch(vst::kOpen);
            instance->Dispatch(vst::kSetProgram, 0, 0);
            result.name = instance->Text(vst::kGetEffectName);
            result.inputs = instance->Inputs();
            result.outputs = instance->Outputs();
            result.parameters = instance->Parameters();
            result.flags = instance->Flags();
            result.latency = instance->InitialDelay();
            // The smoke run: what an application does, on one block of sine.
            instance->Dispatch(vst::kSetSampleRate, 0, 0, nullptr, float(kSmokeRate));
            instance->Dispatch(vst::kSetBlockSize, 0, kSmokeFrames);
            instance->Dispatch(vst::kMainsChanged, 0, 1);
            if (instance->CanReplace()) {
                auto inputs = SineBlock(instance->Inputs());
                auto outputs = SineBlock(instance->Outputs());
                auto in = Pointers(inputs);
                auto out = Pointers(outputs);
                instance->Process(in.data(), out.data(), kSmokeFrames);
            }
            instance->Dispatch(vst::kMainsChanged, 0, 0);
            result.accepted = true;
        }
        // The instance closes here, before its library goes.
    }
    UnloadVSTModule(module);
    return result;
}

LPluginScanResult ScanLV2Plugin(const std::string& uri) {
    LPluginScanResult result;
    const LLV2PluginInfo* info = LLV2World::Get().Find(uri);
    if (!info) {
        result.reason = "No such LV2 plug-in.";
        return result;
    }
    result.name = info->name;
    result.inputs = info->audioInputs;
    result.outputs = info->audioOutputs;
    std::unique_ptr<LLV2Instance> instance =
        LLV2Instance::Create(*info, kSmokeRate, {}, result.reason);
    if (!instance)
        return result;
    auto inputs = SineBlock(info->audioInputs);
    auto outputs = SineBlock(info->audioOutputs);
    instance->Run(Pointers(inputs), Pointers(outputs), kSmokeFrames);
    result.latency = instance->Latency();
    result.accepted = true;
    return result;
}

} // namespace sonetto
