/*
 * Holds the constant table of effects, keyed by command number, and converts their parameter
 * values to and from packed byte blocks. Values travel as a list in the order of the effect's
 * parameters, and the same order, with each field's width, fixes the block layout, so reordering
 * parameters or changing a field changes how existing blocks are read. Limits are applied both
 * when a block is read and when one is written.
 */
#include "effects/LEffectTable.h"

#include <algorithm>
#include <cstdlib>

#include "base/LTrace.h"
#include "effects/PointList.h"

namespace sonetto {

namespace {

constexpr LEffectParameter kAmplifyParameters[] = {kAmplifyGainParameter};
constexpr LEffectPreset kAmplifyPresets[] = {{"Quarter Volume", {25}},
                                             {"Half Volume", {50}},
                                             {"Double Volume", {200}},
                                             {"Triple Volume", {300}}};
constexpr LEffectParameter kNormalizeParameters[] = {kNormalizePeakLevelParameter};
constexpr LEffectPreset kNormalizePresets[] = {{"Very Soft Audio Level", {20}},
                                               {"Soft Audio Level", {40}},
                                               {"Normal Audio Level", {75}},
                                               {"Maximum Audio Level", {100}}};
constexpr LEffectParameter kStereoPanParameters[] = {kStereoPanParameter};

// clang-format off
constexpr LEffect kEffects[] = {
    {4001, "Amplify", "", 10, "Amplify", kAmplifyParameters, kAmplifyPresets,
     "Amplify Gain must be less than 400%. Please try again.", "", false},
    // The message's spelling is the one users have always seen.
    {4002, "Normalize", "Normalize", 6, "Normalize", kNormalizeParameters, kNormalizePresets,
     "Normailze Peak Level must be less than 100%. Please try again.", "", false},
    {4018, "Reverse", "Reverse", 0, "", {}, {}, "", "", false},
    {4006, "Fade In", "Fade In", 0, "", {}, {}, "", "", false},
    {4007, "Fade Out", "Fade Out", 0, "", {}, {}, "", "", false},
    {4013, "Fade Out and Trim", "Fade Out and Trim", 0, "", {}, {}, "", "", false},
    {4008, "Envelope", "Envelope", 11, "Envelope", {}, {}, "", "envelope.dat", false},
    {4022, "Stereo Pan", "Stereo Pan", 41, "Stereo Pan", kStereoPanParameters, {}, "", "", true},
    {4017, "DC Offset Correction", "DC Offset Correction", 0, "", {}, {}, "", "", false},
    // The plug-in effects: their dialogs pick the plug-in; its settings live in the plug-in.
    {4019, "LV2 Effects", "Applying LV2 Effect", 38, "LV2 Plugins", {}, {}, "", "", false},
    {4020, "VST Effects", "Applying VST Effect", 36, "VST Plugin", {}, {}, "", "", false},
};
// clang-format on

int32_t ReadField(const uint8_t* p, LBlockField field) {
    switch (field) {
    case LBlockField::kInt8:
        // The same byte reads differently by field: FF is -1 here and 255 as kUInt8.
        return static_cast<int8_t>(p[0]);
    case LBlockField::kUInt8:
        return p[0];
    case LBlockField::kInt16:
        // Fields are put together low byte first, whatever the processor's own order. The last
        // cast brings back the sign: the bytes FE FF give -2.
        return static_cast<int16_t>(static_cast<uint16_t>(p[0] | p[1] << 8));
    case LBlockField::kInt32:
        // Each byte is widened to unsigned before its shift, as a top byte of 80 or more would
        // otherwise be shifted into the sign bit of an int.
        return static_cast<int32_t>(uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 |
                                    uint32_t{p[3]} << 24);
    case LBlockField::kNone:
        break;
    }
    return 0;
}

// Stores the low bytes of the value, lowest first, the reverse of ReadField: -2 in a two-byte
// field becomes FE FF. Higher bytes are dropped, so the value has to fit its field already;
// WriteBlock passes only clamped ones.
void WriteField(uint8_t* p, LBlockField field, int32_t value) {
    const auto bits = static_cast<uint32_t>(value);
    for (size_t i = 0; i < BlockFieldBytes(field); ++i)
        p[i] = static_cast<uint8_t>(bits >> (8 * i));
}

} // namespace

std::span<const LEffect> AllEffects() {
    return kEffects;
}

// Gives null for a command that is not in the table. The pointer refers to the constant table, so
// it stays valid and the caller does not own it.
const LEffect* FindEffect(int command) {
    for (const LEffect& effect : kEffects)
        if (effect.command == command)
            return &effect;
    return nullptr;
}

// For commands known to be in the table: any other number ends the program, so a number that may
// be unknown belongs in FindEffect.
const LEffect& EffectOf(int command) {
    const LEffect* effect = FindEffect(command);
    if (!effect) {
        LTRACE("EffectOf: command %d is no effect", command);
        std::abort();
    }
    return *effect;
}

size_t BlockSize(const LEffect& effect) {
    // An effect with a curve file keeps a whole point list as its block, so its size does not come
    // from the parameters.
    if (!effect.curveFile.empty())
        return PointList::kBlockBytes;
    size_t bytes = 0;
    for (const LEffectParameter& parameter : effect.parameters)
        bytes += BlockFieldBytes(parameter.field);
    return bytes;
}

std::vector<int32_t> DefaultValues(const LEffect& effect) {
    std::vector<int32_t> values;
    for (const LEffectParameter& parameter : effect.parameters)
        values.push_back(parameter.defaultValue);
    return values;
}

// Returns exactly one value per parameter, whatever the length of the input. Missing values become
// defaults and surplus ones are ignored: for Amplify, 500 becomes 400 and an empty list gives the
// default gain.
std::vector<int32_t> ClampValues(const LEffect& effect, std::span<const int32_t> values) {
    std::vector<int32_t> limited;
    for (size_t i = 0; i < effect.parameters.size(); ++i) {
        const LEffectParameter& parameter = effect.parameters[i];
        limited.push_back(i < values.size() ? parameter.Clamp(values[i]) : parameter.defaultValue);
    }
    return limited;
}

bool ReadBlock(const LEffect& effect, std::span<const uint8_t> block,
               std::vector<int32_t>& values) {
    // Tested before the clear, so a block that is too short leaves the caller's values as they
    // were. A longer block is accepted and its tail ignored.
    if (block.size() < BlockSize(effect))
        return false;
    values.clear();
    const uint8_t* p = block.data();
    for (const LEffectParameter& parameter : effect.parameters) {
        // A parameter outside the block (no batch command sets it) keeps its default.
        values.push_back(parameter.field == LBlockField::kNone
                             ? parameter.defaultValue
                             : parameter.Clamp(ReadField(p, parameter.field)));
        // Moves on by the width of the field just read, which keeps the pointer in step with the
        // layout that WriteBlock produces.
        p += BlockFieldBytes(parameter.field);
    }
    return true;
}

std::vector<uint8_t> WriteBlock(const LEffect& effect, std::span<const int32_t> values) {
    const std::vector<int32_t> limited = ClampValues(effect, values);
    std::vector<uint8_t> block;
    for (size_t i = 0; i < effect.parameters.size(); ++i) {
        const LBlockField field = effect.parameters[i].field;
        // The offset is kept rather than a pointer, because the resize may move the bytes to new
        // storage.
        const size_t at = block.size();
        block.resize(at + BlockFieldBytes(field));
        WriteField(block.data() + at, field, limited[i]);
    }
    return block;
}

} // namespace sonetto
