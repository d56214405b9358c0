#pragma once
// The walk over the chunks of a RIFF/WAVE file, shared by the WAV reader and the tag reader and
// writer: finding the WAVE form (top-level chunks in front of it are skipped) and a chunk by its
// identifier. Sizes that do not fit a signed 32-bit count are damage, never a jump backwards or
// past any real file.

#include <cstdint>

#include "base/LFileHandle.h"

namespace sonetto {

// True when the four bytes at `p` are `id`.
bool LRiffIdIs(const uint8_t* p, const char* id);

// The size field at `sizeBytes` as the walk skips it: rounded up to even. False for a size that
// is damage.
bool LRiffSkipSize(const uint8_t* sizeBytes, int64_t& skip);

// Finds the RIFF WAVE form. On success `offset` is the first byte inside the form (after "WAVE")
// and `riffOffset`, when given, the form's "RIFF" header.
bool LRiffFindWaveForm(const LFileHandle& file, int64_t& offset, int64_t* riffOffset = nullptr);

// Finds the first chunk called `id` at or after `offset`; on success `offset` is its header, which
// is in `header`.
bool LRiffFindChunk(const LFileHandle& file, int64_t& offset, const char* id, uint8_t header[8]);

} // namespace sonetto
