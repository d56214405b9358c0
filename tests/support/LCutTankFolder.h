#pragma once
// Points the program's cut tank at a fresh folder while it lives, and checks when it goes that
// every cut has been released: a test that leaks a reference fails here. Also small helpers to
// make documents from samples through the real writer and to read them back through the reader.

#include <cstdint>
#include <string>
#include <vector>

#include "document/LCutListAudio.h"
#include "support/LTempDir.h"

namespace sonetto::test {

class LCutTankFolder {
public:
    LCutTankFolder();
    // Fails the current test when a cut is still referenced; lets go of the folder.
    ~LCutTankFolder();
    LCutTankFolder(const LCutTankFolder&) = delete;
    LCutTankFolder& operator=(const LCutTankFolder&) = delete;

    const std::string& Path() const { return m_dir.Path(); }
    std::string File(const std::string& name) const { return m_dir.File(name); }

private:
    LTempDir m_dir;
};

// A document written through LCutListAudioSink: one segment over a new cut holding `samples`
// (interleaved).
LCutListAudio MakeDocument(const std::vector<int32_t>& samples, int32_t sampleRate,
                           uint8_t channels);

// Every frame of a document, read through LCutListAudioSource from frame 0.
std::vector<int32_t> ReadDocument(const LCutListAudio& document);

// The samples 0, 1, 2, ... (per channel sample) times `step`.
std::vector<int32_t> RampSamples(size_t count, int32_t step = 1);

} // namespace sonetto::test
