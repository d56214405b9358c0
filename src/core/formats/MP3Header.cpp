/*
 * Finds and decodes MPEG audio frame headers and derives frame sizes from them. ReadHeader slides
 * a 4-byte window over the input and lets Decode test each position; when proof is wanted,
 * FrameBytes tells it where a matching header has to follow. The size and rate methods work from
 * the fields that Decode stored.
 */
#include "formats/MP3Header.h"

#include "formats/LMP3FileInput.h"

namespace sonetto {

namespace {

// Row 0 serves version 0, row 1 the other two. The zeros at both ends make Decode refuse those
// indexes.
constexpr int32_t kBitRates[2][16] = {
    {0, 32000, 40000, 48000, 56000, 64000, 80000, 96000, 112000, 128000, 160000, 192000, 224000,
     256000, 320000, 0},
    {0, 8000, 16000, 24000, 32000, 40000, 48000, 56000, 64000, 80000, 96000, 112000, 128000, 144000,
     160000, 0},
};
constexpr int32_t kSampleRates[3] = {44100, 48000, 32000};
// Version bits 0..3 name MPEG-2.5, a reserved value, MPEG-2 and MPEG-1.
constexpr int kVersionFromBits[4] = {2, -1, 1, 0};
constexpr int kMaxSearchShifts = 65535;

} // namespace

bool MP3Header::Decode(const uint8_t* b) {
    if (b[0] != 0xFF || b[1] < 0xE0)
        return false;
    const int v = kVersionFromBits[(b[1] >> 3) & 3];
    if (v < 0 || ((b[1] >> 1) & 3) != 1)
        return false;
    const int rate = kBitRates[v == 0 ? 0 : 1][b[2] >> 4];
    const int srIndex = (b[2] >> 2) & 3;
    if (rate == 0 || srIndex == 3)
        return false;
    // Fields are written only after the last test, which is what keeps the record unchanged on
    // failure.
    version = static_cast<uint8_t>(v);
    protection = b[1] & 1;
    bitRate = rate;
    sampleRateIndex = static_cast<uint8_t>(srIndex);
    padding = (b[2] >> 1) & 1;
    mode = b[3] >> 6;
    modeExtension = (b[3] >> 4) & 3;
    for (int i = 0; i < 4; ++i)
        raw[i] = b[i];
    return true;
}

bool MP3Header::ReadHeader(LMP3FileInput& input, bool confirm) {
    uint8_t window[4];
    if (input.Read(window, 4) < 4)
        return false;
    for (int shifts = 0;; ++shifts) {
        MP3Header candidate;
        // A failed Peek accepts the candidate, since no following header can be read to contradict
        // it.
        if (candidate.Decode(window)) {
            uint8_t next[4];
            MP3Header following;
            // The next header would start FrameBytes() - 4 bytes past the read position.
            if (!confirm || !input.Peek(candidate.FrameBytes() - 4, next, 4) ||
                (following.Decode(next) && following.version == candidate.version &&
                 following.sampleRateIndex == candidate.sampleRateIndex)) {
                *this = candidate;
                return true;
            }
        }
        // Tested after the window was tried, so up to 65536 positions are examined.
        if (shifts == kMaxSearchShifts)
            return false;
        window[0] = window[1];
        window[1] = window[2];
        window[2] = window[3];
        if (input.Read(window + 3, 1) < 1)
            return false;
        confirm = true; // sync was lost, so the next find needs the same proof as after a jump
    }
}

int32_t MP3Header::SampleRate() const {
    // Each version step halves the rate: 44100 >> 2 gives 11025 for version 2.
    return kSampleRates[sampleRateIndex] >> version;
}

int32_t MP3Header::FrameBytes() const {
    // The factor is the samples per frame divided by 8. The division truncates before padding is
    // added: 144 * 128000 / 44100 gives 417, or 418 with padding.
    return (version == 0 ? 144 : 72) * bitRate / SampleRate() + padding;
}

int32_t MP3Header::SideInfoBytes() const {
    if (version == 0)
        return mode == 3 ? 17 : 32;
    return mode == 3 ? 9 : 17;
}

bool MP3Header::SameStream(const MP3Header& other) const {
    // The bit rate is left out, so frames of a variable bit rate stream still match.
    return version == other.version && sampleRateIndex == other.sampleRateIndex &&
           (mode == 3) == (other.mode == 3);
}

int32_t MP3Header::MinFrameBytes() const {
    // Column 1 is the lowest nonzero bit rate: 144 * 32000 / 44100 gives 104.
    return (version == 0 ? 144 : 72) * kBitRates[version == 0 ? 0 : 1][1] / SampleRate();
}

} // namespace sonetto
