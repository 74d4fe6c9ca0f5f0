#include "Core/AxlKernel/io/BigFileStream.h"

#include "Core/AxlKernel/io/FileStream.h"
#include "Core/AxlKernel/tests/ScratchDirectory.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace Zo::IO;
namespace fs = std::filesystem;

namespace {

constexpr uint64_t kPart = 16; // small parts keep the files tiny

std::unique_ptr<BigFileStream> MakeStream(const Zo::Test::ScratchDirectory& dir, const std::string& name)
{
    auto stream = std::make_unique<BigFileStream>((dir / name).c_str());
    EXPECT_TRUE(stream->SetPartSize(kPart));
    return stream;
}

} // namespace

TEST(BigFileStreamTest, PartNames)
{
    BigFileStream withExtension("/d/data.bin");
    EXPECT_EQ(withExtension.PartPath(0), u"/d/data.bin");
    EXPECT_EQ(withExtension.PartPath(2), u"/d/data.002.bin");
    BigFileStream without("/d.x/data");
    EXPECT_EQ(without.PartPath(2), u"/d.x/data.002");
    char16_t buffer[8];
    EXPECT_EQ(without.GetPartPath(buffer, 8, 1), 13u);
    EXPECT_EQ(buffer[0], 0); // does not fit: no cut name
}

TEST(BigFileStreamTest, PathSplitCases)
{
    struct cCase
    {
        const char16_t* mPath;
        uint32_t mPart;
        const char16_t* mName;
    } const cases[] = {
        {u"data\\world.pkg", 1, u"data\\world.001.pkg"},
        {u"data.old\\world", 1, u"data.old\\world.001"},
        {u"name.", 2, u"name.002."},
        {u".cfg", 1, u".001.cfg"},
    };
    for (const cCase& c : cases) {
        BigFileStream stream;
        ASSERT_TRUE(stream.SetPath(c.mPath));
        EXPECT_EQ(stream.PartPath(c.mPart), c.mName);
    }
}

TEST(BigFileStreamTest, A256CharacterPathIsEmptiedAndKeepsTheLastSplit)
{
    BigFileStream stream;
    const std::u16string fits = std::u16string(251, u'a') + u".pkg"; // 255 characters
    ASSERT_TRUE(stream.SetPath(fits.c_str()));
    EXPECT_EQ(stream.PartPath(1), std::u16string(251, u'a') + u".001.pkg");
    const std::u16string tooLong = std::u16string(252, u'b') + u".dat"; // 256 characters
    ASSERT_TRUE(stream.SetPath(tooLong.c_str()));
    EXPECT_EQ(stream.PartPath(0), u"");
    // Base name and extension are those of the previous path.
    EXPECT_EQ(stream.PartPath(1), std::u16string(251, u'a') + u".001.pkg");
}

TEST(BigFileStreamTest, WritesAcrossPartsAndReadsBack)
{
    Zo::Test::ScratchDirectory dir;
    auto stream = MakeStream(dir, "big.dat");
    ASSERT_TRUE(stream->Open(kAccessFlagReadWrite, kDispositionCreateAlways, kShareRead, 0));
    std::string data;
    for (int i = 0; i < 40; ++i) // two and a half parts
        data.push_back(char('A' + i % 26));
    ASSERT_TRUE(stream->Write(data.data(), uint32_t(data.size())));
    EXPECT_EQ(stream->GetSize(), 40u);
    EXPECT_EQ(stream->GetPartCount(), 3u);
    stream->Close();
    EXPECT_EQ(fs::file_size(dir / "big.dat"), kPart);
    EXPECT_EQ(fs::file_size(dir / "big.001.dat"), kPart);
    EXPECT_EQ(fs::file_size(dir / "big.002.dat"), 8u);

    auto reader = MakeStream(dir, "big.dat");
    ASSERT_TRUE(reader->Open(kAccessFlagRead, kDispositionDefault, kShareRead, 0));
    EXPECT_EQ(reader->GetSize(), 40u);
    std::string back(64, '\0');
    ASSERT_TRUE(reader->SetPosition(5, kPositionTypeBegin));
    EXPECT_EQ(reader->Read(back.data(), 64), 35);
    EXPECT_EQ(back.substr(0, 35), data.substr(5));
    EXPECT_EQ(reader->Read(back.data(), 1), 0);
    EXPECT_FALSE(reader->Write("x", 1));
    EXPECT_EQ(reader->GetState(), BigFileStream::kStateAccessDenied);
}

TEST(BigFileStreamTest, WriteAtTheEndOfAPartSpillsIntoANewPart)
{
    Zo::Test::ScratchDirectory dir;
    auto stream = MakeStream(dir, "w.bin");
    ASSERT_TRUE(stream->Open(kAccessFlagReadWrite, kDispositionCreateAlways, kShareRead, 0));
    ASSERT_TRUE(stream->SetPosition(kPart - 4, kPositionTypeBegin));
    ASSERT_TRUE(stream->Write("0123456789", 10));
    stream->Close();
    EXPECT_EQ(fs::file_size(dir / "w.bin"), kPart);
    EXPECT_EQ(dir.ReadFile("w.bin").substr(kPart - 4), "0123");
    EXPECT_EQ(dir.ReadFile("w.001.bin"), "456789");
}

