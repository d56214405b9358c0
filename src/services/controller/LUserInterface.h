#pragma once
// The dialogs and message boxes the application controller needs, as one small interface: the Qt
// layer shows real ones, tests answer from a script. Named dialogs carry their values in a typed
// record that the dialog fills in on OK; the dialog itself checks what it accepts (a rate box, for
// example, stays open after "Sample rates must be between 6000 and 96000 samples per second.").

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "document/LCutListAudio.h"
#include "formats/LEncoderSettings.h"
#include "formats/LRawSettings.h"
#include "formats/LWaveFormat.h"
#include "process/LProgressDialog.h"
#include "stream/LSampleFormat.h"

namespace sonetto {

class LRecordTarget;
class LSelectKeysMacroForm;
class LSettingsSheet;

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
    Settings,
    SelectKeysMacro,
    AddKeysCommand,
};

// Dialog 12 "New File": "Sample Rate:" combo box, "Mono (Single)" / "Stereo (Dual)". The options
// sheet shows it titled "Set Defaults" for the rate and channels used without asking.
struct LNewFileValues {
    static constexpr LDialogId kId = LDialogId::NewFile;
    int32_t sampleRate = 44100;
    uint8_t channels = 1;
    bool setDefaults = false;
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

// File > Settings...: the property sheet with its pages "General", "Audio Processing" and "Keys"
// (LSettingsSheet.h). The pages' buttons act on the sheet's forms while it is open; OK closes it
// only when sheet->CmOk() accepts, and the dialog's result is true then.
struct LSettingsValues {
    static constexpr LDialogId kId = LDialogId::Settings;
    LSettingsSheet* sheet = nullptr;
};
// Template 30 "Select Keys/Macros" on one macro (LKeysPage.h): its buttons act on the form, and
// the form's entry keeps what they did also when the dialog is cancelled.
struct LSelectKeysMacroValues {
    static constexpr LDialogId kId = LDialogId::SelectKeysMacro;
    LSelectKeysMacroForm* form = nullptr;
};
// Template 27 "Add Command": the macro commands (LMacroCommands.h) in table order; OK gives the
// selected rows, in row order.
struct LAddKeysCommandValues {
    static constexpr LDialogId kId = LDialogId::AddKeysCommand;
    std::vector<size_t> rows;
};

using LDialogValues =
    std::variant<LNewFileValues, LInsertSilenceValues, LRepeatLoopValues, LConvertSampleRateValues,
                 LSelectRegionValues, LRawSettingsValues, LWaveFormatValues, LMP3EncodeValues,
                 LOggEncodeValues, LFlacEncodeValues, LAACEncodeValues, LSettingsValues,
                 LSelectKeysMacroValues, LAddKeysCommandValues>;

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
    // "Press Key" (LKeyChangeDlg): the key code of the key or combination the user pressed
    // (PressKeyStep in LKeysPage.h decides which keys end it), nothing on Cancel. Without such a
    // dialog no key is chosen.
    virtual std::optional<uint32_t> AskKey() { return std::nullopt; }
};

// The New File dialog on `shown`: the values chosen on OK, nothing on Cancel or (after the range
// message) for a rate outside the user range.
inline std::optional<LNewFileValues> RunNewFileDialog(LUserInterface& ui, LNewFileValues shown) {
    LDialogValues values = shown;
    if (!ui.RunDialog(values))
        return std::nullopt;
    const auto& chosen = std::get<LNewFileValues>(values);
    if (!IsUserSampleRateValid(chosen.sampleRate)) {
        ui.ShowMessage(kSampleRateRangeMessage, "", LMessageIcon::Error, LMessageButtons::Ok);
        return std::nullopt;
    }
    return chosen;
}

} // namespace sonetto
