// A package writer killed at any moment of its saves (record writes, index and header writes,
// compaction and its rename) leaves a package that opens with one save's records, whole.

#include "app/resources/package/DatabasePackedFile.h"

#include "app/resources/tests/PackageTestSupport.h"

#include "Core/AxlKernel/tests/ScratchDirectory.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace PackageTest;

namespace {

// The records of one save: a large one that does not compress, one that does, and a third that
// odd saves have and even ones delete. The first four bytes of each are the save's number.
std::map<uint32_t, std::string> PackageSaveContents(uint32_t save)
{
    std::string number(4, '\0');
    std::memcpy(number.data(), &save, 4);
    std::string text;
    while (text.size() < 20000)
        text += "save " + std::to_string(save) + ";";
    std::map<uint32_t, std::string> contents{{1, number + Noise(200000, save)}, {2, number + text}};
    if (save % 2 == 1)
        contents[3] = number + Noise(3000, save + 7);
    return contents;
}

uint32_t PackageSaveNumber(const std::map<uint32_t, std::string>& contents)
{
    const auto first = contents.find(1);
    uint32_t save = 0xFFFFFFFFu;
    if (first != contents.end() && first->second.size() >= 4)
        std::memcpy(&save, first->second.data(), 4);
    return save;
}

// Saves over and over in the package (round << 16 | 1, 2, ...), one Flush a save, and writes
// one byte to report after each Flush that succeeded; runs until killed.
[[noreturn]] void SavePackageForever(const std::u16string& path, uint32_t round, int report)
{
    DatabasePackedFile* package = OpenPackage(path, Zo::IO::kAccessFlagReadWrite);
    if (!package)
        _exit(2);
    for (uint32_t n = 1; n < 0x10000; ++n)
    {
        const uint32_t save = round << 16 | n;
        for (const auto& [instance, content] : PackageSaveContents(save))
            if (!WriteRecord(package, Key(instance), content))
                _exit(3);
        if (save % 2 == 0 && !package->DeleteRecord(Key(3)))
            _exit(4);
        if (!package->Flush())
            _exit(5);
        const char saved = 1;
        if (::write(report, &saved, 1) != 1)
            _exit(6);
    }
    _exit(7);
}

// Reads up to count report bytes; blocking reads return once the child has reported that many
// or has ended (end of the pipe).
uint32_t ReadSaveReports(int report, uint32_t count)
{
    uint32_t got = 0;
    char buffer[64];
    while (got < count)
    {
        const ssize_t n = ::read(report, buffer, std::min<size_t>(sizeof buffer, count - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += uint32_t(n);
    }
    return got;
}

} // namespace

TEST(PackageKillTest, AWriterKilledAtAnyMomentLeavesOneWholeSave)
{
    Zo::Test::ScratchDirectory folder;
    const std::u16string path = folder.Wide("saves.package");
    {
        DatabasePackedFile* package = OpenPackage(path, Zo::IO::kAccessFlagReadWrite);
        ASSERT_NE(package, nullptr);
        for (const auto& [instance, content] : PackageSaveContents(0))
            ASSERT_TRUE(WriteRecord(package, Key(instance), content));
        ASSERT_TRUE(package->Close());
        package->Release();
    }
    std::mt19937 random(20261228);
    int broken = 0;
    uint32_t lastSave = 0;
    for (uint32_t round = 1; round <= 100; ++round)
    {
        int pipes[2];
        ASSERT_EQ(::pipe2(pipes, O_CLOEXEC), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0)
        {
            ::close(pipes[0]);
            SavePackageForever(path, round, pipes[1]);
        }
        ::close(pipes[1]);
        // The kill falls at a random moment of the third save: the second one's duration, waited
        // for between its reports, sets the span, so the moments spread over a whole save
        // however busy the machine is.
        uint32_t reported = ReadSaveReports(pipes[0], 1);
        const auto second = std::chrono::steady_clock::now();
        reported += ReadSaveReports(pipes[0], 1);
        if (reported == 2)
        {
            const auto span = std::chrono::steady_clock::now() - second;
            std::this_thread::sleep_for(span * double(random() % 1000) / 1000.0);
        }
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer ended by itself with " << WEXITSTATUS(status);
        reported += ReadSaveReports(pipes[0], 0xFFFFFFFFu);
        ::close(pipes[0]);

        DatabasePackedFile* package = OpenPackage(path, Zo::IO::kAccessFlagRead);
        if (!package)
        {
            ADD_FAILURE() << "round " << round << ": the package no longer opens";
            ++broken;
            continue;
        }
        const auto contents = Contents(package);
        package->Release();
        const uint32_t save = PackageSaveNumber(contents);
        const bool whole = contents == PackageSaveContents(save);
        // A save whose Flush returned is never lost; older saves never come back.
        const bool kept = reported == 0 ? save >= lastSave : save >= (round << 16 | reported);
        if (!whole || !kept)
        {
            ADD_FAILURE() << "round " << round << ": save " << (save >> 16) << "." << (save & 0xFFFF)
                          << (whole ? " is older than the last reported one" : " is not whole") << " (" << reported
                          << " reported)";
            ++broken;
        }
        lastSave = save;
    }
    EXPECT_EQ(broken, 0) << "packages left broken by a kill";

    // The next opening for writing clears the copies killed compactions left.
    DatabasePackedFile* package = OpenPackage(path, Zo::IO::kAccessFlagReadWrite);
    ASSERT_NE(package, nullptr);
    size_t left = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
        left += entry.path().filename() != "saves.package";
    EXPECT_EQ(left, 0u) << "files the killed writers left beside the package";
    EXPECT_TRUE(package->Close());
    package->Release();
}
