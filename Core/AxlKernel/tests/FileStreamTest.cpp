/*
 * Exercises a file stream on real files in a scratch folder: how access, disposition and sharing
 * decide whether an open succeeds, and how positions, sizes and errors behave afterwards. A stream
 * is given its path first and opened separately, and its state then holds a closed marker, 0 or
 * the system's error number. File contents are mostly checked through the folder helper instead of
 * the stream, so a wrong write cannot hide behind a matching wrong read.
 */
#include "Core/AxlKernel/io/FileStream.h"

#include "Core/AxlKernel/tests/ScratchDirectory.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

using namespace Zo::IO;

TEST(FileStreamTest, DefaultDispositionCreatesOnlyWhenWriting)
{
    Zo::Test::ScratchDirectory dir;
    const std::u16string path = dir.Wide("new.bin");
    FileStream reader(path.c_str());
    EXPECT_EQ(reader.GetState(), FileStream::kStateClosed);
    // The default disposition depends on the access: reading alone needs an existing file and
    // fails with ENOENT, while the writer below gets "open always" and creates it.
    EXPECT_FALSE(reader.Open(kAccessFlagRead, kDispositionDefault, kShareRead, 0));
    EXPECT_EQ(reader.GetState(), ENOENT);
    EXPECT_FALSE(dir.Exists("new.bin"));

    FileStream writer(path.c_str());
    ASSERT_TRUE(writer.Open(kAccessFlagReadWrite, kDispositionDefault, kShareRead, 0));
    EXPECT_EQ(writer.GetState(), 0);
    EXPECT_EQ(writer.GetDisposition(), kDispositionOpenAlways);
    EXPECT_TRUE(dir.Exists("new.bin"));
}

TEST(FileStreamTest, FailedOpenKeepsTheSystemError)
{
    Zo::Test::ScratchDirectory dir;
    FileStream stream(dir.Wide("missing.bin").c_str());
    EXPECT_FALSE(stream.Open(kAccessFlagRead, kDispositionOpenExisting, kShareRead, 0));
    // The error stays readable after the failed open; the state does not fall back to the closed
    // marker.
    EXPECT_EQ(stream.GetState(), ENOENT);
    FileStream copy(stream); // closed, with the path
    EXPECT_FALSE(copy.IsOpen());
    EXPECT_EQ(copy.Path(), stream.Path());
    dir.WriteFile("existing.bin", "x");
    FileStream create(dir.Wide("existing.bin").c_str());
    EXPECT_FALSE(create.Open(kAccessFlagReadWrite, kDispositionCreateNew, kShareRead, 0));
    // Refusing an existing file must also leave its contents alone, as the next check shows.
    EXPECT_EQ(create.GetState(), EEXIST);
    EXPECT_EQ(dir.ReadFile("existing.bin"), "x");
}

TEST(FileStreamTest, ReadWriteSizeAndPositions)
{
    Zo::Test::ScratchDirectory dir;
    FileStream stream(dir.Wide("data.bin").c_str());
    ASSERT_TRUE(stream.Open(kAccessFlagReadWrite, kDispositionCreateAlways, kShareRead, kUsageRandom));
    EXPECT_EQ(stream.GetType(), FileStream::kType);
    EXPECT_EQ(stream.GetAccessFlags(), kAccessFlagReadWrite);
    const std::string text = "0123456789abcdefghijklmno"; // 25 bytes
    ASSERT_TRUE(stream.Write(text.data(), uint32_t(text.size())));
    EXPECT_EQ(stream.GetSize(), 25u);
    // At offset 10 of 25 there are 15 bytes left, the position counted from the end is 10 - 25 =
    // -15, and counted from the current position it is 0.
    ASSERT_TRUE(stream.SetPosition(10, kPositionTypeBegin));
    EXPECT_EQ(stream.GetAvailable(), 15u);
    EXPECT_EQ(stream.GetPosition(kPositionTypeEnd), -15);
    EXPECT_EQ(stream.GetPosition(kPositionTypeCurrent), 0);
    ASSERT_TRUE(stream.SetPosition(-1, kPositionTypeEnd));
    EXPECT_EQ(stream.GetAvailable(), 1u); // one byte left is not an error
    char buffer[32] = {};
    // From 24 back by 4 is offset 20, where the letter k stands. Reading 3 bytes leads to 23,
    // which leaves 2 for the next read.
    ASSERT_TRUE(stream.SetPosition(-4, kPositionTypeCurrent));
    EXPECT_EQ(stream.Read(buffer, 3), 3u);
    EXPECT_EQ(std::string(buffer, 3), "klm");
    // A read past the end returns the bytes there are, and then 0. Zero means the end of the file,
    // while a closed stream returns the error value.
    EXPECT_EQ(stream.Read(buffer, 32), 2u);
    EXPECT_EQ(stream.Read(buffer, 32), 0u);
    EXPECT_FALSE(stream.SetPosition(-100, kPositionTypeBegin));
    EXPECT_NE(stream.GetState(), 0);

    ASSERT_TRUE(stream.SetPosition(4, kPositionTypeBegin));
    // Cutting the file to 8 bytes does not move the position, so a following write would start at
    // 4.
    ASSERT_TRUE(stream.SetSize(8));
    EXPECT_EQ(stream.GetSize(), 8u);
    EXPECT_EQ(stream.GetPosition(), 4); // the position is kept
    ASSERT_TRUE(stream.Flush());
    ASSERT_TRUE(stream.Close());
    EXPECT_EQ(dir.ReadFile("data.bin"), "01234567");
    EXPECT_EQ(stream.GetSize(), kSizeTypeError);
    EXPECT_EQ(stream.Read(buffer, 1), kSizeTypeError);
    EXPECT_FALSE(stream.Write(buffer, 1));
}

