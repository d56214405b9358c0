#pragma once
// The dialogs and message boxes the application controller needs, as one small interface: the Qt
// layer shows real ones, tests answer from a script. Named dialogs carry their values in a typed
// record that the dialog fills in on OK; the dialog itself checks what it accepts (a rate box, for
// example, stays open after "Sample rates must be between 6000 and 96000 samples per second.").

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "document/LCutListAudio.h"
#include "effects/PointList.h"
#include "formats/LAudioTagData.h"
#include "formats/LEncoderSettings.h"
#include "formats/LRawSettings.h"
#include "formats/LWaveFormat.h"
#include "net/LSendSettings.h"
#include "process/LProgressDialog.h"
#include "stream/LSampleFormat.h"
#include "stream/LSoundProcessor.h"

namespace sonetto {

class LLV2ControlsForm;
class LLV2PluginForm;
class LLV2UIForm;
class LRecordTarget;
class LSelectKeysMacroForm;
class LSettingsSheet;
class LVSTEditorForm;
class LVSTPluginForm;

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
    std::string fileName;     // the name it starts with; a save dialog gives it the chosen
                              // type's extension when the type changes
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
    Amplify,
    Normalize,
    Envelope,
    StereoPan,
    TextEdit,
    AudioTags,
    SelectToBookmark,
    ExportRegions,
    AssembleRegions,
    Settings,
    SelectKeysMacro,
    AddKeysCommand,
    SendFile,
    Password,
    TextToSpeech,
    VSTPlugin,
    VSTEditor,
    LV2Plugin,
    LV2Controls,
    LV2UI,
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

// The effect dialogs (texts, presets and ranges in the effect registry, effects/LEffectTable.h).
// Each refuses on OK a value above its maximum with the effect's message titled "Invalid value"
// and stays open; the command limits whatever it gets to the same range.
//
// Dialog 10 "Amplify": "Amplify Gain (%):" (id101) and the presets (id103).
struct LAmplifyValues {
    static constexpr LDialogId kId = LDialogId::Amplify;
    int32_t gain = 100;
};
// Dialog 6 "Normalize": "Normalize Peak Level (%):" (id102) and the presets (id103).
struct LNormalizeValues {
    static constexpr LDialogId kId = LDialogId::Normalize;
    int32_t peakLevel = 100;
};
// Dialog 11 "Envelope": the curve editor (id101) on `curve`; "Set Flat" (id102) makes it flat and
// writes the flat curve to `curvePath` at once. While the mouse is over the curve the caption
// shows the time and the gain under it, within the selection.
struct LEnvelopeValues {
    static constexpr LDialogId kId = LDialogId::Envelope;
    PointList curve;
    std::string curvePath;
    int32_t selectionStart = 0;
    int32_t selectionEnd = 0;
    int32_t sampleRate = 44100;
};
// Dialog 41 "Stereo Pan": the trackbar "Stereo Pan (L - R)" (id101), 0 ... 100, a tick every 50.
struct LStereoPanValues {
    static constexpr LDialogId kId = LDialogId::StereoPan;
    int32_t pan = 50;
};

// What the record of an effect dialog with a Preview button carries: the selection copy (the
// document trimmed to the selection, made by the command before the dialog opens) and the
// factory of the effect's processor. Preview plays the copy through the processor the factory
// makes of the dialog's current values; on OK the command applies the processor the same factory
// makes of the values chosen, so the preview sounds as the result will.
template <class Values> struct LEffectPreview {
    using Factory = std::function<std::shared_ptr<LSoundProcessor>(const Values&)>;
    LCutListAudio selection;
    Factory processor;
};

// The preview of a dialog over the selection [start, end) of a document.
template <class Values>
LEffectPreview<Values> MakeEffectPreview(const LCutListAudio& document, int32_t start, int32_t end,
                                         typename LEffectPreview<Values>::Factory processor) {
    LEffectPreview<Values> preview;
    document.EfCopy(start, end, preview.selection);
    preview.processor = std::move(processor);
    return preview;
}

// "LTextEditDlg": one line of text under a prompt ("Enter Bookmark Name").
struct LTextEditValues {
    static constexpr LDialogId kId = LDialogId::TextEdit;
    std::string prompt;
    std::string text;
};
// "Edit Audio Tags" (template "LAudioTagDataEditor"): the seven tags; on OK every field is set,
// the genre as the chosen name of the list.
struct LAudioTagValues {
    static constexpr LDialogId kId = LDialogId::AudioTags;
    LAudioTagData tags;
};
// "Select to Bookmark": one of the bookmark names.
struct LSelectToBookmarkValues {
    static constexpr LDialogId kId = LDialogId::SelectToBookmark;
    std::vector<std::string> names;
    int index = 0;
};
// Dialog 29 "Export Region(s)": the folder and the export format (an index into
// LRegionExportExtensions). "Format Settings" runs the format's options dialog.
struct LExportRegionsValues {
    static constexpr LDialogId kId = LDialogId::ExportRegions;
    std::string folder;
    int format = 0;
    std::function<void(int format)> formatSettings;
};
// Dialog 34 "Assemble Region(s)": the regions by name, the chosen ones in order, the silence
// between them (dialog 33 "Assemble Option"), and a source of the chosen regions for its player.
struct LAssembleRegionsValues {
    static constexpr LDialogId kId = LDialogId::AssembleRegions;
    std::vector<std::string> names;
    std::vector<size_t> chosen;
    bool autoGap = true;
    int32_t gapMilliseconds = 300;
    std::function<LSoundSource(const std::vector<size_t>& chosen)> openPreview;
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

// The plug-in dialogs on their forms (plugins/LPluginForms.h), whose buttons act on the form while
// the dialog is open. Dialog 36 "VST Plugin": "DLLs Folder" (id103) with "..." (id104), the
// plug-in list (id101), "Settings" (id102); OK only with an entry selected.
struct LVSTPluginValues {
    static constexpr LDialogId kId = LDialogId::VSTPlugin;
    LVSTPluginForm* form = nullptr;
};
// "VST Configuration" (LVSTEditor): the parameter list (id101, "Parameter Name" and "Value"), or
// the plug-in's own editor in the dialog, which then ends through its close box.
struct LVSTEditorValues {
    static constexpr LDialogId kId = LDialogId::VSTEditor;
    LVSTEditorForm* form = nullptr;
};
// Dialog 38 "LV2 Plugins": the plug-in list (id101), disabled entries with their reason, and
// "Settings" (id102); OK only with an enabled entry selected.
struct LLV2PluginValues {
    static constexpr LDialogId kId = LDialogId::LV2Plugin;
    LLV2PluginForm* form = nullptr;
};
// The generic dialog of an LV2 plug-in's control inputs; OK keeps the values for the run.
struct LLV2ControlsValues {
    static constexpr LDialogId kId = LDialogId::LV2Controls;
    LLV2ControlsForm* form = nullptr;
};
// An LV2 plug-in's own X11 interface in a dialog that ends through its close box. `failed` says
// the interface could not be shown (the generic dialog is shown instead).
struct LLV2UIValues {
    static constexpr LDialogId kId = LDialogId::LV2UI;
    LLV2UIForm* form = nullptr;
    bool failed = false;
};

using LDialogValues = std::variant<
    LNewFileValues, LInsertSilenceValues, LRepeatLoopValues, LConvertSampleRateValues,
    LSelectRegionValues, LRawSettingsValues, LWaveFormatValues, LMP3EncodeValues, LOggEncodeValues,
    LFlacEncodeValues, LAACEncodeValues, LAmplifyValues, LNormalizeValues, LEnvelopeValues,
    LStereoPanValues, LTextEditValues, LAudioTagValues, LSelectToBookmarkValues,
    LExportRegionsValues, LAssembleRegionsValues, LSettingsValues, LSelectKeysMacroValues,
    LAddKeysCommandValues, LSendFileValues, LPasswordValues, LTTSInputValues, LVSTPluginValues,
    LVSTEditorValues, LLV2PluginValues, LLV2ControlsValues, LLV2UIValues>;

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
