/*
 * Checks that a movie is opened as a resource found by a hash of its base name, whatever folder or
 * extension the path carries, and that the opened file keeps its position within its bytes. The
 * name tests call the free functions directly. The fixture tests put records in a database
 * registered with a resource manager, and the opener reaches them through that manager. Records
 * must be added before the open that looks for them, and an opened file belongs to the caller, who
 * releases it.
 */
#include "ui/flash/host/FlashFileOpener.h"
#include "ui/flash/host/SwfFactory.h"
#include "ui/flash/host/SwfResource.h"
#include "ui/flash/host/tests/support/MovieDatabase.h"

#include "app/resources/ResourceManager.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// FNV-1 of the lower-cased base names, worked out by a script.
constexpr uint32_t kContainer = 0xDA55C55E;   // "container"
constexpr uint32_t kHudMessages = 0xE99A7193; // "hud_messages"

class FlashFileOpenerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mManager.Initialize());
        // This reference is the fixture's own. The last line of TearDown gives it back, so the
        // factory is still alive while it is unregistered and while the manager shuts down.
        mFactory->AddRef();
        ASSERT_TRUE(mManager.RegisterFactory(true, mFactory, 0));
        ASSERT_TRUE(mManager.RegisterDatabase(true, &mDatabase, 0));
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp. The database is a member declared after the
        // manager and so is destroyed before it, which is why it must be unregistered here.
        mManager.RegisterDatabase(false, &mDatabase, 0);
        mManager.RegisterFactory(false, mFactory, 0);
        mManager.Shutdown();
        mFactory->Release();
    }
    std::string ReadAll(FlashKit::IFile* file)
    {
        std::string bytes(size_t(file->GetLength()), '\0');
        // EXPECT rather than ASSERT, because GoogleTest's fatal assertions cannot be used in a
        // function that returns a value. The read starts at the current position, so this needs a
        // freshly opened file.
        EXPECT_EQ(file->Read(bytes.data(), int32_t(bytes.size())), int32_t(bytes.size()));
        return bytes;
    }

    ResourceManager mManager;
    cSwfFactory* mFactory = new cSwfFactory;
    cMovieDatabase mDatabase;
    // Holds the manager's address, so it is declared after the manager and destroyed before it.
    cFlashFileOpener mOpener{&mManager};
};

TEST(FlashBaseNameTest, FoldersAndTheLastExtensionGo)
{
    // The folder ends at the last separator: "a/b:c\d.e.f" leaves "d.e.f", and dropping the last
    // extension leaves "d.e". Letter case is kept at this stage, and a path that ends in a
    // separator gives an empty name.
    const std::pair<const char*, const char*> kCases[] = {
        {"HUD_Messages.swf", "HUD_Messages"},
        {"data:\\UI\\Scaleform\\Packed\\Container.gfx", "Container"},
        {"a/b:c\\d.e.f", "d.e"},
        {"noext", "noext"},
        {"folder/", ""},
        {"", ""},
    };
    for (const auto& [in, out] : kCases)
        EXPECT_EQ(FlashBaseName(in), out) << in;
    EXPECT_EQ(FlashMovieInstance("data:\\UI\\Scaleform\\Packed\\Container.gfx"), kContainer);
    // Upper case hashes like lower case, so the folding happens on the way to the hash and not in
    // the base name.
    EXPECT_EQ(FlashMovieInstance("HUD_MESSAGES.SWF"), kHudMessages);
}

TEST(FlashBaseNameTest, ALongNameIsCutBeforeHashing)
{
    // 600 characters: 507 "a", ".swf" up to the 511th, then "/" and 88 "z". Cut at 511 the
    // base name is the 507 "a" (FNV-1 worked out by a script); uncut it would be the "z".
    const std::string name = std::string(507, 'a') + ".swf" + "/" + std::string(88, 'z');
    ASSERT_EQ(name.size(), 600u);
    EXPECT_EQ(FlashMovieInstance(name.c_str()), 0xF38E9498u);
}

