/*
 * Runs the patch functions on small packages, plain files and archives built in a scratch folder,
 * then compares what is left on disk. MakePackage turns a map of records, with an optional purge
 * list, into a package, and Contents reads one back as a map, so merges are checked by comparing
 * maps. Where it matters whether a file was replaced or left untouched, raw bytes are compared
 * instead. Progress reports collect in a global that a test clears before the call it measures.
 * Some tests also switch process-wide state, such as the write failure countdown and the current
 * tracer, and put it back afterwards.
 */
#include "app/resources/patch/PackagePatch.h"
#include "app/resources/patch/cPatchLog.h"
#include "app/resources/tests/PackageTestSupport.h"
#include "app/resources/tests/ScratchFolder.h"

#include "Core/AxlKernel/io/FileStream.h"
#include "Core/AxlKernel/io/FileUtil.h"
#include "Core/AxlKernel/time/ClockSource.h"
#include "Core/AxlKernel/trace/Server.h"
#include "Core/AxlKernel/trace/Trace.h"
#include "Core/AxlKernel/trace/TraceHelper.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using PackageTest::Key;
using Records = std::map<uint32_t, std::string>;

// Widens byte by byte without decoding UTF-8, so it is right for ASCII paths only.
std::u16string Wide(const std::string& text)
{
    return std::u16string(text.begin(), text.end());
}

// A package holding the records (instance -> content); with purge keys, the purge record.
void MakePackage(const std::string& path, const Records& records, const std::vector<uint32_t>& purge = {},
                 int64_t purgeCount = -1)
{
    DatabasePackedFile* package = PackageTest::OpenPackage(Wide(path), Zo::IO::kAccessFlagReadWrite);
    // A fatal assertion returns from this helper only; the calling test carries on and will
    // probably fail again on the missing package.
    ASSERT_NE(package, nullptr);
    for (const auto& [instance, content] : records)
        ASSERT_TRUE(PackageTest::WriteRecord(package, Key(instance), content));
    if (!purge.empty() || purgeCount >= 0) {
        PackageTest::Bytes data;
        // The count can be forged through purgeCount while the keys that follow stay as listed; -1
        // writes the true count. Each key is three 32-bit words, so the list {2, 1} makes a record
        // of 4 + 2 x 12 = 28 bytes.
        PackageTest::Put32(data, purgeCount >= 0 ? uint32_t(purgeCount) : uint32_t(purge.size()));
        for (uint32_t instance : purge) {
            const Zo::ResourceKey key = Key(instance);
            PackageTest::Put32(data, key.mInstance);
            PackageTest::Put32(data, key.mType);
            PackageTest::Put32(data, key.mGroup);
        }
        ASSERT_TRUE(PackageTest::WriteRecord(package, Key(0, kPurgeRecordType, 0),
                                             std::string(data.begin(), data.end())));
    }
    package->Close(true);
    package->Release();
}

Records Contents(const std::string& path)
{
    DatabasePackedFile* package = PackageTest::OpenPackage(Wide(path), Zo::IO::kAccessFlagRead);
    // A package that does not open yields a record no test expects, so the caller's comparison
    // fails with a readable text.
    if (package == nullptr)
        return {{0xDEAD, "<no package>"}};
    Records records = PackageTest::Contents(package);
    package->Close(false);
    package->Release();
    return records;
}

// The callback receives nothing but the fraction, so the reports have to go to a global. It keeps
// values from earlier calls until cleared.
std::vector<float> gProgress;
void RecordProgress(float fraction)
{
    gProgress.push_back(fraction);
}

} // namespace

