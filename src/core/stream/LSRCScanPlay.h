#pragma once
// Scan play: plays its input faster, slower or backwards at unchanged pitch, for the transport's
// slow, fast, rewind and fast-forward play and for the time-stretch effect.
//
// The output is made in blocks of B samples (B = rate / 90 frames, within 20 ... 2730, times the
// channel count). Each block mixes two streams of the input through a window: the old stream, which
// carries on where the previous block's new stream was, alone for the first half, then a raised-
// cosine fade over to the new stream, which starts at the block's target position. From block to
// block the target moves by the step (in samples; B times the speed factor, truncated), so the
// input is crossed at step / B times the normal speed while every block itself plays forwards. The
// step may ramp from its initial to its final value over a time; with a ramp of 0 it keeps the
// initial value.
//
// Position: the input frame now being faded in. Length: the input's for a step >= 0; for a
// negative step twice the position, so that the length less the position, which a player counts
// down, reaches 0 just when a backward scan reaches frame 0. The input is read ahead through a
// cache of 8 blocks; positions before frame 0 read as silence.

#include <cstdint>
#include <vector>

#include "stream/LSoundProcessor.h"
#include "stream/LSoundSource.h"

namespace sonetto {

class LSRCScanPlay final : public LSoundSourceBase {
public:
    // Starts at the input's current position. Factors are speeds (1.0 normal, -1.0 backwards);
    // the ramp takes the step from the initial to the final factor over that many milliseconds.
    LSRCScanPlay(LSoundSource input, double initialFactor, double finalFactor,
                 int32_t rampMilliseconds);

    void Read(LSample* buffer, int32_t frames) override;
    int32_t GetPositionSample() override;
    int32_t GetEndSample() override;
    // Restarts the blocks at the frame; the first block plays the input there unchanged (for a
    // negative step it starts a block before the frame).
    void Seek(int32_t frame) override;

    // Samples per block (frames times channels).
    int32_t BlockSamples() const { return m_block; }
    // The window's 8.24 gain for the old stream at each sample of a block.
    const std::vector<int32_t>& Window() const { return m_window; }
    // The step in samples per block now.
    int32_t Step() const { return m_step; }

private:
    // Makes sure the cache holds input samples [lo, hi) (absolute sample indices).
    void Cover(int64_t lo, int64_t hi);
    void Fill(LSample* to, int64_t from, int64_t count);
    void NextBlock();

    LSoundSource m_input;
    uint8_t m_c;
    int32_t m_block;
    std::vector<int32_t> m_window;
    std::vector<LSample> m_cache;
    std::vector<LSample> m_spare;
    int64_t m_cacheStart = 0; // the input sample at m_cache[0]
    int64_t m_cacheFill = 0;  // samples held
    int64_t m_old = 0;        // the old stream's next input sample
    int64_t m_new = 0;        // the new stream's next input sample
    int64_t m_target = 0;     // where the current block's new stream began
    int32_t m_windowIndex = 0;
    int32_t m_step;
    int32_t m_finalStep;
    int64_t m_rampRemaining;
};

// Makes scan-play sources with its three parameters.
class LSPScanPlay final : public LSoundProcessor {
public:
    LSPScanPlay(double initialFactor, double finalFactor, int32_t rampMilliseconds)
        : m_initial(initialFactor), m_final(finalFactor), m_ramp(rampMilliseconds) {}

    LSoundSource OpenSource(LSoundSource source) override;

private:
    double m_initial;
    double m_final;
    int32_t m_ramp;
};

// The scan of rewinding (backwards) or fast forwarding: from a cued player it starts slower and
// ends slower than from a playing or closed one, and it speeds up over eight seconds.
LSPScanPlay LWindingScan(bool backwards, bool fromCued);
// How far a rewind first jumps back, in frames: a tenth of a second from a cued player, a fifth
// otherwise.
int32_t LWindingBackStep(int32_t rate, bool fromCued);

} // namespace sonetto
