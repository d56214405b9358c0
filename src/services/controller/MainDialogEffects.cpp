// MainDialog: the Effects menu. Every effect command is the same skeleton around the effect's own
// operation (effects/): EffectDocument (the active document, the player stopped, the whole file
// selected when nothing is), the effect's dialog with the values remembered in "StoredValues"
// (stored back on OK), then RunEffect (the undo point, the operation on the selection under the
// effect's progress window, the completion). The operations are the same Process(record)
// overloads a batch script runs on a bare document; only the skeleton belongs to the editor.
#include <span>
#include <string>

#include "app/InstallDialog.h"
#include "app/LSettingKeys.h"
#include "app/LSettingsRecord.h"
#include "base/LPath.h"
#include "controller/LCommandIds.h"
#include "controller/MainDialog.h"
#include "controller/MainDialogProcess.h"
#include "effects/LDCOffsetCorrection.h"
#include "effects/LEfAmplify.h"
#include "effects/LEfEnvelope.h"
#include "effects/LEfReverse.h"
#include "effects/LEffectTable.h"
#include "effects/LSPStereoPan.h"
#include "process/LHeadlessProgress.h"

namespace sonetto {

namespace {

// One effect pass as a long operation, so that every effect runs in its window the same way.
struct LEffectPass {
    const std::function<LProcessResult(LProgressDialog&, const LEfRange&)>& pass;
    LEfRange range;
};

LProcessResult Process(LProgressDialog& dialog, LEffectPass& record) {
    return record.pass(dialog, record.range);
}

// The settings list and the effect registry name each remembered value alike.
constexpr bool SameValue(const LSettingInteger& stored, const LEffectParameter& parameter) {
    return stored.section == keys::StoredValues::kSection && stored.name == parameter.key &&
           stored.defaultValue == parameter.defaultValue;
}
static_assert(SameValue(keys::StoredValues::kAmplifyGain, kAmplifyGainParameter));
static_assert(SameValue(keys::StoredValues::kNormalizePeakLevel, kNormalizePeakLevelParameter));
static_assert(SameValue(keys::StoredValues::kStereoPan, kStereoPanParameter));

constexpr LSettingField<LAmplifyValues> kAmplifyFields[] = {
    {keys::StoredValues::kAmplifyGain, &LAmplifyValues::gain}};
constexpr LSettingField<LNormalizeValues> kNormalizeFields[] = {
    {keys::StoredValues::kNormalizePeakLevel, &LNormalizeValues::peakLevel}};
constexpr LSettingField<LStereoPanValues> kStereoPanFields[] = {
    {keys::StoredValues::kStereoPan, &LStereoPanValues::pan}};

// Values from the settings or a script are held to what the dialogs accept.
void Limit(LAmplifyValues& values) {
    values.gain = kAmplifyGainParameter.Clamp(values.gain);
}
void Limit(LNormalizeValues& values) {
    values.peakLevel = kNormalizePeakLevelParameter.Clamp(values.peakLevel);
}
void Limit(LStereoPanValues& values) {
    values.pan = kStereoPanParameter.Clamp(values.pan);
}

// Shows an effect's dialog on its stored values; on OK stores and gives the values chosen. False
// on Cancel.
template <class Values>
bool AskStoredValues(LUserInterface& ui, std::span<const LSettingField<Values>> fields,
                     Values& chosen) {
    Values stored = SettingsReadRecord<Values>(fields);
    Limit(stored);
    LDialogValues values = stored;
    if (!ui.RunDialog(values))
        return false;
    chosen = std::get<Values>(values);
    Limit(chosen);
    SettingsStoreRecord(chosen, fields);
    return true;
}

// A curve effect's file in the "Current" data folder.
std::string CurveFilePath(const LEffect& effect) {
    return LPathJoin(InstallDialog::GetLocalDataFolder("Current"), effect.curveFile);
}

// The pass of an effect whose record is only the range.
template <class Record> LProcessResult RangeOnly(LProgressDialog& dialog, const LEfRange& range) {
    Record record{range};
    return Process(dialog, record);
}

} // namespace

LSEFile* MainDialog::EffectDocument(const LEffect& effect) {
    LSEFile* file = m_active;
    if (!file)
        return nullptr;
    if (effect.stereoOnly && file->audio.GetChannels() != 2) {
        // Whatever the answer, nothing happens.
        m_ui.ShowMessage(kStereoRequiredMessage, kStereoRequiredTitle, LMessageIcon::Question,
                         LMessageButtons::OkCancel);
        return nullptr;
    }
    PlayerStop();
    file->ClampSelection();
    if (!file->HasSelection()) {
        file->SetSelection(0, file->audio.GetEndSample(), file->cursor);
        file->ShowWhole();
        RefreshActive();
    }
    return file;
}

void MainDialog::RunEffect(
    const LEffect& effect, LSEFile& file,
    const std::function<LProcessResult(LProgressDialog&, const LEfRange&)>& pass) {
    StartModifyCurrentFile(effect.undoName);
    LEffectPass run{pass, {&file.audio, file.selectionEnd, file.selectionStart}};
    LProcessResult result;
    if (effect.progressTitle.empty()) {
        // A segment-list change: nothing to wait for, so no window shows.
        LHeadlessProgress quiet{std::string(effect.undoName)};
        result = RunProcess(quiet, run);
    } else {
        result = RunInProgress(m_ui, m_view, std::string(effect.progressTitle), run);
    }
    if (result == LProcessResult::kDone)
        EndModifyCurrentFile(file.selectionStart, file.audio.GetSampleRate() / 2);
}

void MainDialog::RunEffect(
    int command, const std::function<LProcessResult(LProgressDialog&, const LEfRange&)>& pass) {
    const LEffect& effect = EffectOf(command);
    if (LSEFile* file = EffectDocument(effect))
        RunEffect(effect, *file, pass);
}

void MainDialog::CmAmplify() {
    const LEffect& effect = EffectOf(cmd::kAmplify);
    LSEFile* file = EffectDocument(effect);
    LAmplifyValues values;
    if (!file || !AskStoredValues<LAmplifyValues>(m_ui, kAmplifyFields, values))
        return;
    RunEffect(effect, *file, [&](LProgressDialog& dialog, const LEfRange& range) {
        LEfAmplify record{range, values.gain};
        return Process(dialog, record);
    });
}

void MainDialog::CmNormalize() {
    const LEffect& effect = EffectOf(cmd::kNormalize);
    LSEFile* file = EffectDocument(effect);
    LNormalizeValues values;
    if (!file || !AskStoredValues<LNormalizeValues>(m_ui, kNormalizeFields, values))
        return;
    RunEffect(effect, *file, [&](LProgressDialog& dialog, const LEfRange& range) {
        EfNormalize record{range, values.peakLevel};
        return Process(dialog, record);
    });
}

void MainDialog::CmFadeIn() {
    RunEffect(cmd::kFadeIn, RangeOnly<EfFadeIn>);
}

void MainDialog::CmFadeOut() {
    RunEffect(cmd::kFadeOut, RangeOnly<EfFadeOut>);
}

void MainDialog::CmFadeOutAndTrim() {
    RunEffect(cmd::kFadeOutAndTrim, RangeOnly<LEfFadeOutAndTrim>);
}

void MainDialog::CmReverse() {
    RunEffect(cmd::kReverse, RangeOnly<LEfReverse>);
}

void MainDialog::CmDCOffsetCorrection() {
    RunEffect(cmd::kDCOffset, RangeOnly<LEfDCOffsetCorrection>);
}

void MainDialog::CmEnvelope() {
    const LEffect& effect = EffectOf(cmd::kEnvelope);
    LSEFile* file = EffectDocument(effect);
    if (!file)
        return;
    // A missing, empty or one-point curve file gives the flat curve, written at once (a failed
    // write changes nothing: the flat curve is used all the same).
    const std::string path = CurveFilePath(effect);
    PointList curve;
    curve.Load(path);
    if (curve.nPoints < 2) {
        curve = PointList::Flat();
        static_cast<void>(curve.Save(path));
    }
    LDialogValues values = LEnvelopeValues{curve, path, file->selectionStart, file->selectionEnd,
                                           file->audio.GetSampleRate()};
    if (!m_ui.RunDialog(values))
        return;
    curve = std::get<LEnvelopeValues>(values).curve;
    curve.Validate();
    if (curve.nPoints < 2)
        curve = PointList::Flat();
    static_cast<void>(curve.Save(path));
    RunEffect(effect, *file, [&](LProgressDialog& dialog, const LEfRange& range) {
        LEfEnvelope record{range, &curve};
        return Process(dialog, record);
    });
}

void MainDialog::CmStereoPan() {
    const LEffect& effect = EffectOf(cmd::kStereoPan);
    LSEFile* file = EffectDocument(effect);
    LStereoPanValues values;
    if (!file || !AskStoredValues<LStereoPanValues>(m_ui, kStereoPanFields, values))
        return;
    RunEffect(effect, *file, [&](LProgressDialog& dialog, const LEfRange& range) {
        LEfStereoPan record{range, values.pan};
        return Process(dialog, record);
    });
}

} // namespace sonetto
