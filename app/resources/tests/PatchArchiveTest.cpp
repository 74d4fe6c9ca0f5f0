/*
 * Builds ZIP and 7z archives in scratch folders, unpacks them through the extractors and compares
 * the resulting tree, file contents, progress and return value with what is expected. The archive
 * writers pass entry names through unchanged, so paths that climb out of the destination reach the
 * extractor as written. Tests of damaged archives write a valid one first and then alter its
 * bytes. A refused or failed unpack has to return false and also leave the output folder empty, so
 * many cases put a good entry ahead of the bad one. ArchiveDestination, which checks names and
 * creates files, is also tested directly.
 */
#include "app/resources/patch/ArchiveDestination.h"
#include "app/resources/patch/PatchArchive.h"
#include "app/resources/tests/ScratchFolder.h"

#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>
#include <zip.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Widens byte by byte without decoding UTF-8, so a path with a non-ASCII character would come out
// wrong.
std::u16string Wide(const std::string& text)
{
    return std::u16string(text.begin(), text.end()); // the test paths are ASCII
}

// One archive member for both writers. The name is stored exactly as given, and a trailing '/'
// marks a folder.
struct Entry
{
    std::string name;
    std::string content;
    uint32_t unixMode = 0; // 0: a plain entry without Unix attributes
};

// A ZIP archive written with minizip, names as they stand; `stored` keeps the data
// uncompressed so that a test can damage it in place.
void WriteZip(const std::string& path, const std::vector<Entry>& entries, bool stored = false)
{
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    // A fatal assertion returns from this helper only, which is why it returns void; the calling
    // test continues and meets the missing archive in its own checks.
    ASSERT_NE(zip, nullptr);
    for (const Entry& entry : entries) {
        zip_fileinfo info{};
        // ZIP keeps the Unix mode in the upper 16 bits of the external attributes: S_IFLNK | 0777
        // is 0xA1FF and is stored as 0xA1FF0000.
        info.external_fa = uLong(entry.unixMode) << 16;
        // The high byte names the host system, 3 for Unix, and tells a reader that the upper
        // attribute bits hold a mode. Without a mode the host byte stays 0.
        const int versionMadeBy = entry.unixMode != 0 ? (3 << 8) | 20 : 20;
        // Negative window bits produce raw deflate data without a zlib header, the form ZIP
        // entries use. Method 0 with level 0 stores the bytes as they are.
        ASSERT_EQ(zipOpenNewFileInZip4_64(zip, entry.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                          stored ? 0 : Z_DEFLATED, stored ? 0 : 6, 0, -MAX_WBITS, DEF_MEM_LEVEL,
                                          Z_DEFAULT_STRATEGY, nullptr, 0, versionMadeBy, 0, 0),
                  ZIP_OK);
        // Folders and empty files have no data, so their entry is just opened and closed.
        if (!entry.content.empty()) {
            ASSERT_EQ(zipWriteInFileInZip(zip, entry.content.data(), unsigned(entry.content.size())), ZIP_OK);
        }
        ASSERT_EQ(zipCloseFileInZip(zip), ZIP_OK);
    }
    ASSERT_EQ(zipClose(zip, nullptr), ZIP_OK);
}

// A 7z archive (LZMA, solid) written with libarchive, names as they stand. An entry whose
// name ends in '/' is a folder; unixMode may ask for a link (content is its target).
void Write7z(const std::string& path, const std::vector<Entry>& entries)
{
    archive* writer = archive_write_new();
    ASSERT_EQ(archive_write_set_format_7zip(writer), ARCHIVE_OK);
    ASSERT_EQ(archive_write_open_filename(writer, path.c_str()), ARCHIVE_OK);
    for (const Entry& entry : entries) {
        archive_entry* header = archive_entry_new();
        archive_entry_set_pathname(header, entry.name.c_str());
        // The file type is a value within the S_IFMT bits, not a single flag, so it is masked and
        // compared. Other modes have no effect here: such an entry becomes a folder or a plain
        // file by its name.
        if ((entry.unixMode & S_IFMT) == S_IFLNK) {
            archive_entry_set_filetype(header, AE_IFLNK);
            archive_entry_set_symlink(header, entry.content.c_str());
        } else if (!entry.name.empty() && entry.name.back() == '/') {
            archive_entry_set_filetype(header, AE_IFDIR);
            archive_entry_set_perm(header, 0755);
        } else {
            archive_entry_set_filetype(header, AE_IFREG);
            archive_entry_set_perm(header, 0644);
            // The size has to be in the header before any data follows, because libarchive accepts
            // no more bytes for an entry than it declares.
            archive_entry_set_size(header, la_int64_t(entry.content.size()));
        }
        ASSERT_EQ(archive_write_header(writer, header), ARCHIVE_OK);
        // A link's target already went out with the header, so links carry no data.
        if ((entry.unixMode & S_IFMT) != S_IFLNK && !entry.content.empty())
            archive_write_data(writer, entry.content.data(), entry.content.size());
        archive_entry_free(header);
    }
    // Closing completes the archive file, so its result is checked before the writer is freed.
    ASSERT_EQ(archive_write_close(writer), ARCHIVE_OK);
    archive_write_free(writer);
}

