/*
 * Runs the samples of an inner sound source through a plug-in as one float array per channel. Read
 * cuts a request into blocks; ReadBlock pulls from the inner source, converts, lets the subclass
 * run ProcessBlock, converts back and delivers through m_queue. The latency is asked after the
 * first block that follows construction or a seek, and that many output frames are dropped. Once
 * the source has failed, reads go straight to the inner source.
 */
#include "plugins/LSRCPluginEffect.h"

#include <algorithm>
#include <cmath>

namespace sonetto {

namespace {

// 1 / 524272: FullScale becomes 1.0.
constexpr double kToPlugin = 1.9074068422498245e-06;
// The largest plug-in value whose scaled form still fits 32 bits.
constexpr double kLargestOutput = 4096.0;

} // namespace

LPluginChannelPlan PlanPluginChannels(int32_t inputs, int32_t outputs, int channels) {
    LPluginChannelPlan plan;
    if (outputs <= 0) {
        plan.problem = "This plug-in has no audio outputs, so it cannot process a file.";
        return plan;
    }
    // An exact match is tested first, so a mono plug-in on a mono file takes one instance and no
    // double feed. A layout such as one input and two outputs on a mono file falls to the last
    // branch, where instances stays 0.
    if (inputs == channels && outputs == channels) {
        plan.instances = 1;
    } else if (inputs == 1 && outputs == 1 && channels == 2) {
        plan.instances = 2;
    } else if (inputs == 2 && outputs == 2 && channels == 1) {
        plan.instances = 1;
        plan.feedTwice = true;
    } else {
        plan.problem = "This plug-in has " + std::to_string(inputs) + " audio inputs and " +
                       std::to_string(outputs) + " audio outputs, so it cannot process a " +
                       (channels == 1 ? "mono" : "stereo") + " file.";
    }
    return plan;
}

float PluginSampleIn(LSample sample) {
    return static_cast<float>(sample * kToPlugin);
}

LSample PluginSampleOut(float value) {
    if (std::isnan(value))
        return 0;
    // 524272 x 4096 is 2147418112, just below the 32-bit limit of 2147483647. NaN has to be gone
    // by now, since clamp would let it through and casting it to an integer is undefined.
    const double held = std::clamp(static_cast<double>(value), -kLargestOutput, kLargestOutput);
    return static_cast<LSample>(std::trunc(524272.0 * held));
}

LSRCPluginEffect::LSRCPluginEffect(LSoundSource inner)
    : LSoundSourceBase(inner->GetSampleRate(), inner->GetChannels(), inner->GetPeakBound()),
      m_inner(std::move(inner)) {
    if (!m_inner->IsOk())
        SetState(kSourceInnerFailed);
    const size_t channels = GetChannels();
    m_inputs.assign(channels, std::vector<float>(size_t{kBlockFrames}, 0.0f));
    m_outputs.assign(channels, std::vector<float>(size_t{kBlockFrames}, 0.0f));
    m_block.resize(size_t{kBlockFrames} * channels);
    m_position = m_inner->GetPositionSample();
}

void LSRCPluginEffect::Fail(std::string problem) {
    m_problem = std::move(problem);
    // An earlier failure, such as that of the inner source, keeps its state; the problem text is
    // replaced either way.
    if (IsOk())
        SetState(kSourceCodecFailed);
}

void LSRCPluginEffect::ResetQueue() {
    m_queue.clear();
    m_skip = 0;
    m_latencyKnown = false;
}

void LSRCPluginEffect::Seek(int32_t frame) {
    m_inner->Seek(frame);
    // The position is read back from the inner source, so the two agree even if it stops at
    // another frame than the one asked for.
    m_position = m_inner->GetPositionSample();
    ResetQueue();
}

void LSRCPluginEffect::Read(LSample* buffer, int32_t frames) {
    while (frames > kBlockFrames) {
        ReadBlock(buffer, kBlockFrames);
        buffer += size_t{kBlockFrames} * GetChannels();
        frames -= kBlockFrames;
    }
    if (frames > 0)
        ReadBlock(buffer, frames);
}

void LSRCPluginEffect::ReadBlock(LSample* buffer, int32_t frames) {
    const size_t channels = GetChannels();
    if (!IsOk()) {
        // No plug-in: what comes in goes out.
        m_inner->Read(buffer, frames);
        m_position += frames;
        return;
    }
    // The block size is chosen so that the queue ends at exactly `frames`, never above, so each
    // delivery empties it.
    while (m_queue.size() < size_t(frames) * channels) {
        const auto queued = static_cast<int32_t>(m_queue.size() / channels);
        // While latency is owed, read ahead by it (the inner source gives zeros past its end).
        const int32_t block = std::min(kBlockFrames, frames - queued + m_skip);
        m_inner->Read(m_block.data(), block);
        for (size_t c = 0; c < channels; ++c) {
            float* in = Input(c);
            for (int32_t i = 0; i < block; ++i)
                in[i] = PluginSampleIn(m_block[size_t(i) * channels + c]);
            // Zeroed so that a plug-in that writes nothing gives silence, not the previous block
            // again.
            std::fill_n(Output(c), block, 0.0f);
        }
        ProcessBlock(block);
        if (!m_latencyKnown) {
            m_skip = std::max(Latency(), 0);
            m_latencyKnown = true;
        }
        // With 512 frames asked and a latency of 1000, the first pass drops all 512 and still owes
        // 488. The second reads 512 + 488 = 1000, drops 488 and queues the 512 wanted.
        const int32_t dropped = std::min(m_skip, block);
        m_skip -= dropped;
        const size_t at = m_queue.size();
        m_queue.resize(at + size_t(block - dropped) * channels);
        for (size_t c = 0; c < channels; ++c) {
            const float* out = Output(c);
            for (int32_t i = dropped; i < block; ++i)
                m_queue[at + size_t(i - dropped) * channels + c] = PluginSampleOut(out[i]);
        }
    }
    const size_t words = size_t(frames) * channels;
    std::copy_n(m_queue.begin(), words, buffer);
    m_queue.erase(m_queue.begin(), m_queue.begin() + static_cast<std::ptrdiff_t>(words));
    m_position += frames;
}

} // namespace sonetto
