/*
 * Checks how paths are resolved to devices and along the search path, then tests the POSIX driver
 * underneath. Recording drivers stand in for drive letters: they refuse every open but log the
 * path, which reveals the order of attempts and how paths were joined. The driver tests bypass the
 * file system and call the driver directly on files in the fixture's folder. UTF-8 conversion is
 * tested by itself, since the driver's paths are cut where it stops.
 */
#include "VfsFixture.h"

#include "platform/src/core/FileDevice.h"
#include "platform/src/core/FileDriver.h"
#include "platform/src/core/FileHandle.h"
#include "platform/src/core/PosixFileDriver.h"

#include <string>
#include <set>
#include <cstring>
#include <sys/stat.h>

using namespace tz::core;

namespace {
// A drive that opens nothing and records what it was asked.
class RecordingDriver final : public FileDriver
{
public:
    explicit RecordingDriver(const char* name) : FileDriver(name) {}
    // Returning null makes the search go on to its next entry, so one open can reach several
    // drivers. The bar after each path keeps successive requests apart in the log.
    void* Open(const char* path, uint32_t, FileHandle**) override
    {
        asked += std::string(path) + "|";
        return nullptr;
    }
    void Close(void*) override {}
    uint32_t Read(void*, void*, uint32_t) override { return 0; }
    uint64_t Seek(void*, int64_t, int) override { return 0; }
    uint64_t GetSize(void*) override { return 0; }
    std::string asked;
};
} // namespace

using FileSystemTest = VfsFixture;

TEST_F(FileSystemTest, StartsWithTheNullAndRootDevicesAndTheCurrentFolder)
{
    ASSERT_NE(mFs->DefaultDevice(), nullptr);
    EXPECT_STREQ(mFs->DefaultDevice()->Driver()->Name(), "null:");
    EXPECT_EQ(mFs->FirstDevice(), mFs->DefaultDevice());
    EXPECT_EQ(mFs->SearchEntryCount(), 1u);
    // Before any search path is set, the single entry belongs to the root device.
    EXPECT_EQ(mFs->SearchEntryAt(0).device, mFs->RootDevice());
    EXPECT_EQ(FileSystem::Create(FileSystemParams{}), mFs); // one manager per process
}

TEST_F(FileSystemTest, DevicePrefixesResolveIgnoringCase)
{
    RecordingDriver d("D:"), e("E:");
    FileDevice* dd = mFs->AddDevice(&d, 0);
    FileDevice* de = mFs->AddDevice(&e, 0);
    EXPECT_EQ(mFs->ResolveDevice("d:\\x", false), dd);
    EXPECT_EQ(mFs->ResolveDevice("D:\\x", false), dd);
    EXPECT_EQ(mFs->ResolveDevice("NULL:x", false), mFs->DefaultDevice());
    EXPECT_EQ(mFs->ResolveDevice("posix:/tmp", false), mFs->RootDevice());
    // An unknown prefix gives null rather than the default device, so such a path is never
    // searched for as a relative one.
    EXPECT_EQ(mFs->ResolveDevice("Q:\\x", false), nullptr);
    EXPECT_EQ(mFs->ResolveDevice("averyveryverylongname:x", false), nullptr);
    // A colon after a leading slash is part of the name and does not start a device lookup.
    EXPECT_EQ(mFs->ResolveDevice("/folder/with:colon", false), mFs->RootDevice());
    // The second argument matters for a path with neither prefix nor root: false gives the default
    // device, which tries the search path, and true gives the root device.
    EXPECT_EQ(mFs->ResolveDevice("relative", false), mFs->DefaultDevice());
    EXPECT_EQ(mFs->ResolveDevice("relative", true), mFs->RootDevice());

    ASSERT_TRUE(mFs->SetSearchPath("D:\\games\\;E:\\data"));
    ASSERT_EQ(mFs->SearchEntryCount(), 2u);
    // The separator at the end of the entry is dropped, since joining adds its own.
    EXPECT_STREQ(mFs->SearchEntryAt(0).text, "D:\\games");
    EXPECT_EQ(mFs->SearchEntryAt(0).device, dd);
    EXPECT_STREQ(mFs->SearchEntryAt(1).text, "E:\\data");
    EXPECT_EQ(mFs->SearchEntryAt(1).device, de);
    // A rooted path belongs to the first entry's device, unjoined.
    EXPECT_EQ(mFs->ResolveDevice("\\sound.bin", false), dd);
    FileHandle h;
    EXPECT_FALSE(FileHandle::Open(&h, "\\sound.bin", 0, mFs->ResolveDevice("\\sound.bin", false)));
    EXPECT_FALSE(FileHandle::Open(&h, "movie.bik", 0, mFs->DefaultDevice()));
    // D is asked twice, for the rooted path as it stands and for the relative one joined to its
    // entry with a forward slash. E sees only the relative one, after D has refused it.
    EXPECT_EQ(d.asked, "\\sound.bin|D:\\games/movie.bik|");
    EXPECT_EQ(e.asked, "E:\\data/movie.bik|");
    FileSystem::Destroy(); // before the drivers go

}