// RecordProgress has no context argument, so the fractions collect in this global. It is shared by
// the tests, and each one that inspects it clears it just before extracting.
std::vector<float> gProgress;
void RecordProgress(float fraction)
{
    gProgress.push_back(fraction);
}

// Numbered lines compress well yet differ by position, so a lost or repeated block shows up in a
// comparison. The text overshoots and is then cut: Big(20) joins two 17-character lines into 34
// and keeps 20.
std::string Big(size_t size)
{
    std::string text;
    for (size_t i = 0; text.size() < size; ++i)
        text += "patched record " + std::to_string(i) + "\n";
    text.resize(size);
    return text;
}

// Every file and folder below root, relative, sorted.
std::vector<std::string> Tree(const std::string& root)
{
    std::vector<std::string> names;
    // Folders get a trailing '/', which lets an expected list tell an empty folder from a file.
    for (const auto& item : fs::recursive_directory_iterator(root))
        names.push_back(fs::relative(item.path(), root).string() + (item.is_directory() ? "/" : ""));
    // Directory iteration has no fixed order. The sort compares bytes, so capitals come first:
    // "Data/Sub/" stands before "Data/a.txt".
    std::sort(names.begin(), names.end());
    return names;
}

using Extractor = bool (*)(const char16_t*, const char16_t*, PatchProgress, const ArchiveLimits&);

// Overwrites the 32-bit little-endian field at every offset given.
void Patch32(std::string& bytes, std::initializer_list<size_t> offsets, uint32_t value)
{
    // The lowest byte goes first: 100 becomes 64 00 00 00 in hex. Offsets are not range-checked,
    // so each needs four bytes within the string.
    for (size_t at : offsets)
        for (int i = 0; i < 4; ++i)
            bytes[at + size_t(i)] = char((value >> (8 * i)) & 0xFF);
}

} // namespace

// Both slashes separate parts, while "." and empty parts drop out. Dots inside a longer name are
// ordinary characters, but a part that is exactly ".." is refused wherever it stands, as are
// absolute paths, drive prefixes and names that leave no part at all.
TEST(ArchiveDestinationTest, EntryNamesAreCheckedAndSplit)
{
    const std::pair<const char*, std::vector<std::string>> good[] = {
        {"a.txt", {"a.txt"}},
        {"dir/sub\\file.bin", {"dir", "sub", "file.bin"}},
        {"./x//y/", {"x", "y"}},
        {"a..b/..c", {"a..b", "..c"}},
    };
    // The vector is reused without clearing, so the comparisons also prove that each call replaces
    // the parts of the previous one.
    std::vector<std::string> parts;
    for (const auto& [name, expected] : good) {
        EXPECT_TRUE(ArchiveDestination::SplitEntryName(name, parts)) << name;
        EXPECT_EQ(parts, expected) << name;
    }
    for (const char* bad : {"", "/etc/passwd", "\\share\\x", "C:\\x.txt", "c:x", "../x", "a/../../x", "a\\..\\x", "..",
                            "./", "/"})
        EXPECT_FALSE(ArchiveDestination::SplitEntryName(bad, parts)) << bad;
    // The explicit length keeps the NUL inside the view; built from a plain C string, the name
    // would end at "a" and be accepted.
    EXPECT_FALSE(ArchiveDestination::SplitEntryName(std::string_view("a\0b", 3), parts));
}

