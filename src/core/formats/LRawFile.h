#pragma once
// Headerless ("raw") sample files in one of the seven raw codecs, with the rate and channel count
// the user gave in the "Codec Settings" dialog. Codec 0 is the VOX coder.

#include <string>

#include "formats/LRawSettings.h"
#include "stream/LSoundSource.h"

namespace sonetto {

class LRawFile {
public:
    // The whole file from byte 0 as samples of the settings' codec, rate and channels; a file
    // that grows while open reads to its current end. An unknown codec gives the empty source
    // (state 1); a file that cannot be opened state 4.
    static LSoundSource OpenSource(const std::string& path, const LRawSettings& settings);
    // A new file of the settings' codec with no header; nothing for an unknown codec.
    static LSoundSink OpenSink(const std::string& path, const LRawSettings& settings);
};

} // namespace sonetto