TEST(PackagePatchTest, MergesRecordsAndPurgesKeys)
{
    ScratchFolder folder;
    MakePackage(folder / "Game.package", {{1, "one"}, {2, "two"}, {3, "three"}});
    MakePackage(folder / "patch.package", {{2, "TWO"}, {4, "four"}}, {3});
    gProgress.clear();
    fs::rename(folder / "patch.package", folder / "patch.PACKAGE"); // merged whatever the case
    // The last two arguments are where the progress starts and how much it may grow: 0.5 and 0.25
    // keep the reports between 0.5 and 0.75.
    ASSERT_TRUE(CopyPatchFile(Wide(folder / "patch.PACKAGE").c_str(), Wide(folder / "Game.package").c_str(),
                              RecordProgress, 0.5f, 0.25f))
        << GetLastPatchError();
    // Record 1 is untouched, 2 takes the patch's content, 3 is purged and 4 is added.
    EXPECT_EQ(Contents(folder / "Game.package"), (Records{{1, "one"}, {2, "TWO"}, {4, "four"}}));
    // The merged package is left write-protected, so code that wants to change it afterwards has
    // to allow for that.
    EXPECT_FALSE(Zo::IO::IsFileWritable(Wide(folder / "Game.package").c_str()));
    ASSERT_EQ(gProgress.size(), 3u);
    for (float fraction : gProgress) {
        EXPECT_GE(fraction, 0.5f);
        EXPECT_LE(fraction, 0.75f);
    }
    EXPECT_FALSE(fs::exists(folder / "Game.package.patching"));
}

TEST(PackagePatchTest, AMissingPackageBecomesACopyOfThePatch)
{
    ScratchFolder folder;
    MakePackage(folder / "patch.package", {{7, "seven"}});
    // The destination does not exist yet, and a null progress callback is accepted.
    ASSERT_TRUE(ApplyPackagePatch(Wide(folder / "patch.package").c_str(), Wide(folder / "New.package").c_str(),
                                  nullptr, 0, 1));
    EXPECT_EQ(Contents(folder / "New.package"), (Records{{7, "seven"}}));
}

TEST(PackagePatchTest, OnlyAPurgeOfEveryHeldKeyReplacesThePackageWhole)
{
    ScratchFolder folder;
    // Two purge keys for two records, but one of them is not in the package: a merge.
    MakePackage(folder / "A.package", {{1, "one"}, {2, "two"}});
    // The purge count equals the record count, so comparing counts alone would replace the package
    // and lose record 2. The keys themselves have to be looked up.
    MakePackage(folder / "a.patch.package", {{5, "five"}}, {1, 99});
    ASSERT_TRUE(ApplyPackagePatch(Wide(folder / "a.patch.package").c_str(), Wide(folder / "A.package").c_str(),
                                  nullptr, 0, 1));
    EXPECT_EQ(Contents(folder / "A.package"), (Records{{2, "two"}, {5, "five"}}));
    // The call succeeded, yet key 99 could not be deleted and left its message. A text here does
    // not by itself mean that the patch failed.
    EXPECT_EQ(GetLastPatchError(), "Unable to delete record from destination package '" + (folder / "A.package") + "'.");

    // Every held key purged, with new records: the patch file takes the package's place.
    MakePackage(folder / "B.package", {{1, "one"}, {2, "two"}});
    // The keys are listed in the opposite order to the records, so the match must not depend on
    // order.
    MakePackage(folder / "b.patch.package", {{6, "six"}}, {2, 1});
    ASSERT_TRUE(ApplyPackagePatch(Wide(folder / "b.patch.package").c_str(), Wide(folder / "B.package").c_str(),
                                  nullptr, 0, 1));
    // Equal bytes tell a replacement from a merge, which could hold the same records in a
    // different file.
    EXPECT_EQ(ReadWholeFile(folder / "B.package"), ReadWholeFile(folder / "b.patch.package"));

    // Every held key purged and nothing else: the package goes.
    MakePackage(folder / "C.package", {{1, "one"}});
    MakePackage(folder / "c.patch.package", {}, {1});
    ASSERT_TRUE(ApplyPackagePatch(Wide(folder / "c.patch.package").c_str(), Wide(folder / "C.package").c_str(),
                                  nullptr, 0, 1));
    // With no records to put in its place, the package file is removed rather than left empty.
    EXPECT_FALSE(fs::exists(folder / "C.package"));
}