TEST(ArchiveDestinationTest, LinksInTheDestinationAreNeverFollowed)
{
    ScratchFolder outside, destination;
    fs::create_symlink(outside.Path(), destination / "linked");
    // The target does not exist, so following this link would create target.txt in the outside
    // folder, where the emptiness check below would find it.
    fs::create_symlink(outside / "target.txt", destination / "file.txt");
    ArchiveDestination output(destination.Path());
    ASSERT_TRUE(output.IsOpen());
    EXPECT_EQ(output.CreateFile("linked/x.txt"), -1);
    EXPECT_FALSE(output.CreateFolder("linked/sub"));
    EXPECT_EQ(output.CreateFile("file.txt"), -1);
    EXPECT_TRUE(fs::is_empty(outside.Path()));
    // Missing parent folders are created on the way, and the refusals above leave the destination
    // usable.
    const int file = output.CreateFile("new/deep/x.txt");
    ASSERT_GE(file, 0);
    EXPECT_TRUE(ArchiveDestination::WriteAll(file, "data", 4));
    EXPECT_TRUE(ArchiveDestination::CloseFile(file));
    EXPECT_EQ(ReadWholeFile(destination / "new/deep/x.txt"), "data");
}

TEST(PatchArchiveTest, ZipArchivesExtractWithFoldersAndReplaceFiles)
{
    ScratchFolder folder;
    const std::string big = Big(50000);
    // "Data/Sub" has no entry of its own: it has to come from the path of deep.bin, whose name
    // mixes both separators.
    WriteZip(folder / "patch.zip", {{"top.txt", "top"}, {"Data/", ""}, {"Data/Sub\\deep.bin", big}, {"empty/", ""}});
    fs::create_directories(folder / "out");
    // The old file is longer than the new one, so writing over it without truncating would leave a
    // visible tail.
    WriteWholeFile(folder / "out/top.txt", "old content that is longer");
    gProgress.clear();
    EXPECT_TRUE(ExtractArchiveZip(Wide(folder / "patch.zip").c_str(), Wide(folder / "out").c_str(), RecordProgress));
    EXPECT_EQ(Tree(folder / "out"),
              (std::vector<std::string>{"Data/", "Data/Sub/", "Data/Sub/deep.bin", "empty/", "top.txt"}));
    EXPECT_EQ(ReadWholeFile(folder / "out/top.txt"), "top");
    EXPECT_EQ(ReadWholeFile(folder / "out/Data/Sub/deep.bin"), big);
    ASSERT_FALSE(gProgress.empty());
    EXPECT_FLOAT_EQ(gProgress.back(), 1.0f);
    // Progress may repeat a value but never goes back.
    EXPECT_TRUE(std::is_sorted(gProgress.begin(), gProgress.end()));
}

TEST(PatchArchiveTest, ArchivesOfTheSystemToolsExtract)
{
    ScratchFolder folder;
    fs::create_directories(folder / "src/bin/empty");
    const std::string big = Big(300000);
    WriteWholeFile(folder / "src/bin/Game.dll", big);
    WriteWholeFile(folder / "src/readme.txt", "read me");
    const std::string src = folder / "src";
    const std::vector<std::string> expected{"bin/", "bin/Game.dll", "bin/empty/", "readme.txt"};

    // Packing from inside src keeps the names relative, and placing the archive one level up keeps
    // it from packing itself.
    ASSERT_EQ(std::system(("cd '" + src + "' && zip -qr ../tool.zip .").c_str()), 0);
    fs::create_directories(folder / "zip");
    EXPECT_TRUE(ExtractArchiveZip(Wide(folder / "tool.zip").c_str(), Wide(folder / "zip").c_str(), nullptr));
    EXPECT_EQ(Tree(folder / "zip"), expected);
    EXPECT_EQ(ReadWholeFile(folder / "zip/bin/Game.dll"), big);

    // The skip ends the test here, after the ZIP half has already run.
    if (std::system("command -v 7zz > /dev/null") != 0)
        GTEST_SKIP() << "7zz is not installed (scripts/setup installs it)";
    // LZMA2 solid, and the BCJ2 filter over LZMA that executables get.
    for (const char* method : {"", "-mf=BCJ2"}) {
        SCOPED_TRACE(method);
        fs::remove_all(folder / "7z");
        // The 7zz command "a" adds to an archive that exists, so the one from the previous method
        // has to go first.
        fs::remove(folder / "tool.7z");
        fs::create_directories(folder / "7z");
        ASSERT_EQ(std::system(("cd '" + src + "' && 7zz a -bso0 -bsp0 " + method + " ../tool.7z . > /dev/null").c_str()), 0);
        gProgress.clear();
        EXPECT_TRUE(ExtractArchive7z(Wide(folder / "tool.7z").c_str(), Wide(folder / "7z").c_str(), RecordProgress));
        EXPECT_EQ(Tree(folder / "7z"), expected);
        EXPECT_EQ(ReadWholeFile(folder / "7z/bin/Game.dll"), big);
        ASSERT_FALSE(gProgress.empty());
        EXPECT_FLOAT_EQ(gProgress.back(), 1.0f);
    }
}

