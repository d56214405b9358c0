/*
 * Converts between encoder settings records and what their dialogs show: typed texts become
 * bounded numbers, and list rows are matched to stored values. The records are passed and returned
 * by value, so the caller's copy changes only when it takes the result.
 */
#include "formats/LEncoderForms.h"

#include <algorithm>
#include <string>

#include "base/LTypedNumber.h"

namespace sonetto {

uint16_t LTypedEncoderValue(std::string_view text) {
    // Clamped while still 64 bits wide: 70000 becomes 65535, where a bare cast would wrap to 4464.
    return static_cast<uint16_t>(std::clamp<int64_t>(LParseTypedNumber(text), 0, UINT16_MAX));
}

LMP3EncoderSettings LMP3EncodeForm::Accept(LMP3EncoderSettings shown, std::string_view cbrText,
                                           std::string_view minText, std::string_view maxText) {
    // The three numbers are stored independently; a minimum above the maximum is kept as typed.
    shown.cbrBitRate = LTypedEncoderValue(cbrText);
    shown.vbrMinBitRate = LTypedEncoderValue(minText);
    shown.vbrMaxBitRate = LTypedEncoderValue(maxText);
    return shown;
}

LOggEncoderSettings LOggEncodeForm::RestoreDefaults(LOggEncoderSettings shown) {
    shown.quality = true;
    shown.vbrQuality = 4;
    shown.vbrMinBitRate = 96;
    shown.vbrMaxBitRate = 128;
    shown.channels = 2;
    return shown;
}

LOggEncoderSettings LOggEncodeForm::Accept(LOggEncoderSettings shown, std::string_view minText,
                                           std::string_view maxText) {
    shown.vbrMinBitRate = LTypedEncoderValue(minText);
    shown.vbrMaxBitRate = LTypedEncoderValue(maxText);
    return shown;
}

LFlacEncoderSettings LFlacEncodeForm::RestoreDefaults() {
    LFlacEncoderSettings settings;
    settings.channels = 2;
    return settings;
}

int LFlacEncodeForm::RateSelection(int32_t sampleRate) {
    const std::string text = std::to_string(sampleRate);
    // Only an exact text matches: 44100 gives row 6, 12000 gives -1.
    const auto it = std::find(kRateTexts.begin(), kRateTexts.end(), text);
    return it == kRateTexts.end() ? -1 : static_cast<int>(it - kRateTexts.begin());
}

int32_t LFlacEncodeForm::RateOfSelection(int selection) {
    // An unlisted rate shown as -1 therefore reads back as 44100, not as its old value.
    if (selection < 0 || selection >= static_cast<int>(kRateTexts.size()))
        return 44100;
    return static_cast<int32_t>(LParseTypedNumber(kRateTexts[static_cast<size_t>(selection)]));
}

int LAACEncodeForm::BitRateSelection(int bitRate) {
    const auto it = std::find(kBitRates.begin(), kBitRates.end(), bitRate);
    return it == kBitRates.end() ? -1 : static_cast<int>(it - kBitRates.begin());
}

LAACEncoderSettings LAACEncodeForm::Accept(LAACEncoderSettings shown,
                                           std::string_view qualityText) {
    const uint16_t quality = LTypedEncoderValue(qualityText);
    // A number below zero was already clamped to 0, so it also becomes 100.
    shown.vbrQuality = quality == 0 ? 100 : quality;
    return shown;
}

} // namespace sonetto
