#pragma once
// Stereo Pan: the channels mixed into each other by a pan position, through a mixing source that
// builds every output channel as a sum of the input channels at levels in whole decibels.

#include <cstdint>
#include <vector>

#include "effects/LEfSoundProcess.h"
#include "stream/LSoundProcessor.h"
#include "stream/LSoundSource.h"

namespace sonetto {

// Output channel k is the sum over the input channels j of in_j x amplitude(levels[k][j]) (the
// gain multiply with the decibel table; -127 dB is off, and an input channel beyond a list's
// length adds nothing). The sum saturates at the 32-bit range. It keeps the inner source's rate
// and timing and announces the peak bound 0x200000, since a sum may exceed full scale.
class LSRCChannelMixer final : public LSoundSourceBase {
public:
    LSRCChannelMixer(LSoundSource inner, std::vector<std::vector<int8_t>> levels);

    void Read(LSample* buffer, int32_t frames) override;
    int32_t GetPositionSample() override { return m_inner->GetPositionSample(); }
    int32_t GetEndSample() override { return m_inner->GetEndSample(); }
    void Seek(int32_t frame) override { m_inner->Seek(frame); }

private:
    LSoundSource m_inner;
    std::vector<int32_t> m_gains; // output channel k, input channel j at k * inputs + j (8.24)
    std::vector<LSample> m_work;
    std::vector<LSample> m_rows; // the stereo mix's channel rows
};

// The pan position P (0 ... 100, limited to that): p = P / 100, gains a = sqrt(1 - p) x 1.4142 and
// b = sqrt(p) x 1.4142 in whole decibels, left = (a, b), right = (b, a). At 50 both outputs carry
// left + right; at 0 each channel keeps its side 3 dB louder; at 100 they change sides.
class LSPStereoPan final : public LSoundProcessor {
public:
    explicit LSPStereoPan(int32_t pan);

    LSoundSource OpenSource(LSoundSource source) override;

    // The whole decibels of a gain: -127 (off) for 0, otherwise 20 log10(g) rounded away from 0,
    // within -127 ... 127.
    static int8_t GainDecibels(double gain);
    int8_t A() const { return m_a; }
    int8_t B() const { return m_b; }

private:
    int8_t m_a;
    int8_t m_b;
};

// The record: the pan position the dialog stored ("StoredValues"/"StereoPan").
struct LEfStereoPan : LEfRange {
    int32_t pan = 50;
};

// Progress line 0 "Stereo Pan"; copies the range, pans the copy through the pump (which limits
// what exceeds full scale; its line reads "Process Audio") into a new cut and replaces the range
// with it. 0, 1 when cancelled, 2 when a write failed (the document unchanged).
LProcessResult Process(LProgressDialog& dialog, LEfStereoPan& record);

} // namespace sonetto
