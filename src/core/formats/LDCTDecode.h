#pragma once
// ".dct" dictation files: a container whose audio part is a complete WAV file, after a header of
// lengths, flags, short texts, notes and attachments. The decoding step copies the WAV part into
// the temporary WAV file. Every length the file gives is checked against the file before it is
// used, so a damaged file is refused instead of sending the reader past its end.
//
// Layout (little-endian): version (2, at most 3), file length (4, must equal the file's size),
// flags (4: bit 1 encrypted, bit 2 attachments), 8 skipped, for version 3 an extra block (length
// 4, then the block), 4 skipped, 11 short texts (a length byte and the bytes), 1 skipped, notes
// (length 4, then the notes), with flag bit 2 an attachment count (1) and per attachment a short
// text and a length (4) with the bytes, then for version 1 and above a channel count (1, not 0)
// and the audio length (4); version 0 runs the audio to the end of the file.

#include <string>

#include "process/LProcess.h"
#include "process/LProgressDialog.h"

namespace sonetto {

struct LDCTDecode {
    std::string source; // the ".dct" file
    std::string wave;   // the temporary WAV file; created here, and must not exist yet
};

// 0 when the WAV part was copied; 1 when the user cancelled (the partial file stays for the caller
// to remove); 2 when the file cannot be opened or the temporary file created, or the file is
// damaged or encrypted (with the step's message through ShowError).
LProcessResult Process(LProgressDialog& dialog, LDCTDecode& record);

inline constexpr const char* kDCTLoadErrorMessage = "DCT File load error";
inline constexpr const char* kDCTCorruptMessage = "DCT File is corrupt";
inline constexpr const char* kDCTNotesMessage =
    "Unable to load dct file because of file corruption (notes error).";
inline constexpr const char* kDCTAttachmentMessage =
    "Unable to load dct file because of file corruption (attachment too large).";
inline constexpr const char* kDCTZeroChannelsMessage =
    "Unable to load dct file because of file corruption (zero channels error). Please ask the "
    "dictator to send it again.";
inline constexpr const char* kDCTEncryptedMessage =
    "You cannot load encrypted files with this software. Open them with the dictation "
    "transcription program they were made for, which can remove the encryption.";

} // namespace sonetto
