/*
 * Ties each encoder settings record to the settings store through a table that pairs a store key
 * with a pointer to the member it belongs to. The load and the store function of a record hand the
 * same table to the settings helpers, so one line in a table serves both directions, and a member
 * left out of it takes part in neither. MP3 is the one record adjusted after it is read.
 */
#include "programs/LEncoderSettingsStore.h"

#include "app/LSettingKeys.h"
#include "app/LSettingsRecord.h"

namespace sonetto {

namespace {

using MP3 = LMP3EncoderSettings;
constexpr LSettingField<MP3> kMP3Fields[] = {
    {keys::MP3Encoder::kConstantBitRate, &MP3::constantBitRate},
    {keys::MP3Encoder::kCBRBitRate, &MP3::cbrBitRate},
    {keys::MP3Encoder::kHighQuality, &MP3::highQuality},
    {keys::MP3Encoder::kVBRMinBitRate, &MP3::vbrMinBitRate},
    {keys::MP3Encoder::kVBRMaxBitRate, &MP3::vbrMaxBitRate},
    {keys::MP3Encoder::kVBRQuality, &MP3::vbrQuality},
    {keys::MP3Encoder::kErrorProtection, &MP3::errorProtection},
    {keys::MP3Encoder::kChannelMode, &MP3::channelMode},
};

using Ogg = LOggEncoderSettings;
constexpr LSettingField<Ogg> kOggFields[] = {
    {keys::OggEncoder::kQuality, &Ogg::quality},
    {keys::OggEncoder::kVBRQuality, &Ogg::vbrQuality},
    {keys::OggEncoder::kVBRMinBitRate, &Ogg::vbrMinBitRate},
    {keys::OggEncoder::kVBRMaxBitRate, &Ogg::vbrMaxBitRate},
    {keys::OggEncoder::kChannels, &Ogg::channels},
    {keys::OggEncoder::kStripComments, &Ogg::stripComments},
};

using Flac = LFlacEncoderSettings;
constexpr LSettingField<Flac> kFlacFields[] = {
    {keys::FlacEncoder::kCompression, &Flac::compression},
    {keys::FlacEncoder::kChannels, &Flac::channels},
    {keys::FlacEncoder::kSampleRate, &Flac::sampleRate},
};

using AAC = LAACEncoderSettings;
constexpr LSettingField<AAC> kAACFields[] = {
    {keys::AACEncoder::kAverageBitRate, &AAC::averageBitRate},
    {keys::AACEncoder::kABRBitRate, &AAC::abrBitRate},
    {keys::AACEncoder::kVBRQuality, &AAC::vbrQuality},
    {keys::AACEncoder::kForceMPEG2, &AAC::forceMpeg2},
    {keys::AACEncoder::kDisableTNS, &AAC::disableTns},
};

} // namespace

LMP3EncoderSettings LoadMP3EncoderSettings() {
    MP3 s = SettingsReadRecord<MP3>(kMP3Fields);
    // Runs on every load, so the record returned may differ from the stored values. Storing has no
    // such step and hands the record over as given.
    s.RaiseMinimumForHighMaximum();
    return s;
}

LOggEncoderSettings LoadOggEncoderSettings() {
    return SettingsReadRecord<Ogg>(kOggFields);
}

LFlacEncoderSettings LoadFlacEncoderSettings() {
    return SettingsReadRecord<Flac>(kFlacFields);
}

LAACEncoderSettings LoadAACEncoderSettings() {
    return SettingsReadRecord<AAC>(kAACFields);
}

// The overloads differ only in the record type, which lets the EncoderOptions template store
// whichever record its dialog edited. Settings for another encoder need an overload here before
// that template compiles for them.
void StoreEncoderSettings(const LMP3EncoderSettings& s) {
    SettingsStoreRecord<MP3>(s, kMP3Fields);
}

void StoreEncoderSettings(const LOggEncoderSettings& s) {
    SettingsStoreRecord<Ogg>(s, kOggFields);
}

void StoreEncoderSettings(const LFlacEncoderSettings& s) {
    SettingsStoreRecord<Flac>(s, kFlacFields);
}

void StoreEncoderSettings(const LAACEncoderSettings& s) {
    SettingsStoreRecord<AAC>(s, kAACFields);
}

} // namespace sonetto
