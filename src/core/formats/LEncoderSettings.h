#pragma once
// The stored options of the outside encoders, one record per encoder. The values live in the
// settings store (sections "MP3Encoder", "OggEncoder", "FlacEncoder", "AACEncoder"); the services
// layer loads and stores them, the command lines (LEncodePipe.h) and the settings dialogs
// (LEncoderForms.h) work on the records. Fields have the widths the store's readers have always
// used: flags are bytes, bit rates 16 bits in kbps, qualities and modes 8 bits.

#include <cstdint>

namespace sonetto {

struct LMP3EncoderSettings {
    bool constantBitRate = true;
    uint16_t cbrBitRate = 128;
    bool highQuality = true;
    uint16_t vbrMinBitRate = 32;
    uint16_t vbrMaxBitRate = 128;
    uint8_t vbrQuality = 4; // 0 highest ... 9 lowest
    bool errorProtection = false;
    uint8_t channelMode = 1; // 0 Stereo, 1 Joint, 2 Force, 3 Mono

    // A variable-rate maximum above 160 kbps needs a minimum of at least 32 kbps (lower ones are
    // raised to 32 when the record is read).
    void RaiseMinimumForHighMaximum() {
        if (vbrMaxBitRate >= 161 && vbrMinBitRate < 32)
            vbrMinBitRate = 32;
    }
    bool operator==(const LMP3EncoderSettings&) const = default;
};

struct LOggEncoderSettings {
    bool quality = true;    // quality mode, else bit-rate mode
    uint8_t vbrQuality = 4; // 0 lowest ... 10 highest
    uint16_t vbrMinBitRate = 96;
    uint16_t vbrMaxBitRate = 128;
    uint8_t channels = 1;
    bool stripComments = false;
    bool operator==(const LOggEncoderSettings&) const = default;
};

struct LFlacEncoderSettings {
    uint8_t compression = 4; // 0 fastest ... 8 best
    uint8_t channels = 1;
    int32_t sampleRate = 44100;
    bool operator==(const LFlacEncoderSettings&) const = default;
};

struct LAACEncoderSettings {
    bool averageBitRate = false; // average bit rate, else quality
    uint16_t abrBitRate = 128;
    uint16_t vbrQuality = 100; // percent
    bool forceMpeg2 = false;
    bool disableTns = false;
    bool operator==(const LAACEncoderSettings&) const = default;
};

} // namespace sonetto