TEST(FileStreamTest, SizeIsReadFreshWhenAnotherWriterGrowsTheFile)
{
    Zo::Test::ScratchDirectory dir;
    dir.WriteFile("grow.bin", "abc");
    FileStream reader(dir.Wide("grow.bin").c_str());
    ASSERT_TRUE(reader.Open(kAccessFlagRead, kDispositionOpenExisting, kShareRead | kShareWrite, 0));
    EXPECT_EQ(reader.GetSize(), 3u);
    // The file grows while the stream is open. A size remembered from the open or from the first
    // call would still be 3.
    dir.WriteFile("grow.bin", "abcdef");
    EXPECT_EQ(reader.GetSize(), 6u);
}

TEST(FileStreamTest, WritersWithoutWriteSharingExcludeEachOther)
{
    Zo::Test::ScratchDirectory dir;
    const std::u16string path = dir.Wide("locked.bin");
    FileStream first(path.c_str());
    // This stream lets others read but not write, and that holds until it is closed.
    ASSERT_TRUE(first.Open(kAccessFlagWrite, kDispositionCreateAlways, kShareRead, 0));
    ASSERT_TRUE(first.Write("keep", 4));
    FileStream second(path.c_str());
    // "Create always" would empty the file, so the sharing conflict has to be found before
    // anything is truncated.
    EXPECT_FALSE(second.Open(kAccessFlagWrite, kDispositionCreateAlways, kShareRead, 0));
    EXPECT_EQ(dir.ReadFile("locked.bin"), "keep"); // not truncated by the refused open
    FileStream reader(path.c_str());
    // Sharing is checked in both directions: the reader is refused because it does not itself
    // allow the writer that is already there. Adding write sharing lets it in.
    EXPECT_FALSE(reader.Open(kAccessFlagRead, kDispositionOpenExisting, kShareRead, 0));
    EXPECT_TRUE(reader.Open(kAccessFlagRead, kDispositionOpenExisting, kShareRead | kShareWrite, 0));
    first.Close();
    // The reader is still open here. That is no conflict, since it allows writing and the new
    // writer allows reading.
    EXPECT_TRUE(second.Open(kAccessFlagWrite, kDispositionOpenExisting, kShareRead, 0));
}

TEST(FileStreamTest, ReadOnlyAccessNeverTruncates)
{
    Zo::Test::ScratchDirectory dir;
    dir.WriteFile("keep.bin", "data");
    FileStream stream(dir.Wide("keep.bin").c_str());
    // Both dispositions would empty the file. With read access the open is refused outright
    // instead of going ahead without the truncation.
    EXPECT_FALSE(stream.Open(kAccessFlagRead, kDispositionTruncateExisting, kShareRead, 0));
    EXPECT_FALSE(stream.Open(kAccessFlagRead, kDispositionCreateAlways, kShareRead, 0));
    EXPECT_EQ(dir.ReadFile("keep.bin"), "data");
}