TEST(BigFileStreamTest, PositionOnAPartBoundaryBelongsToTheEarlierPart)
{
    Zo::Test::ScratchDirectory dir;
    auto stream = MakeStream(dir, "p.bin");
    ASSERT_TRUE(stream->Open(kAccessFlagReadWrite, kDispositionCreateAlways, kShareRead, 0));
    const std::string full(kPart, 'x');
    ASSERT_TRUE(stream->Write(full.data(), uint32_t(full.size())));
    EXPECT_EQ(stream->GetPartCount(), 1u);
    ASSERT_TRUE(stream->SetPosition(int64_t(kPart), kPositionTypeBegin));
    EXPECT_EQ(stream->GetPartCount(), 1u);
    EXPECT_EQ(stream->GetPosition(), kPart);
    // Positioning past the end grows the parts; the earlier ones become whole.
    ASSERT_TRUE(stream->SetPosition(int64_t(2 * kPart + 3), kPositionTypeBegin));
    EXPECT_EQ(stream->GetPartCount(), 3u);
    EXPECT_EQ(fs::file_size(dir / "p.001.bin"), kPart);
    ASSERT_TRUE(stream->SetPosition(-1, kPositionTypeCurrent));
    EXPECT_EQ(stream->GetPosition(), 2 * kPart + 2);
}

TEST(BigFileStreamTest, OpeningCountsOnlyWholePartsAndCreateAlwaysDeletesThem)
{
    Zo::Test::ScratchDirectory dir;
    const std::string whole(kPart, 'w');
    dir.WriteFile("c.bin", whole);
    dir.WriteFile("c.001.bin", "short");
    dir.WriteFile("c.002.bin", whole); // after a short part: not part of the file
    {
        auto stream = MakeStream(dir, "c.bin");
        ASSERT_TRUE(stream->Open(kAccessFlagRead, kDispositionOpenExisting, kShareRead, 0));
        EXPECT_EQ(stream->GetPartCount(), 2u);
        EXPECT_EQ(stream->GetSize(), kPart + 5);
    }
    {
        auto stream = MakeStream(dir, "c.bin");
        EXPECT_FALSE(stream->Open(kAccessFlagReadWrite, kDispositionCreateNew, kShareRead, 0));
        EXPECT_EQ(stream->GetState(), BigFileStream::kStateFileExists);
        ASSERT_TRUE(stream->Open(kAccessFlagReadWrite, kDispositionCreateAlways, kShareRead, 0));
        EXPECT_EQ(stream->GetSize(), 0u);
    }
    EXPECT_FALSE(dir.Exists("c.001.bin"));
    EXPECT_EQ(fs::file_size(dir / "c.bin"), 0u);

    // A first part that is not whole has no continuation.
    dir.WriteFile("s.bin", "abc");
    dir.WriteFile("s.001.bin", "stale");
    auto stream = MakeStream(dir, "s.bin");
    ASSERT_TRUE(stream->Open(kAccessFlagRead, kDispositionOpenExisting, kShareRead, 0));
    EXPECT_EQ(stream->GetSize(), 3u);
}

TEST(BigFileStreamTest, SetSizeAddsAndRemovesParts)
{
    Zo::Test::ScratchDirectory dir;
    auto stream = MakeStream(dir, "s.bin");
    ASSERT_TRUE(stream->Open(kAccessFlagReadWrite, kDispositionCreateAlways, kShareRead, 0));
    ASSERT_TRUE(stream->SetSize(2 * kPart + 1));
    EXPECT_EQ(stream->GetPartCount(), 3u);
    EXPECT_EQ(stream->GetSize(), 2 * kPart + 1);
    ASSERT_TRUE(stream->SetPosition(0, kPositionTypeEnd));
    ASSERT_TRUE(stream->SetSize(2 * kPart)); // a multiple: the last part is whole
    EXPECT_EQ(stream->GetPartCount(), 2u);
    EXPECT_EQ(stream->GetPosition(), 2 * kPart); // the current part went: now at the end
    EXPECT_FALSE(dir.Exists("s.002.bin"));
    ASSERT_TRUE(stream->SetSize(0));
    EXPECT_EQ(stream->GetPartCount(), 1u);
    EXPECT_EQ(stream->GetSize(), 0u);
    EXPECT_FALSE(dir.Exists("s.001.bin"));
    EXPECT_FALSE(stream->RemoveLastPart());
    EXPECT_EQ(stream->GetState(), BigFileStream::kStateNoPartLeft);
}

TEST(BigFileStreamTest, OpenFailures)
{
    Zo::Test::ScratchDirectory dir;
    auto missing = MakeStream(dir, "none.bin");
    EXPECT_FALSE(missing->Open(kAccessFlagRead, kDispositionOpenExisting, kShareRead, 0));
    EXPECT_EQ(missing->GetState(), BigFileStream::kStateFileNotFound);
    EXPECT_EQ(missing->GetSize(), BigFileStream::kSizeError);
    EXPECT_FALSE(missing->AddPart());
    EXPECT_EQ(missing->GetState(), BigFileStream::kStateNotOpen);

    const std::string longName = "/" + std::string(255 - dir.Path().size() - 1, 'n');
    ASSERT_EQ((dir.Path() + longName).size(), 255u);
    BigFileStream tooLong((dir.Path() + longName).c_str());
    EXPECT_FALSE(tooLong.Open(kAccessFlagReadWrite, kDispositionCreateAlways, kShareRead, 0));
    EXPECT_EQ(tooLong.GetState(), BigFileStream::kStateInvalidName);
    BigFileStream empty;
    EXPECT_FALSE(empty.Open(kAccessFlagRead, kDispositionDefault, 0, 0));
    EXPECT_EQ(empty.GetState(), BigFileStream::kStateInvalidName);
}
