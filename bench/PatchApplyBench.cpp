// Applying a staged patch of 2,000 files (200 MiB) over an installation: the start-up patch
// step (checks, journal with backups, each file replaced by a rename from beside it)
// against a plain std::filesystem::copy of the same files.
#include "app/kernel/AppLog.h"
#include "app/shell/patch/PatchApply.h"
#include "app/shell/patch/PatchInfoFile.h"
#include "app/shell/patch/PatchRestart.h"

#include "Core/AxlKernel/system/CommandLine.h"
#include "Core/AxlKernel/text/TextEncoding.h"
#include "Core/AxlKernel/tests/ScratchDirectory.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Times the patch step against a plain recursive copy, using a scratch installation on disk.
// Installation builds the folder tree once and removes it at the end, and Stage writes a complete
// patch with its description file before each iteration. Both benchmarks pause the clock around
// Stage, so writing the staged files is not measured. The patch run also replaces the function
// that starts a new process, so the test never launches one.
constexpr int kFiles = 2000;
// Integer division gives 104,857 bytes a file, so the whole set is 209,714,000 bytes, just under
// 200 MiB.
constexpr size_t kFileSize = 200u * 1024u * 1024u / kFiles;

struct Installation
{
    // The other paths are built from this one and members are initialised in the order they are
    // declared, so it must stay first.
    fs::path mRoot = Zo::Test::ProcessScratchDirectory() / "qm_bench_patch";
    fs::path mInstall = mRoot / "game";
    fs::path mPatches = mInstall / "Patches";
    fs::path mStaging = mPatches / "data_1";

    Installation()
    {
        // Clears what an interrupted earlier run may have left under the same path.
        fs::remove_all(mRoot);
        fs::create_directories(mInstall / "Data");
        fs::create_directories(mRoot / "appdata");
        std::ofstream(mInstall / "quillmoor") << "program";
        const std::string old(kFileSize, 'o');
        for (int i = 0; i < kFiles; ++i)
            std::ofstream(FileName(mInstall / "Data", i), std::ios::binary) << old;
    }
    ~Installation() { fs::remove_all(mRoot); }

    static fs::path FileName(const fs::path& folder, int i)
    {
        // A hundred files to a folder: i = 1234 gives f12/file1234.dat.
        return folder / ("f" + std::to_string(i / 100)) / ("file" + std::to_string(i) + ".dat");
    }

    void Stage()
    {
        fs::create_directories(mPatches / "bin");
        std::ofstream(mPatches / "bin" / "quillmoor") << "new program";
        const std::string fresh(kFileSize, 'n');
        for (int i = 0; i < kFiles; ++i) {
            // Opening an output stream does not create folders, so each file's folder has to exist
            // first.
            fs::create_directories(FileName(mStaging, i).parent_path());
            std::ofstream(FileName(mStaging, i), std::ios::binary) << fresh;
        }
        cPatchInfo info;
        info.mLogPath = (mRoot / "appdata" / "PatchLog.txt").string();
        info.mInstallFolder = mInstall.string() + "/";
        info.mBinaryStaging = (mPatches / "bin").string();
        info.mDataFolder = (mInstall / "Data").string() + "/";
        info.mDataStaging = {mStaging.string()};
        // Written last, once everything it names has been staged.
        PatchInfoFile::Write((mPatches / "patch.info").string(), info);
    }
};

void BM_ApplyPatchWithJournal(benchmark::State& state)
{
    AppLogCapture(true);
    // Stays in place for the whole benchmark and is cleared after the loop, so kRestarted can be
    // reached without a process being started.
    PatchRestart::SetSpawnFunction([](const std::vector<std::string>&) { return 1; });
    Installation installation;
    for (auto _ : state) {
        state.PauseTiming();
        installation.Stage();
        const std::string list = (installation.mPatches / "patch.info").string();
        const std::string argument0 = (installation.mPatches / "bin" / "quillmoor").string();
        const std::string patch = "-patch:" + list;
        // argv only points into argument0 and patch, so both must stay alive as named strings
        // while it is in use.
        const char* argv[] = {argument0.c_str(), "-upgrading", patch.c_str()};
        CommandLine commandLine;
        commandLine.SetArguments(3, argv);
        cPatchApplyOptions options;
        options.mAlert = false;
        state.ResumeTiming();
        if (ApplyPatches(ConvertToString16FromString8(list), commandLine, options) != ePatchApply::kRestarted)
            state.SkipWithError("the patch did not apply");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kFiles) * int64_t(kFileSize));
    PatchRestart::SetSpawnFunction(nullptr);
    AppLogCapture(false);
}
// A fixed count, because the library would otherwise choose its own and each iteration stages the
// full set again.
BENCHMARK(BM_ApplyPatchWithJournal)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FilesystemCopy(benchmark::State& state)
{
    Installation installation;
    for (auto _ : state) {
        state.PauseTiming();
        installation.Stage();
        state.ResumeTiming();
        fs::copy(installation.mStaging, installation.mInstall / "Data",
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        state.PauseTiming();
        // Removed off the clock, so the next Stage starts from an empty patch folder.
        fs::remove_all(installation.mPatches);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kFiles) * int64_t(kFileSize));
}
BENCHMARK(BM_FilesystemCopy)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
