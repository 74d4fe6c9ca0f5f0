/*
 * Builds map records byte by byte, reads them into MapDescription objects and checks the fields,
 * the bytes written back and the failure of truncated input. The last test takes the hooks from
 * entry 0 of the resource-description table and runs them against a fake map source reached
 * through MapSourceSlot.
 */
#include "effects/resources/MapDescription.h"

#include "effects/ComponentRegistry.h"
#include "effects/tests/support/FakeMapSource.h"

#include "Core/AxlKernel/io/MemoryStream.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <vector>

using namespace Plexa;

namespace
{

// Mirrors the byte orders of the stored record: integers have the high byte first, raw floats the
// low byte first.
struct Bytes
{
    std::vector<uint8_t> mData;
    void U8(uint8_t v) { mData.push_back(v); }
    void U32(uint32_t v)
    {
        // The shift is signed because the loop ends when it drops below zero; 0x11 gives 00 00 00
        // 11.
        for (int s = 24; s >= 0; s -= 8)
            U8(uint8_t(v >> s));
    }
    void U64(uint64_t v) { U32(uint32_t(v >> 32)), U32(uint32_t(v)); }
    // For example, -2.0f is 0xC0000000 and gives 00 00 00 C0.
    void RawFloat(float f)
    {
        const uint32_t v = std::bit_cast<uint32_t>(f);
        for (int s = 0; s < 32; s += 8)
            U8(uint8_t(v >> s));
    }
};

// A combination record: id 0x11, the given flags, type 6, image 0x22, bounds -2, -3, 4, 5,
// channel 1, operation 6, inputs 0x100 to 0x103, constants i + k / 4.
Bytes Record(uint32_t flags, uint8_t type = 6)
{
    Bytes b;
    b.U64(0x11);
    b.U32(flags);
    b.U8(type);
    b.U64(0x22);
    for (float f : {-2.0f, -3.0f, 4.0f, 5.0f})
        b.RawFloat(f);
    b.U8(1);
    b.U8(6);
    for (uint64_t id = 0x100; id < 0x104; ++id)
        b.U64(id);
    // Quarters are exact in binary, so the tests can compare without a tolerance: input 2,
    // component 3 is 2 + 3 / 4 = 2.75.
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 4; ++k)
            b.RawFloat(float(i) + float(k) / 4.0f);
    return b;
}

// The caller owns the description returned and must release it. By default the whole record must
// be consumed, which holds for types 0 and 9 too, so the layout does not depend on the type. The
// cast drops const only because the stream takes a writable pointer.
MapDescription* Read(const std::vector<uint8_t>& bytes, bool wantAll = true)
{
    Zo::IO::MemoryStream stream(const_cast<uint8_t*>(bytes.data()), uint32_t(bytes.size()), true, false);
    cStreamReader in(stream);
    cDescription* d = ReadMapDescription(in, 0);
    if (wantAll && d) {
        EXPECT_EQ(in.Left(), 0u);
    }
    return static_cast<MapDescription*>(d);
}

} // namespace

TEST(MapDescription, ReadsEveryFieldAndKeepsTheLowTenFlagBits)
{
    MapDescription* map = Read(Record(0xFFFFFFFFu).mData);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->mMapId, 0x11u);
    EXPECT_EQ(map->GetResourceId(), 0x11u);
    EXPECT_EQ(map->mFlags, 0x3FFu);
    EXPECT_EQ(map->mMapType, 6u);
    EXPECT_EQ(map->mImageId, 0x22u);
    EXPECT_EQ(map->mBounds[0], -2.0f);
    EXPECT_EQ(map->mBounds[3], 5.0f);
    EXPECT_EQ(map->mChannel, 1);
    EXPECT_EQ(map->mOperation, 6);
    EXPECT_EQ(map->mInputIds[3], 0x103u);
    EXPECT_EQ(map->mInputConstants[2][3], 2.75f);
    map->Release();
}

TEST(MapDescription, WriterWritesWhatWasRead)
{
    // 0x2C5 lies within the ten bits that are kept, so masking changes nothing and the bytes can
    // match.
    const Bytes b = Record(0x2C5);
    MapDescription* map = Read(b.mData);
    ASSERT_NE(map, nullptr);
    std::vector<uint8_t> out(b.mData.size() + 8);
    Zo::IO::MemoryStream stream(out.data(), uint32_t(out.size()), true, false);
    cStreamWriter writer(&stream);
    EXPECT_TRUE(WriteMapDescription(*map, writer));
    out.resize(b.mData.size());
    EXPECT_EQ(out, b.mData);
    map->Release();
}

TEST(MapDescription, EveryShortRecordFails)
{
    const Bytes b = Record(0);
    // The full record is 135 bytes, so every length from 0 to 134 is tried, with cuts inside
    // fields as well as between them.
    for (size_t n = 0; n < b.mData.size(); ++n) {
        std::vector<uint8_t> cut(b.mData.begin(), b.mData.begin() + long(n));
        EXPECT_EQ(Read(cut, false), nullptr) << n;
    }
}

TEST(MapDescription, HooksRegisterTheMapUnderItsIdAndWithdrawIt)
{
    RegisterMapDescriptionType();
    const ResourceDescriptionTypeRegistration& entry = ResourceDescriptionTypes()[0];
    EXPECT_EQ(entry.readDescription, &ReadMapDescription);
    EXPECT_EQ(entry.minVersion, 0u);
    EXPECT_EQ(entry.maxVersion, 0u);

    // A lambda without captures is needed to convert to the slot's function pointer, so the fake
    // is reached through a static pointer.
    static PlexaTest::cFakeMapSource* source = nullptr;
    PlexaTest::cFakeMapSource fake;
    source = &fake;
    MapSourceSlot() = [](cEffectsManager*) -> IMapSource* { return source; };
    MapDescription* map = Read(Record(0, 0).mData); // the test pattern
    ASSERT_NE(map, nullptr);
    entry.createHook(map, nullptr);
    ASSERT_EQ(fake.mRegistered.size(), 1u);
    EXPECT_EQ(fake.mRegistered[0].first, 0x11u);
    EXPECT_NE(fake.mRegistered[0].second, nullptr);
    // Withdrawing shows up as a second registration under the same id with a null map.
    entry.releaseHook(map, nullptr);
    ASSERT_EQ(fake.mRegistered.size(), 2u);
    EXPECT_EQ(fake.mRegistered[1].second, nullptr);
    map->Release();

    MapDescription* unknown = Read(Record(0, 9).mData);
    entry.createHook(unknown, nullptr);
    EXPECT_EQ(fake.mRegistered.size(), 2u); // type 9 makes nothing
    unknown->Release();
    // The slot outlives this test but the fake does not, so it has to be cleared here.
    MapSourceSlot() = nullptr;
}
