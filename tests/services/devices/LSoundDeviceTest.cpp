#include "devices/LSoundDevice.h"

#include <gtest/gtest.h>

#include "LDeviceTestSupport.h"
#include "devices/LMixer.h"
#include "devices/alsa/LAlsaDevices.h"
#include "devices/alsa/LAlsaMixer.h"
#include "devices/alsa/LWaveOut.h"
#include "support/LTestAlsa.h"

namespace sonetto {
namespace {

using test::LTestAlsa;

TEST(LSoundDevice, ListsTheDefaultDeviceFirstThenTheHintsOfEachDirection) {
    LTestAlsa alsa(test::Mixers());
    EXPECT_EQ(LSoundPlayDevice::GetTexts(),
              (std::vector<std::string>{"[Default Sound Out]", "Sonetto Test Output",
                                        "Sonetto Second Output"}));
    EXPECT_EQ(LSoundRecordDevice::GetTexts(),
              (std::vector<std::string>{"[Default Sound In]", "Sonetto Test Input",
                                        "Sonetto Second Input"}));
    EXPECT_EQ(LSoundPlayDevice::GetCount(), 2);
    EXPECT_EQ(LSoundRecordDevice::GetText(2), "Sonetto Second Input");
    EXPECT_EQ(LSoundRecordDevice::GetText(3), "");
    EXPECT_EQ(LSoundPlayDevice::GetText(-1), "");
    EXPECT_EQ(LAlsaDeviceName(LAlsaDirection::kCapture, 1), "sonetto_record2");
    EXPECT_EQ(LAlsaDeviceName(LAlsaDirection::kPlayback, -1), "default");
}

TEST(LSoundDevice, WithoutAnyDeviceOnlyTheDefaultEntryRemains) {
    LTestAlsa alsa{LTestAlsa::EmptyTag{}};
    EXPECT_EQ(LSoundPlayDevice::GetTexts(), std::vector<std::string>{"[Default Sound Out]"});
    EXPECT_EQ(LSoundRecordDevice::GetTexts(), std::vector<std::string>{"[Default Sound In]"});
    EXPECT_EQ(LSoundPlayDevice::GetText(1), "");
    EXPECT_EQ(LMixer::GetInputChannelCount(0), 0);
    EXPECT_EQ(LMixer::GetInputChannelName(0, 0), "");
    LMixer::SetInputChannel(0, 0, 0);
    LMixer::SetOutChannelAuxVolume(0, 0, 0);
}

// The values of an element as the test mixer keeps them (0 ... 100; switches 0 or 1).
struct Element {
    long volume = -1;
    int on = -1;
};

// An element's volume and switch (the first channel for capture, the right one for playback).
Element Read(const std::string& device, const std::string& name, bool capture) {
    LAlsaMixer mixer;
    Element element;
    if (!mixer.Open(device))
        return element;
    if (snd_mixer_elem_t* e = mixer.Find(name)) {
        if (capture) {
            snd_mixer_selem_get_capture_volume(e, SND_MIXER_SCHN_FRONT_LEFT, &element.volume);
            snd_mixer_selem_get_capture_switch(e, SND_MIXER_SCHN_FRONT_LEFT, &element.on);
        } else {
            snd_mixer_selem_get_playback_volume(e, SND_MIXER_SCHN_FRONT_RIGHT, &element.volume);
            snd_mixer_selem_get_playback_switch(e, SND_MIXER_SCHN_FRONT_RIGHT, &element.on);
        }
    }
    return element;
}
Element Capture(const std::string& device, const std::string& name) {
    return Read(device, name, true);
}
Element Playback(const std::string& device, const std::string& name) {
    return Read(device, name, false);
}

std::string SelectedSource(const std::string& device) {
    LAlsaMixer mixer;
    if (!mixer.Open(device))
        return {};
    snd_mixer_elem_t* e = mixer.Find("Input Source");
    unsigned item = 0;
    char name[32] = {};
    if (!e || snd_mixer_selem_get_enum_item(e, SND_MIXER_SCHN_MONO, &item) < 0 ||
        snd_mixer_selem_get_enum_item_name(e, item, sizeof name, name) < 0)
        return {};
    return name;
}

TEST(LMixer, VolumesFollowTheDecibelRule) {
    const struct {
        int decibels;
        uint32_t volume;
    } cases[] = {{-127, 0},   {-40, 0},     {-36, 0},      {-35, 1424},  {0, 51264},
                 {10, 65504}, {11, 0xFFFF}, {127, 0xFFFF}, {300, 0xFFFF}};
    for (const auto& c : cases)
        EXPECT_EQ(LMixer::VolumeFromDB(c.decibels), c.volume) << c.decibels;
}

TEST(LMixer, TheCaptureElementsAreTheInputLines) {
    LTestAlsa alsa(test::Mixers());
    // In the simple mixer's order; "Capture" itself is the destination, not a line.
    ASSERT_EQ(LMixer::GetInputChannelCount(0), 4);
    const char* lines[] = {"Line", "CD", "Mic", "Aux"};
    for (int line = 0; line < 4; ++line)
        EXPECT_EQ(LMixer::GetInputChannelName(0, line), lines[line]);
    EXPECT_EQ(LMixer::GetInputChannelName(0, 4), "");
    EXPECT_EQ(LMixer::GetInputChannelName(0, -1), kSystemRecordMixerName);
    // The default input and a device without a mixer have no lines of their own.
    EXPECT_EQ(LMixer::GetInputChannelCount(-1), 0);
    EXPECT_EQ(LMixer::GetInputChannelCount(1), 0);
    EXPECT_EQ(LMixer::GetInputChannelCount(2), 0);
}

TEST(LMixer, ChoosingALineSilencesTheOthersAndSelectsItInTheMultiplexer) {
    LTestAlsa alsa(test::Mixers());
    // Line 2 is "Mic", the first item of the multiplexer: it is found by name, not by index.
    LMixer::SetInputChannel(0, 2, 0);
    const std::string device = "sonetto_record";
    const long zeroDB = 78; // 51264 on the 0 ... 100 range, rounded
    EXPECT_EQ(Capture(device, "Capture").volume, zeroDB);
    EXPECT_EQ(Capture(device, "Capture").on, 1);
    EXPECT_EQ(Capture(device, "Mic").volume, zeroDB);
    EXPECT_EQ(Capture(device, "Mic").on, 1);
    for (const char* other : {"Line", "CD", "Aux"}) {
        EXPECT_EQ(Capture(device, other).volume, 0) << other;
        EXPECT_EQ(Capture(device, other).on, 0) << other;
    }
    EXPECT_EQ(SelectedSource(device), "Mic");

    // Then line 0 at +10 dB (65504, the top of the range) and -36 dB, which is silence.
    LMixer::SetInputChannel(0, 0, 10);
    EXPECT_EQ(Capture(device, "Line").volume, 100);
    EXPECT_EQ(Capture(device, "Mic").on, 0);
    EXPECT_EQ(SelectedSource(device), "Line");
    LMixer::SetInputChannel(0, 0, -36);
    EXPECT_EQ(Capture(device, "Line").volume, 0);
    EXPECT_EQ(Capture(device, "Line").on, 1);

    // A negative device or line, or a line beyond the count, changes nothing.
    for (const auto& call : {std::pair{-1, 1}, std::pair{0, -1}, std::pair{0, 4}})
        LMixer::SetInputChannel(call.first, call.second, 0);
    EXPECT_EQ(SelectedSource(device), "Line");
    EXPECT_EQ(Capture(device, "Line").volume, 0);
}

TEST(LMixer, PlaybackVolumeSetsMasterAndTheStreamWithItsOffset) {
    LTestAlsa alsa(test::Mixers());
    LMixer::SetOutChannelAuxVolume(0, -6, 0);
    EXPECT_EQ(Playback("sonetto_play", "Master").volume, 78);
    EXPECT_EQ(Playback("sonetto_play", "Master").on, 1);
    // -6 dB: 30 x 1424 = 42720, 65 on the range.
    EXPECT_EQ(Playback("sonetto_play", "PCM").volume, 65);
    EXPECT_EQ(Playback("sonetto_play", "PCM").on, 1);
    // The stream volume reads back from the element.
    EXPECT_EQ(LWaveOut::GetVolume(0), LAlsaMixer::BothChannels(42598));

    // The default device and one without a mixer get the layer's own volume.
    LMixer::SetOutChannelAuxVolume(-1, -6, 0);
    EXPECT_EQ(LWaveOut::GetVolume(-1), LAlsaMixer::BothChannels(51264));
    LMixer::SetOutChannelAuxVolume(1, 100, 0);
    EXPECT_EQ(LWaveOut::GetVolume(1), 0xFFFFFFFFu);
    LWaveOut::SetVolume(-1, 0xFFFFFFFFu);
    LWaveOut::SetVolume(1, 0xFFFFFFFFu);
}

} // namespace
} // namespace sonetto
