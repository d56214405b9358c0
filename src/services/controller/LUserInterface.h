#pragma once
// The dialogs and message boxes the application controller needs, as one small interface: the Qt
// layer shows real ones, tests answer from a script. Named dialogs carry their values in a typed
// record that the dialog fills in on OK; the dialog itself checks what it accepts (a rate box, for
// example, stays open after "Sample rates must be between 6000 and 96000 samples per second.").

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "document/LCutListAudio.h"
#include "formats/LEncoderSettings.h"
#include "formats/LRawSettings.h"
#include "formats/LWaveFormat.h"
#include "net/LSendSettings.h"
#include "process/LProgressDialog.h"

namespace sonetto {

class LRecordTarget;

enum class LMessageIcon { None, Information, Question, Exclamation, Error };
enum class LMessageButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class LAnswer { Ok, Cancel, Yes, No };

// One entry of a file dialog's type list.
struct LFileFilter {
    std::string text;    // "Wave Files (*.wav)"
    std::string pattern; // "*.wav", several separated by ";"
};

struct LFileDialogRequest {
    std::string title;
    std::string folder; // where the dialog starts; empty for the dialog's own choice
    std::string defaultExtension;
    std::vector<LFileFilter> filters;
    int filterIndex = 1;      // 1-based; a save dialog reports the chosen one here
    bool multiSelect = false; // open dialogs: several files may be chosen
    bool mustExist = false;   // open dialogs: only existing files
};

// The named dialogs and their values (the record type names the dialog).
enum class LDialogId {
    NewFile,
    InsertSilence,
    RepeatLoop,
    ConvertSampleRate,
    SelectRegion,
    RawSettings,
    WaveFormat,
    MP3Encode,
    OggEncode,
    FlacEncode,
    AACEncode,
    SendFile,
    Password,
    TextToSpeech,
};

// Dialog 12 "New File": "Sample Rate:" combo box, "Mono (Single)" / "Stereo (Dual)".
struct LNewFileValues {
    static constexpr LDialogId kId = LDialogId::NewFile;
    int32_t sampleRate = 44100;
    uint8_t channels = 1;
};
// "Insert Silence": "Silence Time (ms):", digits only.
struct LInsertSilenceValues {
    static constexpr LDialogId kId = LDialogId::InsertSilence;
    int32_t milliseconds = 0;
};
// "Repeat Loop": "Repeat number of times:", digits only.
struct LRepeatLoopValues {
    static constexpr LDialogId kId = LDialogId::RepeatLoop;
    int32_t count = 1;
};
// Dialog 14 "Convert Sample Rate": the rate list and any typed rate in the user range.
struct LConvertSampleRateValues {
    static constexpr LDialogId kId = LDialogId::ConvertSampleRate;
    int32_t sampleRate = 44100;
};
// "Select Region": "Region Start" and "Region End" in the standard time form. The window's
// Preview button plays the typed range of the document's copy on a player of its own.
struct LSelectRegionValues {
    static constexpr LDialogId kId = LDialogId::SelectRegion;
    std::string start;
    std::string end;
    int32_t sampleRate = 44100; // of the document, for a preview
    LCutListAudio document;     // a copy of the document (its segments), for the preview
};

// "Codec Settings" (template "LRawDlg", LRawSettingsForm) for the raw or VOX settings of a
// section: codec, rate (typed, 6000 ... 196000) and channels.
struct LRawSettingsValues {
    static constexpr LDialogId kId = LDialogId::RawSettings;
    std::string section; // "RawAudio" or "VoxAudio"
    LRawSettings settings;
};
// "Select Wave File Format": one of LWaveFileFormat::ChooserFormats(sampleRate), starting at
// `format`. A choice the program cannot write is refused by the caller, which shows the chooser
// again.
struct LWaveFormatValues {
    static constexpr LDialogId kId = LDialogId::WaveFormat;
    LWaveFormat format;
    int32_t sampleRate = 0; // the document's, 0 when not given
};
// The encoder settings dialogs (LEncoderForms.h): "MP3 Encoder Settings", "Ogg Encoder
// Settings", "Flac Encoder Settings", "AAC / M4A Encoder Settings". On OK the record holds what
// the controls show; the caller stores it.
struct LMP3EncodeValues {
    static constexpr LDialogId kId = LDialogId::MP3Encode;
    LMP3EncoderSettings settings;
};
struct LOggEncodeValues {
    static constexpr LDialogId kId = LDialogId::OggEncode;
    LOggEncoderSettings settings;
};
struct LFlacEncodeValues {
    static constexpr LDialogId kId = LDialogId::FlacEncode;
    LFlacEncoderSettings settings;
};
struct LAACEncodeValues {
    static constexpr LDialogId kId = LDialogId::AACEncode;
    LAACEncoderSettings settings;
};

// "Send File" (SendFileDlg): the e-mail or FTP route and its fields, checked on OK
// (CheckSendFileSettings). Its "Settings" button runs "Email Settings" (LEmailSendSettingsDlg),
// which checks (CheckEmailSettings) and stores its own choices.
struct LSendFileValues {
    static constexpr LDialogId kId = LDialogId::SendFile;
    LSendFileSettings settings;
};
// A password asked for each time, where no Secret Service keeps it: `prompt` says for what.
struct LPasswordValues {
    static constexpr LDialogId kId = LDialogId::Password;
    std::string prompt;
    std::string password;
};
// "Synthesize Speech" (LTTSInputDialog): "&Text of Speech to Synthesize" and the voice list
// "&Voice or Speech Engine:" (an index into `voices`, -1 for none).
struct LTTSInputValues {
    static constexpr LDialogId kId = LDialogId::TextToSpeech;
    std::string text;
    std::vector<std::string> voices;
    int voiceIndex = 0;
};

using LDialogValues =
    std::variant<LNewFileValues, LInsertSilenceValues, LRepeatLoopValues, LConvertSampleRateValues,
                 LSelectRegionValues, LRawSettingsValues, LWaveFormatValues, LMP3EncodeValues,
                 LOggEncodeValues, LFlacEncodeValues, LAACEncodeValues, LSendFileValues,
                 LPasswordValues, LTTSInputValues>;

inline LDialogId DialogIdOf(const LDialogValues& values) {
    return std::visit([](const auto& v) { return v.kId; }, values);
}

class LUserInterface {
public:
    virtual ~LUserInterface() = default;

    // A message box owned by the main window; an empty caption is the system's default one.
    virtual LAnswer ShowMessage(std::string_view text, std::string_view caption, LMessageIcon icon,
                                LMessageButtons buttons) = 0;
    // The system's open dialog; false on Cancel.
    virtual bool AskOpenFiles(LFileDialogRequest& request, std::vector<std::string>& paths) = 0;
    // The system's save dialog; false on Cancel. The chosen type goes to request.filterIndex.
    virtual bool AskSaveFile(LFileDialogRequest& request, std::string& path) = 0;
    // Runs a named dialog on its values; true on OK (the values then hold the user's choice).
    virtual bool RunDialog(LDialogValues& values) = 0;
    // A progress window for one operation, titled `title`.
    virtual std::unique_ptr<LProgressDialog> CreateProgress(std::string title) = 0;
    // The record dialog ("Record Control") on a record target: it records into the target and
    // plays from it. Returns 0 when closed without a recording, 1 when closed with it, 2 for
    // "Record Next". Without a record dialog nothing is recorded.
    virtual int RunRecordDialog(LRecordTarget& target) {
        (void)target;
        return 0;
    }
};

} // namespace sonetto
