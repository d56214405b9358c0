#include "programs/LGenSink.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "app/InstallDialog.h"
#include "app/LSettingsRawStore.h"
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
#include "stream/LPRSourceToSink.h"

namespace sonetto {

namespace {

// The component lookup as a process of its own, for the install-on-demand window.
struct LComponentPathStep {
    std::string name;
    LUserInterface* ui = nullptr;
    std::string path;
};

LProcessResult Process(LProgressDialog& dialog, LComponentPathStep& record) {
    return LProcessGetComponentPath(dialog, record.name, record.path, record.ui);
}

LSoundSink EncoderSink(const LEncoderCommand& command) {
    std::unique_ptr<LPipeOut> pipe = LPipeOut::Open(command.arguments);
    return LSoundSink(new LPipe16Sink(std::move(pipe), command.sampleRate, command.channels));
}

// A dialog on its values; true on OK.
template <class Values> bool Ask(LSaveParent parent, Values& values) {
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
    start(values.settings);
    if (!Ask(parent, values))
        return false;
    StoreEncoderSettings(values.settings);
    return true;
}

bool ChooseWaveFormat(LSaveParent parent, int32_t sampleRate, uint8_t channels) {
    const std::string stored = LStoredWaveFormatPath();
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
    if (!LWaveFileFormat::WriteStoredFormat(stored, values.format))
        LTRACE("LGenSinkCheckSettings cannot store the WAV format in %s", stored.c_str());
    return true;
}

bool RawSettingsDialog(LSaveParent parent, std::string_view section, int32_t sampleRate,
                       uint8_t channels) {
    LSettingsRawStore store;
    LRawSettingsValues values{std::string(section), LRawSettings::Load(store, section)};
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

// A temporary name beside the target with the target's extension (some encoders choose their
// container by it), created exclusively with the permissions the target has or would get.
std::string MakeTemporaryBeside(const std::string& path) {
    const std::string_view extension = LPathExtension(path);
    std::string name = LPathJoin(LPathFolder(path), ".");
    name += LPathFileName(path).substr(0, LPathFileName(path).size() - extension.size());
    name += ".sonetto-XXXXXX";
    name += extension;
    const int fd = ::mkostemps(name.data(), static_cast<int>(extension.size()), O_CLOEXEC);
    if (fd < 0)
        return {};
    struct stat existing {};
    mode_t mode;
    if (::stat(path.c_str(), &existing) == 0) {
        mode = existing.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    ::fchmod(fd, mode);
    ::close(fd);
    return name;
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
    if (component.empty() || !LComponentLocate(component).empty())
        return true;
    LComponentPathStep step{std::string(component), &parent.ui, {}};
    std::unique_ptr<LProgressDialog> progress = parent.ui.CreateProgress("Install-on-Demand");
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
                      uint8_t channels) {
    sink.Reset();
    const LSaveWriter writer = LSaveWriterFor(LPathExtension(path));
    std::string program;
    const std::string_view component = LSaveComponent(writer);
    if (!component.empty()) {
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
            LMP3EncodePipe::Command(program, path, LoadMP3EncoderSettings(), channels, sampleRate));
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
    case LSaveWriter::Ogg:
        sink = EncoderSink(
            LOggEncodePipe::Command(program, path, LoadOggEncoderSettings(), channels, sampleRate));
        break;
    case LSaveWriter::Flac:
        sink = EncoderSink(LFlacEncodePipe::Command(program, path, LoadFlacEncoderSettings()));
        break;
    case LSaveWriter::Aac:
        sink = EncoderSink(
            LAACEncodePipe::Command(program, path, LoadAACEncoderSettings(), channels, sampleRate));
        break;
    case LSaveWriter::None:
        break;
    }
}

LProcessResult Process(LProgressDialog& dialog, LSESaveToSink& record) {
    const std::string failed = "Unable to create file \"" + record.path + "\"for saving.";
    if (!record.audio) {
        dialog.ShowError(failed);
        return LProcessResult::kFailed;
    }
    const std::string_view extension = LPathExtension(record.path);
    LSoundSource source = record.audio->OpenSource();
    const int32_t rate = record.audio->GetSampleRate();
    const uint8_t channels = record.audio->GetChannels();
    // A longer name cannot be kept whole, and a shortened one would name another file.
    if (record.path.size() > kMaxPathChars || !LGenSinkIsSupported(extension, record.parent)) {
        dialog.ShowError(failed);
        return LProcessResult::kFailed;
    }
    if (record.showOptions && !LGenSinkCheckSettings(extension, record.parent, rate, channels))
        return LProcessResult::kFailed;

    const std::string temporary = MakeTemporaryBeside(record.path);
    if (temporary.empty()) {
        LTRACE("LSESaveToSink cannot make a file beside %s", record.path.c_str());
        dialog.ShowError(failed);
        return LProcessResult::kFailed;
    }
    LSoundSink sink;
    LGenSinkOpenSink(sink, temporary, rate, channels);
    if (!sink || !sink->IsUsable()) {
        sink.Reset();
        ::unlink(temporary.c_str());
        dialog.ShowError(failed);
        return LProcessResult::kFailed;
    }
    LPRSourceToSink pump{"Saving file...", source, sink};
    LProcessResult result = Process(dialog, pump);
    pump.sink.Reset();
    // The last bytes, the header and the encoder's end are part of the file too.
    sink->Close();
    if (result == LProcessResult::kDone && !sink->IsOk())
        result = LProcessResult::kFailed;
    sink.Reset();
    if (result == LProcessResult::kDone &&
        std::rename(temporary.c_str(), record.path.c_str()) != 0) {
        LTRACE("LSESaveToSink cannot put %s in place", record.path.c_str());
        result = LProcessResult::kFailed;
    }
    if (result != LProcessResult::kDone) {
        ::unlink(temporary.c_str());
        if (result == LProcessResult::kFailed)
            dialog.ShowError(failed);
    }
    return result;
}

} // namespace sonetto
