/*
 * Checks the table of built-in codecs and the registry that a System fills from it. The first
 * tests hold the table's tags to a fixed order and look each one up by tag. The last registers the
 * table and compares record addresses, since the registry must hand back the table's own records
 * and not equal ones.
 */
#include "CodecTestSupport.h"

#include "audio/middleware/codecs/DecoderInstance.h"
#include "audio/middleware/core/DecoderRegistry.h"
#include "audio/middleware/core/System.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace tz::audio::codecs {
namespace {

std::string TagText(uint32_t tag)
{
    return {char(tag >> 24), char(tag >> 16), char(tag >> 8), char(tag)};
}

TEST(CodecTable, ItsRecordsComeInTheRegistrationOrder)
{
    const std::vector<std::string> order = {"ZL31", "L32P", "L32S", "ZL30", "MP30", "P6B0", "P6L0",
                                            "P2B0", "P2L0", "P8S0", "P8U0", "Xas0", "Xas1"};
    uint32_t count = 0;
    CodecRecord* const* table = GetCodecTable(&count);
    std::vector<size_t> positions;
    for (uint32_t i = 0; i < count; ++i) {
        const auto at = std::find(order.begin(), order.end(), TagText(table[i]->mTag));
        ASSERT_NE(at, order.end()) << TagText(table[i]->mTag);
        positions.push_back(size_t(at - order.begin()));
    }
    // Sorted positions alone would also pass with a codec absent from the table, so the loop below
    // looks up every expected tag.
    EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));
    for (const char* tag : {"ZL31", "L32P", "L32S", "ZL30", "MP30", "P6B0", "P6L0", "P2B0", "P2L0", "P8S0", "P8U0", "Xas0", "Xas1"})
        EXPECT_NE(FindBuiltInCodec(test::TagOf(tag)), nullptr) << tag;
}

// The first character lands in the top byte: 'X' is 0x58, 'a' 0x61, 's' 0x73 and '1' 0x31.
TEST(CodecTable, TagsPackBigEndian) { EXPECT_EQ(MakeTag("Xas1"), 0x58617331u); }

TEST(CodecTable, RegisterAllDecodersFillsTheRegistryAndASecondAddKeepsTheFirst)
{
    test::CodecHarness harness;
    ASSERT_TRUE(harness.System()->RegisterAllDecoders());
    core::DecoderRegistry* registry = harness.System()->GetDecoderRegistry();
    uint32_t count = 0;
    CodecRecord* const* table = GetCodecTable(&count);
    EXPECT_EQ(registry->GetCount(), count);
    for (uint32_t i = 0; i < count; ++i)
        EXPECT_EQ(registry->Find(table[i]->mTag), table[i]);
    EXPECT_EQ(registry->Find(MakeTag("ZZZZ")), nullptr);

    // The copy has the tag of table[0] but another address, so the pointer Add returns shows which
    // of the two is kept. The copy also took over the link in mpNext, which is cleared before it
    // is offered.
    CodecRecord impostor = *table[0];
    impostor.mpNext = nullptr;
    EXPECT_EQ(registry->Add(&impostor), table[0]);
    EXPECT_EQ(registry->GetCount(), count);
    ASSERT_TRUE(harness.System()->RegisterAllDecoders());
    EXPECT_EQ(registry->GetCount(), count);
}

} // namespace
} // namespace tz::audio::codecs