TEST(PatchArchiveTest, SevenZipArchivesExtract)
{
    ScratchFolder folder;
    const std::string big = Big(80000);
    Write7z(folder / "patch.7z", {{"Data/", ""}, {"Data/a.txt", "alpha"}, {"Data/Sub/b.bin", big}, {"empty/", ""}});
    // Data exists beforehand, so the folder entry meets an existing folder and a.txt replaces a
    // longer file.
    fs::create_directories(folder / "out/Data");
    WriteWholeFile(folder / "out/Data/a.txt", "an older and longer alpha");
    EXPECT_TRUE(ExtractArchive7z(Wide(folder / "patch.7z").c_str(), Wide(folder / "out").c_str(), nullptr));
    EXPECT_EQ(Tree(folder / "out"),
              (std::vector<std::string>{"Data/", "Data/Sub/", "Data/Sub/b.bin", "Data/a.txt", "empty/"}));
    EXPECT_EQ(ReadWholeFile(folder / "out/Data/a.txt"), "alpha");
    EXPECT_EQ(ReadWholeFile(folder / "out/Data/Sub/b.bin"), big);
}

TEST(PatchArchiveTest, HostileArchivesAreRefusedAndWriteNothing)
{
    // Each case opens with a harmless entry, so an extractor that wrote entries before checking
    // the later ones would leave fine.txt behind. The last case plants a link to a folder outside
    // and then writes through it.
    const std::vector<std::vector<Entry>> hostile = {
        {{"fine.txt", "x"}, {"../evil.txt", "evil"}},
        {{"fine.txt", "x"}, {"sub/../../evil.txt", "evil"}},
        {{"fine.txt", "x"}, {"sub\\..\\..\\evil.txt", "evil"}},
        {{"fine.txt", "x"}, {"C:\\evil.txt", "evil"}},
        {{"fine.txt", "x"}, {"@ABSOLUTE@/evil.txt", "evil"}},
        {{"fine.txt", "x"}, {"link", "@OUTSIDE@", S_IFLNK | 0777}, {"link/evil.txt", "evil"}},
    };
    const std::pair<const char*, Extractor> extractors[] = {{"zip", ExtractArchiveZip}, {"7z", ExtractArchive7z}};
    for (const auto& [kind, extract] : extractors) {
        for (size_t i = 0; i < hostile.size(); ++i) {
            SCOPED_TRACE(std::string(kind) + " case " + std::to_string(i));
            ScratchFolder folder;
            fs::create_directories(folder / "outside");
            // With the output two levels down, an escaping entry still lands inside the scratch
            // folder: "../evil.txt" would become deep/evil.txt, which is checked below.
            fs::create_directories(folder / "deep/out");
            std::vector<Entry> entries = hostile[i];
            for (Entry& entry : entries) {
                // The scratch path is known only at run time, so placeholders are replaced in a
                // copy of the case. "@ABSOLUTE@" has ten characters, so substr(10) leaves
                // "/evil.txt".
                if (entry.name.starts_with("@ABSOLUTE@"))
                    entry.name = folder / "outside" + entry.name.substr(10);
                if (entry.content == "@OUTSIDE@")
                    entry.content = folder / "outside";
            }
            const std::string archive = folder / (std::string("hostile.") + kind);
            if (std::string(kind) == "zip")
                WriteZip(archive, entries);
            else
                Write7z(archive, entries);
            // Default arguments do not apply through a function pointer, so the limits are passed
            // explicitly.
            EXPECT_FALSE(extract(Wide(archive).c_str(), Wide(folder / "deep/out").c_str(), nullptr, ArchiveLimits{}));
            EXPECT_TRUE(fs::is_empty(folder / "deep/out")) << testing::PrintToString(Tree(folder / "deep/out"));
            EXPECT_TRUE(fs::is_empty(folder / "outside"));
            EXPECT_FALSE(fs::exists(folder / "deep/evil.txt"));
            EXPECT_FALSE(fs::exists(folder / "evil.txt"));
        }
    }
}