TEST_F(FileSystemTest, RemovedDeviceNoLongerResolvesAndItsSearchEntriesFallBack)
{
    RecordingDriver d("D:"), e("E:");
    FileDevice* dd = mFs->AddDevice(&d, 0);
    FileDevice* de = mFs->AddDevice(&e, 0);
    ASSERT_TRUE(mFs->SetSearchPath("D:\\games"));
    // The null and root devices plus D and E.
    ASSERT_EQ(mFs->DeviceCount(), 4u);

    EXPECT_TRUE(mFs->RemoveDevice(de)); // the last one: the tail moves back
    EXPECT_TRUE(mFs->RemoveDevice(dd));
    EXPECT_FALSE(mFs->RemoveDevice(dd)) << "not in the list any more";
    EXPECT_FALSE(mFs->RemoveDevice(mFs->DefaultDevice()));
    EXPECT_FALSE(mFs->RemoveDevice(mFs->RootDevice()));
    EXPECT_EQ(mFs->DeviceCount(), 2u);
    EXPECT_EQ(mFs->ResolveDevice("d:\\x", false), nullptr);
    // The entry itself stays in the search path; only its device is looked up again and comes back
    // null.
    EXPECT_EQ(mFs->SearchEntryAt(0).device, nullptr) << "no device of that name is left";

    RecordingDriver f("F:");
    FileDevice* df = mFs->AddDevice(&f, 0); // appended after the root device again
    EXPECT_EQ(mFs->ResolveDevice("F:x", false), df);
    // The driver is a local object, so its device has to leave the list before the test returns.
    EXPECT_TRUE(mFs->RemoveDevice(df));
}

TEST_F(FileSystemTest, SearchPathBeyondItsBuffersIsRefused)
{
    ASSERT_TRUE(mFs->SetSearchPath(mFolder.c_str()));
    // Two pieces were accepted in an earlier test and three are refused here, so the table has
    // room for two.
    EXPECT_FALSE(mFs->SetSearchPath("/a;/b;/c")); // more pieces than entries
    EXPECT_FALSE(mFs->SetSearchPath(std::string(2000, 'x').c_str()));
    // A refused path leaves the earlier one in force: still one entry with its old text.
    ASSERT_EQ(mFs->SearchEntryCount(), 1u);
    EXPECT_EQ(mFs->SearchEntryAt(0).text, mFolder);
}

