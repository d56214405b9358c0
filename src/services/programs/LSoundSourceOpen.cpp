/*
 * Turns a path into a usable sound source by choosing a reader from the file's extension. Formats
 * with their own reader are opened directly, raw ones after their settings are loaded or asked
 * for, and the rest are decoded into a temporary WAV that is then opened like any other. Each
 * route that gets as far as a source ends in Accept, which alone assigns the caller's `source`; it
 * is emptied at the start, so every earlier return leaves it empty. The caller's askOnce flag is
 * passed by reference through all routes, so one message or settings dialog silences the later
 * ones. Process adds the loading of the source into a document.
 */
#include "programs/LSoundSourceOpen.h"

#include <sys/stat.h>
#include <unistd.h>

#include "app/LSettingsRawStore.h"
#include "base/LPath.h"
#include "base/LTrace.h"
#include "controller/LUserInterface.h"
#include "document/LCutListAudioLoad.h"
#include "formats/LAifFile.h"
#include "formats/LAuFile.h"
#include "formats/LDCTDecode.h"
#include "formats/LGSMFile.h"
#include "formats/LMP3Source.h"
#include "formats/LRawFile.h"
#include "formats/LSoundFileTypes.h"
#include "formats/LWaveFile.h"
#include "process/LProcess.h"
#include "programs/LDecodeSteps.h"
#include "programs/LTempWave.h"
#include "stream/LSRCNull.h"

