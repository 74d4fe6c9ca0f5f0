// The asset metadata record: bytes written against the stored layout, older versions read,
// the text bounds, the localized form's order, and the tags.

#include "sharing/metadata/AssetMetadata.h"
#include "sharing/metadata/AssetMetadataFactory.h"

#include "Core/AxlKernel/io/MemoryStream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Big-endian words and little-endian wide texts, as the record lays them out.
struct Bytes
{
    std::vector<uint8_t> mData;
    Bytes& U32(uint32_t v)
    {
        for (int shift = 24; shift >= 0; shift -= 8)
            mData.push_back(uint8_t(v >> shift));
        return *this;
    }
    Bytes& U64(uint64_t v) { return U32(uint32_t(v >> 32)).U32(uint32_t(v)); }
    Bytes& Wide(const std::u16string& text)
    {
        U32(uint32_t(text.size()));
        for (char16_t c : text)
        {
            mData.push_back(uint8_t(c & 0xFF));
            mData.push_back(uint8_t(c >> 8));
        }
        return *this;
    }
    Bytes& Narrow(const std::string& text)
    {
        U32(uint32_t(text.size()));
        mData.insert(mData.end(), text.begin(), text.end());
        return *this;
    }
};

struct Stream
{
    Stream() : mStream(new Zo::IO::MemoryStream)
    {
        mStream->AddRef();
        mStream->SetOption(Zo::IO::MemoryStream::kOptionResizable, 1.0f);
    }
    explicit Stream(std::vector<uint8_t>& bytes)
        : mStream(new Zo::IO::MemoryStream(bytes.data(), uint32_t(bytes.size()), true, false))
    {
        mStream->AddRef();
    }
    ~Stream() { mStream->Release(); }
    std::vector<uint8_t> Data() const
    {
        const auto* begin = static_cast<const uint8_t*>(mStream->GetData());
        return std::vector<uint8_t>(begin, begin + mStream->GetSize());
    }
    Zo::IO::MemoryStream* mStream;
};

struct Held
{
    Held() : m(new cAssetMetadata) { m->AddRef(); }
    ~Held() { m->Release(); }
    cAssetMetadata* operator->() const { return m; }
    cAssetMetadata* m;
};

bool Read(std::vector<uint8_t> bytes, cAssetMetadata& into)
{
    Stream in(bytes);
    return ReadAssetMetadata(in.mStream, into);
}

// The common head of a record: asset id, model key, parent key.
Bytes Head(uint32_t version)
{
    Bytes b;
    b.U32(version).U64(0x1122334455667788ull).U32(0x2B978C46).U32(0x40626200).U32(0x1234);
    b.U32(0xFFFFFFFF).U32(0xFFFFFFFF).U32(0xFFFFFFFF);
    return b;
}

TEST(AssetMetadataRecordTest, VersionThirteenIsWrittenInTheStoredOrder)
{
    Held m;
    m->mAssetId = 0x1122334455667788ull;
    m->mModelKey = {0x1234, 0x2B978C46, 0x40626200};
    m->mParentKey = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
    m->mParentAssetId = 7;
    m->mRecordValue = 9;
    m->mCreated.SetSeconds(1000);
    m->mModified.SetSeconds(2000);
    m->mAuthorId = 0x00000000FFFFFFFFull;
    m->mAuthorName = u"Unknown Author";
    m->mName = u"Grazer";
    m->mDescription = u"Eats";
    m->mFeedIds = {"feed"};
    m->mTags = {u"big", u"red"};
    m->mbIsOwnCreation = true;
    Stream out;
    ASSERT_TRUE(WriteAssetMetadata(out.mStream, *m.m));

    Bytes expect = Head(13);
    expect.U64(7).U32(9).U64(1000).U64(2000).U32(0).U64(0x00000000FFFFFFFFull);
    expect.Wide(u"Unknown Author").Wide(u"Grazer").Wide(u"Eats");
    expect.U32(1).Narrow("feed").U32(2).Wide(u"big").Wide(u"red").U32(0xFFFFFFFF);
    EXPECT_EQ(out.Data(), expect.mData);

    Held back;
    ASSERT_TRUE(Read(out.Data(), *back.m));
    EXPECT_EQ(back->mAssetId, m->mAssetId);
    EXPECT_EQ(back->mModelKey, m->mModelKey);
    EXPECT_EQ(back->mParentAssetId, 7u);
    EXPECT_EQ(back->mRecordValue, 9u);
    EXPECT_EQ(back->mModified.GetSeconds(), 2000);
    EXPECT_EQ(back->mName, u"Grazer");
    EXPECT_EQ(back->mDescription, u"Eats");
    EXPECT_EQ(back->mAuthorName, u"Unknown Author");
    EXPECT_EQ(back->mFeedIds, (std::vector<std::string>{"feed"}));
    EXPECT_EQ(back->mTags, (std::vector<std::u16string>{u"big", u"red"}));
    EXPECT_TRUE(back->mbIsOwnCreation);
}