TEST(PatchArchiveTest, DamagedArchivesFail)
{
    ScratchFolder folder;
    // A stored entry whose bytes no longer match its CRC-32, after a good one.
    WriteZip(folder / "crc.zip", {{"first.txt", "first"}, {"second.txt", "SECOND-ENTRY-CONTENT"}}, true);
    std::string bytes = ReadWholeFile(folder / "crc.zip");
    const size_t at = bytes.find("SECOND-ENTRY-CONTENT");
    ASSERT_NE(at, std::string::npos);
    // Changing one letter in place keeps every size and offset valid, so only the checksum
    // disagrees. The text can be found because the entry is stored uncompressed.
    bytes[at] = 's';
    WriteWholeFile(folder / "crc.zip", bytes);
    fs::create_directories(folder / "zip");
    EXPECT_FALSE(ExtractArchiveZip(Wide(folder / "crc.zip").c_str(), Wide(folder / "zip").c_str(), nullptr));
    // The failed unpack takes back what it wrote.
    EXPECT_TRUE(fs::is_empty(folder / "zip")) << testing::PrintToString(Tree(folder / "zip"));

    // A 7z archive cut short fails before anything is written.
    Write7z(folder / "cut.7z", {{"a.txt", Big(10000)}});
    bytes = ReadWholeFile(folder / "cut.7z");
    // A 7z file keeps its entry index at the end, so losing the last 40 bytes damages the index
    // rather than just some file data.
    WriteWholeFile(folder / "cut.7z", bytes.substr(0, bytes.size() - 40));
    fs::create_directories(folder / "7z");
    EXPECT_FALSE(ExtractArchive7z(Wide(folder / "cut.7z").c_str(), Wide(folder / "7z").c_str(), nullptr));
    EXPECT_TRUE(fs::is_empty(folder / "7z"));

    // Not archives at all, and a missing one.
    WriteWholeFile(folder / "junk", std::string(300, 'j'));
    for (Extractor extract : {Extractor(ExtractArchiveZip), Extractor(ExtractArchive7z)}) {
        EXPECT_FALSE(extract(Wide(folder / "junk").c_str(), Wide(folder / "7z").c_str(), nullptr, ArchiveLimits{}));
        EXPECT_FALSE(extract(Wide(folder / "missing").c_str(), Wide(folder / "7z").c_str(), nullptr, ArchiveLimits{}));
    }
}

TEST(PatchArchiveTest, UnixModesWithoutTypeBitsArePlainFiles)
{
    ScratchFolder folder;
    // Python's zipfile.writestr stores the permissions 0o600 without file-type bits, on a
    // Unix host.
    const std::string zip = folder / "python.zip";
    // The script writes no entry for "sub/", so that folder has to come from the file's path.
    const std::string script = "import zipfile\nwith zipfile.ZipFile('" + zip +
                               "', 'w') as z:\n    z.writestr('a.txt', 'alpha')\n    z.writestr('sub/b.txt', 'beta')\n";
    WriteWholeFile(folder / "make.py", script);
    ASSERT_EQ(std::system(("python3 '" + (folder / "make.py") + "'").c_str()), 0);
    fs::create_directories(folder / "out");
    EXPECT_TRUE(ExtractArchiveZip(Wide(zip).c_str(), Wide(folder / "out").c_str(), nullptr));
    EXPECT_EQ(ReadWholeFile(folder / "out/a.txt"), "alpha");
    EXPECT_EQ(ReadWholeFile(folder / "out/sub/b.txt"), "beta");

    // Types that are not a file or a folder stay refused.
    for (uint32_t mode : {uint32_t(S_IFLNK | 0777), uint32_t(S_IFCHR | 0600), uint32_t(S_IFIFO | 0600),
                          uint32_t(S_IFSOCK | 0600), uint32_t(S_IFBLK | 0600)}) {
        SCOPED_TRACE(mode);
        fs::remove_all(folder / "out");
        fs::create_directories(folder / "out");
        // The first entry carries the regular-file type and is acceptable, so the refusal comes
        // from the type of "odd" alone.
        WriteZip(folder / "typed.zip", {{"fine.txt", "x", 0600 | S_IFREG}, {"odd", "y", mode}});
        EXPECT_FALSE(ExtractArchiveZip(Wide(folder / "typed.zip").c_str(), Wide(folder / "out").c_str(), nullptr));
        EXPECT_TRUE(fs::is_empty(folder / "out"));
    }
}

