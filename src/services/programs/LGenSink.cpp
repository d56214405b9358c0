/*
 * Saves a document in the format its file name's extension selects. LSaveWriterFor turns the
 * extension into a writer, and the support check, the options dialogs and the opening of the sink
 * branch on it. A dialog's choices reach the sink through the stored settings or the WAV format
 * file, which LGenSinkOpenSink reads back, so the dialog has to run first. The save process pumps
 * the audio into a temporary file, closes the sink, and only then judges the result and puts the
 * file in place. An encoder's failure comes back through a shared LPipeOutReport.
 */
#include "programs/LGenSink.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "app/InstallDialog.h"
#include "app/LSettingsRawStore.h"
#include "base/LFileError.h"
#include "base/LFileHandle.h"
#include "base/LPath.h"
#include "base/LTrace.h"
#include "controller/LUserInterface.h"
#include "formats/LAifFile.h"
#include "formats/LAuFile.h"
#include "formats/LEncodePipe.h"
#include "formats/LGSMFile.h"
#include "formats/LPipe16Sink.h"
#include "formats/LRawFile.h"
#include "formats/LSoundFileTypes.h"
#include "formats/LWaveFile.h"
#include "formats/LWaveFileFormat.h"
#include "process/LProcess.h"
#include "programs/LComponents.h"
#include "programs/LEncoderSettingsStore.h"
#include "programs/LPipeOut.h"
#include "programs/LTempOutput.h"
#include "stream/LPRSourceToSink.h"

