/*
 * Checks the stored form of a property description: a big-endian entry count, then for each entry
 * a kind word followed by a value or, for kind 21, by a counted list of material ids. The same
 * bytes, kTwoEntries, are compared with what Write produces and fed to Read, which holds both
 * directions to one layout. Input that breaks the form must be refused without touching the
 * entries already held.
 */
#include "app/kernel/PropertyDescription.h"

#include "StreamBytes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Entries: kind 3 holding the int32 42, kind 21 holding the ids 7 and 9.
const Bytes kTwoEntries = {
    0, 0, 0, 2,                   // entry count
    0, 0, 0, 3,                   // kind 3
    0x00, 0x09, 0, 0, 0, 0, 0, 42, // int32 (type 9, flags 0), 42
    0, 0, 0, 21,                  // kind 21
    0, 0, 0, 2, 0, 0, 0, 7, 0, 0, 0, 9, // two ids
};

// A counted object that records whether it is still held.
class cCountedProbe final : public Zo::tCounted<Zo::COM::IRefCount>
{
public:
    // Keeps a reference to the test's own flag, which must outlive the probe because the
    // destructor writes to it.
    explicit cCountedProbe(bool& alive) : mAlive(alive) { mAlive = true; }

private:
    // Private, so a probe cannot live on the stack and goes only with its last reference.
    ~cCountedProbe() override { mAlive = false; }
    bool& mAlive;
};

// Hands back the description even when reading failed, so a caller has to look at ok before using
// the entries.
zostl::intrusive_ptr<cPropertyDescription> Read(const Bytes& bytes, bool& ok)
{
    zostl::intrusive_ptr<cPropertyDescription> description(new cPropertyDescription);
    Zo::IO::MemoryStream stream;
    KernelTest::Fill(stream, bytes);
    ok = description->Read(&stream);
    return description;
}

} // namespace

TEST(PropertyDescription, WritesEntriesBigEndianWithTheirKinds)
{
    zostl::intrusive_ptr<cPropertyDescription> description(new cPropertyDescription);
    description->mEntries.resize(2);
    description->mEntries[0].mKind = 3;
    description->mEntries[0].mValue = ZoVariant(int32_t(42));
    description->mEntries[1].mKind = cPropertyDescription::kKindMaterialReferences;
    description->mEntries[1].mMaterialIds = {7, 9};
    bool alive = false;
    description->mEntries[1].mContainer = new cCountedProbe(alive); // not stored

    Zo::IO::MemoryStream stream;
    KernelTest::Fill(stream, {});
    ASSERT_TRUE(description->Write(&stream));
    EXPECT_EQ(KernelTest::Bytes(stream), kTwoEntries);

    // Nothing but the entry holds the probe, so the flag turns false only if destroying the
    // description also releases its entries' containers.
    description.reset();
    EXPECT_FALSE(alive) << "the entry's container goes with the description";
}

TEST(PropertyDescription, ReadsWhatItWritesByteForByte)
{
    bool ok = false;
    auto description = Read(kTwoEntries, ok);
    ASSERT_TRUE(ok);
    ASSERT_EQ(description->mEntries.size(), 2u);
    EXPECT_EQ(description->mEntries[0].mKind, 3u);
    EXPECT_EQ(description->mEntries[0].mValue.GetType(), kVariantTypeInt32);
    EXPECT_EQ(*static_cast<const int32_t*>(description->mEntries[0].mValue.GetDataPtr()), 42);
    EXPECT_EQ(description->mEntries[1].mKind, 21u);
    EXPECT_EQ(description->mEntries[1].mMaterialIds, (std::vector<uint32_t>{7, 9}));
    EXPECT_EQ(description->mEntries[1].mContainer, nullptr);

    Zo::IO::MemoryStream out;
    KernelTest::Fill(out, {});
    ASSERT_TRUE(description->Write(&out));
    EXPECT_EQ(KernelTest::Bytes(out), kTwoEntries);
}

TEST(PropertyDescription, RefusesBrokenFormsAndKeepsItsEntries)
{
    // Both count cases promise more than the bytes left can hold: 0x10000000 entries with 8 bytes
    // to go, and 0x40000000 ids with 4. At four bytes an id, the latter comes to 2^32, which wraps
    // to 0 in 32 bits, so a check that multiplies in 32 bits would let it pass.
    const struct
    {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"empty stream", {}},
        {"entry count beyond the bytes left", {0x10, 0, 0, 0, 0, 0, 0, 3, 0x00, 0x09, 0, 0}},
        {"id count beyond the bytes left", {0, 0, 0, 1, 0, 0, 0, 21, 0x40, 0, 0, 0, 0, 0, 0, 7}},
        {"ends inside an id", {0, 0, 0, 1, 0, 0, 0, 21, 0, 0, 0, 2, 0, 0, 0, 7, 0, 0}},
        {"ends inside a value", {0, 0, 0, 1, 0, 0, 0, 3, 0x00, 0x09, 0, 0, 0, 0}},
        {"a counted reference has no stored form", {0, 0, 0, 1, 0, 0, 0, 3, 0x00, 0x11, 0, 0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        zostl::intrusive_ptr<cPropertyDescription> description(new cPropertyDescription);
        // A marker of kind 5, which none of the inputs contains. Finding it alone afterwards shows
        // that the failed Read neither added to the old entries nor replaced them.
        description->mEntries.resize(1);
        description->mEntries[0].mKind = 5;
        Zo::IO::MemoryStream stream;
        KernelTest::Fill(stream, c.bytes);
        EXPECT_FALSE(description->Read(&stream)) << c.name;
        ASSERT_EQ(description->mEntries.size(), 1u) << c.name;
        EXPECT_EQ(description->mEntries[0].mKind, 5u) << c.name;
    }
}

TEST(PropertyDescription, AnEmptyDescriptionIsOneWord)
{
    bool ok = false;
    auto description = Read({0, 0, 0, 0}, ok);
    ASSERT_TRUE(ok);
    EXPECT_TRUE(description->mEntries.empty());
}
