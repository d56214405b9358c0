#pragma once
// Saving a document by its file name's extension: which extensions can be written now, the format
// options dialog of each, the sink that writes it (the program's own writers, or an outside
// encoder fed through a pipe), and the save process itself.

#include <string>
#include <string_view>

#include "document/LCutListAudio.h"
#include "process/LProcess.h"
#include "process/LProgressDialog.h"
#include "stream/LSoundSource.h"

namespace sonetto {

class LUserInterface;

// Where the save shows its dialogs and progress windows (the parent window).
struct LSaveParent {
    LUserInterface& ui;
    LProgressOwner* owner = nullptr;
};

// True when files of this extension can be written now: the program's own formats always; the
// encoded ones when their encoder is found, possibly after installing it (a modal process titled
// "Install-on-Demand"); any other extension never.
bool LGenSinkIsSupported(std::string_view extension, LSaveParent parent);

// Shows the extension's options dialog starting from the stored options (the document's rate and
// channel count where the dialog takes them, 0 when not given) and stores the choice. True when
// confirmed or when the extension has no options; false on Cancel and for an unknown extension.
bool LGenSinkCheckSettings(std::string_view extension, LSaveParent parent, int32_t sampleRate,
                           uint8_t channels);

// The sink for the file's extension with the stored options; empty for an extension that cannot
// be written or an encoder that is not found. The sink's state tells whether it could be opened.
void LGenSinkOpenSink(LSoundSink& sink, const std::string& path, int32_t sampleRate,
                      uint8_t channels);

// The stored WAV format's file, "WavCodec.wff" in the "Current" data folder.
std::string LStoredWaveFormatPath();

// The save process.
struct LSESaveToSink {
    const LCutListAudio* audio = nullptr;
    std::string path;
    bool showOptions = false; // run the options dialog first
    LSaveParent parent;
};

// 0 saved; 1 cancelled in the pump; 2 failed ("Unable to create file \"%s\"for saving." with the
// progress window's ShowError), or the options dialog was cancelled (no message). The file is
// written under a temporary name in its folder and put in place only when all of it was written
// and the encoder (if any) finished well, so a failed or cancelled save never touches an existing
// file of that name.
LProcessResult Process(LProgressDialog& dialog, LSESaveToSink& record);

} // namespace sonetto
