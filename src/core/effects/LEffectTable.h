#pragma once
// The effect registry: one row per effect with what every caller of an effect needs to know
// about it besides its signal processing: the menu command that starts it, its undo name, the
// title of its progress window, its dialog's title and texts, the parameters it remembers in the
// settings section "StoredValues" with their defaults and the ranges its dialog accepts, and how
// the parameters lie in a batch script's parameter block. The editor's commands, the dialogs, the
// batch converter and the scripts all read the same row, so a value a script passes is limited to
// exactly what the dialog would have let through.
//
// The operations themselves are the Process(record) overloads beside the rows (LEfAmplify.h,
// LEfEnvelope.h, ...); each runs on a bare document (no window, undo or player). A new effect
// adds its row here and its record with its Process.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace sonetto {

// How a parameter is laid out in a batch block (little-endian, packed).
enum class LBlockField : uint8_t { kNone, kInt8, kUInt8, kInt16, kInt32 };

// Bytes a field takes in a block.
constexpr size_t BlockFieldBytes(LBlockField field) {
    switch (field) {
    case LBlockField::kInt8:
    case LBlockField::kUInt8:
        return 1;
    case LBlockField::kInt16:
        return 2;
    case LBlockField::kInt32:
        return 4;
    case LBlockField::kNone:
        break;
    }
    return 0;
}

struct LEffectParameter {
    std::string_view key;   // its value in the settings section "StoredValues"
    std::string_view label; // the dialog's text for it
    int control;            // the dialog's control id for it
    int32_t defaultValue;
    int32_t minimum; // what the dialog accepts; scripts and settings are limited to it
    int32_t maximum;
    LBlockField field; // its place in a batch block

    constexpr int32_t Clamp(int64_t value) const {
        return value < minimum ? minimum : value > maximum ? maximum : static_cast<int32_t>(value);
    }
};

// A choice of a dialog's presets list: its text and the values it writes into the edits, one
// per parameter in order.
struct LEffectPreset {
    std::string_view text;
    std::array<int32_t, 3> values;
};

// The title of the message that refuses a value above a parameter's maximum.
inline constexpr std::string_view kInvalidValueTitle = "Invalid value";
// The first entry of every presets list, selected when a dialog opens.
inline constexpr std::string_view kSelectPresetText = "Select Preset";

struct LEffect {
    int command;                    // the menu command (named in the controller's LCommandIds.h)
    std::string_view undoName;      // the Undo item's name for it
    std::string_view progressTitle; // empty: a segment-list change, no progress window
    int dialogTemplate;             // 0: the effect has no dialog
    std::string_view dialogTitle;
    std::span<const LEffectParameter> parameters;
    std::span<const LEffectPreset> presets; // after "Select Preset"
    std::string_view rangeMessage;          // shown for a value above a maximum
    std::string_view curveFile;             // a curve effect's file in the "Current" folder
    bool stereoOnly = false;                // refused for a mono document
};

// --- the parameters, by name (the dialogs and the settings records refer to them) ---
inline constexpr LEffectParameter kAmplifyGainParameter{
    "AmplifyGain", "Amplify Gain (%):", 101, 100, 0, 400, LBlockField::kInt16};
inline constexpr LEffectParameter kNormalizePeakLevelParameter{
    "NormalizePeakLevel", "Normalize Peak Level (%):", 102, 100, 0, 100, LBlockField::kInt16};
// Stereo Pan has no batch command, so no block.
inline constexpr LEffectParameter kStereoPanParameter{"StereoPan", "Stereo Pan (L - R)", 101, 50, 0,
                                                      100,         LBlockField::kNone};

// The message asking for a stereo document, and its title.
inline constexpr std::string_view kStereoRequiredMessage =
    "This effect can only be applied to stereo file. Please convert the file to stereo by using "
    "File->Convert Channels->Stereo and try again.";
inline constexpr std::string_view kStereoRequiredTitle = "Convert to Stereo Required";

// Every effect, in menu order.
std::span<const LEffect> AllEffects();
// The row of a menu command; nullptr when the command is no effect.
const LEffect* FindEffect(int command);
// The row of a command known to be an effect (a missing one is a programming error).
const LEffect& EffectOf(int command);

// Bytes of the effect's batch block (the curve effects' is a PointList's 129 bytes).
size_t BlockSize(const LEffect& effect);
// The defaults of the effect's parameters, in order.
std::vector<int32_t> DefaultValues(const LEffect& effect);
// Limits each value to its parameter's range (missing values become defaults, extra ones go).
std::vector<int32_t> ClampValues(const LEffect& effect, std::span<const int32_t> values);
// The parameters a batch block holds, limited to their ranges; false when the block is shorter
// than the effect's block (the command then runs with the stored values).
bool ReadBlock(const LEffect& effect, std::span<const uint8_t> block, std::vector<int32_t>& values);
// The block of a set of values (limited to their ranges first).
std::vector<uint8_t> WriteBlock(const LEffect& effect, std::span<const int32_t> values);

} // namespace sonetto
