#pragma once
// Saving a document by its file name's extension: which extensions can be written now, the format
// options dialog of each, the sink that writes it (the program's own writers, or an outside
// encoder fed through a pipe), and the save process itself.

#include <memory>
#include <string>
#include <string_view>

#include "document/LCutListAudio.h"
#include "process/LProcess.h"
#include "process/LProgressDialog.h"
#include "programs/LPipeOut.h"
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

// How a save's sink is opened beyond the stored options.
struct LSaveSinkOptions {
    // The options dialog ran for this save: the stored values are what the user chose. Without
    // it Ogg and FLAC take the document's channel count and FLAC its rate, as the dialog would
    // have preset them, whatever "Channels" and "SampleRate" were stored last.
    bool optionsConfirmed = false;
    // Polled while an encoder is waited for (a full pipe, its end); a cancel kills it.
    LPipeOut::CancelCheck cancelled;
    // Where an encoder reports how it ended, for the message of a failed save.
    std::shared_ptr<LPipeOutReport> encoderReport;
};

// The sink for the file's extension with the stored options; empty for an extension that cannot
// be written or an encoder that is not found. The sink's state tells whether it could be opened.
void LGenSinkOpenSink(LSoundSink& sink, const std::string& path, int32_t sampleRate,
                      uint8_t channels, const LSaveSinkOptions& options = {});

// The stored WAV format's file, "WavCodec.wff" in the "Current" data folder.
std::string LStoredWaveFormatPath();

// The save process.
struct LSESaveToSink {
    const LCutListAudio* audio = nullptr;
    std::string path;
    bool showOptions = false; // run the options dialog first
    LSaveParent parent;
};

// 0 saved; 1 cancelled (in the pump, or while an encoder was waited for); 2 failed ("Unable to
// create file \"%s\" for saving." with the progress window's ShowError and, as a second line,
// the cause: the encoder's exit status and last complaint, no permission, a full disk, a missing
// folder, a name or path too long), or the options dialog was cancelled (no message). The file is
// written under a temporary name in its folder (LTempOutput) and put in place only when all of it
// was written, the encoder (if any) finished well and its output begins as its format does, so a
// failed or cancelled save never touches an existing file of that name. A symbolic link is
// followed and the file it names replaced; an owner that cannot be kept is told with a notice.
LProcessResult Process(LProgressDialog& dialog, LSESaveToSink& record);

} // namespace sonetto
