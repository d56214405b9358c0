#pragma once
// The long operations that bring new audio into a document: loading a source into it, converting
// it to another rate or channel count, and pasting a clip that may need converting first. Each is
// a Process overload that runs in a progress window and returns 0 (done), 1 (cancelled) or 2
// (failed).

#include <cstdint>
#include <string>

#include "document/LCutListAudio.h"
#include "process/LProcess.h"
#include "process/LProgressDialog.h"
#include "stream/LSoundSource.h"

namespace sonetto {

// Loads a whole source into a document through the writer.
struct LCutListAudioLoadSource {
    std::string caption; // the progress window's first line while the pump runs
    LCutListAudio* target = nullptr;
    LSoundSource source;
};

// Opens a writer for the target in the source's rate and channels, pumps the source into it and
// releases it, which makes the target the audio written. 0 when all of it went in. 1 when the
// user cancelled: the target then holds the part written so far (callers that must not keep it
// restore the previous content). 2 when the source had failed, the cut files could not be made
// or a write did not reach the disk (then shown with the progress window's ShowError): the target
// keeps its previous content.
LProcessResult Process(LProgressDialog& dialog, LCutListAudioLoadSource& record);

// Converts a document in place to a sample rate and channel count.
struct LCLAConvertRateChannels {
    LCutListAudio* audio = nullptr;
    int32_t sampleRate = 44100;
    uint8_t channels = 1;
};

// 0 at once when the document already has that format. Otherwise reads the document, converts
// what it reads and loads the result back into the same document (caption "Converting rate or
// channels..."); the reader keeps its own segments, so rebuilding the document while it is read is
// safe. Any result but 0 leaves the document exactly as it was: a conversion cut short is never
// kept.
LProcessResult Process(LProgressDialog& dialog, LCLAConvertRateChannels& record);

// Pastes a clip over [start, end) of a document (start = end inserts it).
struct LCLAPasteOver {
    LCutListAudio* audio = nullptr;
    int32_t start = 0;
    int32_t end = 0;
    const LCutListAudio* clip = nullptr;
};

// A clip in the document's format is pasted as it is; any other is copied and the copy converted
// first (a result other than 0 of the conversion is the result, and the document is unchanged).
// 2 as well, with the reason shown, when the result would be longer than a document can be.
LProcessResult Process(LProgressDialog& dialog, LCLAPasteOver& record);

} // namespace sonetto
