/*
 * Picks the source or sink for a headerless file from the codec number in the settings. Codec 0
 * goes to the VOX classes, which take only the path and rate; the other known codecs share the
 * table-driven raw classes. An unknown number is refused before the file is opened or created.
 */
#include "formats/LRawFile.h"

#include "formats/LVOXFile.h"
#include "stream/LSRCNull.h"

namespace sonetto {

LSoundSource LRawFile::OpenSource(const std::string& path, const LRawSettings& settings) {
    if (settings.codec == kRawDialogicAdpcm)
        return LSoundSource(new LSRCVOX(path, settings.sampleRate));
    const LRawSampleCodec* codec = LRawSampleCodec::Find(settings.codec);
    if (!codec)
        return LSoundSource(new LSRCNull(kSourceEmpty));
    // The open result is not tested here: the source's constructor checks the handle and sets the
    // open-failed state itself.
    LFileHandle file(path, LFileHandle::Mode::Read);
    return LSoundSource(new LRawFileDataSoundSource(*codec, std::move(file), 0,
                                                    LRawFileDataSoundSourceBase::kToEndOfFile,
                                                    settings.sampleRate, settings.channels));
}

LSoundSink LRawFile::OpenSink(const std::string& path, const LRawSettings& settings) {
    if (settings.codec == kRawDialogicAdpcm)
        return LSoundSink(new LSNKVOX(path, settings.sampleRate));
    const LRawSampleCodec* codec = LRawSampleCodec::Find(settings.codec);
    if (!codec)
        return LSoundSink();
    return LSoundSink(
        new LRawFileDataSoundSink(*codec, path, settings.sampleRate, settings.channels));
}

} // namespace sonetto