TEST(AssetMetadataRecordTest, OlderVersionsReadTheirFields)
{
    // Version 7: no parent asset id, no value, one date, no flag.
    for (uint64_t author : {kOwnAuthorId, uint64_t(5)})
    {
        Bytes b = Head(7);
        b.U64(1234).U32(0).U64(author).Wide(u"A").Wide(u"N").Wide(u"").U32(1).Narrow("f1").U32(0);
        Held m;
        ASSERT_TRUE(Read(b.mData, *m.m));
        EXPECT_EQ(m->mParentAssetId, kNoAssetId);
        EXPECT_EQ(m->mCreated.GetSeconds(), 1234);
        EXPECT_EQ(m->mModified.GetSeconds(), 1234);
        EXPECT_EQ(m->mbIsOwnCreation, author == kOwnAuthorId);
        EXPECT_EQ(m->mFeedIds.size(), 1u);
    }
    // Version 1 carries exactly one feed id, version 0 none.
    {
        Bytes b = Head(1);
        b.U64(1).U32(0).U64(5).Wide(u"").Wide(u"N").Wide(u"").Narrow("only").U32(0);
        Held m;
        ASSERT_TRUE(Read(b.mData, *m.m));
        EXPECT_EQ(m->mFeedIds, (std::vector<std::string>{"only"}));
        Bytes zero = Head(0);
        zero.U64(1).U32(0).U64(5).Wide(u"").Wide(u"N").Wide(u"").U32(1).Wide(u"tag");
        Held z;
        ASSERT_TRUE(Read(zero.mData, *z.m));
        EXPECT_TRUE(z->mFeedIds.empty());
        EXPECT_EQ(z->mTags, (std::vector<std::u16string>{u"tag"}));
    }
    // Version 10: after the tags the flag, a count and that many skipped words.
    {
        Bytes b = Head(10);
        b.U64(3).U64(1).U64(2).U32(0).U64(5).Wide(u"").Wide(u"N").Wide(u"").U32(0).U32(0);
        b.U32(0).U32(2).U32(0xAA).U32(0xBB);
        Held m;
        ASSERT_TRUE(Read(b.mData, *m.m));
        EXPECT_EQ(m->mParentAssetId, 3u);
        EXPECT_FALSE(m->mbIsOwnCreation);
        Bytes shortList = Head(10);
        shortList.U64(3).U64(1).U64(2).U32(0).U64(5).Wide(u"").Wide(u"N").Wide(u"").U32(0).U32(0);
        shortList.U32(0).U32(2).U32(0xAA);
        Held s;
        EXPECT_FALSE(Read(shortList.mData, *s.m));
    }
}

TEST(AssetMetadataRecordTest, TextBoundsHoldOnBothSides)
{
    for (size_t length : {size_t(255), size_t(256)})
    {
        Held m;
        m->mName.assign(length, u'x');
        Stream out;
        EXPECT_EQ(WriteAssetMetadata(out.mStream, *m.m), length == 255) << length;
        Bytes b = Head(13);
        b.U64(0).U32(0).U64(1).U64(1).U32(0).U64(5).Wide(u"").Wide(std::u16string(length, u'x')).Wide(u"");
        b.U32(0).U32(0).U32(0);
        Held back;
        EXPECT_EQ(Read(b.mData, *back.m), length == 255) << length;
    }
    Held m;
    m->mDescription.assign(4096, u'd');
    Stream out;
    EXPECT_FALSE(WriteAssetMetadata(out.mStream, *m.m));
}

