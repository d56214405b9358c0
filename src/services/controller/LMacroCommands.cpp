/*
 * Holds the fixed table of commands a key macro can run and translates between their ids and
 * names. FindById serves the lookups that start from an id, while MacroCommandId searches by name.
 * An id outside the table is not an error: each lookup has its own answer for it, be it an empty
 * name, false or a numbered text.
 */
#include "controller/LMacroCommands.h"

#include "base/LPath.h"
#include "controller/LCommandIds.h"

namespace sonetto {

namespace {

constexpr uint32_t Id(int command) {
    return static_cast<uint32_t>(command);
}

// The position of a row matters, because the Keys dialogs turn selected row numbers into ids
// through this table. Macros keep ids, so reordering the rows changes the list shown but not what
// an existing macro means. Names must differ by more than case, or MacroCommandId would find only
// the first.
constexpr LMacroCommand kMacroCommands[] = {
    {"Select All", Id(cmd::kSelectAll)},
    {"Repeat Loop", Id(cmd::kRepeatLoop)},
    {"Auto Trim", Id(cmd::kAutoTrim)},
    {"Silence Selected Region", Id(cmd::kSilence)},
    {"Insert Silence At The Start", Id(cmd::kInsertSilenceBegin)},
    {"Insert Silence At Current Position", Id(cmd::kInsertSilenceCurrent)},
    {"Insert Silence At The End", Id(cmd::kInsertSilenceEnd)},
    {"Insert File At Beginning", Id(cmd::kInsertFileBegin)},
    {"Insert File At Current Position", Id(cmd::kInsertFileCurrent)},
    {"Insert File At The End", Id(cmd::kInsertFileEnd)},
    {"Amplify", Id(cmd::kAmplify)},
    {"Normalize", Id(cmd::kNormalize)},
    {"High-Pass Filter", Id(cmd::kHighPass)},
    {"Equalizer", Id(cmd::kEqualizer)},
    {"Echo", Id(cmd::kEcho)},
    {"Reverb", Id(cmd::kReverb)},
    {"Envelope", Id(cmd::kEnvelope)},
    {"Automatic Gain Control", Id(cmd::kAutoGain)},
    {"Noise Reduction", Id(cmd::kNoiseReduction)},
    {"Simple Speed and Pitch Change", Id(cmd::kSimpleSpeedPitch)},
    {"Constant Pitch and Speed Change", Id(cmd::kConstantPitchSpeed)},
    {"Constant Speed and Pitch Change", Id(cmd::kConstantSpeedPitch)},
    {"Dynamic Range Compressor", Id(cmd::kCompressor)},
    {"DC Offset Correction", Id(cmd::kDCOffset)},
    {"Convert Sample Rate", Id(cmd::kConvertSampleRate)},
    {"Convert to Mono", Id(cmd::kConvertMono)},
    {"Convert to Stereo", Id(cmd::kConvertStereo)},
    {"Play", Id(cmd::kPlay)},
    {"Stop", Id(cmd::kStop)},
};

const LMacroCommand* FindById(uint32_t id) {
    for (const LMacroCommand& command : kMacroCommands)
        if (command.id == id)
            return &command;
    return nullptr;
}

} // namespace

std::span<const LMacroCommand> AllMacroCommands() {
    return kMacroCommands;
}

// The view points at a string literal, so it stays valid after the call.
std::string_view MacroCommandName(uint32_t id) {
    const LMacroCommand* command = FindById(id);
    return command ? command->name : std::string_view();
}

uint32_t MacroCommandId(std::string_view name) {
    for (const LMacroCommand& command : kMacroCommands)
        if (LEqualsNoCase(command.name, name))
            return command.id;
    // Callers take 0 as "no such name", so no row may use 0 as its id.
    return 0;
}

bool IsMacroCommand(uint32_t id) {
    return FindById(id) != nullptr;
}

// Unlike MacroCommandName this never returns an empty text, so an unknown command still shows as a
// readable row in the macro's list.
std::string MacroCommandText(uint32_t id) {
    if (const LMacroCommand* command = FindById(id))
        return std::string(command->name);
    return "(command " + std::to_string(id) + ")";
}

} // namespace sonetto
