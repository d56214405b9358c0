#pragma once
// The file-format dialogs the save and open steps ask for: "Select Wave File Format", "Codec
// Settings" (raw and VOX files) and the four encoder settings dialogs. Their texts, lists, defaults
// and the reading of typed boxes are the formats' own forms (LEncoderForms.h, LRawSettings.h,
// LWaveFileFormat.h); these dialogs show a record, let the user change it and give it back on OK.
// Each returns false on Cancel.

#include "controller/LUserInterface.h"

class QWidget;

namespace sonetto {

bool RunFormatDialog(QWidget* owner, LWaveFormatValues& values);
bool RunFormatDialog(QWidget* owner, LRawSettingsValues& values);
bool RunFormatDialog(QWidget* owner, LMP3EncodeValues& values);
bool RunFormatDialog(QWidget* owner, LOggEncodeValues& values);
bool RunFormatDialog(QWidget* owner, LFlacEncodeValues& values);
bool RunFormatDialog(QWidget* owner, LAACEncodeValues& values);

} // namespace sonetto