TEST(PackagePatchTest, AHostilePurgeCountIsRefusedAndChangesNothing)
{
    ScratchFolder folder;
    MakePackage(folder / "Game.package", {{1, "one"}});
    // The record claims 0x40000000 keys but holds one. At 12 bytes a key that makes 0x300000000
    // bytes, which wraps to zero in 32 bits, so a size check done in 32 bits would let it through.
    MakePackage(folder / "patch.package", {{2, "two"}}, {1}, 0x40000000);
    const std::string before = ReadWholeFile(folder / "Game.package");
    EXPECT_FALSE(ApplyPackagePatch(Wide(folder / "patch.package").c_str(), Wide(folder / "Game.package").c_str(),
                                   nullptr, 0, 1));
    EXPECT_EQ(GetLastPatchError(),
              "Cannot read from purge record package file '" + (folder / "patch.package") + "'.");
    // Neither the purge of record 1 nor the new record 2 may have reached the package when the
    // count is refused.
    EXPECT_EQ(ReadWholeFile(folder / "Game.package"), before);
}

TEST(PackagePatchTest, AMergeThatFailsAnywhereLeavesThePackageAsItWas)
{
    ScratchFolder folder;
    const Records original{{1, "one"}, {2, std::string(3000, 'b')}, {3, "three"}};
    const Records merged{{1, "one"}, {2, std::string(5000, 'B')}, {4, "four"}};
    MakePackage(folder / "patch.package", {{2, std::string(5000, 'B')}, {4, "four"}}, {3});
    int failures = 0;
    // Each round lets the merge get one write further before it fails, so the failure visits its
    // steps in turn. The bound need not match the number of writes, because a merge that completes
    // is checked too.
    for (int64_t writes = 0; writes < 40; ++writes) {
        SCOPED_TRACE(writes);
        // An earlier round may have left a merged package here; without the removal, the original
        // records would be written into that one.
        fs::remove(folder / "Game.package");
        MakePackage(folder / "Game.package", original);
        const std::string before = ReadWholeFile(folder / "Game.package");
        // Set only after the package is built and its bytes are saved, so the countdown covers the
        // merge alone.
        Zo::IO::FileStream::SetWriteFailureAfter(writes);
        const bool applied = ApplyPackagePatch(Wide(folder / "patch.package").c_str(),
                                               Wide(folder / "Game.package").c_str(), nullptr, 0, 1);
        // Switched off before anything else, since the setting is global and would also hit the
        // next round's MakePackage.
        Zo::IO::FileStream::SetWriteFailureAfter(-1);
        if (applied) {
            EXPECT_EQ(Contents(folder / "Game.package"), merged);
        } else {
            ++failures;
            EXPECT_EQ(ReadWholeFile(folder / "Game.package"), before);
        }
        EXPECT_FALSE(fs::exists(folder / "Game.package.patching"));
    }
    // Without this the test would pass even if the injected failure never struck.
    EXPECT_GT(failures, 0);
}

TEST(PackagePatchTest, GzipPatchesBecomeTheArchiveNameInsideTheFolder)
{
    ScratchFolder folder;
    const std::string data(20000, 'g');
    WriteWholeFile(folder / "Data.bin", data);
    // gzip replaces Data.bin with Data.bin.gz, and -n leaves the original name out of the header,
    // so the output name can only come from the archive's own name.
    ASSERT_EQ(std::system(("gzip -n '" + (folder / "Data.bin") + "'").c_str()), 0);
    gProgress.clear();
    ASSERT_TRUE(DecompressPatchArchive(Wide(folder / "Data.bin.gz").c_str(), Wide(folder / "unpack/here").c_str(),
                                       RecordProgress))
        << GetLastPatchError();
    EXPECT_EQ(ReadWholeFile(folder / "unpack/here/Data.bin"), data);
    // The file named ready appears only after a complete unpacking; the failing cases below check
    // that it is absent.
    EXPECT_TRUE(fs::is_regular_file(folder / "unpack/here/ready"));
    ASSERT_FALSE(gProgress.empty());
    EXPECT_FLOAT_EQ(gProgress.back(), 1.0f);

    // A damaged trailer fails and leaves no half file.
    std::string packed = ReadWholeFile(folder / "Data.bin.gz");
    // A gzip member ends with a 4-byte CRC and a 4-byte length, so the sixth byte from the end
    // belongs to the CRC. The data still inflates in full and the damage shows only at the end,
    // when output has already been produced.
    packed[packed.size() - 6] ^= 0x40;
    WriteWholeFile(folder / "Bad.bin.gz", packed);
    EXPECT_FALSE(DecompressPatchArchive(Wide(folder / "Bad.bin.gz").c_str(), Wide(folder / "bad").c_str(), nullptr));
    EXPECT_EQ(GetLastPatchError(), "Decompression failed, unable to read file '" + (folder / "Bad.bin.gz") + "'.");
    EXPECT_FALSE(fs::exists(folder / "bad/Bad.bin"));
    EXPECT_FALSE(fs::exists(folder / "bad/ready"));
}

