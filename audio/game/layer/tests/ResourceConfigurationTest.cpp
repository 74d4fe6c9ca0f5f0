/*
 * Tests a configuration of typed values under 32-bit ids: how it inherits from its parents and how
 * it is read from a binary block. Plain values are looked up along the chain at the time of the
 * call, while multiplied gains and merged group lists are results that Recompute stores, so the
 * tests call it after changing what they depend on. The read tests pass hand-written bytes through
 * ReadBlock, with FindParent supplying the parent, and check both the values and what a failed
 * read leaves behind.
 */
#include "audio/game/layer/ResourceConfiguration.h"

#include "Core/AxlKernel/io/MemoryStream.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Audio;

namespace
{

constexpr uint32_t kGain = 0x25DF0108;
constexpr uint32_t kMultiply = 0x5A32A0CE;
constexpr uint32_t kGroups = 0x7CB81A35;
constexpr uint32_t kAddGroups = 0xF58CA0BE;
constexpr uint32_t kRemoveGroups = 0x14043549;

// Configurations made on the heap, each with the test's reference.
struct Made
{
    ResourceConfiguration* operator->() const { return mConfiguration; }
    ResourceConfiguration* get() const { return mConfiguration; }
    Made() : mConfiguration(new ResourceConfiguration) { mConfiguration->AddRef(); }
    // Released and not deleted, since another configuration may still hold a reference. A Made
    // must not be copied: both copies would release the one reference.
    ~Made() { mConfiguration->Release(); }
    ResourceConfiguration* mConfiguration;
};

void SetFloat(ResourceConfiguration& c, uint32_t id, float value) { c.SetValue(id, ZoVariant(value)); }
void SetBool(ResourceConfiguration& c, uint32_t id, bool value) { c.SetValue(id, ZoVariant(value)); }

// The 12 is the size of one key, three 32-bit numbers. The tests read the keys back after the
// caller's vector is gone, so the configuration cannot depend on that memory.
void SetKeys(ResourceConfiguration& c, uint32_t id, const std::vector<Zo::ResourceKey>& keys)
{
    ZoVariant value;
    value.Assign(kVariantTypeKey, kVariantFlagArray | kVariantFlagHeap, keys.data(), 12, uint32_t(keys.size()));
    c.SetValue(id, value);
}

// Copies the keys out, so the result stays valid when the configuration changes later. A missing
// list and an empty one both give an empty vector.
std::vector<Zo::ResourceKey> Keys(const ResourceConfiguration& c, uint32_t id)
{
    uint32_t count = 0;
    const Zo::ResourceKey* data = nullptr;
    if (!c.GetKeyArray(id, count, data))
        return {};
    return std::vector<Zo::ResourceKey>(data, data + count);
}

// Only the instance differs between these keys, so it alone decides their order.
Zo::ResourceKey Group(uint32_t instance) { return {instance, 0x02B9F662, 0x021407EE}; }

} // namespace

TEST(ResourceConfiguration, GainsMultiplyAlongTheChainOnlyWhenAsked)
{
    Made grandparent, parent, child;
    SetFloat(*grandparent.get(), kGain, 0.5f);
    SetFloat(*parent.get(), kGain, 0.5f);
    ASSERT_TRUE(parent->SetParent(grandparent.get()));
    ASSERT_TRUE(child->SetParent(parent.get()));
    SetBool(*child.get(), kMultiply, true);
    // The child has no gain of its own, and its flag alone brings in both ancestors: 0.5 * 0.5 =
    // 0.25.
    grandparent->Recompute(); // flows down to the child
    float gain = 0.0f;
    ASSERT_TRUE(child->GetFloat(kGain, gain));
    EXPECT_EQ(gain, 0.25f);

    SetBool(*child.get(), kMultiply, false);
    child->Recompute();
    ASSERT_TRUE(child->GetFloat(kGain, gain));
    EXPECT_EQ(gain, 0.5f) << "the parent's own value";
    EXPECT_EQ(parent->Children(), std::vector<ResourceConfiguration*>{child.get()});
}

TEST(ResourceConfiguration, AGainCachedForAChainWithoutGainIsNoValue)
{
    Made c;
    SetBool(*c.get(), kMultiply, true);
    c->Recompute();
    float gain = 0.0f;
    // True does not mean here that the chain holds a gain: the product of no gains is 1, and it
    // can be read once it is cached. HasValue tells the two apart.
    EXPECT_TRUE(c->GetFloat(kGain, gain));
    EXPECT_EQ(gain, 1.0f);
    EXPECT_FALSE(c->HasValue(kGain));
}

