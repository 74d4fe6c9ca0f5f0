// The crash report program's symbol look-up (function name and source line of code addresses in
// an ELF image with DWARF) beside elfutils' libdw doing the same on the same file: the first
// report of a program (read the image, then look up a call stack's addresses) and a look-up once
// the image is read. The image is this benchmark program itself, compiled with debug info.

#include "web/crash/ElfImage.h"

#include <benchmark/benchmark.h>
#include <elfutils/libdwfl.h>

#include <cstdint>
#include <string>
#include <unistd.h>
#include <vector>

// The linker's symbol at the program's first byte (its load base).
extern "C" char __executable_start;

namespace {

std::string ProgramPath()
{
    char path[4096];
    ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    return std::string(path, length > 0 ? static_cast<size_t>(length) : 0);
}

// Image addresses of a few functions of this file (the program is position independent: the
// image address is the distance from the load base, which libdw's offline mode also uses).
std::vector<uint64_t> Addresses()
{
    const uint64_t base = reinterpret_cast<uint64_t>(&__executable_start);
    std::vector<uint64_t> out;
    for (void* function : {reinterpret_cast<void*>(&ProgramPath), reinterpret_cast<void*>(&Addresses)})
        for (uint64_t step = 0; step < 16; ++step)
            out.push_back(reinterpret_cast<uint64_t>(function) - base + step * 3);
    return out;
}

void LookUpOurs(const cElfImage& image, const std::vector<uint64_t>& addresses, benchmark::State& state)
{
    for (uint64_t address : addresses) {
        std::string name, file;
        uint64_t offset = 0;
        uint32_t line = 0;
        if (!image.FindFunction(address, name, offset) || !image.FindLine(address, file, line))
            state.SkipWithError("an address was not found");
        benchmark::DoNotOptimize(line);
    }
}

struct sDwfl
{
    Dwfl_Callbacks mCallbacks = {};
    char* mDebugPath = nullptr;
    Dwfl* mDwfl = nullptr;
    Dwfl_Module* mModule = nullptr;
    explicit sDwfl(const std::string& path)
    {
        mCallbacks.find_debuginfo = dwfl_standard_find_debuginfo;
        mCallbacks.section_address = dwfl_offline_section_address;
        mCallbacks.debuginfo_path = &mDebugPath;
        mDwfl = dwfl_begin(&mCallbacks);
        mModule = dwfl_report_offline(mDwfl, "", path.c_str(), -1);
        dwfl_report_end(mDwfl, nullptr, nullptr);
    }
    ~sDwfl() { dwfl_end(mDwfl); }
};

void LookUpLibdw(sDwfl& dwfl, const std::vector<uint64_t>& addresses, benchmark::State& state)
{
    Dwarf_Addr bias = 0;
    dwfl_module_getdwarf(dwfl.mModule, &bias);
    for (uint64_t address : addresses) {
        const char* name = dwfl_module_addrname(dwfl.mModule, address + bias);
        Dwfl_Line* found = dwfl_module_getsrc(dwfl.mModule, address + bias);
        int line = 0;
        if (!name || !found || !dwfl_lineinfo(found, nullptr, &line, nullptr, nullptr, nullptr))
            state.SkipWithError("an address was not found");
        benchmark::DoNotOptimize(line);
    }
}

void BM_FirstReportOurs(benchmark::State& state)
{
    const std::string path = ProgramPath();
    const std::vector<uint64_t> addresses = Addresses();
    for (auto _ : state) {
        cElfImage image;
        image.Load(path);
        LookUpOurs(image, addresses, state);
    }
}

void BM_FirstReportLibdw(benchmark::State& state)
{
    const std::string path = ProgramPath();
    const std::vector<uint64_t> addresses = Addresses();
    for (auto _ : state) {
        sDwfl dwfl(path);
        LookUpLibdw(dwfl, addresses, state);
    }
}

void BM_LookUpOurs(benchmark::State& state)
{
    cElfImage image;
    image.Load(ProgramPath());
    const std::vector<uint64_t> addresses = Addresses();
    for (auto _ : state)
        LookUpOurs(image, addresses, state);
}

void BM_LookUpLibdw(benchmark::State& state)
{
    sDwfl dwfl(ProgramPath());
    const std::vector<uint64_t> addresses = Addresses();
    for (auto _ : state)
        LookUpLibdw(dwfl, addresses, state);
}

} // namespace

BENCHMARK(BM_FirstReportOurs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstReportLibdw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LookUpOurs)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LookUpLibdw)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