TEST(AssetMetadataRecordTest, CountsTheDataCannotHoldAreRefused)
{
    Bytes b = Head(13);
    b.U64(0).U32(0).U64(1).U64(1).U32(0).U64(5).Wide(u"").Wide(u"N").Wide(u"");
    b.U32(0x40000000); // feed ids
    Held m;
    EXPECT_FALSE(Read(b.mData, *m.m));
    Bytes tags = Head(13);
    tags.U64(0).U32(0).U64(1).U64(1).U32(0).U64(5).Wide(u"").Wide(u"N").Wide(u"").U32(0);
    tags.U32(1).U32(0x7FFFFFFF); // one tag of more units than follow
    Held t;
    EXPECT_FALSE(Read(tags.mData, *t.m));
}

TEST(AssetMetadataRecordTest, TheLocalizedFormWritesTableAuthorNameDescription)
{
    Held m;
    const AssetMetadataTextReference reference{0x10, 0x20, 0x30, 0x40};
    Stream out;
    ASSERT_TRUE(WriteAssetMetadata(out.mStream, *m.m, &reference));
    Bytes expect;
    expect.U32(13).U64(kNoAssetId).U32(0).U32(0).U32(0).U32(0xFFFFFFFF).U32(0xFFFFFFFF).U32(0xFFFFFFFF);
    expect.U64(kNoAssetId).U32(0).U64(0).U64(0).U32(0xFFFFFFFF).U32(0x10).U32(0x40).U32(0x20).U32(0x30);
    expect.U32(0).U32(0).U32(0xFFFFFFFF);
    EXPECT_EQ(out.Data(), expect.mData);
    // Without a string table the author cannot be looked up: the record does not load.
    Held back;
    EXPECT_FALSE(Read(out.Data(), *back.m));
}

TEST(AssetMetadataRecordTest, TagsAreSplitTrimmedAndLowerCased)
{
    Held m;
    m->SetTags(u" Big ,\tRED\t,, ,x y");
    EXPECT_EQ(m->mTags, (std::vector<std::u16string>{u"big", u"red", u"x y"}));
    std::u16string text = u">";
    EXPECT_FALSE(m->GetTagsText(text));
    EXPECT_EQ(text, u">big,red,x y");
    Held none;
    std::u16string empty;
    EXPECT_TRUE(none->GetTagsText(empty));
}

TEST(AssetMetadataRecordTest, ANewCreationTakesTheModelsKeyAndClipsItsTexts)
{
    Held m;
    m->mFeedIds = {"old"};
    const Zo::ResourceKey model{0x77, 0x1A99B06B, 0x40626200};
    const Zo::ResourceKey parent{0x66, 0x2B978C46, 0x40626200};
    ASSERT_TRUE(m->InitNewCreation(model, std::u16string(300, u'n'), u"d", u"A,b", parent));
    EXPECT_EQ(m->GetResourceKey(), (Zo::ResourceKey{0x77, kAssetMetadataType, 0x40626200}));
    EXPECT_EQ(m->mModelKey, model);
    EXPECT_EQ(m->mParentKey, parent);
    EXPECT_EQ(m->mName.size(), 255u);
    EXPECT_EQ(m->mAuthorName, u"Unknown Author");
    EXPECT_EQ(m->mAuthorId, 0x00000000FFFFFFFFull);
    EXPECT_EQ(m->mAssetId, kNoAssetId);
    EXPECT_TRUE(m->mFeedIds.empty());
    EXPECT_EQ(m->mTags, (std::vector<std::u16string>{u"a", u"b"}));
    EXPECT_GT(m->mCreated.GetSeconds(), 0);
    EXPECT_EQ(m->mModified.GetSeconds(), m->mCreated.GetSeconds());
    m->SetTexts(u"New", u"Desc", nullptr, nullptr, 0, 0);
    EXPECT_EQ(m->mName, u"New");
    EXPECT_EQ(m->mTags.size(), 2u); // no tag text: the tags stay
    EXPECT_EQ(m->mAuthorId, 0x00000000FFFFFFFFull);
}

} // namespace
