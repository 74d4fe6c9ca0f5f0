// Resource packages: opening a package of 100,000 records and looking up every key; reading
// raw and compressed records; compacting a fragmented package (the argument is its size in
// MiB before the holes were made: 200 by default, smaller for a quick run).

#include "app/resources/package/DatabasePackedFile.h"
#include "app/resources/tests/PackageTestSupport.h"

#include "Core/AxlKernel/io/FileStream.h"
#include "Core/AxlKernel/tests/ScratchDirectory.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Made once and never destroyed, so that the cleanup at exit can still use it.
fs::path Folder()
{
    static const fs::path* folder = [] {
        auto* path = new fs::path(Zo::Test::ProcessScratchDirectory() / "qm-bench-packages");
        fs::create_directories(*path);
        return path;
    }();
    return *folder;
}

// The destructor of this global runs after main, so packages built by one benchmark stay available
// to the others until exit. If nothing used the folder, Folder() creates it here just before it is
// removed.
struct Cleanup
{
    ~Cleanup()
    {
        // The error_code overload reports failure without throwing; an exception leaving a
        // destructor would end the program.
        std::error_code error;
        fs::remove_all(Folder(), error);
    }
} gCleanup;

// Widens byte by byte, which is right only for ASCII paths.
std::u16string Wide(const fs::path& path)
{
    const std::string text = path.string();
    return std::u16string(text.begin(), text.end());
}

// The instance alone makes keys distinct. The group cycles through eight values: instance 13 gives
// 13 & 7 = 5 and so group 0x40404005.
Zo::ResourceKey Key(uint32_t instance)
{
    Zo::ResourceKey key;
    key.mInstance = instance;
    key.mType = 0x2B978C46u;
    key.mGroup = 0x40404000u + (instance & 7);
    return key;
}

// Text-like bytes that compress well.
std::string Text(size_t size, uint32_t seed)
{
    static const char* const kWords[] = {"model ", "texture ", "0.25 ", "group ", "{ ", "} ", "name=\"", "\" "};
    std::string text;
    uint32_t state = seed + 7;
    while (text.size() < size)
    {
        // Unsigned arithmetic wraps, so a seed repeats its text exactly.
        state = state * 1103515245u + 12345u;
        // Picks a word by bits 16 to 18, because the lowest bits of such a generator repeat after
        // very few steps.
        text += kWords[(state >> 16) & 7];
    }
    // The last word may run past the wanted size, so the surplus is cut to give exactly that many
    // bytes.
    text.resize(size);
    return text;
}

DatabasePackedFile* Open(const fs::path& path, int32_t access)
{
    return PackageTest::OpenPackage(Wide(path), access);
}

// Ends the use of a package opened by Open(): the file is closed first, then the caller's
// reference is dropped.
void Close(DatabasePackedFile* package)
{
    package->Close();
    package->Release();
}

// Written on first use and shared afterwards. Each record carries the same 32 bytes, so the file
// is mostly a test of the index, not of the data.
const fs::path& ManyRecords()
{
    static const fs::path path = [] {
        const fs::path file = Folder() / "many.package";
        DatabasePackedFile* package = Open(file, Zo::IO::kAccessFlagReadWrite);
        const std::string content = PackageTest::Noise(32, 1);
        for (uint32_t i = 0; i < 100000; ++i)
            package->WriteRawRecord(Key(i), content.data(), uint32_t(content.size()), uint32_t(content.size()), 0);
        Close(package);
        return file;
    }();
    return path;
}

// Opening and closing are timed with the lookups, but items count only the lookups, so the cost of
// opening is spread over 100,000 keys.
void BM_OpenAndLookUpEveryKey(benchmark::State& state)
{
    const fs::path& file = ManyRecords();
    for (auto _ : state)
    {
        DatabasePackedFile* package = Open(file, Zo::IO::kAccessFlagRead);
        uint32_t found = 0;
        RecordInfo info;
        // Null is passed for the record, so only its information is filled in and there is nothing
        // to close. Each success adds one to the count.
        for (uint32_t i = 0; i < 100000; ++i)
            found += package->OpenRecord(Key(i), nullptr, Zo::IO::kAccessFlagRead, Zo::IO::kDispositionDefault,
                                         false, &info);
        // SkipWithError marks the run as failed but does not leave the loop body, so the package
        // is still closed below.
        if (found != 100000)
            state.SkipWithError("keys missing");
        Close(package);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 100000);
}
BENCHMARK(BM_OpenAndLookUpEveryKey)->Unit(benchmark::kMillisecond);