TEST(PatchArchiveTest, ArchivesAboveTheLimitsAreRefusedBeforeWriting)
{
    ScratchFolder folder;
    const std::vector<Entry> entries{{"a/one.txt", "1"}, {"a/two.txt", "2"}, {"big.bin", Big(5000)}};
    WriteZip(folder / "limits.zip", entries);
    Write7z(folder / "limits.7z", entries);
    struct Case
    {
        ArchiveLimits limits;
        bool unpacks;
    };
    // The contents add up to 1 + 1 + 5000 = 5002 bytes in three entries; the folder "a" is not an
    // entry. The last case leaves ample room for bytes, so only the entry count can refuse it.
    const Case cases[] = {
        {{5002, 3}, true},  // exactly at both limits
        {{5001, 3}, false}, // one byte more than allowed
        {{1 << 20, 2}, false}, // one entry too many
    };
    const std::pair<const char*, Extractor> extractors[] = {{"zip", ExtractArchiveZip}, {"7z", ExtractArchive7z}};
    for (const auto& [kind, extract] : extractors) {
        for (const Case& test : cases) {
            SCOPED_TRACE(std::string(kind) + " " + std::to_string(test.limits.maxTotalBytes) + "/" +
                         std::to_string(test.limits.maxEntries));
            // A fresh output folder for every run keeps files of an earlier success from being
            // mistaken for leftovers of a refusal.
            fs::remove_all(folder / "out");
            fs::create_directories(folder / "out");
            const std::string archive = folder / (std::string("limits.") + kind);
            EXPECT_EQ(extract(Wide(archive).c_str(), Wide(folder / "out").c_str(), nullptr, test.limits), test.unpacks);
            if (test.unpacks)
                EXPECT_EQ(ReadWholeFile(folder / "out/big.bin"), Big(5000));
            else
                EXPECT_TRUE(fs::is_empty(folder / "out")) << testing::PrintToString(Tree(folder / "out"));
        }
    }
}

TEST(PatchArchiveTest, ZipEntriesThatLieAboutTheirSizeLeaveNothing)
{
    ScratchFolder folder;
    // A stored entry of 5000 bytes whose headers say 100: within the limit as declared,
    // but its bytes are not what the headers say.
    WriteZip(folder / "lie.zip", {{"first.txt", "first"}, {"d/liar.bin", std::string(5000, 'L')}}, true);
    std::string bytes = ReadWholeFile(folder / "lie.zip");
    // Local header: signature at L, uncompressed size at L + 22; central header:
    // signature at C, uncompressed size at C + 24.
    size_t localAt = std::string::npos, centralAt = std::string::npos;
    // "PK" begins both kinds of header, so the full signature is compared first and the name after
    // it, at offset 30 in a local header and 46 in a central one. The name is read only once the
    // signature matches, which keeps the offset inside the data.
    for (size_t at = 0; (at = bytes.find("PK", at)) != std::string::npos; ++at) {
        if (bytes.compare(at, 4, "PK\x03\x04") == 0 && bytes.compare(at + 30, 10, "d/liar.bin") == 0)
            localAt = at;
        if (bytes.compare(at, 4, "PK\x01\x02") == 0 && bytes.compare(at + 46, 10, "d/liar.bin") == 0)
            centralAt = at;
    }
    ASSERT_NE(localAt, std::string::npos);
    ASSERT_NE(centralAt, std::string::npos);
    // Both headers get the same false size, so comparing them with each other reveals nothing. The
    // compressed size still says 5000.
    Patch32(bytes, {localAt + 22, centralAt + 24}, 100);
    WriteWholeFile(folder / "lie.zip", bytes);
    fs::create_directories(folder / "out");
    // Declared, the entries total 5 + 100 = 105 bytes, within the limit of 1000; really they hold
    // 5005. The good first entry must be gone afterwards too.
    EXPECT_FALSE(ExtractArchiveZip(Wide(folder / "lie.zip").c_str(), Wide(folder / "out").c_str(), nullptr,
                                   ArchiveLimits{1000, 10}));
    EXPECT_TRUE(fs::is_empty(folder / "out")) << testing::PrintToString(Tree(folder / "out"));
}
