#pragma once
// Opening any audio file as a sound source, by its extension (LSoundFileTypes.h): the program's
// own readers open their formats directly; every other format is decoded into a temporary WAV
// file first (LDecodeSteps.h) under a progress window of its own, and that file is read.
//
// The ask-once flag belongs to the caller: the open's own messages and the raw settings dialog
// show only while it is set, and showing one clears it, so opening many files at once asks once.
// Messages of a decoding step (a missing component, a damaged dictation file) always show, in the
// step's progress window.

#include <string>

#include "document/LCutListAudio.h"
#include "process/LProcess.h"
#include "process/LProgressDialog.h"
#include "stream/LSoundSource.h"

namespace sonetto {

class LUserInterface;

// Where the open shows its messages, dialogs and progress windows (the parent window).
struct LOpenParent {
    LUserInterface& ui;
    LProgressOwner* owner = nullptr;
};

// 0: `source` holds the file's source. 1: the user cancelled (the settings dialog, a decoding
// step, or installing a decoder). 2: failed (a message has been shown, when the flag allowed).
// Otherwise `source` holds an empty source. A path longer than kMaxPathChars is refused with a
// message that says so rather than cut into another file's name, and a name that is not a regular
// file (a FIFO, a device) is refused before anything opens it. A file that opened but was shorter
// than its header claimed, or had more than two channels, is told with a notice (whatever the
// ask-once flag).
LProcessResult LSoundSourceOpen(LSoundSource& source, const std::string& path, bool& askOnce,
                                LOpenParent parent);

// The message for a source that failed with `state` (the WAV reader's states).
std::string LOpenStateMessage(uint8_t state, const std::string& path);

// Loads a file into a document: the progress window's lines "Loading file NAME" and
// "Please wait...", then LSoundSourceOpen and the document loader.
struct SELoadFile {
    std::string path;
    bool* askOnce = nullptr; // the caller's flag; nullptr counts as cleared
    LOpenParent parent;
    LCutListAudio* target = nullptr;
};

// The loader's result once the file opened; 2 when it did not, 1 when the open was cancelled.
LProcessResult Process(LProgressDialog& dialog, SELoadFile& record);

} // namespace sonetto
