#pragma once
// Makes a source deliver a given rate and channel count: the one conversion the pump and the
// document's rate and channel conversion share.

#include <cstdint>

#include "stream/LSoundSource.h"

namespace sonetto {

// Reduces the channels first (so the filter works on as few as possible), then changes the rate,
// then adds channels, each step only where needed. A failed source is returned unchanged, and so
// are channel pairs other than mono and stereo; callers compare the result's format with what
// they need.
LSoundSource ConvertSourceTo(LSoundSource source, int32_t sampleRate, uint8_t channels);

} // namespace sonetto