namespace sonetto {

namespace {

// The component lookup as a process of its own, for the install-on-demand window.
struct LComponentPathStep {
    std::string name;
    LUserInterface* ui = nullptr;
    // Receives what the lookup found. LGenSinkIsSupported goes by the process result alone and
    // leaves this unread.
    std::string path;
};

LProcessResult Process(LProgressDialog& dialog, LComponentPathStep& record) {
    return LProcessGetComponentPath(dialog, record.name, record.path, record.ui);
}

// The rate and channel count come from the command, not from the document, because the settings
// may have changed them. LPipeOut::Open returns null when the program does not start; the sink is
// made all the same, and the save process tells by IsUsable whether it can be written to.
LSoundSink EncoderSink(const LEncoderCommand& command, const LSaveSinkOptions& options) {
    std::unique_ptr<LPipeOut> pipe =
        LPipeOut::Open(command.arguments, options.cancelled, options.encoderReport);
    return LSoundSink(new LPipe16Sink(std::move(pipe), command.sampleRate, command.channels));
}

// A dialog on its values; true on OK.
template <class Values> bool Ask(LSaveParent parent, Values& values) {
    // The dialog works on a copy inside the variant, so a cancelled dialog leaves the caller's
    // values as they were.
    LDialogValues dialog = values;
    if (!parent.ui.RunDialog(dialog))
        return false;
    values = std::get<Values>(dialog);
    return true;
}

// An encoder's options dialog on the stored values, as adjusted by `start`; OK stores the choice.
template <class Values, class Settings, class Start>
bool EncoderOptions(LSaveParent parent, Settings stored, const Start& start) {
    Values values{stored};
    // The preset goes in before the dialog is shown, so the user sees it and can still change it.
    // It is stored only as part of a confirmed choice.
    start(values.settings);
    if (!Ask(parent, values))
        return false;
    StoreEncoderSettings(values.settings);
    return true;
}

bool ChooseWaveFormat(LSaveParent parent, int32_t sampleRate, uint8_t channels) {
    const std::string stored = LStoredWaveFormatPath();
    // Values lives outside the loop, so after the message about an unavailable format the dialog
    // opens again on the choice just refused, not on the stored one. The loop ends with a
    // supported format or with Cancel.
    LWaveFormatValues values{LWaveFileFormat::ChooserStartFormat(stored, sampleRate, channels),
                             sampleRate};
    for (;;) {
        if (!Ask(parent, values))
            return false;
        if (LWaveFileFormat::TestSupportedRecord(values.format))
            break;
        parent.ui.ShowMessage(LWaveFileFormat::kNotAvailableMessage,
                              LWaveFileFormat::kNotAvailableCaption, LMessageIcon::Error,
                              LMessageButtons::Ok);
    }
    // This file is how the choice reaches the sink: LGenSinkOpenSink reads the format from the
    // same path. A failed write is only traced and does not stop the save.
    if (!LWaveFileFormat::WriteStoredFormat(stored, values.format))
        LTRACE("LGenSinkCheckSettings cannot store the WAV format in %s", stored.c_str());
    return true;
}

bool RawSettingsDialog(LSaveParent parent, std::string_view section, int32_t sampleRate,
                       uint8_t channels) {
    LSettingsRawStore store;
    LRawSettingsValues values{std::string(section), LRawSettings::Load(store, section)};
    // Only the raw section takes the document's rate and channels; for the Vox section the dialog
    // starts from the stored values alone. A zero means the value was not given and keeps the
    // stored one.
    if (section == LRawSettings::kRawSection) {
        if (sampleRate > 0)
            values.settings.sampleRate = sampleRate;
        if (channels > 0)
            values.settings.channels = channels;
    }
    if (!Ask(parent, values))
        return false;
    values.settings.Store(store, section);
    return true;
}

// The second line of a failed save's message for an encoder that did not write its file.
std::string EncoderCause(const LPipeOutReport& report) {
    // The checks go from the earliest failure to the latest, since the exit code means something
    // only once the encoder has ended by itself. An encoder that was cancelled has neither
    // timedOut nor ended set and gets an empty cause.
    const std::string name = "The encoder \"" + std::string(LPathFileName(report.program)) + "\"";
    if (!report.started)
        return name + " could not be started.";
    if (report.timedOut)
        return name + " did not finish within " + std::to_string(LPipeOut::kCloseWaitMs / 1000) +
               " seconds after its input ended.";
    if (!report.ended)
        return {};
    std::string line = report.lastErrorLine;
    // Trailing dots and spaces go because each sentence below adds its own full stop. With exit
    // status 1 and a last line of "bad rate. " the text ends in "failed with exit status 1: bad
    // rate."
    while (!line.empty() && (line.back() == '.' || line.back() == ' '))
        line.pop_back();
    const std::string said = line.empty() ? "" : ": " + line;
    // A negative exit code stands for an end by signal, so it has to be told apart before the test
    // for a nonzero status.
    if (report.exitCode < 0)
        return name + " was ended by signal " + std::to_string(report.signal) + " (" +
               ::strsignal(report.signal) + ")" + said + ".";
    if (report.exitCode != 0)
        return name + " failed with exit status " + std::to_string(report.exitCode) + said + ".";
    // Exit status 0 in a save that still failed: the encoder ended well by its own account, but
    // the sink did not get everything written to it.
    return name + " stopped taking its input" + said + ".";
}

// Why a file could not be made or written in `folder`.
std::string FileCause(int error, const std::string& folder) {
    switch (error) {
    case ENOENT:
        return "The folder \"" + folder + "\" does not exist.";
    case EACCES:
    case EPERM:
        return "You do not have permission to write in the folder \"" + folder + "\".";
    default:
        return LFileErrorText(error);
    }
}

// The first bytes of a file, at most `count`.
std::vector<uint8_t> FileHead(const std::string& path, size_t count) {
    std::vector<uint8_t> head(count);
    LFileHandle file(path, LFileHandle::Mode::Read);
    // Cut to the bytes really read, so a file shorter than the count gives a shorter vector and an
    // empty file gives an empty one. The save process relies on that to tell an empty output from
    // a wrong one.
    head.resize(file.ReadAt(0, head.data(), count));
    return head;
}

} // namespace

std::string LStoredWaveFormatPath() {
    return LPathJoin(InstallDialog::GetLocalDataFolder("Current"),
                     LWaveFileFormat::kStoredFormatFileName);
}

bool LGenSinkIsSupported(std::string_view extension, LSaveParent parent) {
    const LSaveWriter writer = LSaveWriterFor(extension);
    if (writer == LSaveWriter::None)
        return false;
    const std::string_view component = LSaveComponent(writer);
    // An empty component name means that the writer is built in and needs no outside program. A
    // component already found needs no window either.
    if (component.empty() || !LComponentLocate(component).empty())
        return true;
    LComponentPathStep step{std::string(component), &parent.ui, {}};
    std::unique_ptr<LProgressDialog> progress = parent.ui.CreateProgress("Install-on-Demand");
    // A declined, cancelled or failed installation all count as not supported; only kDone lets the
    // save go on.
    return RunProcess(*progress, step, parent.owner) == LProcessResult::kDone;
}

bool LGenSinkCheckSettings(std::string_view extension, LSaveParent parent, int32_t sampleRate,
                           uint8_t channels) {
    switch (LSaveWriterFor(extension)) {
    case LSaveWriter::Wave:
        return ChooseWaveFormat(parent, sampleRate, channels);
    case LSaveWriter::Mp3:
        return EncoderOptions<LMP3EncodeValues>(parent, LoadMP3EncoderSettings(),
                                                [](LMP3EncoderSettings&) {});
    case LSaveWriter::Au:
    case LSaveWriter::Aiff:
    case LSaveWriter::Gsm:
        return true;
    case LSaveWriter::Vox:
        return RawSettingsDialog(parent, LRawSettings::kVoxSection, sampleRate, channels);
    case LSaveWriter::Raw:
        return RawSettingsDialog(parent, LRawSettings::kRawSection, sampleRate, channels);
    case LSaveWriter::Ogg:
        return EncoderOptions<LOggEncodeValues>(parent, LoadOggEncoderSettings(),
                                                [&](LOggEncoderSettings& s) {
                                                    // The document's channel count replaces the stored
                                                    // one as the dialog's preset. A rate is not preset
                                                    // here, while FLAC below takes both.
                                                    if (channels > 0)
                                                        s.channels = channels;
                                                });
    case LSaveWriter::Flac:
        return EncoderOptions<LFlacEncodeValues>(parent, LoadFlacEncoderSettings(),
                                                 [&](LFlacEncoderSettings& s) {
                                                     if (sampleRate > 0)
                                                         s.sampleRate = sampleRate;
                                                     if (channels > 0)
                                                         s.channels = channels;
                                                 });
    case LSaveWriter::Aac:
        return EncoderOptions<LAACEncodeValues>(parent, LoadAACEncoderSettings(),
                                                [](LAACEncoderSettings&) {});
    case LSaveWriter::None:
        break;
    }
    return false;
}

void LGenSinkOpenSink(LSoundSink& sink, const std::string& path, int32_t sampleRate,
                      uint8_t channels, const LSaveSinkOptions& options) {
    // Emptied first, so each early return and the None case leave the caller with an empty sink
    // and never with the one passed in.
    sink.Reset();
    const LSaveWriter writer = LSaveWriterFor(LPathExtension(path));
    std::string program;
    const std::string_view component = LSaveComponent(writer);
    if (!component.empty()) {
        // Looks the program up again without offering to install it. Installing belongs to
        // LGenSinkIsSupported, which the save process calls beforehand.
        program = LComponentLocate(component);
        if (program.empty()) {
            LTRACE("LGenSinkOpenSink no program for %.*s", int(component.size()), component.data());
            return;
        }
    }
    LSettingsRawStore store;
    switch (writer) {
    case LSaveWriter::Wave:
        sink = LWaveFile::OpenSink(
            path, LWaveFileFormat::SaveFormat(LStoredWaveFormatPath(), sampleRate, channels));
        break;
    case LSaveWriter::Mp3:
        sink = EncoderSink(
            LMP3EncodePipe::Command(program, path, LoadMP3EncoderSettings(), channels, sampleRate),
            options);
        break;
    case LSaveWriter::Au:
        sink = LAuFile::OpenSink(path, sampleRate, channels);
        break;
    case LSaveWriter::Aiff:
        sink = LAifFile::OpenSink(path, sampleRate, channels);
        break;
    case LSaveWriter::Gsm:
        sink = LSoundSink(new LGSMFileSink(path));
        break;
    case LSaveWriter::Vox:
        sink = LRawFile::OpenSink(path, LRawSettings::Load(store, LRawSettings::kVoxSection));
        break;
    case LSaveWriter::Raw:
        sink = LRawFile::OpenSink(path, LRawSettings::Load(store, LRawSettings::kRawSection));
        break;
    case LSaveWriter::Ogg: {
        // Without the dialog the document's channels hold, as the dialog would have preset them:
        // a stored "Channels" of 1 would otherwise mix every stereo document down.
        LOggEncoderSettings ogg = LoadOggEncoderSettings();
        // With a stored count of 1 and a stereo document, an unconfirmed save writes 2 channels,
        // while a confirmed one keeps the 1 the user accepted in the dialog.
        if (!options.optionsConfirmed && channels > 0)
            ogg.channels = channels;
        sink =
            EncoderSink(LOggEncodePipe::Command(program, path, ogg, channels, sampleRate), options);
        break;
    }
    case LSaveWriter::Flac: {
        // A lossless file keeps the document's channels and rate unless the user chose others.
        LFlacEncoderSettings flac = LoadFlacEncoderSettings();
        if (!options.optionsConfirmed) {
            if (channels > 0)
                flac.channels = channels;
            if (sampleRate > 0)
                flac.sampleRate = sampleRate;
        }
        // Unlike the other encoder commands, this one is not given the document's channels and
        // rate, so the settings record has to carry the right values by now.
        sink = EncoderSink(LFlacEncodePipe::Command(program, path, flac), options);
        break;
    }
    case LSaveWriter::Aac:
        sink = EncoderSink(
            LAACEncodePipe::Command(program, path, LoadAACEncoderSettings(), channels, sampleRate),
            options);
        break;
    case LSaveWriter::None:
        break;
    }
}

// The steps run from cheap checks to lasting changes: path and support, options, target, temporary
// file, pump, close, signature, and last the move into place. Until that move the target itself
// has not been written to, so any return before it leaves an existing file alone.
LProcessResult Process(LProgressDialog& dialog, LSESaveToSink& record) {
    const std::string failed = "Unable to create file \"" + record.path + "\" for saving.";
    // The message with its cause as a second line, when the cause is known.
    const auto fail = [&](const std::string& cause) {
        dialog.ShowError(cause.empty() ? failed : failed + "\n" + cause);
        return LProcessResult::kFailed;
    };
    if (!record.audio)
        return fail({});
    // A longer name cannot be kept whole, and a shortened one would name another file.
    if (record.path.size() > kMaxPathChars)
        return fail("The path is longer than " + std::to_string(kMaxPathChars) + " characters.");
    const std::string_view extension = LPathExtension(record.path);
    const LSaveWriter writer = LSaveWriterFor(extension);
    LSoundSource source = record.audio->OpenSource();
    const int32_t rate = record.audio->GetSampleRate();
    const uint8_t channels = record.audio->GetChannels();
    // Comes before the options dialog, so nobody is asked for the settings of a format that cannot
    // be written. This call may itself open the installation window.
    if (!LGenSinkIsSupported(extension, record.parent))
        return fail(writer == LSaveWriter::None ? "No format is saved under the extension \"" +
                                                      std::string(extension) + "\"."
                                                : "Its encoder is not installed.");
    if (record.showOptions && !LGenSinkCheckSettings(extension, record.parent, rate, channels))
        return LProcessResult::kFailed;

    // A symbolic link stays a link: the file it names is the one replaced.
    const std::string target = LTempOutput::ResolveTarget(record.path);
    // A bare name such as "a.wav" has no folder part and is reported as ".". The value serves only
    // the error messages.
    const std::string folder = std::string(LPathFolder(target)).empty()
                                   ? std::string(".")
                                   : std::string(LPathFolder(target));
    struct stat existing {};
    // A failing stat passes, as a new file does not exist yet. A directory or a device is refused
    // here, before a temporary file is made beside it.
    if (::stat(target.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode))
        return fail("\"" + target + "\" is not a regular file.");
    LTempOutput temp;
    if (!temp.Create(target)) {
        // Copied before the trace call, which may change errno. The same holds after PutInPlace
        // below.
        const int error = errno;
        LTRACE("LSESaveToSink cannot make a file beside %s", target.c_str());
        return fail(FileCause(error, folder));
    }
    LSaveSinkOptions options;
    // With showOptions set, this line is reached only after the dialog was confirmed, so the flag
    // can stand for the confirmation.
    options.optionsConfirmed = record.showOptions;
    options.cancelled = [&dialog] { return dialog.IsCancelled(); };
    options.encoderReport = std::make_shared<LPipeOutReport>();
    const bool encoded = !LSaveComponent(writer).empty();
    LSoundSink sink;
    // The writer is chosen again from the extension of this temporary name, so LTempOutput has to
    // give a name that selects the same writer as record.path. Otherwise the encoded flag and the
    // signature test would not match the sink.
    LGenSinkOpenSink(sink, temp.Path(), rate, channels, options);
    if (!sink || !sink->IsUsable()) {
        // The error is read before the reset, which lets go of the sink. The reset also has to
        // precede EncoderCause: the pipe fills in the report's ending when it closes.
        const int error = sink ? sink->GetError() : 0;
        sink.Reset();
        return fail(encoded ? EncoderCause(*options.encoderReport) : FileCause(error, folder));
    }
    LPRSourceToSink pump{"Saving file...", source, sink};
    LProcessResult result = Process(dialog, pump);
    // The pump's own handle is dropped first, so the close and the checks below work through the
    // one handle left here.
    pump.sink.Reset();
    // The last bytes, the header and the encoder's end are part of the file too.
    sink->Close();
    std::string cause;
    // Checked after the close, because a full disk or a failing encoder may show only then. This
    // turns a pump that ended as done into a failure, but a cancelled one stays cancelled.
    if (result != LProcessResult::kCancelled && !sink->IsOk()) {
        result = LProcessResult::kFailed;
        cause =
            encoded ? EncoderCause(*options.encoderReport) : FileCause(sink->GetError(), folder);
    }
    // A cancel noticed while waiting for the encoder kills it and makes the sink fail, so the
    // result may read as failed by now. The report's flag sets it back to cancelled, and no error
    // is shown.
    if (options.encoderReport->cancelled)
        result = LProcessResult::kCancelled;
    sink.Reset();
    // An encoder that says it succeeded has written its file only if the file begins as one.
    if (result == LProcessResult::kDone && encoded &&
        !LEncoderOutputHasSignature(writer, FileHead(temp.Path(), 12))) {
        // Exit status 0 alone is not taken as proof. One byte is then enough to tell an encoder
        // that wrote nothing from one that wrote something else.
        result = LProcessResult::kFailed;
        const std::string name =
            "The encoder \"" + std::string(LPathFileName(options.encoderReport->program)) + "\"";
        cause = FileHead(temp.Path(), 1).empty()
                    ? name + " ended without writing the file."
                    : name + " wrote a file that is not " +
                          std::string(LEncoderOutputKind(writer)) + ".";
    }
    if (result != LProcessResult::kDone) {
        // Removed before fail shows its message, so no partial file lies in the folder while the
        // user reads it. A cancelled save returns without a message.
        temp.Remove();
        return result == LProcessResult::kFailed ? fail(cause) : result;
    }
    std::string notice;
    if (!temp.PutInPlace(notice)) {
        const int error = errno;
        LTRACE("LSESaveToSink cannot put %s in place", target.c_str());
        return fail(error == EINVAL ? "\"" + target + "\" is not a regular file."
                                    : FileCause(error, folder));
    }
    // The file is already in place here, so the notice informs only and the save still counts as
    // done.
    if (!notice.empty())
        record.parent.ui.ShowMessage(notice, "", LMessageIcon::Exclamation, LMessageButtons::Ok);
    return LProcessResult::kDone;
}

} // namespace sonetto
