// The effect registry: one row per effect command, and the batch blocks its parameters make.
#include <gtest/gtest.h>

#include <set>

#include "effects/LEffectTable.h"
#include "effects/PointList.h"

namespace sonetto {
namespace {

TEST(EffectTable, EveryEffectHasOneRowWithItsNames) {
    std::set<int> commands;
    for (const LEffect& effect : AllEffects()) {
        // insert reports whether the command was new, so a second row with the same number fails
        // here.
        EXPECT_TRUE(commands.insert(effect.command).second) << effect.command;
        EXPECT_FALSE(effect.undoName.empty()) << effect.command;
        // The addresses are compared, so the lookup has to hand out the table's own row and not a
        // copy.
        EXPECT_EQ(FindEffect(effect.command), &effect);
        // Template and title go together: a row has both or neither.
        EXPECT_EQ(effect.dialogTemplate != 0, !effect.dialogTitle.empty()) << effect.command;
        for (const LEffectParameter& parameter : effect.parameters)
            EXPECT_TRUE(parameter.defaultValue >= parameter.minimum &&
                        parameter.defaultValue <= parameter.maximum)
                << parameter.key;
    }
    EXPECT_EQ(FindEffect(4003), nullptr) << "the equalizer has no row yet";
    EXPECT_EQ(EffectOf(4001).undoName, "Amplify");
    EXPECT_TRUE(EffectOf(4001).progressTitle.empty()) << "a segment-list change";
    EXPECT_EQ(EffectOf(4017).undoName, "DC Offset Correction");
    EXPECT_TRUE(EffectOf(4022).stereoOnly);
}

TEST(EffectTable, BlocksHoldTheParametersLittleEndianWithinTheirRanges) {
    const LEffect& amplify = EffectOf(4001);
    ASSERT_EQ(BlockSize(amplify), 2u);
    std::vector<int32_t> values;
    // 0xC8 0x00 is 200 with the low byte first; the third byte lies beyond the 2-byte block and is
    // passed over.
    EXPECT_TRUE(ReadBlock(amplify, std::vector<uint8_t>{0xC8, 0x00, 0xFF}, values));
    EXPECT_EQ(values, std::vector<int32_t>{200}) << "the first bytes are the values";
    EXPECT_TRUE(ReadBlock(amplify, std::vector<uint8_t>{0x10, 0x27}, values));
    EXPECT_EQ(values, std::vector<int32_t>{400}) << "10000 % is limited to what the dialog takes";
    // The value is read as signed: 0xFFFF is -1 and is raised to the minimum of 0. Read as 65535
    // it would have become 400.
    EXPECT_TRUE(ReadBlock(amplify, std::vector<uint8_t>{0xFF, 0xFF}, values));
    EXPECT_EQ(values, std::vector<int32_t>{0}) << "-1 %";
    EXPECT_FALSE(ReadBlock(amplify, std::vector<uint8_t>{0xC8}, values))
        << "a short block: the stored values apply";
    // 300 is 0x012C, so 0x2C comes first.
    EXPECT_EQ(WriteBlock(amplify, std::vector<int32_t>{300}), (std::vector<uint8_t>{0x2C, 0x01}));
    EXPECT_EQ(WriteBlock(amplify, std::vector<int32_t>{}), (std::vector<uint8_t>{100, 0}))
        << "a missing value is its default";

    // The same limits hold for plain values without a block: 150 comes down to the maximum of 100,
    // -3 comes up to the minimum of 0.
    EXPECT_EQ(ClampValues(EffectOf(4002), std::vector<int32_t>{150}), std::vector<int32_t>{100});
    EXPECT_EQ(ClampValues(EffectOf(4022), std::vector<int32_t>{-3}), std::vector<int32_t>{0});
    EXPECT_EQ(DefaultValues(EffectOf(4022)), std::vector<int32_t>{50});
    EXPECT_EQ(BlockSize(EffectOf(4008)), PointList::kBlockBytes) << "the envelope's curve block";
    EXPECT_EQ(BlockSize(EffectOf(4006)), 0u);
}

} // namespace
} // namespace sonetto