TEST(ResourceConfiguration, GroupListsAreInheritedAndMerged)
{
    Made parent, child;
    SetKeys(*parent.get(), kGroups, {Group(9), Group(3)});
    ASSERT_TRUE(child->SetParent(parent.get()));
    parent->Recompute();
    EXPECT_EQ(Keys(*child.get(), kGroups), (std::vector<Zo::ResourceKey>{Group(3), Group(9)}))
        << "the parent's own list, sorted in place";
    // With nothing to add or remove no merged list is stored, and the child's call reaches the
    // parent's own list.
    EXPECT_FALSE(child->HasCachedGroups());
    EXPECT_FALSE(parent->HasCachedGroups());

    // Added and removed: 3 goes, 5 comes, 9 is in both lists and appears once.
    SetKeys(*child.get(), kRemoveGroups, {Group(3)});
    SetKeys(*child.get(), kAddGroups, {Group(9), Group(5)});
    child->Recompute();
    EXPECT_TRUE(child->HasCachedGroups());
    EXPECT_EQ(Keys(*child.get(), kGroups), (std::vector<Zo::ResourceKey>{Group(5), Group(9)}));

    // Keys sort by instance, then group, then type.
    Made alone;
    SetKeys(*alone.get(), kRemoveGroups, {Group(1)});
    alone->Recompute();
    EXPECT_FALSE(alone->HasCachedGroups()) << "nothing to remove from";
    EXPECT_TRUE(Keys(*alone.get(), kGroups).empty());
    const Zo::ResourceKey a{4, 2, 7}, b{4, 1, 8}, c{4, 9, 7};
    // All three share instance 4, so group 7 puts a and c before b with group 8, and type 2 puts a
    // before c with type 9. Comparing the type before the group would put b first. The Group(1)
    // still to be removed matches none of them.
    SetKeys(*alone.get(), kAddGroups, {b, c, a});
    alone->Recompute();
    EXPECT_EQ(Keys(*alone.get(), kGroups), (std::vector<Zo::ResourceKey>{a, c, b}));
}

TEST(ResourceConfiguration, WhileRecomputingOnlyOwnValuesAreSeen)
{
    Made parent, child;
    SetFloat(*parent.get(), 0x71BC3009, 2.0f);
    SetFloat(*child.get(), 0x4A77693A, 0.1f);
    ASSERT_TRUE(child->SetParent(parent.get()));
    // While this is set the parent's values are hidden from GetFloat and CollectIds alike,
    // although the link to the parent stays.
    child->SetRecomputing(true);
    float value = 0.0f;
    EXPECT_FALSE(child->GetFloat(0x71BC3009, value));
    EXPECT_TRUE(child->GetFloat(0x4A77693A, value));
    std::set<uint32_t> ids;
    child->CollectIds(ids, true);
    EXPECT_EQ(ids, std::set<uint32_t>{0x4A77693A});
    child->SetRecomputing(false);
    EXPECT_TRUE(child->GetFloat(0x71BC3009, value));
    child->CollectIds(ids, false);
    EXPECT_EQ(ids, (std::set<uint32_t>{0x4A77693A, 0x71BC3009}));
}

TEST(ResourceConfiguration, ACycleOfParentsIsRefused)
{
    Made a, b;
    ASSERT_TRUE(b->SetParent(a.get()));
    EXPECT_FALSE(a->SetParent(b.get()));
    // A configuration cannot be its own parent either. Both refusals leave the links as they were:
    // a has no parent and still one child.
    EXPECT_FALSE(a->SetParent(a.get()));
    EXPECT_EQ(a->GetParent(), nullptr);
    EXPECT_TRUE(a->Children().size() == 1);
    ASSERT_TRUE(b->SetParent(nullptr));
    EXPECT_TRUE(a->Children().empty());
    EXPECT_EQ(a->GetReferenceCount(), 1);
}