TEST_F(FlashFileOpenerTest, MoviesAreFoundByBaseNameInEitherType)
{
    // Both records share one instance and differ in type, so the bytes read back tell which type
    // was tried first.
    mDatabase.Add(Zo::ResourceKey{kContainer, kFlashTypeGfx, 0}, {'g', 'f', 'x'});
    mDatabase.Add(Zo::ResourceKey{kContainer, kFlashTypeSwf, 0}, {'s', 'w', 'f'});
    mDatabase.Add(Zo::ResourceKey{kHudMessages, kFlashTypeSwf, 0}, {'h', 'u', 'd'});

    FlashKit::IFile* file = mOpener.OpenFile("data:\\UI\\Scaleform\\Packed\\Container.gfx", FlashKit::kFileOpenRead);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(ReadAll(file), "gfx");
    file->Release();
    // Another folder, the same base name: the same record.
    file = mOpener.OpenFile("elsewhere/container.swf", FlashKit::kFileOpenRead);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(ReadAll(file), "gfx");
    file->Release();
    // Unpacked movies preferred: "swf" first.
    mOpener.SetPreferUnpacked(true);
    file = mOpener.OpenFile("Container.gfx", FlashKit::kFileOpenRead);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(ReadAll(file), "swf");
    file->Release();
    mOpener.SetPreferUnpacked(false);
    // Only "swf" exists: found second.
    file = mOpener.OpenFile("HUD_Messages.swf", FlashKit::kFileOpenRead | 2);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(ReadAll(file), "hud");
    file->Release();

    // The same name opened just above with the read flag set, so the refusal comes from the mode
    // and not from a missing record.
    EXPECT_EQ(mOpener.OpenFile("HUD_Messages.swf", 2), nullptr);
    EXPECT_EQ(mOpener.OpenFile("Missing.swf", FlashKit::kFileOpenRead), nullptr);
    EXPECT_EQ(mOpener.OpenFile(nullptr, FlashKit::kFileOpenRead), nullptr);
}

TEST_F(FlashFileOpenerTest, ReadsSkipsAndSeeksStayInsideTheFile)
{
    // Each byte equals its own position, so a byte that was read shows where the read began: 3
    // read and 4 skipped put the next read at 7.
    mDatabase.Add(Zo::ResourceKey{kHudMessages, kFlashTypeGfx, 0}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    FlashKit::IFile* file = mOpener.OpenFile("HUD_Messages", FlashKit::kFileOpenRead);
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(file->IsOpen());
    EXPECT_EQ(file->GetLength(), 10);
    EXPECT_EQ(file->GetLength64(), 10);
    uint8_t buffer[16] = {};
    EXPECT_EQ(file->Read(buffer, 3), 3);
    EXPECT_EQ(buffer[2], 2);
    EXPECT_EQ(file->Tell(), 3);
    EXPECT_EQ(file->SkipBytes(4), 4);
    EXPECT_EQ(file->BytesAvailable(), 3);
    // Asks for 16 with 3 left: the count is cut to what remains, and at the end both reads and
    // skips return 0.
    EXPECT_EQ(file->Read(buffer, 16), 3);
    EXPECT_EQ(buffer[0], 7);
    EXPECT_EQ(file->Read(buffer, 16), 0);
    EXPECT_EQ(file->SkipBytes(5), 0);

    // Offsets from the end count backwards: 3 gives 10 - 3 = 7, while -3 would give 13 and is held
    // at 10. The last two rows would overflow 32-bit arithmetic and must still land on 10.
    const struct
    {
        int32_t mFrom, mOffset, mOrigin, mTo;
    } kSeeks[] = {
        {0, 4, FlashKit::kSeekStart, 4},    {0, -4, FlashKit::kSeekStart, 0},    {0, 40, FlashKit::kSeekStart, 10},
        {5, 2, FlashKit::kSeekCurrent, 7},  {5, -9, FlashKit::kSeekCurrent, 0},  {5, 9, FlashKit::kSeekCurrent, 10},
        {5, 3, FlashKit::kSeekEnd, 7},      {5, 11, FlashKit::kSeekEnd, 0},      {5, -3, FlashKit::kSeekEnd, 10},
        {5, 0x7FFFFFFF, FlashKit::kSeekCurrent, 10}, {5, int32_t(0x80000000), FlashKit::kSeekEnd, 10},
    };
    for (const auto& s : kSeeks)
    {
        file->Seek(s.mFrom, FlashKit::kSeekStart);
        EXPECT_EQ(file->Seek(s.mOffset, s.mOrigin), s.mTo) << s.mFrom << " " << s.mOffset << " " << s.mOrigin;
        EXPECT_EQ(file->Tell(), s.mTo);
    }
    // Closing does not destroy the object: it still answers, with zero length and empty reads,
    // until Release. A second Close reports false.
    EXPECT_TRUE(file->Close());
    EXPECT_FALSE(file->IsOpen());
    EXPECT_FALSE(file->Close());
    EXPECT_EQ(file->Read(buffer, 4), 0);
    EXPECT_EQ(file->GetLength(), 0);
    file->Release();
}

} // namespace
