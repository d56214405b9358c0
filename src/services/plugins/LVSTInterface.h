#pragma once
// The VST 2 plug-in interface as this program uses it, declared here from its published
// description (the field order and sizes of the plug-in record, the opcode numbers, the flag
// bits); no header of the plug-in kit is used. A plug-in library exports "VSTPluginMain" (older
// ones "main"), which takes the host callback and returns the plug-in record. Everything a
// plug-in hands back is untrusted: the wrapper (LVSTInstance.h) checks it before use.

#include <cstdint>

namespace sonetto::vst {

// The first field of every plug-in record ("VstP").
inline constexpr int32_t kMagic = 0x56737450;

// Dispatcher opcodes sent by this program.
enum Opcode : int32_t {
    kOpen = 0,
    kClose = 1, // also frees the record: the record is not touched afterwards
    kSetProgram = 2,
    kGetParamName = 8,
    kSetSampleRate = 10, // the rate in the float argument
    kSetBlockSize = 11,  // frames in the value argument
    kMainsChanged = 12,  // value 0 suspends, 1 resumes
    kEditGetRect = 13,   // the pointer argument receives a pointer to an LVSTRect
    kEditOpen = 14,      // the parent window in the pointer argument
    kEditClose = 15,
    kEditIdle = 19,
    kGetChunk = 23, // the pointer argument receives a pointer to the data; returns its size
    kSetChunk = 24, // value: size, pointer: the data
    kGetEffectName = 45,
};

// Bits of the record's flags.
inline constexpr int32_t kFlagHasEditor = 1 << 0;
inline constexpr int32_t kFlagCanReplacing = 1 << 4;
inline constexpr int32_t kFlagProgramChunks = 1 << 5;

// Host callback opcodes this program answers (every other one answers 0).
inline constexpr int32_t kHostVersion = 1;   // answers 2
inline constexpr int32_t kHostCurrentId = 2; // answers 1

struct LVSTEffect;
using LVSTDispatcher = intptr_t (*)(LVSTEffect* effect, int32_t opcode, int32_t index,
                                    intptr_t value, void* ptr, float opt);
using LVSTProcess = void (*)(LVSTEffect* effect, float** inputs, float** outputs, int32_t frames);
using LVSTProcessDouble = void (*)(LVSTEffect* effect, double** inputs, double** outputs,
                                   int32_t frames);
using LVSTSetParameter = void (*)(LVSTEffect* effect, int32_t index, float value);
using LVSTGetParameter = float (*)(LVSTEffect* effect, int32_t index);
using LVSTHostCallback = intptr_t (*)(LVSTEffect* effect, int32_t opcode, int32_t index,
                                      intptr_t value, void* ptr, float opt);
using LVSTEntry = LVSTEffect* (*)(LVSTHostCallback host);

// The plug-in record, field by field in the published order (natural alignment).
struct LVSTEffect {
    int32_t magic;
    LVSTDispatcher dispatcher;
    LVSTProcess process; // the accumulating process entry: never called
    LVSTSetParameter setParameter;
    LVSTGetParameter getParameter;
    int32_t numPrograms;
    int32_t numParams;
    int32_t numInputs;
    int32_t numOutputs;
    int32_t flags;
    intptr_t reserved1;
    intptr_t reserved2;
    int32_t initialDelay; // latency in frames
    int32_t realQualities;
    int32_t offQualities;
    float ioRatio;
    void* object;
    void* user;
    int32_t uniqueId;
    int32_t version;
    LVSTProcess processReplacing;
    LVSTProcessDouble processDoubleReplacing;
    char future[56];
};

// The editor's rectangle (kEditGetRect).
struct LVSTRect {
    int16_t top;
    int16_t left;
    int16_t bottom;
    int16_t right;
};

} // namespace sonetto::vst