namespace
{

// A binary block written by hand: a parent key and three records.
std::vector<uint8_t> Block()
{
    // Numbers are big-endian. The top bit of the first word says that a parent key follows, and
    // the rest is the record count. A record is an id, a 16-bit type and 16-bit flags, then the
    // value; an array puts its element count and element size before its data. The characters of
    // the text are the exception: 0x68, 0x00 is 'h' with the low byte first, although their count
    // is big-endian.
    return {
        0x80, 0x00, 0x00, 0x03,                         // parent follows, 3 records
        0x11, 0x11, 0x11, 0x11, 0x02, 0xB9, 0xF6, 0x62, // parent instance, type
        0x02, 0x14, 0x07, 0xEE,                         // parent group
        0x12, 0xD2, 0xA4, 0xD4, 0x00, 0x01, 0x00, 0x00, // "is3d": bool
        0x07,                                           // true
        0x1E, 0x4D, 0xB1, 0xEB, 0x00, 0x0D, 0x00, 0x30, // "attenuation": float array
        0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x04, // 2 elements of 4 bytes
        0x3F, 0x80, 0x00, 0x00, 0x3F, 0x00, 0x00, 0x00, // 1.0, 0.5
        0x1F, 0x6E, 0xF3, 0xD1, 0x00, 0x13, 0x00, 0x00, // "dacoutputmode": 16-bit text
        0x00, 0x00, 0x00, 0x02, 0x68, 0x00, 0xE9, 0x00, // 2 characters, "hé" as the writer held them
    };
}

struct Parents
{
    ResourceConfiguration* mParent = nullptr;
    std::vector<Zo::ResourceKey> mAsked;
};

// Read calls this with the parent key from the block. The key is recorded whether or not there is
// a parent to return. A parent is returned with a reference added for the reader; null means that
// it was not found.
ResourceConfiguration* FindParent(const Zo::ResourceKey& key, void* context)
{
    auto* parents = static_cast<Parents*>(context);
    parents->mAsked.push_back(key);
    if (parents->mParent)
        parents->mParent->AddRef();
    return parents->mParent;
}

// bytes is a local copy that ends with this call, so nothing the configuration keeps may point
// into the stream's memory.
bool ReadBlock(ResourceConfiguration& c, std::vector<uint8_t> bytes, Parents& parents)
{
    Zo::IO::MemoryStream stream(bytes.data(), uint32_t(bytes.size()), true, false);
    return c.Read(&stream, &FindParent, &parents);
}

} // namespace

TEST(ResourceConfiguration, BinaryFormReadsBackValueByValue)
{
    Made parent, c;
    Parents parents{parent.get(), {}};
    ASSERT_TRUE(ReadBlock(*c.get(), Block(), parents));
    // The list has one entry, so the parent is asked for once in a read.
    EXPECT_EQ(parents.mAsked, std::vector<Zo::ResourceKey>{Zo::ResourceKey({0x11111111, 0x02B9F662, 0x021407EE})});
    EXPECT_EQ(c->GetParent(), parent.get());
    bool is3d = false;
    EXPECT_TRUE(c->GetBool(0x12D2A4D4, is3d));
    EXPECT_TRUE(is3d);
    uint32_t count = 0;
    const float* curve = nullptr;
    ASSERT_TRUE(c->GetFloatArray(0x1E4DB1EB, count, curve));
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(curve[0], 1.0f);
    EXPECT_EQ(curve[1], 0.5f);
    std::u16string text;
    EXPECT_TRUE(c->GetString16(0x1F6EF3D1, text));
    EXPECT_EQ(text, u"h\u00e9");
    std::string utf8;
    EXPECT_TRUE(c->GetString8(0x1F6EF3D1, utf8));
    // The stored text is 16-bit and is converted for this call: U+00E9 becomes the two bytes C3
    // A9.
    EXPECT_EQ(utf8, "h\xc3\xa9");
    float wrongType = 0.0f;
    // A bool is not converted to a float; the getter fails instead.
    EXPECT_FALSE(c->GetFloat(0x12D2A4D4, wrongType));
    EXPECT_FALSE(c->GetFloat(0x1E4DB1EB, wrongType)) << "an array is no single value";
}

TEST(ResourceConfiguration, ATruncatedBlockFailsAndKeepsWhatWasRead)
{
    const std::vector<uint8_t> whole = Block();
    // The complete records end after byte 25 (the bool) and byte 49 (the float array).
    for (size_t length = 0; length < whole.size(); ++length)
    {
        Made parent, c;
        Parents parents{parent.get(), {}};
        EXPECT_FALSE(ReadBlock(*c.get(), std::vector<uint8_t>(whole.begin(), whole.begin() + length), parents))
            << length;
        // The header and parent key take 16 bytes, the bool record 8 + 1 and the float array 8 + 8
        // + 8, which gives 25 and 49. A cut exactly at 49 fails too, because the header promises 3
        // records.
        const size_t expected = length >= 49 ? 2 : length >= 25 ? 1 : 0;
        EXPECT_EQ(c->OwnValues().size(), expected) << length;
    }
    Made c;
    Parents none;
    EXPECT_FALSE(ReadBlock(*c.get(), whole, none)) << "the parent cannot be found";
}

