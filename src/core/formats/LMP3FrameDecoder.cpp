/*
 * Decodes one MPEG Layer III frame at a time into interleaved samples. DecodeFrame parses the side
 * information, appends the main data to a bit reservoir and hands each granule to DecodeGranule,
 * which has DecodeChannel fill m_spectrum for each channel, lets JointStereo mix the two, and then
 * runs the hybrid filter and the synthesis. The reservoir, the scale factors and both filters
 * carry state onward, so frames must arrive in stream order and Reset belongs between unrelated
 * positions. A damaged channel is silenced without disturbing the position of the data after it.
 */
#include "formats/LMP3FrameDecoder.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "formats/LMP3BitReader.h"
#include "formats/LMP3Huffman.h"
#include "formats/LMP3Tables.h"

namespace sonetto {

namespace {

constexpr int kLines = 576;
constexpr int kMaxQuantized = 15 + 8191; // largest Huffman value with 13 linbits

// Tables derived once from the standard's formulas.
struct Derived {
    float pow43[kMaxQuantized + 1];     // |x|^(4/3)
    float gain[576];                    // 2^(q/4) for q = -512 .. 63, at q + 512
    float intensityL[7], intensityR[7]; // MPEG-1 positions 0..6
    float lsfIntensity[2][32];          // MPEG-2: io^n for intensity_scale 0 and 1

