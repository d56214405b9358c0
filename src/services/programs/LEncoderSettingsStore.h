#pragma once
// The encoder settings records read from and written to the settings store, each read afresh
// whenever it is needed.

#include "formats/LEncoderSettings.h"

namespace sonetto {

LMP3EncoderSettings LoadMP3EncoderSettings();
LOggEncoderSettings LoadOggEncoderSettings();
LFlacEncoderSettings LoadFlacEncoderSettings();
LAACEncoderSettings LoadAACEncoderSettings();

void StoreEncoderSettings(const LMP3EncoderSettings& settings);
void StoreEncoderSettings(const LOggEncoderSettings& settings);
void StoreEncoderSettings(const LFlacEncoderSettings& settings);
void StoreEncoderSettings(const LAACEncoderSettings& settings);

} // namespace sonetto
