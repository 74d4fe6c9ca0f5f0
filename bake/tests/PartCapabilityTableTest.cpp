// The part capability table: sorted by id after Initialize, looked up by id and by name, and
// unknown ids answering code 0 and "unknown". The codes are the letters packed little-endian,
// first letter lowest, worked out with Python: int.from_bytes(b"prch", "little") = 0x68637270,
// b"spin" 0x6E697073, b"limb" 0x626D696C, b"eye" 0x00657965, b"ear" 0x00726165, b"mout"
// 0x74756F6D, b"grsp" 0x70737267, b"foot" 0x746F6F66, b"post" 0x74736F70.
#include "bake/PartCapabilityTable.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(PartCapabilityTableTest, InitializeSortsTheTableByIdAscending)
{
    PartCapabilities::Initialize();
    auto rows = PartCapabilities::Rows();
    ASSERT_EQ(rows.size(), 100u);
    for (size_t i = 1; i < rows.size(); ++i)
        EXPECT_LE(rows[i - 1].mId, rows[i].mId) << "rows " << i - 1 << " and " << i;
    // The stored order starts with "perch", which is not the smallest id.
    EXPECT_STRNE(rows[0].mpName, "perch");
}

struct sKnownRow
{
    const char* mpName;
    uint32_t mId;
    uint32_t mCode;
};

TEST(PartCapabilityTableTest, KnownRowsAreFoundByIdAndByName)
{
    const sKnownRow rows[] = {
        {"perch", 0x0551BF16u, 0x68637270u},   {"spine", 0x100F0F5Au, 0x6E697073u},
        {"limb", 0xB00F0FDFu, 0x626D696Cu},    {"eye", 0xB00F0FE9u, 0x00657965u},
        {"ear", 0xB00F0FE5u, 0x00726165u},     {"mouth", 0xB00F0FECu, 0x74756F6Du},
        {"grasper", 0xB00F0FE2u, 0x70737267u}, {"foot", 0xB00F0FEFu, 0x746F6F66u},
        {"speed", 0x11B78A70u, 0u},            {"defense", 0x11B78A71u, 0u},
        {"power", 0x11B78A72u, 0u},            {"tarnCreatureWeapon", 0x09B8969Fu, 0u},
    };
    for (const sKnownRow& row : rows)
    {
        SCOPED_TRACE(row.mpName);
        EXPECT_EQ(PartCapabilities::GetCode(row.mId), row.mCode);
        EXPECT_STREQ(PartCapabilities::GetName(row.mId), row.mpName);
        const PartCapabilities::sCapability* byName = PartCapabilities::FindByName(row.mpName);
        ASSERT_NE(byName, nullptr);
        EXPECT_EQ(byName->mId, row.mId);
        EXPECT_EQ(byName->mCode, row.mCode);
    }
}

TEST(PartCapabilityTableTest, UnknownIdsAnswerCodeZeroAndUnknown)
{
    for (uint32_t id : {0u, 1u, 0xB00F0FE0u, 0xFFFFFFFFu})
    {
        SCOPED_TRACE(id);
        EXPECT_EQ(PartCapabilities::FindById(id), nullptr);
        EXPECT_EQ(PartCapabilities::GetCode(id), 0u);
        EXPECT_STREQ(PartCapabilities::GetName(id), "unknown");
    }
    EXPECT_EQ(PartCapabilities::FindByName("Eye"), nullptr);
}

TEST(PartCapabilityTableTest, RowsWithoutAnIdKeepTheirNameAndAreFoundByName)
{
    const PartCapabilities::sCapability* pose = PartCapabilities::FindByName("pose");
    ASSERT_NE(pose, nullptr);
    EXPECT_EQ(pose->mId, 0u);
    EXPECT_EQ(pose->mCode, 0x74736F70u);
    const PartCapabilities::sCapability* gem = PartCapabilities::FindByName("tarnWeaponGem");
    ASSERT_NE(gem, nullptr);
    EXPECT_EQ(gem->mId, 0u);
    EXPECT_EQ(gem->mCode, 0u);
}

} // namespace
