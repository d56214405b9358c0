/*
 * Maps file name extensions to readers and writers through two constant tables, searched from the
 * top without regard to case. Opening always yields a row, with a catch-all for names no row
 * covers, while saving yields None for an unknown extension. Two switches then add facts about the
 * chosen reader or writer: whether opening goes through a temporary WAV file, and which component
 * does the encoding.
 */
#include "formats/LSoundFileTypes.h"

#include <array>

#include "base/LPath.h"

namespace sonetto {

namespace {

struct OpenExtension {
    std::string_view extension;
    LOpenRow row;
};

// In the order the names are tested.
constexpr std::array<OpenExtension, 25> kOpenRows = {{
    {".wav", {LOpenReader::Wave, {}}},
    {".mp3", {LOpenReader::Mp3, {}}},
    {".aif", {LOpenReader::Aiff, {}}},
    {".aiff", {LOpenReader::Aiff, {}}},
    {".au", {LOpenReader::Au, {}}},
    {".gsm", {LOpenReader::Gsm, {}}},
    {".vox", {LOpenReader::Vox, {}}},
    {".raw", {LOpenReader::Raw, {}}},
    {".snd", {LOpenReader::Raw, {}}},
    {".wma", {LOpenReader::Wma, "Loading WMA file"}},
    {".dss", {LOpenReader::Dss, "Loading DSS file"}},
    {".ra", {LOpenReader::RealAudio, "Loading RealAudio file"}},
    {".ram", {LOpenReader::RealAudio, "Loading RealAudio file"}},
    {".rm", {LOpenReader::RealAudio, "Loading RealAudio file"}},
    {".rmj", {LOpenReader::RealAudio, "Loading RealAudio file"}},
    {".aac", {LOpenReader::Aac, "Loading AAC file"}},
    {".m4a", {LOpenReader::Aac, "Loading AAC file"}},
    {".ogg", {LOpenReader::Ogg, "Loading OGG file"}},
    {".flac", {LOpenReader::Flac, "Loading FLAC file"}},
    {".sri", {LOpenReader::VoiceIt, "Loading SRI file"}},
    {".act", {LOpenReader::Act, "Loading Record file"}},
    {".rec", {LOpenReader::Act, "Loading Record file"}},
    {".rcd", {LOpenReader::Act, "Loading Record file"}},
    {".shn", {LOpenReader::Shn, "Loading Shorten file"}},
    {".dct", {LOpenReader::Dct, "Loading DCT file"}},
}};

// Not part of the table because it has no extension to match; the lookup returns it when the
// search finds nothing.
constexpr LOpenRow kOtherRow{LOpenReader::Other, "Loading with ffmpeg"};

struct SaveExtension {
    std::string_view extension;
    LSaveWriter writer;
};

// Shorter than the open table, so some types can be opened but not saved: .snd opens as raw data,
// yet has no writer.
constexpr std::array<SaveExtension, 12> kSaveRows = {{
    {".wav", LSaveWriter::Wave},
    {".mp3", LSaveWriter::Mp3},
    {".au", LSaveWriter::Au},
    {".aif", LSaveWriter::Aiff},
    {".aiff", LSaveWriter::Aiff},
    {".gsm", LSaveWriter::Gsm},
    {".vox", LSaveWriter::Vox},
    {".raw", LSaveWriter::Raw},
    {".ogg", LSaveWriter::Ogg},
    {".flac", LSaveWriter::Flac},
    {".aac", LSaveWriter::Aac},
    {".m4a", LSaveWriter::Aac},
}};

} // namespace

LOpenRow LOpenRowFor(std::string_view path) {
    const std::string_view extension = LPathExtension(path);
    if (extension.empty())
        return kOtherRow;
    for (const OpenExtension& row : kOpenRows)
        if (LEqualsNoCase(extension, row.extension))
            return row.row;
    return kOtherRow;
}

bool LOpenDecodesToWave(LOpenReader reader) {
    switch (reader) {
    case LOpenReader::Wave:
    case LOpenReader::Mp3:
    case LOpenReader::Aiff:
    case LOpenReader::Au:
    case LOpenReader::Gsm:
    case LOpenReader::Vox:
    case LOpenReader::Raw:
        return false;
    // A reader not listed above counts as decoding to a WAV file, so a new direct reader has to be
    // added to the cases.
    default:
        return true;
    }
}

// Takes the extension itself, not a path, and with its dot: "mp3" alone matches no row.
LSaveWriter LSaveWriterFor(std::string_view extension) {
    for (const SaveExtension& row : kSaveRows)
        if (LEqualsNoCase(extension, row.extension))
            return row.writer;
    return LSaveWriter::None;
}

std::string_view LSaveComponent(LSaveWriter writer) {
    switch (writer) {
    case LSaveWriter::Mp3:
        return "mp3el";
    case LSaveWriter::Ogg:
        return "oggenc";
    case LSaveWriter::Flac:
        return "flacenc";
    case LSaveWriter::Aac:
        return "aacenc";
    // None lands here as well as the program's own writers, so an empty name does not show that
    // the type can be saved.
    default:
        return {};
    }
}

} // namespace sonetto
