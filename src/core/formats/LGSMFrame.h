#pragma once
// The GSM 06.10 full-rate speech codec (RPE-LTP), in the fixed-point arithmetic of the standard:
// 160 samples of 8 kHz speech become 76 parameters (260 bits). The standard's offset compensation,
// pre-emphasis, de-emphasis and scaling are replaced by this program's own steps, which work in
// the framework's sample scale, so a decoded frame is not cut to 13 bits.
//
// One object keeps the state of one direction (an encoder or a decoder) from frame to frame.

#include <cstddef>
#include <cstdint>

#include "stream/LSampleFormat.h"

namespace sonetto {

// The coded parameters of one frame, in the standard's order.
struct LGSMParameters {
    uint8_t LARc[8];
    uint8_t Nc[4];
    uint8_t bc[4];
    uint8_t Mc[4];
    uint8_t xmaxc[4];
    uint8_t xMc[4][13];
};

class LGSMFrame {
public:
    static constexpr size_t kFrameSamples = 160;
    // A ".gsm" frame: the signature 0xD and the parameters, most significant bit first.
    static constexpr size_t kFrameBytes = 33;
    // Widths of the parameters in the order they are packed (after the signature).
    static constexpr uint8_t kLARBits[8] = {6, 6, 5, 5, 4, 4, 3, 3};

    LGSMFrame() { Reset(); }

    // Clears every filter memory and history; the decoder's lag memory starts at 40.
    void Reset();

    // 160 framework samples to one 33-byte frame, and back.
    void EncodeNormal(const LSample* in, uint8_t* out);
    void DecodeNormal(const uint8_t* in, LSample* out);

    // The same without the packing, for containers that pack the bits their own way.
    void Encode(const LSample* in, LGSMParameters& params);
    void Decode(const LGSMParameters& params, LSample* out);

    static void Pack(const LGSMParameters& params, uint8_t* out);
    static void Unpack(const uint8_t* in, LGSMParameters& params);

private:
    // Encoder: pre-processing, then the analysis filters and the long-term history.
    int64_t m_offsetAccumulator;
    int32_t m_previousInput;
    int32_t m_previousCompensated;
    int16_t m_u[8];
    int16_t m_encoderLARpp[8];
    int16_t m_dp[120]; // reconstructed short-term residual of the last 120 samples

    // Decoder: the synthesis filter, the long-term history and the de-emphasis.
    int16_t m_v[9];
    int16_t m_decoderLARpp[8];
    int16_t m_drp[120];
    int16_t m_nrp;
    int32_t m_deemphasis;
};

} // namespace sonetto
