#include "programs/LEncoderSettingsStore.h"

#include "app/LSettingKeys.h"

namespace sonetto {

namespace {
// Stored numbers keep the width their record gives them, as the store's readers always have.
uint8_t U8(int32_t v) {
    return static_cast<uint8_t>(v);
}
uint16_t U16(int32_t v) {
    return static_cast<uint16_t>(v);
}
} // namespace

LMP3EncoderSettings LoadMP3EncoderSettings() {
    namespace k = keys::MP3Encoder;
    LMP3EncoderSettings s;
    s.constantBitRate = SettingsRead(k::kConstantBitRate);
    s.cbrBitRate = U16(SettingsRead(k::kCBRBitRate));
    s.highQuality = SettingsRead(k::kHighQuality);
    s.vbrMinBitRate = U16(SettingsRead(k::kVBRMinBitRate));
    s.vbrMaxBitRate = U16(SettingsRead(k::kVBRMaxBitRate));
    s.vbrQuality = U8(SettingsRead(k::kVBRQuality));
    s.errorProtection = SettingsRead(k::kErrorProtection);
    s.channelMode = U8(SettingsRead(k::kChannelMode));
    s.RaiseMinimumForHighMaximum();
    return s;
}

LOggEncoderSettings LoadOggEncoderSettings() {
    namespace k = keys::OggEncoder;
    LOggEncoderSettings s;
    s.quality = SettingsRead(k::kQuality);
    s.vbrQuality = U8(SettingsRead(k::kVBRQuality));
    s.vbrMinBitRate = U16(SettingsRead(k::kVBRMinBitRate));
    s.vbrMaxBitRate = U16(SettingsRead(k::kVBRMaxBitRate));
    s.channels = U8(SettingsRead(k::kChannels));
    s.stripComments = SettingsRead(k::kStripComments);
    return s;
}

LFlacEncoderSettings LoadFlacEncoderSettings() {
    namespace k = keys::FlacEncoder;
    LFlacEncoderSettings s;
    s.compression = U8(SettingsRead(k::kCompression));
    s.channels = U8(SettingsRead(k::kChannels));
    s.sampleRate = SettingsRead(k::kSampleRate);
    return s;
}

LAACEncoderSettings LoadAACEncoderSettings() {
    namespace k = keys::AACEncoder;
    LAACEncoderSettings s;
    s.averageBitRate = SettingsRead(k::kAverageBitRate);
    s.abrBitRate = U16(SettingsRead(k::kABRBitRate));
    s.vbrQuality = U16(SettingsRead(k::kVBRQuality));
    s.forceMpeg2 = SettingsRead(k::kForceMPEG2);
    s.disableTns = SettingsRead(k::kDisableTNS);
    return s;
}

void StoreEncoderSettings(const LMP3EncoderSettings& s) {
    namespace k = keys::MP3Encoder;
    SettingsWrite(k::kConstantBitRate, s.constantBitRate);
    SettingsWrite(k::kCBRBitRate, s.cbrBitRate);
    SettingsWrite(k::kHighQuality, s.highQuality);
    SettingsWrite(k::kVBRMinBitRate, s.vbrMinBitRate);
    SettingsWrite(k::kVBRMaxBitRate, s.vbrMaxBitRate);
    SettingsWrite(k::kVBRQuality, s.vbrQuality);
    SettingsWrite(k::kErrorProtection, s.errorProtection);
    SettingsWrite(k::kChannelMode, s.channelMode);
}

void StoreEncoderSettings(const LOggEncoderSettings& s) {
    namespace k = keys::OggEncoder;
    SettingsWrite(k::kQuality, s.quality);
    SettingsWrite(k::kVBRQuality, s.vbrQuality);
    SettingsWrite(k::kVBRMinBitRate, s.vbrMinBitRate);
    SettingsWrite(k::kVBRMaxBitRate, s.vbrMaxBitRate);
    SettingsWrite(k::kChannels, s.channels);
    SettingsWrite(k::kStripComments, s.stripComments);
}

void StoreEncoderSettings(const LFlacEncoderSettings& s) {
    namespace k = keys::FlacEncoder;
    SettingsWrite(k::kCompression, s.compression);
    SettingsWrite(k::kChannels, s.channels);
    SettingsWrite(k::kSampleRate, s.sampleRate);
}

void StoreEncoderSettings(const LAACEncoderSettings& s) {
    namespace k = keys::AACEncoder;
    SettingsWrite(k::kAverageBitRate, s.averageBitRate);
    SettingsWrite(k::kABRBitRate, s.abrBitRate);
    SettingsWrite(k::kVBRQuality, s.vbrQuality);
    SettingsWrite(k::kForceMPEG2, s.forceMpeg2);
    SettingsWrite(k::kDisableTNS, s.disableTns);
}

} // namespace sonetto