    Derived() {
        for (int i = 0; i <= kMaxQuantized; ++i)
            pow43[i] = static_cast<float>(std::pow(static_cast<double>(i), 4.0 / 3.0));
        for (int q = -512; q < 64; ++q)
            gain[q + 512] = static_cast<float>(std::exp2(q / 4.0));
        // L = x tan(p)/(1 + tan(p)), R = x/(1 + tan(p)) with p = pos * pi/12, written without the
        // pole of the tangent at position 6.
        for (int p = 0; p < 7; ++p) {
            // Dividing by cos(p) turns the tangent formula into s/(s+c) and c/(s+c). Position 0
            // puts everything on the right, position 3 gives 0.5 to each side and position 6 puts
            // everything on the left.
            const double s = std::sin(p * M_PI / 12), c = std::cos(p * M_PI / 12);
            intensityL[p] = static_cast<float>(s / (s + c));
            intensityR[p] = static_cast<float>(c / (s + c));
        }
        for (int n = 0; n < 32; ++n) {
            lsfIntensity[0][n] = static_cast<float>(std::pow(2.0, -n / 4.0));
            lsfIntensity[1][n] = static_cast<float>(std::pow(2.0, -n / 2.0));
        }
    }
};
// The local static is built on the first call and shared by all decoders; the language makes that
// first call thread-safe.
const Derived& Tables() {
    static const Derived derived;
    return derived;
}

inline float Gain(int q) {
    // Clamping keeps the table index valid for any q. At the top, a global gain of 255 without
    // attenuation gives q = 45.
    return Tables().gain[std::clamp(q, -512, 63) + 512];
}

// Sets the float's sign bit directly. `magnitude` must not be negative and signBit must be 0 or 1.
inline float WithSign(float magnitude, uint64_t signBit) {
    return std::bit_cast<float>(std::bit_cast<uint32_t>(magnitude) |
                                static_cast<uint32_t>(signBit << 31));
}

// Decodes the pairs of lines [begin, end) with one big-value table. Returns false when the codes
// run past `limit`, leaving the lines from the damaged pair on unset.
bool DecodePairs(LMP3BitReader& bits, size_t limit, const LMP3Huffman::Table& table, float* xr,
                 int begin, int end) {
    if (!table.entries) { // table 0: every value is zero and takes no bits
        std::fill(xr + begin, xr + end, 0.0f);
        return true;
    }
    const float* pow43 = Tables().pow43;
    const unsigned first = table.firstBits;
    const unsigned linbits = table.linbits;
    size_t position = bits.Position();
    for (int i = begin; i < end; i += 2) {
        if (position >= limit)
            return false;
        // A single 64-bit look-ahead serves the whole pair: the longest Layer III code, two 13-bit
        // linbits fields and two signs come to less than the 57 bits Peek64 guarantees.
        bits.SetPosition(position);
        uint64_t word = bits.Peek64();
        uint32_t entry = table.entries[word >> (64 - first)];
        unsigned used = 0, levelBits = first;
        // Codes longer than the first lookup continue in a subtable. A link entry holds the
        // subtable's offset in its low 12 bits and the width of the next lookup, less one, in bits
        // 12..14. A final entry holds the bits used at its own level from bit 8 up, then x and y
        // in four bits each.
        while (entry & LMP3Huffman::kLink) {
            used += levelBits;
            levelBits = ((entry >> 12) & 7) + 1;
            entry = table.entries[(entry & 0xFFF) + ((word << used) >> (64 - levelBits))];
        }
        used += (entry >> 8) & 31;
        word <<= used;
        unsigned x = (entry >> 4) & 15, y = entry & 15;
        // 15 is an escape in tables with linbits: the extra bits are added to it, so 15 followed
        // by a linbits value of 10 means 25. Testing linbits also avoids a shift by 64. The stream
        // order is x's linbits, x's sign, y's linbits, y's sign.
        if (x == 15 && linbits) {
            x += static_cast<unsigned>(word >> (64 - linbits));
            word <<= linbits;
            used += linbits;
        }
        // A zero has no sign bit, so reading one here would shift all later codes.
        if (x) {
            xr[i] = WithSign(pow43[x], word >> 63);
            word <<= 1;
            ++used;
        } else {
            xr[i] = 0.0f;
        }
        if (y == 15 && linbits) {
            y += static_cast<unsigned>(word >> (64 - linbits));
            word <<= linbits;
            used += linbits;
        }
        if (y) {
            xr[i + 1] = WithSign(pow43[y], word >> 63);
            ++used;
        } else {
            xr[i + 1] = 0.0f;
        }
        position += used;
    }
    bits.SetPosition(position);
    // The check at the top of the loop tests where a pair starts; this one catches a last pair
    // that ends past the limit.
    return position <= limit;
}

// The count1 part: quadruples of values -1..1 from `begin` until the part's bits end. Returns the
// line after the last quadruple kept; a quadruple whose bits run past the end is dropped.
int DecodeQuadruples(LMP3BitReader& bits, size_t limit, bool tableB, float* xr, int begin) {
    // Indexed by a two-bit value: 1 stands for +1 and 2 for -1. The table entries already include
    // the sign bits.
    constexpr float kValues[4] = {0.0f, 1.0f, -1.0f, 0.0f};
    const uint16_t* table = LMP3Huffman::Get().Count1(tableB);
    size_t position = bits.Position();
    int i = begin;
    while (i + 4 <= kLines && position < limit) {
        bits.SetPosition(position);
        // The high byte of an entry is the number of bits used, the low byte holds four two-bit
        // values with the first line's on top.
        const uint16_t entry = table[bits.Peek64() >> (64 - LMP3Huffman::kCount1Bits)];
        for (int k = 0; k < 4; ++k)
            xr[i + k] = kValues[(entry >> (6 - 2 * k)) & 3];
        position += entry >> 8;
        // The lines of the dropped quadruple have been written already, but `i` does not move past
        // them, and DecodeChannel zeroes everything from there on.
        if (position > limit)
            break;
        i += 4;
    }
    bits.SetPosition(position);
    return i;
}

inline void MidSide(float* left, float* right, int begin, int end) {
    constexpr float kInvSqrt2 = 0.70710678118654752f;
    for (int i = begin; i < end; ++i) {
        // Both inputs are copied first because the results overwrite them in place.
        const float m = left[i], s = right[i];
        left[i] = (m + s) * kInvSqrt2;
        right[i] = (m - s) * kInvSqrt2;
    }
}

// The first line of short band `band` in decode order (bands, then windows, then lines).
inline int ShortBandStart(const LMP3BandEdges& edges, int band) {
    // The edges count lines of one window, and a band stores its three windows one after the
    // other, hence the factor 3.
    return 3 * edges.shortEdge[band];
}

} // namespace

// Touching both tables here builds them before the first frame is decoded.
LMP3FrameDecoder::LMP3FrameDecoder() {
    (void)Tables();
    (void)LMP3Huffman::Get();
    Reset();
}

// After this the reservoir is empty, so frames that refer back to earlier main data are refused
// until enough of it has been gathered again.
void LMP3FrameDecoder::Reset() {
    m_reservoirBytes = 0;
    std::memset(m_reservoir, 0, sizeof m_reservoir);
    m_hybrid[0].Reset();
    m_hybrid[1].Reset();
    std::memset(m_scalefactors, 0, sizeof m_scalefactors);
    m_synthesis[0].Reset();
    m_synthesis[1].Reset();
}

void LMP3FrameDecoder::ReadSideInfo(const MP3Header& header, const uint8_t* bytes, SideInfo& side) {
    // The reader fetches 8 bytes at a time, so the side information, at most 32 bytes, is copied
    // in front of zeroed slack.
    uint8_t padded[32 + 16] = {};
    std::memcpy(padded, bytes, static_cast<size_t>(header.SideInfoBytes()));
    LMP3BitReader bits(padded);
    const bool mpeg1 = header.version == 0;
    const int channels = header.Channels();
    side.mainDataBegin = static_cast<uint16_t>(bits.Read(mpeg1 ? 9 : 8));
    // Skips the private bits, whose number depends on the version and the channel count.
    bits.Skip(mpeg1 ? (channels == 1 ? 5 : 3) : (channels == 1 ? 1 : 2));
    if (mpeg1)
        for (int ch = 0; ch < channels; ++ch)
            for (int band = 0; band < 4; ++band)
                side.scfsi[ch][band] = static_cast<uint8_t>(bits.Read(1));
    for (int gr = 0; gr < header.Granules(); ++gr) {
        for (int ch = 0; ch < channels; ++ch) {
            GranuleInfo& g = side.granule[gr][ch];
            g.part23Length = static_cast<uint16_t>(bits.Read(12));
            g.bigValues = static_cast<uint16_t>(bits.Read(9));
            g.globalGain = static_cast<uint16_t>(bits.Read(8));
            g.scalefacCompress = static_cast<uint16_t>(bits.Read(mpeg1 ? 4 : 9));
            g.windowSwitching = static_cast<uint8_t>(bits.Read(1));
            // Both branches take 22 bits, so the fields after them are reached at the same offset
            // either way.
            if (g.windowSwitching) {
                g.blockType = static_cast<uint8_t>(bits.Read(2));
                g.mixed = static_cast<uint8_t>(bits.Read(1));
                g.tableSelect[0] = static_cast<uint8_t>(bits.Read(5));
                g.tableSelect[1] = static_cast<uint8_t>(bits.Read(5));
                // With window switching there are two regions; the third is empty, and table 0
                // reads no bits.
                g.tableSelect[2] = 0;
                for (uint8_t& gain : g.subblockGain)
                    gain = static_cast<uint8_t>(bits.Read(3));
                g.region0Count = g.region1Count = 0;
            } else {
                g.blockType = g.mixed = 0;
                for (uint8_t& table : g.tableSelect)
                    table = static_cast<uint8_t>(bits.Read(5));
                g.subblockGain[0] = g.subblockGain[1] = g.subblockGain[2] = 0;
                g.region0Count = static_cast<uint8_t>(bits.Read(4));
                g.region1Count = static_cast<uint8_t>(bits.Read(3));
            }
            // MPEG-2 has no such bit. DecodeChannel derives the flag from scalefacCompress there.
            g.preflag = mpeg1 ? static_cast<uint8_t>(bits.Read(1)) : 0;
            g.scalefacScale = static_cast<uint8_t>(bits.Read(1));
            g.count1Table = static_cast<uint8_t>(bits.Read(1));
            // Window switching always names a block type other than normal; more than 288 pairs
            // of big values do not fit a granule. Such a granule is damaged and silenced; its
            // length still places the granules after it.
            g.damaged = (g.windowSwitching && g.blockType == 0) || g.bigValues > kLines / 2;
            if (g.damaged)
                g.bigValues = 0;
        }
    }
}

bool LMP3FrameDecoder::DecodeFrame(const uint8_t* frame, int32_t bytes, LSample* out) {
    MP3Header header;
    if (bytes < 4 || !header.Decode(frame) || bytes < header.FrameBytes())
        return false;
    const int32_t sideStart = 4 + header.CrcBytes();
    const int32_t mainStart = sideStart + header.SideInfoBytes();
    const int32_t mainBytes = header.FrameBytes() - mainStart;
    if (mainBytes < 0)
        return false;
    SideInfo side;
    // Fields the frame does not carry, such as scfsi in MPEG-2, must read as zero.
    std::memset(&side, 0, sizeof side);
    ReadSideInfo(header, frame + sideStart, side);
    // The band tables are laid out as three sample rates per version.
    m_edges = &kMP3BandEdges[header.version * 3 + header.sampleRateIndex];

    // Append this frame's main data behind what earlier frames left.
    std::memcpy(m_reservoir + m_reservoirBytes, frame + mainStart, static_cast<size_t>(mainBytes));
    const int32_t held = m_reservoirBytes;
    m_reservoirBytes += mainBytes;
    // Zeros behind the data give the bit reader's look-ahead defined bytes to read.
    std::memset(m_reservoir + m_reservoirBytes, 0, kReservoirSlack);
    // mainDataBegin counts bytes back from this frame's own main data. With 300 bytes held and a
    // value of 100, decoding starts at offset 200. If fewer bytes are held than it asks for, `out`
    // is left unwritten and false is returned, but this frame's data stays in the reservoir for
    // the frames to come.
    const bool decodable = side.mainDataBegin <= held;
    if (decodable) {
        const uint8_t* mainData = m_reservoir + (held - side.mainDataBegin);
        const size_t mainBits = static_cast<size_t>(side.mainDataBegin + mainBytes) * 8;
        // One bit position runs through all granules and channels, as their parts follow each
        // other without gaps.
        size_t position = 0;
        const int frameWords = 576 * header.Channels();
        for (int gr = 0; gr < header.Granules(); ++gr)
            DecodeGranule(header, side, gr, mainData, mainBits, position, out + gr * frameWords);
    }
    // Keep only what a later frame can refer back to.
    if (m_reservoirBytes > kReservoirKeep) {
        // The newest bytes lie at the end, so the tail moves to the front; memmove allows for the
        // ranges overlapping.
        std::memmove(m_reservoir, m_reservoir + (m_reservoirBytes - kReservoirKeep),
                     kReservoirKeep);
        m_reservoirBytes = kReservoirKeep;
    }
    return decodable;
}

void LMP3FrameDecoder::DecodeGranule(const MP3Header& header, const SideInfo& side, int granule,
                                     const uint8_t* mainData, size_t mainBits, size_t& position,
                                     LSample* out) {
    const int channels = header.Channels();
    for (int ch = 0; ch < channels; ++ch) {
        const size_t start = position;
        // The position advances by the stated length before decoding, so neither a damaged channel
        // nor unused bits at the end of a part displace the next one.
        position += side.granule[granule][ch].part23Length;
        if (position > mainBits ||
            !DecodeChannel(header, side, granule, ch, mainData, start, position)) {
            // A failed channel may have left part of its spectrum written. It is zeroed and still
            // goes through the filters below, which keeps their overlap memory running.
            std::memset(m_spectrum[ch], 0, sizeof m_spectrum[ch]);
            m_nonzero[ch] = 0;
        }
    }
    // Stereo processing needs both spectra complete and requantized, so it sits between the
    // decoding loop and the filter loop.
    if (channels == 2 && header.mode == 1)
        JointStereo(header, side.granule[granule][1]);
    for (int ch = 0; ch < channels; ++ch) {
        const GranuleInfo& g = side.granule[granule][ch];
        // m_subbands is scratch space shared by the channels, so each one must be synthesized
        // before the next hybrid run overwrites it.
        m_hybrid[ch].Run(*m_edges, g.ShortBlocks() ? 2 : g.blockType, g.mixed != 0, m_spectrum[ch],
                         m_nonzero[ch], m_subbands);
        m_synthesis[ch].RunGranule(m_subbands, out + ch, channels);
    }
}

// Fills m_spectrum and m_nonzero for one channel from the bits [start, end) in three steps: scale
// factors, Huffman values, scaling. A false return means damage and may leave both half updated;
// DecodeGranule clears them then.
bool LMP3FrameDecoder::DecodeChannel(const MP3Header& header, const SideInfo& side, int granule,
                                     int channel, const uint8_t* mainData, size_t start,
                                     size_t end) {
    const GranuleInfo& g = side.granule[granule][channel];
    if (g.damaged)
        return false;
    const LMP3BandEdges& edges = *m_edges;
    Scalefactors& sf = m_scalefactors[channel];
    LMP3BitReader bits(mainData, start);

    // Scale factors.
    if (header.version == 0) {
        const unsigned slen1 = kMP3Slen[0][g.scalefacCompress];
        const unsigned slen2 = kMP3Slen[1][g.scalefacCompress];
        if (g.ShortBlocks()) {
            int band = 0;
            // A mixed block has 8 long scale factors for its low lines and short ones from band 3
            // on.
            if (g.mixed) {
                for (; band < 8; ++band)
                    sf.longBand[band] = static_cast<uint8_t>(bits.Read(slen1));
                band = 3;
            }
            for (; band < 12; ++band)
                for (int w = 0; w < 3; ++w)
                    sf.shortBand[band][w] =
                        static_cast<uint8_t>(bits.Read(band < 6 ? slen1 : slen2));
            // The top short band has no transmitted scale factor, so 0 leaves it at the gain of
            // its window.
            sf.shortBand[12][0] = sf.shortBand[12][1] = sf.shortBand[12][2] = 0;
        } else {
            constexpr int kGroupEnd[4] = {6, 11, 16, 21};
            int band = 0;
            for (int group = 0; group < 4; ++group) {
                const unsigned slen = group < 2 ? slen1 : slen2;
                // In the second granule a group marked in scfsi reads no bits and keeps the values
                // the first granule left in m_scalefactors, which is why that array must not be
                // cleared between granules.
                const bool reuse = granule == 1 && side.scfsi[channel][group];
                for (; band < kGroupEnd[group]; ++band)
                    if (!reuse)
                        sf.longBand[band] = static_cast<uint8_t>(bits.Read(slen));
            }
            sf.longBand[21] = 0;
        }
        std::memset(sf.longIllegal, 7, sizeof sf.longIllegal);
        std::memset(sf.shortIllegal, 7, sizeof sf.shortIllegal);
        sf.preflag = g.preflag;
    } else {
        // MPEG-2: scalefac_compress selects the lengths of four partitions of scale factors; the
        // right channel of an intensity-coded frame uses its own set of partitions.
        unsigned c = g.scalefacCompress;
        unsigned slen[4] = {0, 0, 0, 0};
        int table;
        sf.preflag = 0;
        if (channel == 1 && header.mode == 1 && (header.modeExtension & 1)) {
            // The lowest bit selects the intensity scale and the other eight the lengths. A
            // remaining value of 100, for example, gives lengths 100 / 36 = 2, 28 / 6 = 4 and 100
            // % 6 = 4; the fourth partition stays at 0 bits.
            sf.intensityScale = c & 1;
            c >>= 1;
            if (c < 180) {
                slen[0] = c / 36, slen[1] = (c % 36) / 6, slen[2] = c % 6;
                table = 3;
            } else if (c < 244) {
                c -= 180;
                slen[0] = (c % 64) >> 4, slen[1] = (c % 16) >> 2, slen[2] = c % 4;
                table = 4;
            } else {
                c -= 244;
                slen[0] = c / 3, slen[1] = c % 3;
                table = 5;
            }
        } else if (c < 400) {
            // Mixed-radix unpacking: the largest value here, 399, gives 24 / 5 = 4, 24 % 5 = 4, 15
            // >> 2 = 3 and 15 % 4 = 3.
            slen[0] = (c >> 4) / 5, slen[1] = (c >> 4) % 5, slen[2] = (c % 16) >> 2,
            slen[3] = c % 4;
            table = 0;
        } else if (c < 500) {
            c -= 400;
            slen[0] = (c >> 2) / 5, slen[1] = (c >> 2) % 5, slen[2] = c % 4;
            table = 1;
        } else {
            c -= 500;
            slen[0] = c / 3, slen[1] = c % 3;
            table = 2;
            sf.preflag = 1;
        }
        // Selects the partition sizes: 0 for long, 1 for short and 2 for mixed blocks.
        const int kind = g.ShortBlocks() ? (g.mixed ? 2 : 1) : 0;
        uint8_t values[39] = {}, illegal[39] = {};
        int count = 0;
        for (int part = 0; part < 4; ++part)
            for (int n = 0; n < kMP3LsfPartitions[table][kind][part]; ++n, ++count) {
                values[count] = static_cast<uint8_t>(bits.Read(slen[part]));
                // The all-ones value of a field marks an illegal intensity position, 7 for three
                // bits and 15 for four. JointStereo compares against it.
                illegal[count] = static_cast<uint8_t>((1u << slen[part]) - 1);
            }
        if (kind == 0) {
            for (int band = 0; band < 21; ++band) {
                sf.longBand[band] = values[band];
                sf.longIllegal[band] = illegal[band];
            }
            sf.longBand[21] = 0;
        } else {
            const int longBands = kind == 2 ? 6 : 0;
            for (int band = 0; band < longBands; ++band) {
                sf.longBand[band] = values[band];
                sf.longIllegal[band] = illegal[band];
            }
            const int firstShort = kind == 2 ? 3 : 0;
            // Short values come band by band with three windows each. In a mixed block value 6
            // belongs to band 3, window 0, and value 10 to band 4, window 1.
            for (int k = longBands; k < count && firstShort + (k - longBands) / 3 < 12; ++k) {
                const int band = firstShort + (k - longBands) / 3;
                sf.shortBand[band][(k - longBands) % 3] = values[k];
                sf.shortIllegal[band] = illegal[k];
            }
            sf.shortBand[12][0] = sf.shortBand[12][1] = sf.shortBand[12][2] = 0;
        }
    }
    // Scale factors that run past the part mean damage; the Huffman data would start outside it.
    if (bits.Position() > end)
        return false;

    // Huffman data: big values in up to three regions, then quadruples, then zeros.
    float* xr = m_spectrum[channel];
    const int bigEnd = g.bigValues * 2;
    int region1, region2;
    if (g.windowSwitching) {
        // With window switching the first boundary is fixed by the block type instead of being
        // transmitted.
        region1 = g.ShortBlocks() && !g.mixed ? ShortBandStart(edges, 3) : edges.longEdge[8];
        region2 = kLines;
    } else {
        // The two counts can add up to 15 + 7 + 2 = 24, so the index is held at 22, the end of the
        // last long band.
        region1 = edges.longEdge[std::min(g.region0Count + 1, 22)];
        region2 = edges.longEdge[std::min(g.region0Count + g.region1Count + 2, 22)];
    }
    // Keeps 0 <= region1 <= region2 <= bigEnd, so no region runs backwards or past the big values.
    region1 = std::min(region1, bigEnd);
    region2 = std::clamp(region2, region1, bigEnd);
    const LMP3Huffman& huffman = LMP3Huffman::Get();
    const unsigned tables[3] = {g.tableSelect[0], g.tableSelect[1], g.tableSelect[2]};
    // Layer III defines no tables 4 and 14, so naming one counts as damage even when its region is
    // empty.
    for (unsigned t : tables)
        if (t == 4 || t == 14)
            return false;
    if (!DecodePairs(bits, end, huffman.BigValues(tables[0]), xr, 0, region1) ||
        !DecodePairs(bits, end, huffman.BigValues(tables[1]), xr, region1, region2) ||
        !DecodePairs(bits, end, huffman.BigValues(tables[2]), xr, region2, bigEnd))
        return false;
    int nonzero = DecodeQuadruples(bits, end, g.count1Table != 0, xr, bigEnd);
    // Trims trailing zeros so that `nonzero` is one past the last non-zero line. Scaling, stereo
    // processing and the hybrid filter use it to limit their work.
    while (nonzero > 0 && xr[nonzero - 1] == 0.0f)
        --nonzero;
    // m_spectrum still holds the previous granule above this line.
    std::fill(xr + nonzero, xr + kLines, 0.0f);
    m_nonzero[channel] = nonzero;

    // Requantization: each band's values scaled by 2^(q/4).
    const int base = g.globalGain - 210;
    // A scale factor step is 2 or 4 quarter powers of two. With global gain 210, scale factor 3
    // and shift 1, q is -6 and the gain 2^-1.5, about 0.35.
    const unsigned shift = g.scalefacScale + 1u;
    auto scaleLong = [&](int band) {
        const int from = edges.longEdge[band],
                  to = std::min<int>(edges.longEdge[band + 1], nonzero);
        if (from >= to)
            return;
        const int pre = sf.preflag ? kMP3Pretab[band] : 0;
        const float gain = Gain(base - static_cast<int>((sf.longBand[band] + pre) << shift));
        for (int i = from; i < to; ++i)
            xr[i] *= gain;
    };
    if (!g.ShortBlocks()) {
        for (int band = 0; band < 22 && edges.longEdge[band] < nonzero; ++band)
            scaleLong(band);
        return true;
    }
    int firstShort = 0;
    if (g.mixed) {
        int band = 0;
        // The long part of a mixed block is the first 36 lines; the loop stops at the first band
        // that ends beyond them.
        for (; edges.longEdge[band + 1] <= 36; ++band)
            scaleLong(band);
        firstShort = 3;
        while (ShortBandStart(edges, firstShort) < 36)
            ++firstShort;
        // The 8 kHz tables leave lines between the long and the short part; they carry nothing.
        std::fill(xr + edges.longEdge[band], xr + ShortBandStart(edges, firstShort), 0.0f);
    }
    for (int band = firstShort; band < 13; ++band) {
        const int width = edges.shortEdge[band + 1] - edges.shortEdge[band];
        for (int w = 0; w < 3; ++w) {
            const int from = ShortBandStart(edges, band) + w * width;
            const int to = std::min(from + width, nonzero);
            if (from >= to)
                continue;
            // One step of subblock gain is 8 quarter powers, a factor of 4, and applies to its
            // window alone.
            const float gain = Gain(base - 8 * g.subblockGain[w] -
                                    static_cast<int>(sf.shortBand[band][w] << shift));
            for (int i = from; i < to; ++i)
                xr[i] *= gain;
        }
    }
    return true;
}

void LMP3FrameDecoder::JointStereo(const MP3Header& header, const GranuleInfo& right) {
    const bool midSide = header.modeExtension & 2;
    const bool intensity = header.modeExtension & 1;
    float* l = m_spectrum[0];
    float* r = m_spectrum[1];
    // Mixing can put energy into either channel up to the higher of the two limits, so both take
    // the larger one.
    const int active = std::max(m_nonzero[0], m_nonzero[1]);
    m_nonzero[0] = m_nonzero[1] = active;
    if (!intensity) {
        if (midSide)
            MidSide(l, r, 0, active);
        return;
    }
    const LMP3BandEdges& edges = *m_edges;
    // The right channel's scale factors double as intensity positions. Above its last non-zero
    // line the spectrum is zero, so scaling by them in DecodeChannel had no effect there.
    const Scalefactors& sf = m_scalefactors[1];
    const Derived& t = Tables();
    const bool mpeg1 = header.version == 0;

    // One band of the right channel: intensity coded when its position is legal, else mid/side
    // (when on) or left as it is. The bands without scale factors take their neighbour's position.
    auto band = [&](int from, int to, bool inIntensity, int position, int illegalPosition) {
        if (from >= active)
            return;
        to = std::min(to, active);
        // MPEG-1 positions run 0..6; 7 (and anything a longer scale factor could hold) is not
        // a position.
        if (inIntensity && (mpeg1 ? position < 7 : position != illegalPosition)) {
            float kl, kr;
            if (mpeg1) {
                kl = t.intensityL[position];
                kr = t.intensityR[position];
            } else {
                // An odd position attenuates the left channel and an even one the right. Position
                // 3 at scale 0 gives the left 2^(-2/4), about 0.71, and leaves the right at 1.
                const float io = t.lsfIntensity[sf.intensityScale][(position + 1) / 2];
                kl = (position & 1) ? io : 1.0f;
                kr = (position & 1) ? 1.0f : t.lsfIntensity[sf.intensityScale][position / 2];
            }
            for (int i = from; i < to; ++i) {
                const float v = l[i];
                l[i] = v * kl;
                r[i] = v * kr;
            }
        } else if (midSide) {
            MidSide(l, r, from, to);
        }
    };
    auto lastNonzero = [&](int from, int to) { // the last line of [from, to) that is not zero
        for (int i = to - 1; i >= from; --i)
            if (r[i] != 0.0f)
                return i;
        return -1;
    };

    if (!right.ShortBlocks()) {
        const int last = lastNonzero(0, kLines);
        int bound = 0; // the first band of the intensity part
        // The band holding the last non-zero line is still ordinary stereo, and intensity starts
        // with the next. If the right channel is all zero, `last` is -1 and every band is in the
        // intensity part.
        while (bound < 22 && edges.longEdge[bound] <= last)
            ++bound;
        for (int b = 0; b < 22; ++b) {
            const int s = std::min(b, 20);
            band(edges.longEdge[b], edges.longEdge[b + 1], b >= bound, sf.longBand[s],
                 sf.longIllegal[s]);
        }
        return;
    }
    // Short blocks: each window finds its own bound. In mixed blocks the long part is intensity
    // coded only above the last non-zero long band, and only when no short band is non-zero.
    int firstShort = 0, longBands = 0;
    if (right.mixed) {
        while (edges.longEdge[longBands + 1] <= 36)
            ++longBands;
        firstShort = 3;
        while (ShortBandStart(edges, firstShort) < 36)
            ++firstShort;
    }
    bool shortPartZero = true;
    int bound[3];
    for (int w = 0; w < 3; ++w) {
        // A window without non-zero lines keeps this start value, which puts all its short bands
        // in the intensity part.
        bound[w] = firstShort;
        for (int b = 12; b >= firstShort; --b) {
            const int width = edges.shortEdge[b + 1] - edges.shortEdge[b];
            const int from = ShortBandStart(edges, b) + w * width;
            if (lastNonzero(from, from + width) >= 0) {
                bound[w] = b + 1;
                shortPartZero = false;
                break;
            }
        }
    }
    if (right.mixed) {
        // Starting at longBands leaves the long part out of intensity coding, which holds whenever
        // some short band is non-zero.
        int longBound = longBands;
        if (shortPartZero) {
            const int last = lastNonzero(0, edges.longEdge[longBands]);
            longBound = 0;
            while (longBound < longBands && edges.longEdge[longBound] <= last)
                ++longBound;
        }
        for (int b = 0; b < longBands; ++b)
            band(edges.longEdge[b], edges.longEdge[b + 1], b >= longBound, sf.longBand[b],
                 sf.longIllegal[b]);
    }
    for (int b = firstShort; b < 13; ++b) {
        const int width = edges.shortEdge[b + 1] - edges.shortEdge[b];
        const int s = std::min(b, 11);
        for (int w = 0; w < 3; ++w) {
            const int from = ShortBandStart(edges, b) + w * width;
            band(from, from + width, b >= bound[w], sf.shortBand[s][w], sf.shortIllegal[s]);
        }
    }
}

} // namespace sonetto