TEST(PackagePatchTest, ArchiveNamesAndKinds)
{
    ScratchFolder folder;
    // The upper-case extension checks that the archive kind is recognised whatever the case.
    zipFile zip = zipOpen64((folder / "p.ZIP").c_str(), APPEND_STATUS_CREATE);
    ASSERT_NE(zip, nullptr);
    zip_fileinfo info{};
    ASSERT_EQ(zipOpenNewFileInZip(zip, "Sub/file.txt", &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 6), ZIP_OK);
    ASSERT_EQ(zipWriteInFileInZip(zip, "zipped", 6), ZIP_OK);
    zipCloseFileInZip(zip);
    zipClose(zip, nullptr);
    ASSERT_TRUE(DecompressPatchArchive(Wide(folder / "p.ZIP").c_str(), Wide(folder / "z").c_str(), nullptr));
    EXPECT_EQ(ReadWholeFile(folder / "z/Sub/file.txt"), "zipped");
    EXPECT_TRUE(fs::exists(folder / "z/ready"));

    // The @ stands for the full path, filled in below. The .7z name has a known extension, so it
    // passes the name checks and fails only because there is no such file.
    const std::pair<std::string, std::string> refused[] = {
        {"noextension", "Patch archive file name invalid '@'."},
        {"patch.rar", "Patch archive file extension unrecognized '@'."},
        {"missing.7z", "Failed to decompress patch archive '@'."},
    };
    for (const auto& [name, message] : refused) {
        const std::string path = folder / name;
        EXPECT_FALSE(DecompressPatchArchive(Wide(path).c_str(), Wide(folder / "x").c_str(), nullptr)) << name;
        std::string expected = message;
        expected.replace(expected.find('@'), 1, path);
        EXPECT_EQ(GetLastPatchError(), expected);
    }
}

TEST(PackagePatchTest, CollectingAndCopyingPatchFiles)
{
    ScratchFolder folder;
    fs::create_directories(folder / "patch/Data/Sub");
    WriteWholeFile(folder / "patch/ready", "");
    WriteWholeFile(folder / "patch/Game.exe", "exe!");
    WriteWholeFile(folder / "patch/Engine.DLL", "dll!!");
    WriteWholeFile(folder / "patch/Data/Sub/notes.txt", "0123456789");
    PatchFileList list;
    ASSERT_TRUE(CollectPatchFiles(Wide(folder / "patch").c_str(), Wide(folder / "install").c_str(), list));
    // 4 + 5 + 10 bytes. The ready file is empty and would not show in this sum; the entry count of
    // three is what proves it is left out.
    EXPECT_EQ(list.mTotalSize, 19u);
    ASSERT_EQ(list.mEntries.size(), 3u);
    for (const PatchFileEntry& entry : list.mEntries) {
        EXPECT_NE(entry.mSource.find(u"patch/"), std::u16string::npos);
        EXPECT_TRUE(CopyPatchFile(entry.mSource.c_str(), entry.mDestination.c_str(), nullptr, 0, 1));
    }
    EXPECT_TRUE(fs::is_directory(folder / "install/Data/Sub"));
    EXPECT_EQ(ReadWholeFile(folder / "install/Data/Sub/notes.txt"), "0123456789");
    EXPECT_FALSE(fs::exists(folder / "install/ready"));

    fs::create_directories(folder / "bin");
    // A pattern that matches nothing counts as success and copies nothing.
    EXPECT_TRUE(CopyFolderFiles(Wide(folder / "patch").c_str(), Wide(folder / "bin").c_str(), u"*.none"));
    EXPECT_TRUE(fs::is_empty(folder / "bin"));
    EXPECT_TRUE(InstallProgramFiles(Wide(folder / "patch").c_str(), Wide(folder / "bin").c_str()));
    EXPECT_EQ(ReadWholeFile(folder / "bin/Game.exe"), "exe!");
    EXPECT_EQ(ReadWholeFile(folder / "bin/Engine.DLL"), "dll!!");
    EXPECT_FALSE(fs::exists(folder / "bin/ready"));
}

