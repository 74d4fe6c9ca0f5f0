/*
 * Drives a hit-mask key resolver directly and checks which keys it accepts, what it writes and how
 * long it holds the result. The fixture puts one PNG into a loose-file folder and makes a resource
 * manager with that folder and the mask factory the current one, so ResolveKey goes through real
 * loading. The test then passes hand-built type records with a pointer slot, and follows the
 * mask's reference count across EndLoad.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/AxlKernel/tests/ScratchDirectory.h"
#include "app/kernel/ResourceKeyText.h"
#include "app/resources/DatabaseDirectoryFiles.h"
#include "app/resources/ResourceManager.h"
#include "graphics/core/pixor/CodecRegistry.h"
#include "ui/controls/framework/HitMask.h"
#include "ui/controls/framework/HitMaskKeyResolver.h"
#include "ui/controls/framework/tests/TestPictures.h"

namespace Zo::AxlWin {
namespace {

using Testing::PictureBytes;

constexpr uint32_t kPNG = 0x2F7D0004u;
constexpr ResourceKey kMaskKey{0x70, kPNG, 0};

// The real resource manager with the hit-mask factory over a folder holding one picture.
class HitMaskKeyResolverTest : public ::testing::Test
{
protected:
    // The order matters: the key text functions are in place before the folder is opened, and the
    // picture is written before that too. The file name spells kMaskKey with its last member
    // first: 0, then 0x70, then kPNG.
    void SetUp() override
    {
        Pixor::RegisterBuiltInCodecs();
        mParser = GetKeyTextParser();
        mPrinter = GetKeyTextPrinter();
        SetKeyTextFunctions(&DefaultParseKeyText, &DefaultPrintKeyText);
        mpBefore = ResourceManager::Set(&mResources);
        const std::vector<uint8_t> png = PictureBytes("mask4x2.png");
        ASSERT_FALSE(png.empty());
        mScratch.WriteFile("masks/0x00000000!0x00000070.0x2F7D0004", std::string(png.begin(), png.end()));
        ASSERT_TRUE(mLoose.SetPath(mScratch.Wide("masks").c_str()));
        ASSERT_TRUE(mLoose.Init());
        ASSERT_TRUE(mLoose.Open(1, 6, false));
        ASSERT_TRUE(mResources.RegisterDatabase(true, &mLoose, 10));
        mpFactory = new HitMaskFactory;
        ASSERT_TRUE(mResources.RegisterFactory(true, mpFactory, 0));
    }

    void TearDown() override
    {
        // Undoes SetUp from the inside out. The earlier manager and key text functions are put
        // back because they are shared beyond this fixture, while mResources is destroyed with it.
        mResources.RegisterFactory(false, mpFactory, 0);
        mResources.RegisterDatabase(false, &mLoose, 0);
        mLoose.Close();
        ResourceManager::Set(mpBefore);
        SetKeyTextFunctions(mParser, mPrinter);
    }

    KeyTextParser mParser = nullptr;
    KeyTextPrinter mPrinter = nullptr;
    ResourceManager mResources;
    ResourceManager* mpBefore = nullptr;
    Zo::Test::ScratchDirectory mScratch;
    DatabaseDirectoryFiles mLoose;
    HitMaskFactory* mpFactory = nullptr;
};

// The two records differ in nothing but the interface id, so a refusal with kOtherRecord can come
// from that id alone.
const TypeRecord kMaskRecord{kRecordClass, kIID_HitMask, sizeof(IClassObject*), nullptr, 0, nullptr, nullptr, nullptr};
const TypeRecord kOtherRecord{kRecordClass, 0x12345678u, sizeof(IClassObject*), nullptr, 0, nullptr, nullptr,
                              nullptr};

TEST_F(HitMaskKeyResolverTest, ResolvesHitMaskKeysOnlyAndLetsGoAtTheEnd)
{
    HitMaskKeyResolver* resolver = HitMaskKeyResolver::Create();
    resolver->AddRef();
    IClassObject* slot = nullptr;
    struct Case
    {
        const TypeRecord* mRecord;
        uint32_t mWritten;
    };
    for (const Case& c : {Case{&kMaskRecord, kTypeImage}, Case{&kMaskRecord, kTypeTexture},
                          Case{&kOtherRecord, kTypeHitMask}})
    {
        // The slot must stay null after a refusal: the property keeps what it had.
        EXPECT_FALSE(resolver->ResolveKey(ValueRef{c.mRecord, &slot, 1}, c.mWritten, kMaskKey)) << c.mWritten;
        EXPECT_EQ(slot, nullptr);
    }
    // A key of a type no factory turns into a mask.
    EXPECT_FALSE(resolver->ResolveKey(ValueRef{&kMaskRecord, &slot, 1}, kTypeHitMask, {0x70, 0x1234u, 0}));

    ASSERT_TRUE(resolver->ResolveKey(ValueRef{&kMaskRecord, &slot, 1}, kTypeHitMask, kMaskKey));
    HitMaskResource* mask = AsHitMask(slot);
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(mask->GetSize()[0], 4);
    EXPECT_EQ(mask->GetSize()[1], 2);
    // A count of one also shows that the four refused calls before left nothing held.
    EXPECT_EQ(resolver->GetHeldCount(), 1u);

    // A property that took the mask over keeps it; the resolver lets go of its own.
    mask->AddRef();
    const int32_t before = mask->RefCount();
    EXPECT_EQ(before, 2); // the held one is the only other: unclaimed, EndLoad destroys it
    resolver->EndLoad();
    EXPECT_EQ(resolver->GetHeldCount(), 0u);
    EXPECT_EQ(mask->RefCount(), before - 1);
    // The test's own reference is the last one by now, so the mask could still be read after
    // EndLoad and goes here.
    mask->Release();
    resolver->Release();
}

} // namespace
} // namespace Zo::AxlWin
