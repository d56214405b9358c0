#pragma once
// The decoding steps that turn a file the program does not read itself into the temporary WAV
// file: the outside decoder programs (aacdec, oggdec, flacdec, actdec, shndec) and ffmpeg, which
// here stands for every other decoder (the formats DirectShow and the vendor libraries read on
// other systems). Each is a long operation: the progress window's lines name the step and the
// file, Cancel kills the decoder, and only a decoder that ends with exit code 0 counts as done.
// Paths given to the programs are absolute, each its own argument.

#include <string>

#include "process/LProcess.h"
#include "process/LProgressDialog.h"

namespace sonetto {

class LUserInterface;

// What every step works on.
struct LDecodeStep {
    std::string source;           // absolute
    std::string wave;             // the temporary WAV file (absolute, not there yet)
    LUserInterface* ui = nullptr; // asks before installing a missing component
    // Set by the command-line steps when the decoder ran and failed (rather than not being
    // found), so the caller can try ffmpeg on the file instead.
    bool decoderFailed = false;
};

struct LAACDecode : LDecodeStep {};
struct LOggDecode : LDecodeStep {};
struct LFLACDecode : LDecodeStep {};
struct LACTDecode : LDecodeStep {};
struct LShnDecode : LDecodeStep {};

// The decoder steps: "Decoding AAC file" (aacdec: -d -o WAV SOURCE), "Decoding Ogg file"
// (oggdec: -o WAV SOURCE), "Decoding FLAC file" (flacdec: -d -o WAV SOURCE), "Decoding Record
// file" (actdec: SOURCE WAV), "Decoding Shn file" (shndec: -x SOURCE WAV). 0 done, 1 cancelled
// (also when the user declines installing the decoder), 2 failed: the component is missing (its
// message shown) or the decoder failed (nothing shown, decoderFailed set).
LProcessResult Process(LProgressDialog& dialog, LAACDecode& record);
LProcessResult Process(LProgressDialog& dialog, LOggDecode& record);
LProcessResult Process(LProgressDialog& dialog, LFLACDecode& record);
LProcessResult Process(LProgressDialog& dialog, LACTDecode& record);
LProcessResult Process(LProgressDialog& dialog, LShnDecode& record);

// ffmpeg's step: the first audio stream of the file as 16-bit PCM WAV (more than two channels
// mixed down to two), with the bar following ffmpeg's progress through the file's duration.
struct LFFmpegDecode : LDecodeStep {
    std::string progressText = "Decoding with ffmpeg";
    // Shown with ShowError when ffmpeg fails; empty to leave the message to the caller.
    std::string failureMessage;
};
LProcessResult Process(LProgressDialog& dialog, LFFmpegDecode& record);

// The texts the decoding steps' failures show.
std::string LOpenAccessMessage(const std::string& path);
std::string LOpenCorruptMessage(const std::string& path);
// An AIFF or AU file of a kind the reader does not decode (AIFF-C, 24-bit samples, float).
std::string LOpenUnsupportedMessage(const std::string& path);

} // namespace sonetto
