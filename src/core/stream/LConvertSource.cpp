/*
 * Chains converters around a source, each test reading the format that the step before it left.
 */
#include "stream/LConvertSource.h"

#include "stream/LSPConvChannels.h"
#include "stream/LSRCConvertRate.h"

namespace sonetto {

LSoundSource ConvertSourceTo(LSoundSource source, int32_t sampleRate, uint8_t channels) {
    if (source->GetChannels() > channels)
        source = LSPConvChannels(channels).OpenSource(source);
    if (source->GetSampleRate() != sampleRate)
        source = LSPConvertRate(sampleRate).OpenSource(source);
    // Mono into stereo still differs here (1 against 2), while stereo reduced to mono above
    // already matches and skips this.
    if (source->GetChannels() != channels)
        source = LSPConvChannels(channels).OpenSource(source);
    return source;
}

} // namespace sonetto