namespace sonetto {

namespace {

// For message text only: quotes inside the path are not escaped, so the result is not fit for a
// command line.
std::string Quoted(const std::string& path) {
    return "\"" + path + "\"";
}

// The open's own messages, under the ask-once flag.
void ShowOnce(LOpenParent parent, bool& askOnce, const std::string& text) {
    // The flag is the caller's own variable, so clearing it here also silences the next files
    // opened with it. With the flag already cleared the failure is reported by the return value
    // alone.
    if (!askOnce)
        return;
    askOnce = false;
    parent.ui.ShowMessage(text, "", LMessageIcon::Error, LMessageButtons::Ok);
}

// Gives the decoders a name that does not depend on their working directory: "a.ogg" opened from
// /home/u becomes /home/u/a.ogg. If the current directory cannot be read or does not fit the
// buffer, the path is passed on unchanged.
std::string AbsolutePath(const std::string& path) {
    if (!path.empty() && path.front() == '/')
        return path;
    char buffer[4096];
    if (!::getcwd(buffer, sizeof buffer))
        return path;
    return LPathJoin(buffer, path);
}

// Keeps the source when it is usable, telling what the reader had to make of the file; otherwise
// shows the message for its state.
LProcessResult Accept(LSoundSource& source, LSoundSource opened, LOpenParent parent, bool& askOnce,
                      const std::string& message, const std::string& path) {
    // The caller's `source` is not touched here, so it keeps the empty value set by
    // LSoundSourceOpen.
    if (!opened->IsOk()) {
        ShowOnce(parent, askOnce, message);
        return LProcessResult::kFailed;
    }
    source = opened;
    // Notices, not errors: the audio that is there opens, and the user learns what it is.
    const LSourceNotices& notices = opened->GetNotices();
    // The two notices are independent and can follow one another for the same file. Neither looks
    // at askOnce, and neither changes the kDone result.
    if (notices.shorterThanHeader)
        parent.ui.ShowMessage("The file " + Quoted(path) +
                                  " is shorter than its header claims: only the audio it holds "
                                  "was read.",
                              "", LMessageIcon::Exclamation, LMessageButtons::Ok);
    // A six-channel file is announced as mixed down to stereo; mono and stereo files, with 1 or 2,
    // say nothing.
    if (notices.mixedFromChannels > 2)
        parent.ui.ShowMessage("The file " + Quoted(path) + " has " +
                                  std::to_string(notices.mixedFromChannels) +
                                  " channels; they were mixed down to stereo.",
                              "", LMessageIcon::Information, LMessageButtons::Ok);
    return LProcessResult::kDone;
}

// Raw data has no header to describe it, so the settings come from the store, under a section of
// their own for each kind of file. The dialog starts from the stored values, and confirmed ones
// are written back before the file is opened. When several files share one flag, the first asks
// and the others take what the store holds.
LProcessResult OpenRaw(LSoundSource& source, const std::string& path, bool& askOnce,
                       LOpenParent parent, std::string_view section) {
    LSettingsRawStore store;
    LRawSettings settings = LRawSettings::Load(store, section);
    if (askOnce) {
        askOnce = false;
        LDialogValues values = LRawSettingsValues{std::string(section), settings};
        // Cancelling returns before Store, so the saved settings stay as they were.
        if (!parent.ui.RunDialog(values))
            return LProcessResult::kCancelled;
        settings = std::get<LRawSettingsValues>(values).settings;
        settings.Store(store, section);
    }
    return Accept(source, LRawFile::OpenSource(path, settings), parent, askOnce,
                  LOpenAccessMessage(path), path);
}

// Wording for the readers whose failure is told by the decoding step itself. The empty default
// belongs to the cases that OpenDecoded reports: the Wma and Other rows, and the second attempt
// with ffmpeg.
std::string FFmpegFailureMessage(LOpenReader reader, const std::string& path) {
    switch (reader) {
    case LOpenReader::Dss:
        return "Unable to open DSS file.\nThis means the file might not be a true DSS file or the "
               "file is corrupt.";
    case LOpenReader::RealAudio:
        return "Unable to open file with ffmpeg.\n\nThis might mean you do not have the codec "
               "installed.\n\nTo resolve this, install an ffmpeg that decodes Real Audio files.";
    case LOpenReader::VoiceIt:
        return "Unable to load the VoiceIt file " + Quoted(path) +
               ".\n\nThe ffmpeg installed does not decode this format.";
    default:
        return {};
    }
}

std::string_view FFmpegProgressText(LOpenReader reader) {
    switch (reader) {
    case LOpenReader::Dss:
        return "Decoding DSS File";
    case LOpenReader::RealAudio:
        return "Decoding Real Audio";
    case LOpenReader::VoiceIt:
        return "Decoding VoiceIt File";
    default:
        return "Decoding with ffmpeg";
    }
}

// The messages after ffmpeg could not open a file of the catch-all rows.
std::string FFmpegOpenMessage(LOpenReader reader, const std::string& path) {
    // Readability is tested first, so a missing or forbidden file is not blamed on a codec or on
    // copy protection.
    if (::access(path.c_str(), R_OK) != 0)
        return LOpenAccessMessage(path);
    if (reader == LOpenReader::Wma)
        return "Cannot open file " + Quoted(path) +
               ". It is possible that the file does not exist, it is corrupt or the file is "
               "protected with Digital Rights Management (DRM) which limits the recording to "
               "limited players.";
    // Tested by extension, since these files have no reader value of their own here and would
    // otherwise get the general text below.
    if (LPathExtensionIs(path, ".msv") || LPathExtensionIs(path, ".dvf"))
        return "Cannot open the file " + Quoted(path) +
               " because the codec is not installed. Sony's voice recorder formats need an ffmpeg "
               "build that decodes them.";
    return "Cannot open the file " + Quoted(path) +
           ". This means that either the file format is not supported by this program or that a "
           "required codec or plugin is not installed.\n\nThe formats ffmpeg decodes here are "
           "listed by \"ffmpeg -formats\".";
}

// Runs one decoding step as a modal process of its own.
template <class Record>
LProcessResult RunStep(LOpenParent parent, std::string_view title, Record& record) {
    // The window lives only as long as this call, so it is gone before OpenDecoded shows a message
    // or starts another step. The record is passed by reference because the callers read
    // decoderFailed from it afterwards.
    std::unique_ptr<LProgressDialog> progress = parent.ui.CreateProgress(std::string(title));
    return RunProcess(*progress, record, parent.owner);
}

// Runs the step of one record type on the shared paths.
template <class Record>
LProcessResult RunDecoderStep(LOpenParent parent, std::string_view title, LDecodeStep& step) {
    // Record must derive from LDecodeStep: the shared part (source, wave, ui) is copied into the
    // base of a fresh record. Only decoderFailed is copied back, and OpenDecoded needs it because
    // kFailed alone does not tell a decoder's failure from another one.
    Record record;
    static_cast<LDecodeStep&>(record) = step;
    const LProcessResult result = RunStep(parent, title, record);
    step.decoderFailed = record.decoderFailed;
    return result;
}

LProcessResult DecodeToWave(LOpenReader reader, std::string_view title, LDecodeStep& step,
                            LOpenParent parent) {
    switch (reader) {
    case LOpenReader::Aac:
        return RunDecoderStep<LAACDecode>(parent, title, step);
    case LOpenReader::Ogg:
        return RunDecoderStep<LOggDecode>(parent, title, step);
    case LOpenReader::Flac:
        return RunDecoderStep<LFLACDecode>(parent, title, step);
    case LOpenReader::Act:
        return RunDecoderStep<LACTDecode>(parent, title, step);
    case LOpenReader::Shn:
        return RunDecoderStep<LShnDecode>(parent, title, step);
    // This record takes just the two paths and has no flag to copy back, so step.decoderFailed
    // keeps its earlier value and a failure here does not lead to a second attempt.
    case LOpenReader::Dct: {
        LDCTDecode dct{step.source, step.wave};
        return RunStep(parent, title, dct);
    }
    // Every reader without a case of its own goes to ffmpeg, including the second attempt, which
    // passes LOpenReader::Other.
    default: {
        LFFmpegDecode ffmpeg;
        static_cast<LDecodeStep&>(ffmpeg) = step;
        ffmpeg.progressText = FFmpegProgressText(reader);
        ffmpeg.failureMessage = FFmpegFailureMessage(reader, step.source);
        const LProcessResult result = RunStep(parent, title, ffmpeg);
        step.decoderFailed = ffmpeg.decoderFailed;
        return result;
    }
    }
}

// The readers that get a second attempt with ffmpeg. Those that DecodeToWave already sends to
// ffmpeg are left out, since the attempt would only repeat the same decoding. Keep this list in
// step with the RunDecoderStep cases there.
bool IsCommandLineDecoder(LOpenReader reader) {
    switch (reader) {
    case LOpenReader::Aac:
    case LOpenReader::Ogg:
    case LOpenReader::Flac:
    case LOpenReader::Act:
    case LOpenReader::Shn:
        return true;
    default:
        return false;
    }
}

LProcessResult OpenDecoded(LSoundSource& source, const std::string& path, bool& askOnce,
                           LOpenParent parent, LOpenRow row) {
    // Must outlive the opening of the WAV at the end of this function, because the temporary name
    // belongs to it.
    LTempWave temp;
    if (!temp.Reserve()) {
        ShowOnce(parent, askOnce, LOpenAccessMessage(path));
        return LProcessResult::kFailed;
    }
    LDecodeStep step;
    step.source = AbsolutePath(path);
    step.wave = temp.Path();
    step.ui = &parent.ui;
    LProcessResult result = DecodeToWave(row.reader, row.title, step, parent);
    // Both conditions matter: a cancel, or a failure not marked as the decoder's, must not start
    // ffmpeg. An Opus file named "x.ogg" passes: the Ogg step fails with the flag set, and ffmpeg
    // gets its turn.
    if (result == LProcessResult::kFailed && step.decoderFailed &&
        IsCommandLineDecoder(row.reader)) {
        // A file the usual decoder cannot read may still be one ffmpeg can (Opus in ".ogg", an
        // ALAC ".m4a"); the decoder's partial output goes first.
        LTRACE("LSoundSourceOpen trying ffmpeg on %s", path.c_str());
        temp.Release();
        if (!temp.Reserve())
            return LProcessResult::kFailed;
        // The new reservation may have another name, so the step must be given it again.
        step.wave = temp.Path();
        // DecodeToWave copies the whole step into the ffmpeg record, so a flag left over from the
        // first decoder could be taken for ffmpeg's own.
        step.decoderFailed = false;
        result = DecodeToWave(LOpenReader::Other, "Loading with ffmpeg", step, parent);
        // Both decoders have now failed, so a readable file is reported as corrupt and an
        // unreadable one as an access problem.
        if (result == LProcessResult::kFailed && step.decoderFailed)
            ShowOnce(parent, askOnce,
                     ::access(path.c_str(), R_OK) != 0 ? LOpenAccessMessage(path)
                                                       : LOpenCorruptMessage(path));
        if (result != LProcessResult::kDone)
            return result;
    } else if (result != LProcessResult::kDone) {
        // Only these two rows get their message here; the other ffmpeg readers brought their own
        // text into the step. A cancel passes through silently.
        if (result == LProcessResult::kFailed && step.decoderFailed &&
            (row.reader == LOpenReader::Wma || row.reader == LOpenReader::Other))
            ShowOnce(parent, askOnce, FFmpegOpenMessage(row.reader, path));
        return result;
    }
    // The open reader keeps the file's data; its name goes with `temp`.
    LSoundSource opened = LWaveFile::OpenSource(temp.Path());
    return Accept(source, opened, parent, askOnce, LOpenStateMessage(opened->GetState(), path),
                  path);
}

} // namespace

// Callers build this text before Accept has looked at the source, so it is also called for sources
// that opened well; such a state falls to the default and the text is dropped.
std::string LOpenStateMessage(uint8_t state, const std::string& path) {
    switch (state) {
    case kSourceBadFormat:
        return LOpenCorruptMessage(path);
    case kSourceOpenFailed:
        return LOpenAccessMessage(path);
    case kSourceCodecFailed:
        return "Cannot open the file " + Quoted(path) +
               " because the required codec is not installed on this PC.\n\nConvert the file "
               "with ffmpeg then reattempt to load it.";
    default:
        return "Cannot open the file " + Quoted(path) + ".";
    }
}

LProcessResult LSoundSourceOpen(LSoundSource& source, const std::string& path, bool& askOnce,
                                LOpenParent parent) {
    source = LSoundSource();
    // A path of exactly kMaxPathChars still passes. The length is that of the string in bytes, so
    // a name with multi-byte characters reaches the limit with fewer visible ones.
    if (path.size() > kMaxPathChars) {
        LTRACE("LSoundSourceOpen path too long");
        ShowOnce(parent, askOnce,
                 "Cannot open the file " + Quoted(path) + " because its path is longer than " +
                     std::to_string(kMaxPathChars) + " characters.");
        return LProcessResult::kFailed;
    }
    // A FIFO would hold the open (or a decoder) until something writes to it, and a device such
    // as /dev/zero never ends: only regular files are opened, and the others are refused before
    // anything opens them.
    struct stat info {};
    // stat follows symbolic links, so a link to a regular file is accepted and a link to a device
    // is not. A path that stat cannot examine goes on to its reader, whose failure then gives the
    // message.
    if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
        ShowOnce(parent, askOnce,
                 "Cannot open the file " + Quoted(path) + " because it is not a regular file.");
        return LProcessResult::kFailed;
    }
    const LOpenRow row = LOpenRowFor(path);
    switch (row.reader) {
    case LOpenReader::Wave: {
        LSoundSource opened = LWaveFile::OpenSource(path);
        return Accept(source, opened, parent, askOnce, LOpenStateMessage(opened->GetState(), path),
                      path);
    }
    case LOpenReader::Mp3: {
        LSoundSource opened(new LMP3Source(path));
        // Only a failed open is an access problem; every other bad state is put down to the
        // contents of the file.
        return Accept(source, opened, parent, askOnce,
                      opened->GetState() == kSourceOpenFailed
                          ? LOpenAccessMessage(path)
                          : "Cannot open the file " + Quoted(path) +
                                ". It is possibly either corrupt or not a true layer-3 MPEG "
                                "file.",
                      path);
    }
    case LOpenReader::Aiff:
    case LOpenReader::Au: {
        LSoundSource opened = row.reader == LOpenReader::Aiff ? LAifFile::OpenSource(path)
                                                              : LAuFile::OpenSource(path);
        const uint8_t state = opened->GetState();
        // LOpenStateMessage is not used here because a codec failure gets the unsupported-format
        // text instead of the advice to convert the file. States other than these two count as
        // corrupt.
        return Accept(source, opened, parent, askOnce,
                      state == kSourceOpenFailed    ? LOpenAccessMessage(path)
                      : state == kSourceCodecFailed ? LOpenUnsupportedMessage(path)
                                                    : LOpenCorruptMessage(path),
                      path);
    }
    // One message serves every failure of this reader, whatever its state.
    case LOpenReader::Gsm:
        return Accept(source, LSoundSource(new LGSMFileSource(path)), parent, askOnce,
                      LOpenAccessMessage(path), path);
    // Vox and Raw take the same route and differ only in the section their settings are kept
    // under.
    case LOpenReader::Vox:
        return OpenRaw(source, path, askOnce, parent, LRawSettings::kVoxSection);
    case LOpenReader::Raw:
        return OpenRaw(source, path, askOnce, parent, LRawSettings::kRawSection);
    // Every remaining row needs decoding first; the row is passed along because its title heads
    // the progress window.
    default:
        return OpenDecoded(source, path, askOnce, parent, row);
    }
}

LProcessResult Process(LProgressDialog& dialog, SELoadFile& record) {
    const std::string caption = "Loading file " + std::string(LPathFileName(record.path));
    dialog.SetText(0, caption);
    dialog.SetText(1, "Please wait...");
    bool cleared = false;
    // Without a caller's flag the local one, already false, stands in: the open's own messages are
    // suppressed and raw files use their stored settings without asking.
    bool& askOnce = record.askOnce ? *record.askOnce : cleared;
    LSoundSource source;
    const LProcessResult opened = LSoundSourceOpen(source, record.path, askOnce, record.parent);
    // A cancel or failure ends here with the target document not yet passed to the loader.
    if (opened != LProcessResult::kDone)
        return opened;
    LCutListAudioLoadSource load{caption, record.target, source};
    // Not a recursion: the record's type selects the document loader's Process, which goes on in
    // the same dialog under the same caption.
    return Process(dialog, load);
}

} // namespace sonetto