TEST(PackagePatchTest, ThePatchLogAppendsUnderAStampedLine)
{
    ScratchFolder folder;
    WriteWholeFile(folder / "patch.log", "earlier run\n");
    // The stamp depends on the process's time zone, so it is pinned to UTC; tzset makes the C
    // library pick up the change.
    setenv("TZ", "UTC0", 1);
    tzset();
    // 2026-12-17 01:02:03 UTC.
    Zo::Time::cManualClock clock;
    clock.SetWallTimeMicroseconds(1'797'469'323'000'000);
    // Declared after the clock, so it is destroyed first and the clock outlives its use.
    Zo::Time::cScopedClock scoped(clock);
    {
        // Creating the log leaves the file alone. The stamp comes with the first Write only, so
        // the two lines below share one.
        cPatchLog log(Wide(folder / "patch.log").c_str());
        EXPECT_EQ(ReadWholeFile(folder / "patch.log"), "earlier run\n"); // nothing until written
        EXPECT_TRUE(log.Write("Copying Game.package\n"));
        EXPECT_TRUE(log.Write("Done\n"));
    }
    EXPECT_EQ(ReadWholeFile(folder / "patch.log"),
              "earlier run\n\n### 2026-12-17 01:02:03\nCopying Game.package\nDone\n");
    cPatchLog nowhere(Wide(folder / "missing/dir/patch.log").c_str());
    // The constructor has no way to report a folder that is missing, so the failure comes out as
    // false from Write.
    EXPECT_FALSE(nowhere.Write("x"));
}

TEST(PackagePatchTest, TheInstalledPatchLogTakesThePatchingChannelOnly)
{
    ScratchFolder folder;
    setenv("TZ", "UTC0", 1);
    tzset();
    Zo::Time::cManualClock clock;
    clock.SetWallTimeMicroseconds(1'797'469'323'000'000); // 2026-12-17 01:02:03 UTC
    Zo::Time::cScopedClock scoped(clock);

    // Without a server Install returns null and, as the last check of this test confirms, creates
    // no file.
    EXPECT_EQ(cPatchLog::Install(Wide(folder / "none.log").c_str()), nullptr); // no log server yet
    // The extra reference keeps the earlier tracer alive while the test's server stands in for it;
    // it is released once the tracer is back in place.
    Zo::Trace::ITracer* saved = Zo::Trace::GetCurrentTracer();
    if (saved != nullptr)
        saved->AddRef();
    auto* server = new Zo::Trace::Server();
    // The test's own reference, given back by the Release near the end.
    server->AddRef();
    Zo::Trace::SetServer(server);

    cPatchLog* log = cPatchLog::Install(Wide(folder / "patch.log").c_str());
    ASSERT_NE(log, nullptr);
    Zo::Trace::ILogReporter* found = nullptr;
    ASSERT_TRUE(server->GetReporter("PatchLog", &found));
    EXPECT_EQ(found, log);
    // GetReporter hands out a reference of its own, which has to be released.
    found->Release();
    // The channel decides, not the level: this debug line is logged while the error on another
    // channel is not. The lower-case channel below shows that case is ignored.
    ZO_TRACE("Patching", Zo::Trace::kLevelDebug, "Copying %s", "Game.package");
    ZO_TRACE("Resources", Zo::Trace::kLevelError, "not a patch line");
    ZO_TRACE("patching", Zo::Trace::kLevelInfo, "Done");
    EXPECT_TRUE(cPatchLog::Uninstall());
    // The second call finds nothing installed and says so.
    EXPECT_FALSE(cPatchLog::Uninstall());
    ZO_TRACE("Patching", Zo::Trace::kLevelInfo, "after removal");

    // Restored before the server is released, so the current tracer is not left pointing at it.
    Zo::Trace::SetCurrentTracer(saved);
    if (saved != nullptr)
        saved->Release();
    server->Release();
    EXPECT_EQ(ReadWholeFile(folder / "patch.log"), "\n### 2026-12-17 01:02:03\nCopying Game.package\nDone\n");
    EXPECT_FALSE(fs::exists(folder / "none.log"));
}

TEST(PackagePatchTest, PlainFileCopiesReportTheBytesCopied)
{
    ScratchFolder folder;
    // Varied bytes make a block that is repeated, skipped or out of order show up in the
    // comparison, which a uniform fill would hide.
    std::string data(200000, 'd');
    for (size_t i = 0; i < data.size(); i += 7)
        data[i] = char(i);
    WriteWholeFile(folder / "Movie.bik", data);
    // The destination already exists with other content, so the copy has to replace it.
    WriteWholeFile(folder / "installed.bik", "old");
    gProgress.clear();
    ASSERT_TRUE(CopyPatchFile(Wide(folder / "Movie.bik").c_str(), Wide(folder / "installed.bik").c_str(),
                              RecordProgress, 0.5f, 0.25f))
        << GetLastPatchError();
    EXPECT_EQ(ReadWholeFile(folder / "installed.bik"), data);
    // At the start, then after each block of 64 KiB: 0.5 + 0.25 x (0, 65536, 131072, 196608,
    // 200000) / 200000.
    const std::vector<float> expected = {0.5f, 0.58192f, 0.66384f, 0.74576f, 0.75f};
    ASSERT_EQ(gProgress.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(gProgress[i], expected[i], 1e-5) << i;
    EXPECT_FALSE(fs::exists(folder / "installed.bik.copying"));

    // An empty file reports that it is done; a missing source leaves the destination.
    WriteWholeFile(folder / "empty.txt", "");
    gProgress.clear();
    ASSERT_TRUE(CopyPatchFile(Wide(folder / "empty.txt").c_str(), Wide(folder / "copy.txt").c_str(), RecordProgress,
                              0.0f, 1.0f));
    // No bytes means no blocks, so there is a single report at start plus span, without one at the
    // start.
    EXPECT_EQ(gProgress, (std::vector<float>{1.0f}));
    EXPECT_EQ(ReadWholeFile(folder / "copy.txt"), "");
    // The destination still holds the earlier copy, which must survive the failed call.
    EXPECT_FALSE(CopyPatchFile(Wide(folder / "absent.bik").c_str(), Wide(folder / "installed.bik").c_str(),
                               RecordProgress, 0.0f, 1.0f));
    EXPECT_EQ(ReadWholeFile(folder / "installed.bik"), data);
    EXPECT_FALSE(fs::exists(folder / "installed.bik.copying"));
}

TEST(PackagePatchTest, GzipPatchesOfSeveralMembersInflateEveryMember)
{
    ScratchFolder folder;
    // Two members, as `cat a.gz b.gz` makes them; zcat reads both.
    WriteWholeFile(folder / "a", std::string(9000, 'a'));
    WriteWholeFile(folder / "b", "second member\n");
    // gzip replaces a and b by their compressed files, and a.gz is used again below as a valid
    // first member.
    ASSERT_EQ(std::system(("cd '" + folder.Path() + "' && gzip -n a b && cat a.gz b.gz > Two.bin.gz").c_str()), 0);
    ASSERT_TRUE(DecompressPatchArchive(Wide(folder / "Two.bin.gz").c_str(), Wide(folder / "two").c_str(), nullptr))
        << GetLastPatchError();
    EXPECT_EQ(ReadWholeFile(folder / "two/Two.bin"), std::string(9000, 'a') + "second member\n");

    // A member followed by bytes that are no member fails and leaves nothing behind.
    for (const std::string& junk : {std::string("junk after the member"), std::string(1, '\x1f'), std::string(12, '\0')}) {
        SCOPED_TRACE(junk.size());
        WriteWholeFile(folder / "Junk.bin.gz", ReadWholeFile(folder / "a.gz") + junk);
        // Clears the output folder so that the checks see only what this round leaves behind.
        fs::remove_all(folder / "junk");
        EXPECT_FALSE(DecompressPatchArchive(Wide(folder / "Junk.bin.gz").c_str(), Wide(folder / "junk").c_str(), nullptr));
        EXPECT_FALSE(fs::exists(folder / "junk/Junk.bin"));
        EXPECT_FALSE(fs::exists(folder / "junk/ready"));
    }
}
