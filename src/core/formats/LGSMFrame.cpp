/*
 * Compresses 160 samples into a 33-byte GSM 06.10 frame and back, in fixed-point arithmetic.
 * Encoding removes offset, fits an eighth-order short-term filter, then predicts each 40-sample
 * subframe from earlier residual and codes what remains as 13 pulses. Decoding rebuilds the
 * residual and runs the filters in reverse. Both directions carry filter memory and 120 samples of
 * residual history from frame to frame, so frames must be handled in stream order, with Reset
 * before an unrelated stream. The encoder rebuilds its history from the coded values, so that its
 * predictions match those of the decoder.
 */
#include "formats/LGSMFrame.h"

#include <algorithm>
#include <cstring>

#include "base/LVectorClones.h"

namespace sonetto {

namespace {

// ---- the standard's basic operations on 16-bit words and 32-bit longs ----

constexpr int32_t kMinWord = -32768;
constexpr int32_t kMaxWord = 32767;

inline int16_t Sat(int32_t x) {
    return static_cast<int16_t>(std::clamp(x, kMinWord, kMaxWord));
}
inline int16_t Add(int32_t a, int32_t b) {
    return Sat(a + b);
}
inline int16_t Sub(int32_t a, int32_t b) {
    return Sat(a - b);
}
// Fractional product with 32768 standing for 1.0. The sum of product and rounding must fit 32
// bits; -32768 times itself gives 32768 and is saturated to 32767.
inline int16_t Mult(int32_t a, int32_t b) {
    return Sat((a * b) >> 15);
}
// Rounds to nearest where Mult rounds down: 16384 times 3 gives 2 here and 1 there.
inline int16_t MultR(int32_t a, int32_t b) {
    return Sat((a * b + 16384) >> 15);
}
inline int16_t Abs(int16_t a) {
    // The negative of -32768 does not fit a word, so it becomes 32767.
    return a == kMinWord ? static_cast<int16_t>(kMaxWord) : static_cast<int16_t>(a < 0 ? -a : a);
}
// The left shifts that bring a non-zero long to the range 2^30 .. 2^31 - 1 (or its negative).
inline int Norm(int32_t a) {
    // The count of leading zeros is undefined for 0, so that case is answered first. For 65536 the
    // result is 14, which shifts it to 2^30.
    if (a == 0)
        return 0;
    if (a < 0)
        a = ~a;
    return __builtin_clz(static_cast<uint32_t>(a)) - 1;
}
// num / denum as a 15-bit fraction; 0 <= num <= denum, denum > 0.
inline int16_t Div(int32_t num, int32_t denum) {
    if (num == 0)
        return 0;
    int32_t result = 0;
    // Long division, one result bit per round. 1 / 2 gives 16384, and equal operands give 32767,
    // the largest fraction a word can hold.
    for (int k = 0; k < 15; ++k) {
        result <<= 1;
        num <<= 1;
        if (num >= denum) {
            num -= denum;
            ++result;
        }
    }
    return static_cast<int16_t>(result);
}

// ---- tables of the standard ----

constexpr int16_t kA[8] = {20480, 20480, 20480, 20480, 13964, 15360, 8534, 9036};
constexpr int16_t kB[8] = {0, 0, 2048, -2560, 94, -1792, -341, -1144};
// The lower and upper limits of each coded ratio. They leave 64, 64, 32, 32, 16, 16, 8 and 8
// codes, and the lower limit is subtracted to store a code as a non-negative number.
constexpr int16_t kMIC[8] = {-32, -32, -16, -16, -8, -8, -4, -4};
constexpr int16_t kMAC[8] = {31, 31, 15, 15, 7, 7, 3, 3};
// Reciprocals of kA scaled by 2^28, so the two tables must be changed together.
constexpr int16_t kINVA[8] = {13107, 13107, 13107, 13107, 19223, 17476, 31454, 29708};
// Decision levels for the predictor gain, about 0.2, 0.5 and 0.8 in the first three entries. They
// separate the gains of kQLB, which are about 0.1, 0.35, 0.65 and 1.0.
constexpr int16_t kDLB[4] = {6554, 16384, 26214, 32767};
constexpr int16_t kQLB[4] = {3277, 11469, 21299, 32767};
constexpr int16_t kH[11] = {-134, -374, 0, 2054, 5741, 8192, 5741, 2054, 0, -374, -134};
// Each entry is about 2^18 / (9 + mantissa), the reciprocal of the matching kFAC entry, which is
// 2048 * (9 + mantissa).
constexpr int16_t kNRFAC[8] = {29128, 26215, 23832, 21846, 20165, 18725, 17476, 16384};
// One above the standard's inverse factors, so the top one is exactly 1.0.
constexpr int32_t kFAC[8] = {18432, 20480, 22528, 24576, 26624, 28672, 30720, 32768};

// ---- steps shared by the encoder and the decoder ----

// LARc to the decoded log-area ratios LARpp.
void DecodeLAR(const uint8_t* LARc, int16_t* LARpp) {
    for (int i = 0; i < 8; ++i) {
        // Undoes the encoder's quantization step by step. Code 40 for the first ratio becomes 8,
        // then 8192, then 3277 after the multiplication, and 6554 once doubled.
        int16_t temp1 = static_cast<int16_t>(Add(LARc[i], kMIC[i]) * 1024);
        const int16_t temp2 = static_cast<int16_t>(kB[i] * 2);
        temp1 = Sub(temp1, temp2);
        temp1 = MultR(kINVA[i], temp1);
        LARpp[i] = Add(temp1, temp1);
    }
}

// The reflection coefficients of one interpolation segment (0: samples 0..12, 1: 13..26,
// 2: 27..39, 3: 40..159) from the previous and the current LARpp.
void SegmentCoefficients(int segment, const int16_t* previous, const int16_t* current,
                         int16_t* rp) {
    for (int i = 0; i < 8; ++i) {
        int16_t LARp;
        // The weights move from three quarters previous, through an even mix, to three quarters
        // current, and the last 120 samples use the current set alone. This avoids a jump in the
        // filter at the frame border.
        switch (segment) {
        case 0:
            LARp = Add(previous[i] >> 2, current[i] >> 2);
            LARp = Add(LARp, previous[i] >> 1);
            break;
        case 1:
            LARp = Add(previous[i] >> 1, current[i] >> 1);
            break;
        case 2:
            LARp = Add(previous[i] >> 2, current[i] >> 2);
            LARp = Add(LARp, current[i] >> 1);
            break;
        default:
            LARp = current[i];
            break;
        }
        // Expands the ratio to a reflection coefficient with three straight lines, the inverse of
        // the companding in Encode: 6554 gives 13108 and 24000 gives 32112. The sign is put back
        // afterwards.
        int16_t temp = Abs(LARp);
        if (temp < 11059)
            temp = Add(temp, temp);
        else if (temp < 20070)
            temp = Add(temp, 11059);
        else
            temp = Add(temp >> 2, 26112);
        rp[i] = LARp < 0 ? static_cast<int16_t>(-temp) : temp;
    }
}

constexpr int kSegmentStart[5] = {0, 13, 27, 40, 160};

// The exponent and mantissa that xmaxc stands for.
void ExponentAndMantissa(int xmaxc, int& exp, int& mant) {
    // Code 20 gives exponent 1 and mantissa 4. Small codes are widened until the mantissa has four
    // bits, so code 3 gives -2 and 7; code 0 is set to -4 and 7. For codes 0 to 63 the exponent
    // stays within -4 to 6 and the mantissa within 0 to 7.
    exp = 0;
    if (xmaxc > 15)
        exp = (xmaxc >> 3) - 1;
    mant = xmaxc - (exp << 3);
    if (mant == 0) {
        exp = -4;
        mant = 7;
    } else {
        while (mant <= 7) {
            mant = mant << 1 | 1;
            --exp;
        }
        mant -= 8;
    }
}

// The inverse APCM quantization: xMc to xMp.
void InverseAPCM(const uint8_t* xMc, int exp, int mant, int16_t* xMp) {
    const int32_t temp1 = kFAC[mant];
    // The exponent is at most 6, so this shift is never negative. The term below adds half a unit
    // for rounding, or nothing when no shift follows.
    const int temp2 = 6 - exp;
    const int32_t temp3 = temp2 >= 1 ? 1 << (temp2 - 1) : 0;
    for (int i = 0; i < 13; ++i) {
        // Codes 0 to 7 stand for the odd steps -7 to 7. With exponent 1 and mantissa 4, code 7
        // becomes 28672, is scaled to 23296 and ends as 728.
        const int32_t temp = ((xMc[i] << 1) - 7) * 4096;
        const int16_t scaled = Add(MultR(temp1, temp), temp3);
        xMp[i] = static_cast<int16_t>(scaled >> temp2);
    }
}

// The cross-correlation of the weighted residual with the history at one lag.
SONETTO_VECTOR_CLONES int32_t Correlate(const int16_t* wt, const int16_t* dp) {
    // The caller scales the residual to at most 512 in magnitude, so 40 products with 16-bit
    // history fit 32 bits, even after doubling.
    int32_t sum = 0;
    for (int k = 0; k < 40; ++k)
        sum += wt[k] * dp[k];
    return sum;
}

// ---- bit packing ----

class LBitWriter {
public:
    explicit LBitWriter(uint8_t* out) : m_out(out) {}
    // Writes the highest bit first and only ever sets bits, so the output must be zeroed
    // beforehand.
    void Put(unsigned value, int bits) {
        for (int b = bits - 1; b >= 0; --b) {
            if ((value >> b) & 1)
                m_out[m_bit >> 3] = static_cast<uint8_t>(m_out[m_bit >> 3] | (0x80 >> (m_bit & 7)));
            ++m_bit;
        }
    }

private:
    uint8_t* m_out;
    size_t m_bit = 0;
};

class LBitReader {
public:
    explicit LBitReader(const uint8_t* in) : m_in(in) {}
    // Takes the highest bit first, in step with LBitWriter. The result is a byte, so a field may
    // have at most 8 bits.
    uint8_t Get(int bits) {
        unsigned value = 0;
        for (int b = 0; b < bits; ++b) {
            value = value << 1 | ((m_in[m_bit >> 3] >> (7 - (m_bit & 7))) & 1);
            ++m_bit;
        }
        return static_cast<uint8_t>(value);
    }

private:
    const uint8_t* m_in;
    size_t m_bit = 0;
};

} // namespace

void LGSMFrame::Reset() {
    m_offsetAccumulator = 0;
    m_previousInput = 0;
    m_previousCompensated = 0;
    std::memset(m_u, 0, sizeof m_u);
    std::memset(m_encoderLARpp, 0, sizeof m_encoderLARpp);
    std::memset(m_dp, 0, sizeof m_dp);
    std::memset(m_v, 0, sizeof m_v);
    std::memset(m_decoderLARpp, 0, sizeof m_decoderLARpp);
    std::memset(m_drp, 0, sizeof m_drp);
    // The shortest valid lag stands in until the decoder has received a valid one.
    m_nrp = 40;
    m_deemphasis = 0;
}

void LGSMFrame::Encode(const LSample* in, LGSMParameters& p) {
    // Pre-processing: offset compensation (a high-pass with its pole at 1 - 1/1024) and
    // pre-emphasis, taking the framework scale down to the 16-bit words of the analysis.
    int16_t s[kFrameSamples];
    for (size_t k = 0; k < kFrameSamples; ++k) {
        const int32_t x = in[k];
        // The accumulator holds the filter output with 10 extra fraction bits. Subtracting the
        // rounded output from it multiplies it by about 1023/1024, so a constant offset fades
        // away.
        m_offsetAccumulator += (int64_t{x} - m_previousInput) * 1024;
        const int64_t compensated = (m_offsetAccumulator + 512) >> 10;
        m_offsetAccumulator -= compensated;
        m_previousInput = x;
        // Subtracts 880/1024 of the previous sample, then divides by 32 with rounding: 32
        // framework units make one unit of the 16-bit analysis.
        const int64_t y =
            (compensated + 16 - ((int64_t{m_previousCompensated} * 880 + 512) >> 10)) >> 5;
        m_previousCompensated =
            static_cast<int32_t>(std::clamp<int64_t>(compensated, INT32_MIN, INT32_MAX));
        s[k] = static_cast<int16_t>(std::clamp<int64_t>(y, kMinWord, kMaxWord));
    }

    // LPC analysis: autocorrelation of the scaled signal.
    int16_t smax = 0;
    for (int16_t v : s)
        smax = std::max(smax, Abs(v));
    // Scales the loudest sample down to at most 2048, so that 160 doubled squares stay below 2^31.
    // A peak of 32767 gives 4 and a factor of 1/16; peaks below 2048 need no scaling.
    const int scalauto = smax == 0 ? 0 : 4 - Norm(int32_t{smax} << 16);
    int16_t scaled[kFrameSamples];
    if (scalauto > 0) {
        const int16_t factor = static_cast<int16_t>(16384 >> (scalauto - 1));
        for (size_t k = 0; k < kFrameSamples; ++k)
            scaled[k] = MultR(s[k], factor);
    } else {
        std::memcpy(scaled, s, sizeof scaled);
    }
    int32_t L_ACF[9];
    for (size_t k = 0; k < 9; ++k) {
        int64_t sum = 0;
        for (size_t i = k; i < kFrameSamples; ++i)
            sum += int32_t{scaled[i]} * scaled[i - k];
        L_ACF[k] = static_cast<int32_t>(std::clamp<int64_t>(sum * 2, INT32_MIN, INT32_MAX));
    }

    // Schur recursion: the reflection coefficients.
    int16_t r[8] = {};
    // A silent frame has no energy to normalize, and its coefficients stay 0.
    if (L_ACF[0] != 0) {
        // All lags get the shift of lag 0, which is the largest in magnitude, so none of them
        // overflows and their ratios are kept.
        const int shift = Norm(L_ACF[0]);
        int16_t ACF[9], P[9], K[9];
        for (int k = 0; k < 9; ++k)
            ACF[k] = static_cast<int16_t>(
                static_cast<int32_t>(static_cast<uint32_t>(L_ACF[k]) << shift) >> 16);
        for (int i = 1; i <= 7; ++i)
            K[9 - i] = ACF[i];
        for (int i = 0; i <= 8; ++i)
            P[i] = ACF[i];
        for (int n = 1; n <= 8; ++n) {
            // Div needs a numerator no larger than its denominator, and this check ensures it.
            if (P[0] < Abs(P[1]))
                break; // the remaining coefficients stay 0
            int16_t rn = Div(Abs(P[1]), P[0]);
            if (P[1] > 0)
                rn = static_cast<int16_t>(-rn);
            r[n - 1] = rn;
            if (n == 8)
                break;
            P[0] = Add(P[0], MultR(P[1], rn));
            // Both updates need the old values: P[m + 1] is read before the next round replaces
            // it, and K[9 - m] changes only after P[m] has used it. The loop must therefore run
            // upwards.
            for (int m = 1; m <= 8 - n; ++m) {
                P[m] = Add(P[m + 1], MultR(K[9 - m], rn));
                K[9 - m] = Add(K[9 - m], MultR(P[m + 1], rn));
            }
        }
    }

    // Reflection coefficients to log-area ratios, quantized and coded.
    for (int i = 0; i < 8; ++i) {
        // Compresses the coefficient with three straight lines so that values near 1.0, where the
        // filter is most sensitive, get finer steps. 13108 becomes 6554.
        int16_t temp = Abs(r[i]);
        if (temp < 22118)
            temp = static_cast<int16_t>(temp >> 1);
        else if (temp < 31130)
            temp = Sub(temp, 11059);
        else
            temp = static_cast<int16_t>(Sub(temp, 26112) * 4);
        const int16_t LAR = r[i] < 0 ? static_cast<int16_t>(-temp) : temp;
        int16_t q = Mult(kA[i], LAR);
        q = Add(q, kB[i]);
        // Adds half of the 512 that the next shift divides by, for rounding. The ratio 6554 gives
        // 4096 from the product, then 8 after the shift, and is stored as 40 in the first field.
        q = Add(q, 256);
        int16_t coded = static_cast<int16_t>(q >> 9);
        coded = std::clamp(coded, kMIC[i], kMAC[i]);
        p.LARc[i] = static_cast<uint8_t>(coded - kMIC[i]);
    }

    // Short-term analysis filtering with the interpolated coefficients.
    int16_t LARpp[8];
    // The filter uses the decoded codes instead of the exact coefficients, so the decoder can undo
    // it with the same values.
    DecodeLAR(p.LARc, LARpp);
    int16_t d[kFrameSamples];
    for (int segment = 0; segment < 4; ++segment) {
        int16_t rp[8];
        SegmentCoefficients(segment, m_encoderLARpp, LARpp, rp);
        for (int k = kSegmentStart[segment]; k < kSegmentStart[segment + 1]; ++k) {
            int16_t di = s[k];
            int16_t sav = di;
            for (int i = 0; i < 8; ++i) {
                // One lattice stage: both outputs are computed from the old di and the old m_u[i],
                // so temp must be taken before either is overwritten. m_u keeps each stage's
                // delayed value across segments and frames.
                const int16_t temp = Add(m_u[i], MultR(rp[i], di));
                di = Add(di, MultR(rp[i], m_u[i]));
                m_u[i] = sav;
                sav = temp;
            }
            d[k] = di;
        }
    }
    // The next frame interpolates from this set, so it is stored only after all four segments have
    // used the old one.
    std::memcpy(m_encoderLARpp, LARpp, sizeof LARpp);

    // The four subframes: long-term prediction and RPE coding.
    for (int j = 0; j < 4; ++j) {
        const int16_t* dj = d + 40 * j;
        // The lag and gain of the long-term predictor.
        int16_t dmax = 0;
        for (int k = 0; k < 40; ++k)
            dmax = std::max(dmax, Abs(dj[k]));
        const int temp = dmax == 0 ? 0 : Norm(int32_t{dmax} << 16);
        // Shifts the peak down to about nine bits for Correlate; residuals that are already small
        // are left alone.
        const int scal = temp > 6 ? 0 : 6 - temp;
        int16_t wt[40];
        for (int k = 0; k < 40; ++k)
            wt[k] = static_cast<int16_t>(dj[k] >> scal);
        int32_t L_max = 0;
        int Nc = 40;
        // The newest history sample is at index 119. Lag 40 compares with entries 80 to 119 and
        // lag 120 with 0 to 39, so the window stays inside the history. On a tie the shorter lag
        // wins.
        for (int lambda = 40; lambda <= 120; ++lambda) {
            const int32_t L_result = Correlate(wt, m_dp + 120 - lambda) * 2;
            if (L_result > L_max) {
                Nc = lambda;
                L_max = L_result;
            }
        }
        // Brings the correlation to the scale of the power below, whose samples are each divided
        // by 8; without this their ratio would not be the gain.
        L_max >>= (6 - scal);
        const int16_t* history = m_dp + 120 - Nc;
        int32_t L_power = 0;
        for (int k = 0; k < 40; ++k) {
            const int32_t h = history[k] >> 3;
            L_power += h * h * 2;
        }
        int bc = 0;
        if (L_max <= 0) {
            bc = 0;
        } else if (L_max >= L_power) {
            bc = 3;
        } else {
            const int shift = Norm(L_power);
            const int16_t R = static_cast<int16_t>((L_max << shift) >> 16);
            const int16_t S = static_cast<int16_t>((L_power << shift) >> 16);
            // Picks the gain code from correlation / power without dividing. A ratio of 0.6 passes
            // 0.2 and 0.5 but not 0.8, so code 2 is chosen, a gain of about 0.65. If no level
            // stops the loop, it ends with code 3.
            for (bc = 0; bc <= 2; ++bc)
                if (R <= Mult(S, kDLB[bc]))
                    break;
        }
        p.Nc[j] = static_cast<uint8_t>(Nc);
        p.bc[j] = static_cast<uint8_t>(bc);

        // Long-term analysis filtering.
        int16_t dpp[40], e[50] = {};
        // Five zeros on each side of the residual let the 11-tap filter run over all 40 samples
        // without bounds checks.
        for (int k = 0; k < 40; ++k) {
            dpp[k] = MultR(kQLB[bc], history[k]);
            e[k + 5] = Sub(dj[k], dpp[k]);
        }

        // Weighting filter.
        int16_t x[40];
        for (int k = 0; k < 40; ++k) {
            int32_t sum = 4096;
            for (int i = 0; i < 11; ++i)
                sum += e[k + i] * kH[i];
            x[k] = Sat(sum >> 13);
        }

        // RPE grid selection.
        int Mc = 0;
        int32_t EM = 0;
        // Tries the four offsets of a grid that keeps every third sample and takes the one with
        // the most energy. The highest index is 3 + 36 = 39; ties and silence keep the lower
        // offset.
        for (int m = 0; m < 4; ++m) {
            int32_t L_result = 0;
            for (int i = 0; i < 13; ++i) {
                const int32_t v = x[m + 3 * i] >> 2;
                L_result += v * v * 2;
            }
            if (L_result > EM) {
                Mc = m;
                EM = L_result;
            }
        }
        int16_t xM[13];
        int16_t xmax = 0;
        for (int i = 0; i < 13; ++i) {
            xM[i] = x[Mc + 3 * i];
            xmax = std::max(xmax, Abs(xM[i]));
        }

        // APCM quantization of the selected sequence.
        int exp = 0;
        {
            int32_t t = xmax >> 9;
            bool itest = false;
            // Counts the bits of the peak above the lowest nine, up to six. A peak of 800 gives 1,
            // and its code is (800 >> 6) + 8 = 20; the largest peak gives 63, which just fits the
            // 6-bit field.
            for (int i = 0; i <= 5; ++i) {
                itest = itest || t <= 0;
                t >>= 1;
                if (!itest)
                    ++exp;
            }
        }
        const int xmaxc = Add(xmax >> (exp + 5), exp << 3);
        int mant = 0;
        // Replaces the exponent with the one the decoder will derive from the code, which can be
        // lower for small peaks.
        ExponentAndMantissa(xmaxc, exp, mant);
        const int normShift = 6 - exp;
        for (int i = 0; i < 13; ++i) {
            const int16_t shifted = Sat(int32_t{xM[i]} << normShift);
            // Multiplying by the reciprocal replaces a division by the block maximum. With the
            // peak of 800, a sample of 800 becomes 25600, then 15753, then 3, and is stored as 7.
            const int q = (Mult(shifted, kNRFAC[mant]) >> 12) + 4;
            p.xMc[j][i] = static_cast<uint8_t>(std::clamp(q, 0, 7));
        }
        p.Mc[j] = static_cast<uint8_t>(Mc);
        p.xmaxc[j] = static_cast<uint8_t>(xmaxc);

        // The reconstructed residual becomes history for the next subframes.
        int16_t xMp[13];
        InverseAPCM(p.xMc[j], exp, mant, xMp);
        int16_t ep[40] = {};
        for (int i = 0; i < 13; ++i)
            ep[Mc + 3 * i] = xMp[i];
        // Drops the oldest 40 samples and appends the prediction plus the decoded pulses. Using
        // the true residual instead would let the encoder drift away from the decoder.
        std::memmove(m_dp, m_dp + 40, 80 * sizeof(int16_t));
        for (int k = 0; k < 40; ++k)
            m_dp[80 + k] = Add(ep[k], dpp[k]);
    }
}

void LGSMFrame::Decode(const LGSMParameters& p, LSample* out) {
    // Long-term synthesis of the four subframes: the short-term residual.
    int16_t wt[kFrameSamples];
    for (int j = 0; j < 4; ++j) {
        int exp = 0, mant = 0;
        // The masks here and below keep each value within its bit field, so the table lookups and
        // grid positions stay in range whatever the caller's parameters hold.
        ExponentAndMantissa(p.xmaxc[j] & 63, exp, mant);
        uint8_t xMc[13];
        for (int i = 0; i < 13; ++i)
            xMc[i] = p.xMc[j][i] & 7;
        int16_t xMp[13];
        InverseAPCM(xMc, exp, mant, xMp);
        int16_t erp[40] = {};
        const int Mc = p.Mc[j] & 3;
        for (int i = 0; i < 13; ++i)
            erp[Mc + 3 * i] = xMp[i];

        int Nr = p.Nc[j];
        // Seven bits can also carry lags outside 40 to 120, which would read beyond the history;
        // the last valid lag is used again for those.
        if (Nr < 40 || Nr > 120)
            Nr = m_nrp;
        m_nrp = static_cast<int16_t>(Nr);
        const int16_t brp = kQLB[p.bc[j] & 3];
        int16_t current[40];
        for (int k = 0; k < 40; ++k) {
            // Lags below 40 are not possible, so the history alone serves every sample.
            const int16_t drpp = MultR(brp, m_drp[120 - Nr + k]);
            current[k] = Add(erp[k], drpp);
        }
        std::memmove(m_drp, m_drp + 40, 80 * sizeof(int16_t));
        std::memcpy(m_drp + 80, current, sizeof current);
        std::memcpy(wt + 40 * j, current, sizeof current);
    }

    // Short-term synthesis with the interpolated coefficients, then de-emphasis into the
    // framework scale.
    int16_t LARpp[8];
    DecodeLAR(p.LARc, LARpp);
    for (int segment = 0; segment < 4; ++segment) {
        int16_t rrp[8];
        SegmentCoefficients(segment, m_decoderLARpp, LARpp, rrp);
        for (int k = kSegmentStart[segment]; k < kSegmentStart[segment + 1]; ++k) {
            int16_t sri = wt[k];
            // Undoes the encoder's lattice from the last stage to the first. Going downwards,
            // m_v[i] still holds the previous sample's value when it is moved to m_v[i + 1].
            for (int i = 7; i >= 0; --i) {
                sri = Sub(sri, MultR(rrp[i], m_v[i]));
                m_v[i + 1] = Add(m_v[i], MultR(rrp[i], sri));
            }
            m_v[0] = sri;
            // The standard's de-emphasis saturates at 16 bits, which is this bound here.
            const int64_t d = int64_t{sri} * 32 + ((int64_t{m_deemphasis} * 880 + 512) >> 10);
            // The limited value is also the feedback for the next sample, so clipping affects what
            // follows. The limit is 32767 * 32.
            m_deemphasis = static_cast<int32_t>(std::clamp<int64_t>(d, -0xFFFE0, 0xFFFE0));
            out[k] = m_deemphasis;
        }
    }
    std::memcpy(m_decoderLARpp, LARpp, sizeof LARpp);
}

void LGSMFrame::EncodeNormal(const LSample* in, uint8_t* out) {
    LGSMParameters params;
    Encode(in, params);
    Pack(params, out);
}

void LGSMFrame::DecodeNormal(const uint8_t* in, LSample* out) {
    LGSMParameters params;
    Unpack(in, params);
    Decode(params, out);
}

void LGSMFrame::Pack(const LGSMParameters& p, uint8_t* out) {
    // Put never clears a bit, so leftovers in the caller's buffer would corrupt the frame.
    std::memset(out, 0, kFrameBytes);
    LBitWriter w(out);
    w.Put(0xD, 4);
    for (int i = 0; i < 8; ++i)
        w.Put(p.LARc[i], kLARBits[i]);
    // Each subframe takes 7 + 2 + 2 + 6 + 39 = 56 bits; with the 4-bit signature and 36 bits of
    // ratios the frame has 264 bits, exactly 33 bytes.
    for (int j = 0; j < 4; ++j) {
        w.Put(p.Nc[j], 7);
        w.Put(p.bc[j], 2);
        w.Put(p.Mc[j], 2);
        w.Put(p.xmaxc[j], 6);
        for (int i = 0; i < 13; ++i)
            w.Put(p.xMc[j][i], 3);
    }
}

void LGSMFrame::Unpack(const uint8_t* in, LGSMParameters& p) {
    LBitReader r(in);
    r.Get(4); // the signature is not checked
    // The fields carry no markers, so the order and widths must match Pack exactly; one wrong
    // width would shift everything after it.
    for (int i = 0; i < 8; ++i)
        p.LARc[i] = r.Get(kLARBits[i]);
    for (int j = 0; j < 4; ++j) {
        p.Nc[j] = r.Get(7);
        p.bc[j] = r.Get(2);
        p.Mc[j] = r.Get(2);
        p.xmaxc[j] = r.Get(6);
        for (int i = 0; i < 13; ++i)
            p.xMc[j][i] = r.Get(3);
    }
}

} // namespace sonetto