TEST(FileStreamTest, LongPathsAreKeptWholeNotCut)
{
    Zo::Test::ScratchDirectory dir;
    // A path of more than 259 characters in a deep folder.
    std::string folder = "";
    // Six folder names of 50 letters and a slash make 306 characters, and the file name adds 8,
    // for 314 below the scratch folder. Each single name stays short enough for the file system;
    // only the whole path is long.
    for (int i = 0; i < 6; ++i)
        folder += std::string(50, char('a' + i)) + "/";
    dir.MakeDirectory(folder);
    const std::string name = folder + "file.bin";
    const std::u16string path = dir.Wide(name);
    ASSERT_GT(path.size(), 300u);
    FileStream stream(path.c_str());
    // With no buffer the call returns the length needed, without the terminator.
    EXPECT_EQ(stream.GetPath(static_cast<char16_t*>(nullptr), 0), path.size());
    char16_t small[260];
    // The array is not initialised, so the zero checked next was written by this call: a path that
    // does not fit gives an empty string.
    stream.GetPath(small, 260);
    EXPECT_EQ(small[0], 0); // no cut copy
    ASSERT_TRUE(stream.Open(kAccessFlagWrite, kDispositionCreateAlways, kShareRead, 0));
    ASSERT_TRUE(stream.Write("ok", 2));
    stream.Close();
    EXPECT_EQ(dir.ReadFile(name), "ok");
}

TEST(FileStreamTest, OpensDataWithoutRegardToCaseAndUtf8Paths)
{
    Zo::Test::ScratchDirectory dir;
    dir.WriteFile("Data/Config.TXT", "cfg");
    FileStream stream((dir / "data\\config.txt").c_str());
    ASSERT_TRUE(stream.Open());
    char buffer[8] = {};
    EXPECT_EQ(stream.Read(buffer, 8), 3u);
    // The native path is the file that was actually found, with its real case and forward slashes,
    // not the spelling passed in.
    EXPECT_EQ(stream.NativePath(), dir / "Data/Config.TXT");
    char utf8[512];
    EXPECT_EQ(stream.GetPath(utf8, sizeof(utf8)), (dir / "data\\config.txt").size());
    EXPECT_FALSE(stream.SetPath(u"/other")); // not while open
    // A directory is not a file.
    FileStream folder(dir.Wide("Data").c_str());
    // The name exists, so this tests the kind of entry and not a missing path.
    EXPECT_FALSE(folder.Open());
}

TEST(FileStreamTest, ReferenceCountDeletesOnLastRelease)
{
    auto* stream = new FileStream(u"/nonexistent");
    // A new stream starts at 0 references, so its creator has to add the first one. The release
    // that returns 0 deletes the object, and the pointer must not be used after it.
    EXPECT_EQ(stream->AddRef(), 1);
    EXPECT_EQ(stream->AddRef(), 2);
    EXPECT_EQ(stream->Release(), 1);
    EXPECT_EQ(stream->Release(), 0); // deleted; ASan reports a leak otherwise
}

TEST(FileStreamTest, WriteFailureSeamFailsEveryWriteAfterTheCount)
{
    Zo::Test::ScratchDirectory dir;
    const std::u16string path = dir.Wide("seam.bin");
    FileStream stream(path.c_str());
    ASSERT_TRUE(stream.Open(kAccessFlagReadWrite, kDispositionCreateAlways, kShareRead, 0));
    // The limit counts writes and size changes together: the write and the cut below use up the 2,
    // and then both kinds fail with EIO. It is set on the class and not on this stream.
    FileStream::SetWriteFailureAfter(2);
    EXPECT_TRUE(stream.Write("ab", 2));
    EXPECT_TRUE(stream.SetSize(1));
    EXPECT_FALSE(stream.Write("cd", 2));
    EXPECT_EQ(stream.GetState(), EIO);
    EXPECT_FALSE(stream.SetSize(0));
    // A negative count turns the failures off. Leaving it set would make writes in later tests of
    // the same process fail.
    FileStream::SetWriteFailureAfter(-1);
    EXPECT_TRUE(stream.Write("e", 1)); // at position 2, behind the cut
    // The failed calls moved nothing, so the byte went to offset 2 of a file that was 1 byte long,
    // which makes the size 3 with a zero byte in the gap.
    EXPECT_EQ(stream.GetSize(), 3u);
}
