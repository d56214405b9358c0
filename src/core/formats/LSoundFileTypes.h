#pragma once
// The file types the program opens and saves, chosen by the file name's extension (LPathExtension,
// compared without regard to case): which reader or decoding step opens a name, which writer or
// outside encoder saves one, and the texts that go with each. The open and save dispatch
// (LSoundSourceOpen, LGenSink) acts on these rows; nothing else decides a format by its name.

#include <string_view>

namespace sonetto {

// How a file is opened.
enum class LOpenReader {
    Wave,      // LWaveFile
    Mp3,       // LMP3Source
    Aiff,      // LAifFile
    Au,        // LAuFile
    Gsm,       // LGSMFileSource
    Vox,       // the raw reader with the "VoxAudio" settings
    Raw,       // the raw reader with the "RawAudio" settings
    Aac,       // outside decoder "aacdec"
    Ogg,       // outside decoder "oggdec"
    Flac,      // outside decoder "flacdec"
    Act,       // outside decoder "actdec"
    Shn,       // outside decoder "shndec"
    Dct,       // the program's own dictation container reader
    Wma,       // ffmpeg, with the DRM message on failure
    Dss,       // ffmpeg, with the DSS messages
    RealAudio, // ffmpeg, with the RealAudio messages
    VoiceIt,   // ffmpeg, with the VoiceIt messages
    Other,     // ffmpeg, for every name no row names
};

struct LOpenRow {
    LOpenReader reader;
    // The title of the decoding step's progress window; empty for the readers of the program.
    std::string_view title;
};

// The row for a file name; LOpenReader::Other when no row names its extension or it has none.
LOpenRow LOpenRowFor(std::string_view path);

// True for the rows that decode into a temporary WAV file first.
bool LOpenDecodesToWave(LOpenReader reader);

// How a file is saved.
enum class LSaveWriter { Wave, Mp3, Au, Aiff, Gsm, Vox, Raw, Ogg, Flac, Aac, None };

// The writer for an extension (".mp3"); None for any other, and for an empty one.
LSaveWriter LSaveWriterFor(std::string_view extension);

// The component that encodes the writer's files ("mp3el", "oggenc", "flacenc", "aacenc"); empty
// for the program's own writers.
std::string_view LSaveComponent(LSaveWriter writer);

} // namespace sonetto
