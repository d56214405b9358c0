/*
 * Checks the lists of playback and recording devices and the mixer's input lines against an ALSA
 * setup made for the tests. Each test builds its LTestAlsa first and keeps it until the end, so
 * the lists are read while that setup is in place. One test runs with no devices at all, where the
 * default entry must remain and the mixer calls must do nothing.
 */
#include "devices/LSoundDevice.h"

#include <gtest/gtest.h>

#include "devices/LMixer.h"
#include "devices/linux/LAlsaDevices.h"
#include "devices/linux/LAlsaMixer.h"
#include "support/LTestAlsa.h"

namespace sonetto {
namespace {

using test::LTestAlsa;

TEST(LSoundDevice, ListsTheDefaultDeviceFirstThenTheHintsOfEachDirection) {
    LTestAlsa alsa(SONETTO_TEST_CONTROL_PLUGIN);
    EXPECT_EQ(LSoundPlayDevice::GetTexts(),
              (std::vector<std::string>{"[Default Sound Out]", "Sonetto Test Output",
                                        "Sonetto Second Output"}));
    EXPECT_EQ(LSoundRecordDevice::GetTexts(),
              (std::vector<std::string>{"[Default Sound In]", "Sonetto Test Input",
                                        "Sonetto Second Input"}));
    // The count leaves out the default entry, so the texts run from 0 to GetCount() inclusive.
    // Text 2 is the second real device, while LAlsaDeviceName counts real devices from 0 and takes
    // -1 for the default.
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
    // These two calls have no result to compare; they only have to return when there is no mixer
    // to act on.
    LMixer::SetInputChannel(0, 0, 0);
    LMixer::SetOutChannelAuxVolume(0, 0, 0);
}

TEST(LMixer, ListsTheCaptureElementsAsInputLines) {
    LTestAlsa alsa(SONETTO_TEST_CONTROL_PLUGIN);
    LAlsaMixer mixer;
    ASSERT_TRUE(mixer.Open("sonetto_record"));
    // The printed capabilities show which elements were there when the count below does not match;
    // the expectations themselves go through LMixer.
    for (snd_mixer_elem_t* e : mixer.Elements())
        printf("elem %s cv%d cs%d enum%d cenum%d\n", LAlsaMixer::Name(e).c_str(),
               snd_mixer_selem_has_capture_volume(e), snd_mixer_selem_has_capture_switch(e),
               snd_mixer_selem_is_enumerated(e), snd_mixer_selem_is_enum_capture(e));
    EXPECT_EQ(LMixer::GetInputChannelCount(0), 4);
    EXPECT_EQ(LMixer::GetInputChannelName(0, 1), "Line");
}

} // namespace
} // namespace sonetto