TEST_F(FileSystemTest, RelativePathsAreTriedAlongTheSearchPath)
{
    const std::string other = mFolder + "/other";
    ASSERT_EQ(mkdir(other.c_str(), 0777), 0);
    MakeFile("other/data.bin", "12345");
    // The file exists only under the second entry, so finding it proves that a miss in the first
    // does not end the search. The first entry also ends in a slash, which must not spoil the
    // join.
    ASSERT_TRUE(mFs->SetSearchPath((mFolder + "/;" + other).c_str()));
    EXPECT_TRUE(mFs->Exists("data.bin"));
    EXPECT_EQ(mFs->GetFileSize("data.bin"), 5u);
    EXPECT_FALSE(mFs->Exists("missing.bin"));
    // A missing file and an empty one both report 0, so Exists is needed to tell them apart.
    EXPECT_EQ(mFs->GetFileSize("missing.bin"), 0u);
    EXPECT_TRUE(mFs->Exists((other + "/data.bin").c_str()));
    EXPECT_FALSE(mFs->Exists("Q:\\data.bin"));
    // A joined path longer than its buffer is not opened (nor written past the buffer).
    const std::string deep = std::string(230, 'n') + "/data.bin";
    EXPECT_FALSE(mFs->Exists(deep.c_str()));
}

TEST(PosixFileDriverTest, Utf8DecodingStopsAtTheFirstBadSequence)
{
    struct Case
    {
        const char* text;
        // Units count the char16_t values written, consumed counts the bytes read. For "a", C3 A9,
        // "z" that is 3 units from 4 bytes. At a bad or cut-off sequence both stop before its
        // first byte, so the good part in front is kept.
        size_t units, consumed;
    };
    const Case cases[] = {
        {"abc", 3, 3},
        {"a\xC3\xA9z", 3, 4},
        {"a\xC0\x80z", 1, 1},      // overlong lead
        {"a\xE0\x80\x80", 1, 1},   // overlong three-byte form
        {"a\xE2\x82\xAC!", 3, 5},  // euro sign
        {"a\xF0\x9F\x98\x80", 2, 5},
        {"a\xE2\x82", 1, 1},       // cut off
        {"a\xFF", 1, 1},
    };
    for (const Case& c : cases) {
        char16_t out[16];
        size_t consumed = 0;
        EXPECT_EQ(Utf8ToUtf16(c.text, std::strlen(c.text), out, 16, &consumed), c.units) << c.text;
        EXPECT_EQ(consumed, c.consumed) << c.text;
    }
    char16_t small[2];
    size_t consumed = 0;
    EXPECT_EQ(Utf8ToUtf16("abcd", 4, small, 2, &consumed), 2u);
    // A full output buffer also stops the conversion, and the consumed count tells the caller
    // where to go on.
    EXPECT_EQ(consumed, 2u);
}

using PosixDriverTest = VfsFixture;

TEST_F(PosixDriverTest, OpenFlagsCreateAndTruncate)
{
    PosixFileDriver* d = GetPosixFileDriver();
    const std::string missing = mFolder + "/new.bin";
    struct Case
    {
        uint32_t flags;
        bool existing, opens;
        // Expected content after the open and close; null skips the check where no file should
        // come to exist.
        const char* after;
    };
    const Case cases[] = {
        {0b00010, false, true, ""},       // create when missing
        {0b00110, false, true, ""},       // create always
        {0b00110, true, true, ""},        // ... truncating
        {0b00010, true, true, "old"},     // open existing untouched
        {0b00100, true, true, ""},        // truncate existing
        {0b00100, false, false, nullptr}, // truncate missing: fails
        {0b00000, false, false, nullptr},
    };
    for (const Case& c : cases) {
        // Each case starts from a known state; a file left by the previous case would otherwise
        // turn "missing" into "existing".
        std::remove(missing.c_str());
        if (c.existing)
            MakeFile("new.bin", "old");
        void* h = d->Open(missing.c_str(), c.flags, nullptr);
        EXPECT_EQ(h != nullptr, c.opens) << c.flags << c.existing;
        if (h)
            d->Close(h);
        if (c.after) {
            EXPECT_EQ(ReadFile(missing), c.after) << c.flags << c.existing;
        }
    }
    EXPECT_EQ(d->Open(mFolder.c_str(), 0, nullptr), nullptr); // a folder is no file
}

