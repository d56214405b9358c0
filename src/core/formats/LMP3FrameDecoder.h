#pragma once
// The frame-level core of the MPEG audio Layer III decoder (ISO/IEC 11172-3 and 13818-3: MPEG-1,
// MPEG-2 and MPEG-2.5): it takes whole frames one after another and turns each into framework
// samples. It keeps what decoding carries from frame to frame: the bit reservoir (main data of
// earlier frames that later frames refer back to), the IMDCT overlap and the synthesis history.
//
// Callers find the frames (MP3Header gives each frame's size) and feed them in stream order; after
// a jump in the stream they call Reset and feed a few frames before the wanted one, whose output
// they discard, to rebuild the reservoir and the overlap.

#include <cstdint>

#include "formats/LMP3Hybrid.h"
#include "formats/LMP3Synthesis.h"
#include "formats/MP3Header.h"
#include "stream/LSampleFormat.h"

namespace sonetto {

struct LMP3BandEdges;

class LMP3FrameDecoder {
public:
    LMP3FrameDecoder();

    // Decodes one frame: `frame` holds `bytes` bytes starting with its 4-byte header, at least the
    // header's FrameBytes(). On success writes SamplesPerFrame() frames of Channels() channels to
    // `out`, interleaved, and returns true. Returns false, leaving `out` alone, when the bytes do
    // not hold a whole Layer III frame, or when the frame refers back to more reservoir data than
    // the frames before it left; the frame's own main data is still kept for the frames after it.
    // Damaged data inside a frame (impossible side information, codes that run past their part)
    // silences the granule and channel it is in; it never reads outside the frame or the reservoir.
    bool DecodeFrame(const uint8_t* frame, int32_t bytes, LSample* out);

    // Forgets the reservoir, the overlap and the synthesis history, as at the start of a stream.
    void Reset();

private:
    struct GranuleInfo {
        uint16_t part23Length;
        uint16_t bigValues;
        uint16_t globalGain;
        uint16_t scalefacCompress;
        uint8_t windowSwitching;
        uint8_t blockType;
        uint8_t mixed;
        uint8_t tableSelect[3];
        uint8_t subblockGain[3];
        uint8_t region0Count;
        uint8_t region1Count;
        uint8_t preflag;
        uint8_t scalefacScale;
        uint8_t count1Table;
        bool damaged; // impossible side information
        bool ShortBlocks() const { return windowSwitching && blockType == 2; }
    };
    struct SideInfo {
        uint16_t mainDataBegin;
        uint8_t scfsi[2][4];
        GranuleInfo granule[2][2];
    };
    struct Scalefactors {
        uint8_t longBand[22];     // band 21 carries none and stays 0
        uint8_t shortBand[13][3]; // by band and window; band 12 carries none
        uint8_t longIllegal[22];  // the intensity position that means "not intensity coded"
        uint8_t shortIllegal[13];
        uint8_t intensityScale; // MPEG-2 only
        uint8_t preflag;        // MPEG-2 derives it from scalefac_compress
    };

    static void ReadSideInfo(const MP3Header& header, const uint8_t* bytes, SideInfo& side);
    void DecodeGranule(const MP3Header& header, const SideInfo& side, int granule,
                       const uint8_t* mainData, size_t mainBits, size_t& position, LSample* out);
    // Scale factors and Huffman data of one granule and channel into m_spectrum[channel]; false
    // when the data is damaged.
    bool DecodeChannel(const MP3Header& header, const SideInfo& side, int granule, int channel,
                       const uint8_t* mainData, size_t start, size_t end);
    void JointStereo(const MP3Header& header, const GranuleInfo& right);

    const LMP3BandEdges* m_edges = nullptr;

    static constexpr int kReservoirKeep = 511; // the farthest main_data_begin reaches back
    // Zeros behind the data: scale factors are read before their part's end is checked (at most
    // 195 bits), and the bit reader looks 8 bytes ahead.
    static constexpr int kReservoirSlack = 64;
    uint8_t m_reservoir[kReservoirKeep + MP3Header::kMaxFrameBytes + kReservoirSlack];
    int32_t m_reservoirBytes = 0;

    Scalefactors m_scalefactors[2];
    alignas(64) float m_spectrum[2][576];
    int m_nonzero[2] = {}; // lines of m_spectrum past which all are zero
    LMP3Hybrid m_hybrid[2];
    alignas(64) float m_subbands[32][LMP3Synthesis::kSlotStride] = {};
    LMP3Synthesis m_synthesis[2];
};

} // namespace sonetto
