#pragma once
// The WAV format the user chose for saving, remembered in "WavCodec.wff": one 1024-byte block
// holding the format block (18 + cbSize bytes) followed by zeros.

#include <cstddef>
#include <cstdint>
#include <string>

#include "formats/LWaveFormat.h"

namespace sonetto {

class LWaveFileFormat {
public:
    static constexpr const char* kStoredFormatFileName = "WavCodec.wff";
    static constexpr size_t kStoredFormatBytes = 1024;

    // Reads the stored block over `format`. False, leaving `format` as it was, when the file is
    // missing, shorter than 1024 bytes, or holds a block whose cbSize does not fit.
    static bool ReadStoredFormat(const std::string& path, LWaveFormat& format);
    // Writes the block padded with zeros to 1024 bytes. The file is replaced whole (written beside
    // it and renamed over it), so a reader never sees half a block.
    static bool WriteStoredFormat(const std::string& path, const LWaveFormat& format);

    // Whether 16-bit PCM of the block's channels and rate can be written in the block's format.
    static bool TestSupportedRecord(const LWaveFormat& format);

    // The format a ".wav" save starts the chooser from: 16-bit PCM of the document's channels and
    // rate (0 = not given), with the stored choice read over it; a stored PCM choice takes the
    // document's rate and channels when they are given.
    static LWaveFormat ChooserStartFormat(const std::string& storedPath, int32_t sampleRate,
                                          uint8_t channels);
    // The format a ".wav" save writes: 16-bit PCM of the document's channels and rate with the
    // stored choice read over it unchanged (the save converts the document to it).
    static LWaveFormat SaveFormat(const std::string& storedPath, int32_t sampleRate,
                                  uint8_t channels);
};

} // namespace sonetto
