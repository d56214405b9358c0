/*
 * Reduces interleaved samples to two peak bytes per channel for each block. Add splits its input
 * at block borders, folds each piece into m_max and m_min, and has EmitRecord append a record and
 * clear the state when a block is full. Calls may therefore cut the stream anywhere between
 * frames. After the last Add, FinishBlock is needed to get the record of a partial block.
 */
#include "document/LCutPeakBuilder.h"

#include <algorithm>

#include "base/LVectorClones.h"

namespace sonetto {

namespace {

// Running extremes over `samples` interleaved words whose channel count divides 8: eight lanes,
// lane j holding channel j mod channels, so the loop vectorises; the lanes are folded per channel
// at the end.
SONETTO_VECTOR_CLONES
void LaneExtremes(const LSample* samples, size_t count, LSample* laneMax, LSample* laneMin) {
    LSample mx[8], mn[8];
    for (int j = 0; j < 8; ++j) {
        mx[j] = laneMax[j];
        mn[j] = laneMin[j];
    }
    size_t i = 0;
    for (; i + 8 <= count; i += 8)
        for (size_t j = 0; j < 8; ++j) {
            mx[j] = std::max(mx[j], samples[i + j]);
            mn[j] = std::min(mn[j], samples[i + j]);
        }
    // At most seven words are left. i is a multiple of 8 here, so starting j at 0 keeps each word
    // in its channel's lane.
    for (size_t j = 0; i < count; ++i, ++j) {
        mx[j] = std::max(mx[j], samples[i]);
        mn[j] = std::min(mn[j], samples[i]);
    }
    for (int j = 0; j < 8; ++j) {
        laneMax[j] = mx[j];
        laneMin[j] = mn[j];
    }
}

} // namespace

// A channel count of 0 becomes 1, since Add divides by it.
LCutPeakBuilder::LCutPeakBuilder(uint8_t channels)
    : m_channels(channels ? channels : 1), m_max(m_channels, 0), m_min(m_channels, 0) {}

void LCutPeakBuilder::Add(const LSample* frames, int32_t count, std::vector<uint8_t>& records) {
    const size_t channels = m_channels;
    // True for 1, 2, 4 and 8 channels. With 6, a lane would meet samples of different channels, so
    // the plain loop is used.
    const bool lanes = 8 % channels == 0;
    while (count > 0) {
        // With 200 frames gathered and 100 coming in, this takes 56, which completes the block,
        // and then 44 for the next.
        const int32_t take = std::min(count, kBlockFrames - m_gathered);
        const size_t words = size_t(take) * channels;
        if (lanes) {
            LSample laneMax[8], laneMin[8];
            // Lanes start from the running extremes, so earlier calls for the same block still
            // count. In stereo, lanes 0, 2, 4 and 6 belong to channel 0.
            for (size_t j = 0; j < 8; ++j) {
                laneMax[j] = m_max[j % channels];
                laneMin[j] = m_min[j % channels];
            }
            LaneExtremes(frames, words, laneMax, laneMin);
            for (size_t j = 0; j < 8; ++j) {
                m_max[j % channels] = std::max(m_max[j % channels], laneMax[j]);
                m_min[j % channels] = std::min(m_min[j % channels], laneMin[j]);
            }
        } else {
            for (size_t i = 0; i < words; ++i) {
                const size_t c = i % channels;
                m_max[c] = std::max(m_max[c], frames[i]);
                m_min[c] = std::min(m_min[c], frames[i]);
            }
        }
        frames += words;
        count -= take;
        m_gathered += take;
        if (m_gathered == kBlockFrames)
            EmitRecord(records);
    }
}

void LCutPeakBuilder::FinishBlock(std::vector<uint8_t>& records) {
    if (m_gathered > 0)
        EmitRecord(records);
}

void LCutPeakBuilder::Restart(int64_t frame) {
    std::fill(m_max.begin(), m_max.end(), 0);
    std::fill(m_min.begin(), m_min.end(), 0);
    // Frame 300 gives 44, so the record comes after 212 more frames. To have the block's earlier
    // frames counted, restart at the block's first frame and add them again.
    m_gathered = frame > 0 ? static_cast<int32_t>(frame % kBlockFrames) : 0;
}

void LCutPeakBuilder::EmitRecord(std::vector<uint8_t>& records) {
    for (size_t c = 0; c < m_channels; ++c) {
        records.push_back(PeakByte(m_max[c]));
        // Widened before the sign changes, because the negated INT32_MIN does not fit in 32 bits.
        // A minimum of -4096 gives 2.
        records.push_back(PeakByte(-static_cast<int64_t>(m_min[c])));
    }
    std::fill(m_max.begin(), m_max.end(), 0);
    std::fill(m_min.begin(), m_min.end(), 0);
    m_gathered = 0;
}

} // namespace sonetto