TEST_F(PosixDriverTest, ReadWriteSeekAndSize)
{
    PosixFileDriver* d = GetPosixFileDriver();
    const std::string path = mFolder + "/rw.bin";
    void* h = d->Open(path.c_str(), kFileOpenReadWrite | kFileOpenCreate, nullptr);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(d->Write(h, "hello world", 11), 11u);
    EXPECT_EQ(d->GetSize(h), 11u);
    // The counter is static and shared by all use of the driver, so only its change across the
    // next call means anything.
    const uint64_t calls = PosixFileDriver::SeekCalls();
    EXPECT_EQ(d->Seek(h, 11, kSeekFromStart), 11u); // the cached position: no system call
    EXPECT_EQ(PosixFileDriver::SeekCalls(), calls);
    EXPECT_EQ(d->Seek(h, 6, kSeekFromStart), 6u);
    char buffer[8] = {};
    // From position 6 of 11 only 5 bytes are left, and a short read is not an error. The driver
    // adds no terminator; the zeroed buffer supplies the one that the text comparison needs.
    EXPECT_EQ(d->Read(h, buffer, 8), 5u);
    EXPECT_STREQ(buffer, "world");
    // Counted from the end, 11 - 3 = 8. The next seek would lead to 8 - 100 = -92, before the
    // start, and so fails.
    EXPECT_EQ(d->Seek(h, -3, kSeekFromEnd), 8u);
    EXPECT_EQ(d->Seek(h, -100, kSeekFromCurrent), UINT64_MAX); // failed: all bits set
    EXPECT_TRUE(d->SetSize(h, 5));
    EXPECT_EQ(d->GetSize(h), 5u);
    d->Close(h);
    // Paths cut at an invalid byte.
    MakeFile("cut", "x");
    // Decoding stops at the FF byte and the rest of the name is dropped, so this opens the file
    // "cut".
    void* cut = d->Open((mFolder + "/cut\xFFtail").c_str(), 0, nullptr);
    EXPECT_NE(cut, nullptr);
    d->Close(cut);
}

TEST_F(PosixDriverTest, FindListsMatchingEntries)
{
    PosixFileDriver* d = GetPosixFileDriver();
    MakeFile("a.txt", "1");
    MakeFile("b.txt", "22");
    MakeFile("c.bin", "333");
    FileFindRecord r;
    void* f = d->FindFirst((mFolder + "/*.txt").c_str(), &r);
    ASSERT_NE(f, nullptr);
    // FindFirst already fills in the first match, so it has to be kept before the loop asks for
    // the next. A set is used because directory order is not fixed.
    std::set<std::string> names{r.name};
    while (d->FindNext(f, &r))
        names.insert(r.name);
    EXPECT_TRUE(d->FindClose(f));
    EXPECT_EQ(names, (std::set<std::string>{"a.txt", "b.txt"}));
    // Without a match there is no search handle, and so nothing to close.
    EXPECT_EQ(d->FindFirst((mFolder + "/*.none").c_str(), &r), nullptr);
    ASSERT_TRUE(d->CreateDirectory((mFolder + "/sub").c_str()));
    f = d->FindFirst((mFolder + "/su*").c_str(), &r);
    ASSERT_NE(f, nullptr);
    // The only match for "su*" is the folder made just above, so this bit is expected on a
    // directory.
    EXPECT_EQ(r.attributes & 2u, 2u);
    d->FindClose(f);
    EXPECT_TRUE(d->RemoveDirectory((mFolder + "/sub").c_str()));
    EXPECT_TRUE(d->Rename((mFolder + "/c.bin").c_str(), (mFolder + "/d.bin").c_str()));
    EXPECT_TRUE(d->Delete((mFolder + "/d.bin").c_str()));
    EXPECT_FALSE(d->Delete((mFolder + "/d.bin").c_str()));
}