TEST(ResourceConfiguration, BadArraysAndRepeatedIdsFailTheRead)
{
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    // A total of bytes is not enough to judge these blocks. 0x40000000 elements of 4 bytes make
    // 2^32 bytes, which is 0 in 32 bits, so the check cannot rest on a 32-bit product. Nine raw
    // elements of size 0 also ask for no bytes and have to be refused for the size itself. The
    // 1-byte floats and the indirect array have all their data present and fail for the element
    // size and for flag 0x40.
    const Case cases[] = {
        {"float array of 1-byte elements",
         {0, 0, 0, 1, 0, 0, 0, 5, 0, 13, 0, 0x30, 0, 0, 0, 4, 0, 0, 0, 1, 1, 2, 3, 4}},
        {"more elements than bytes",
         {0, 0, 0, 1, 0, 0, 0, 5, 0, 13, 0, 0x30, 0x40, 0, 0, 0, 0, 0, 0, 4, 1, 2, 3, 4}},
        {"indirect array", {0, 0, 0, 1, 0, 0, 0, 5, 0, 13, 0, 0x70, 0, 0, 0, 1, 0, 0, 0, 4, 1, 2, 3, 4}},
        {"counted object", {0, 0, 0, 1, 0, 0, 0, 5, 0, 17, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
        {"raw elements of no size", {0, 0, 0, 1, 0, 0, 0, 5, 0, 48, 0, 0x30, 0, 0, 0, 9, 0, 0, 0, 0}},
        {"text longer than the block", {0, 0, 0, 1, 0, 0, 0, 5, 0, 18, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0x41}},
        {"repeated id",
         {0, 0, 0, 2, 0, 0, 0, 5, 0, 9, 0, 0, 0, 0, 0, 1, 0, 0, 0, 5, 0, 9, 0, 0, 0, 0, 0, 2}},
    };
    for (const Case& test : cases)
    {
        Made c;
        Parents none;
        EXPECT_FALSE(ReadBlock(*c.get(), test.bytes, none)) << test.name;
        // The repeated id keeps its first record before the read fails, so one value may be left.
        EXPECT_LE(c->OwnValues().size(), 1u) << test.name;
    }
    // Out of order records are read and sorted; the first of a repeated id stays.
    Made c;
    Parents none;
    EXPECT_TRUE(ReadBlock(*c.get(), {0, 0, 0, 2, 0, 0, 0, 9, 0, 9, 0, 0, 0, 0, 0, 1, 0, 0, 0, 5, 0, 10, 0, 0, 0, 0, 0, 2},
                          none));
    int32_t nine = 0;
    uint32_t five = 0;
    EXPECT_TRUE(c->GetInt32(9, nine));
    // Type 9 in the block reads back as a signed 32-bit integer and type 10 as an unsigned one.
    EXPECT_TRUE(c->GetUInt32(5, five));
    EXPECT_EQ(nine, 1);
    EXPECT_EQ(five, 2u);
    Made repeated;
    // Index 6 is the repeated id; a case inserted before it would shift this index.
    EXPECT_FALSE(ReadBlock(*repeated.get(), cases[6].bytes, none));
    int32_t first = 0;
    EXPECT_TRUE(repeated->GetInt32(5, first));
    EXPECT_EQ(first, 1);
}

TEST(ResourceConfiguration, TextArraysAreCopiedIntoTheConfigurationThatTakesThem)
{
    // "dspchain": two 16-bit texts, "ab" and "c".
    const std::vector<uint8_t> bytes = {0, 0, 0, 1, 0x6F, 0x16, 0x62, 0x15, 0, 19, 0, 0x30, 0, 0, 0, 2, 0, 0, 0, 24,
                                        0, 0, 0, 2, 'a', 0, 'b', 0, 0, 0, 0, 1, 'c', 0};
    // Held by hand and not in a Made, so that it can be released halfway through the test.
    auto* source = new ResourceConfiguration;
    source->AddRef();
    Parents none;
    // Each text in the block is led by its own character count, so the two take 8 and 6 bytes. The
    // 24 in the element size field is therefore no step from one text to the next.
    ASSERT_TRUE(ReadBlock(*source, bytes, none));
    Made copy;
    const ZoVariant* value = nullptr;
    ASSERT_TRUE(source->FindValueConst(0x6F166215, value));
    copy->SetValue(0x6F166215, *value);
    copy->SetValue(0x00000001, *value); // and once more under another id of its own
    source->Release();                  // the source's texts are gone now

    for (const uint32_t id : {0x6F166215u, 0x00000001u})
    {
        // value still points into the released source until this call sets it again.
        ASSERT_TRUE(copy->FindValueConst(id, value));
        ASSERT_EQ(value->GetCount(), 2u);
        // The elements are std::u16string objects and not flat characters. The copy needs strings
        // of its own, and so does each of its two ids, since one can be replaced or removed while
        // the other stays.
        const auto* texts = static_cast<const std::u16string*>(value->GetDataPtr());
        EXPECT_EQ(texts[0], u"ab");
        EXPECT_EQ(texts[1], u"c");
    }
    copy->SetValue(0x6F166215, ZoVariant(1.0f)); // a text array replaced by a number
    float number = 0.0f;
    EXPECT_TRUE(copy->GetFloat(0x6F166215, number));
    copy->RemoveValue(0x00000001);
    EXPECT_FALSE(copy->HasValue(0x00000001));
}