// 64 records of 64 KiB, raw (noise) or compressed (text), read whole through their streams.
void ReadRecords(benchmark::State& state, bool compressed)
{
    constexpr uint32_t kCount = 64;
    constexpr uint32_t kSize = 64 * 1024;
    const fs::path file = Folder() / (compressed ? "compressed.package" : "raw.package");
    // The library may call this function several times while it settles the iteration count; the
    // file is written only the first time.
    if (!fs::exists(file))
    {
        DatabasePackedFile* package = Open(file, Zo::IO::kAccessFlagReadWrite);
        for (uint32_t i = 0; i < kCount; ++i)
            PackageTest::WriteRecord(package, Key(i), compressed ? Text(kSize, i) : PackageTest::Noise(kSize, i));
        Close(package);
    }
    DatabasePackedFile* package = Open(file, Zo::IO::kAccessFlagRead);
    std::vector<char> buffer(kSize);
    for (auto _ : state)
    {
        for (uint32_t i = 0; i < kCount; ++i)
        {
            IDatabaseRecord* record = nullptr;
            package->OpenRecord(Key(i), &record, Zo::IO::kAccessFlagRead, Zo::IO::kDispositionDefault, true, nullptr);
            // The null test comes first, so a missing record is reported without being read. A
            // short read counts as an error too.
            if (!record || record->GetStream()->Read(buffer.data(), kSize) != kSize)
                state.SkipWithError("short read");
            // Closed even after a short read, so a failed run leaves no record open.
            if (record)
            {
                record->Close();
                record->Release();
            }
        }
    }
    // Counts the bytes delivered, 64 * 65,536 = 4,194,304 an iteration. For compressed records
    // that is the unpacked size, so both rates share one scale.
    state.SetBytesProcessed(int64_t(state.iterations()) * kCount * kSize);
    Close(package);
}

void BM_ReadRawRecords(benchmark::State& state)
{
    ReadRecords(state, false);
}
BENCHMARK(BM_ReadRawRecords);

void BM_ReadCompressedRecords(benchmark::State& state)
{
    ReadRecords(state, true);
}
BENCHMARK(BM_ReadCompressedRecords);

// A package of the given MiB of 256 KiB records (a quarter compressible), with every second
// record deleted; each iteration compacts a fresh copy.
void BM_CompactFragmented(benchmark::State& state)
{
    const uint32_t mebibytes = uint32_t(state.range(0));
    // The size is part of the name, so each argument keeps its own model file.
    const fs::path model = Folder() / ("fragmented-" + std::to_string(mebibytes) + ".package");
    const fs::path file = Folder() / "compacting.package";
    constexpr uint32_t kSize = 256 * 1024;
    // Four records of 256 KiB make a MiB: 200 gives 800 records, 16 gives 64.
    const uint32_t count = mebibytes * 4;
    if (!fs::exists(model))
    {
        DatabasePackedFile* package = Open(model, Zo::IO::kAccessFlagReadWrite);
        package->SetOptions(DatabasePackedFile::kOptionTrackFreeSpace);
        for (uint32_t i = 0; i < count; ++i)
            PackageTest::WriteRecord(package, Key(i), i % 4 == 0 ? Text(kSize, i) : PackageTest::Noise(kSize, i));
        package->Flush();
        // Removes the even indices, which include each text record (i % 4 == 0). What is left is
        // noise: with 16 MiB, 32 of the 64 records remain, about 8 MiB.
        for (uint32_t i = 0; i < count; i += 2)
            package->DeleteRecord(Key(i));
        Close(package);
    }
    for (auto _ : state)
    {
        // Copying and opening are kept out of the time; only Compact() is measured.
        state.PauseTiming();
        // Compaction changes the file, so each round starts from the untouched model and
        // overwrites the last result, which has been closed by then.
        fs::copy_file(model, file, fs::copy_options::overwrite_existing);
        DatabasePackedFile* package = Open(file, Zo::IO::kAccessFlagReadWrite);
        state.ResumeTiming();
        if (!package || !package->Compact())
            state.SkipWithError("compaction failed");
        state.PauseTiming();
        if (package)
            Close(package);
        // The timer must be running again when the loop goes round.
        state.ResumeTiming();
    }
    // Throughput is based on the size of the fragmented file, holes included, not on the bytes
    // that survive.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(fs::file_size(model)));
}
// Three rounds are fixed, because the untimed copying would make an automatic count slow.
BENCHMARK(BM_CompactFragmented)->Arg(200)->Arg(16)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
