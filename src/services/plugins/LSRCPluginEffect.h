#pragma once
// What the VST and the LV2 effect sources share: a wrapping source that hands the file's channels
// to a plug-in as arrays of floats and takes its output back.
//
// Samples become floats scaled so that FullScale is 1.0 (x 1 / 524272, no 16-bit step), and come
// back as trunc(524272 x y): a NaN gives 0 and values beyond +-4096 are held there first, so the
// result always fits 32 bits. Channels meet the plug-in this way: a plug-in with as many inputs
// and outputs as the file has channels runs once; a mono plug-in on a stereo file runs one
// instance per channel; a stereo plug-in on a mono file gets the channel on both inputs and output
// 0 is kept. Any other layout, or a plug-in without outputs, is refused (LPluginChannelPlan).
//
// The latency a plug-in reports is taken out: its first `latency` output frames are dropped and
// the inner source is read that much further, so output frame k belongs to input frame k. A block
// is the frames the caller asks for (at most 8192), one plug-in call each while no latency is
// owed. Position and length follow the caller's frames; a seek goes to the inner source and owes
// the latency again.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "stream/LSoundSource.h"

namespace sonetto {

// How a file's channels meet a plug-in's inputs and outputs.
struct LPluginChannelPlan {
    int instances = 0;      // 0: refused (see problem)
    bool feedTwice = false; // a mono file into a stereo plug-in
    std::string problem;    // the message for a refusal
};

// The plan for a plug-in with `inputs` and `outputs` on a file of `channels`.
LPluginChannelPlan PlanPluginChannels(int32_t inputs, int32_t outputs, int channels);

// One plug-in sample from a file sample, and back.
float PluginSampleIn(LSample sample);
LSample PluginSampleOut(float value);

class LSRCPluginEffect : public LSoundSourceBase {
public:
    // The inner source's rate, channels and peak bound; state 2 when it had failed.
    explicit LSRCPluginEffect(LSoundSource inner);

    void Read(LSample* buffer, int32_t frames) override;
    int32_t GetPositionSample() override { return m_position; }
    int32_t GetEndSample() override { return m_inner->GetEndSample(); }
    void Seek(int32_t frame) override;

    // Why there is no plug-in to run; empty when there is one.
    const std::string& Problem() const { return m_problem; }

protected:
    // Marks the source as failed (state 5) with the reason; Read then passes the audio through.
    void Fail(std::string problem);
    // The file's channel c as plug-in input, and where its output goes; 8192 floats each.
    float* Input(size_t channel) { return m_inputs[channel].data(); }
    float* Output(size_t channel) { return m_outputs[channel].data(); }
    // Runs the plug-in over `frames` of Input() into Output().
    virtual void ProcessBlock(int32_t frames) = 0;
    // The latency the plug-in reports now (asked after its first block).
    virtual int32_t Latency() = 0;

    LSoundSource m_inner;

private:
    void ResetQueue();
    void ReadBlock(LSample* buffer, int32_t frames);

    std::string m_problem;
    std::vector<std::vector<float>> m_inputs;
    std::vector<std::vector<float>> m_outputs;
    std::vector<LSample> m_block; // one block from the inner source, interleaved
    std::vector<LSample> m_queue; // processed frames not yet delivered, interleaved
    int32_t m_position = 0;
    int32_t m_skip = 0; // output frames still to drop for the latency
    bool m_latencyKnown = false;
};

} // namespace sonetto
