/*
 * Collects facts about the machine, the user and the process on Linux, and offers separate tests
 * for processor features and an attached debugger. FillSystemInfo runs Gather once per process and
 * then hands out copies, so memory figures stay those of the first call. Gather joins the results
 * of CPUID, system calls and the timing loop in EstimateCPUMHz; the vendor has to be classified
 * before the Intel-only tests. On processors without CPUID the register values are zero, so the
 * feature tests answer false.
 */
#include "app/kernel/SystemInfo.h"
#include "Core/AxlKernel/system/ExecutablePath.h"


#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <utility>

#include <limits.h>
#include <pwd.h>
#include <sched.h>
#include <sys/sysinfo.h>
#include <sys/utsname.h>
#include <unistd.h>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <x86intrin.h>
#define QM_HAVE_CPUID 1
#endif

#ifndef QM_FILE_VERSION
#define QM_FILE_VERSION "5.2.0.44"
#endif

namespace {

struct CpuidResult
{
    uint32_t eax = 0, ebx = 0, ecx = 0, edx = 0;
};

// Does not check that the processor has the leaf; CoresPerPackage asks HighestLeaf first for that
// reason.
CpuidResult Cpuid(uint32_t leaf, uint32_t subleaf = 0)
{
    CpuidResult r;
#ifdef QM_HAVE_CPUID
    __cpuid_count(leaf, subleaf, r.eax, r.ebx, r.ecx, r.edx);
#else
    (void)leaf;
    (void)subleaf;
#endif
    return r;
}

uint32_t HighestLeaf()
{
#ifdef QM_HAVE_CPUID
    return __get_cpuid_max(0, nullptr);
#else
    return 0;
#endif
}

uint32_t CoresPerPackage()
{
    if (HighestLeaf() < 4)
        return 1;
    // The top six bits of EAX hold the highest core number, hence the plus one: a field of 7 means
    // 8 cores, and the result lies in 1..64.
    return ((Cpuid(4, 0).eax >> 26) & 0x3F) + 1;
}

// Number of bits needed to number n things: 6 gives 3, while 0 and 1 give 0. n must not exceed
// 2^31, or the shift would reach the width of the type.
uint32_t Log2Ceiling(uint32_t n)
{
    uint32_t bits = 0;
    while ((1u << bits) < n)
        ++bits;
    return bits;
}

std::string VendorText()
{
    // The twelve letters come in the order EBX, EDX, ECX; the thirteenth byte stays 0 and ends the
    // string.
    const CpuidResult r = Cpuid(0);
    char text[13] = {};
    std::memcpy(text, &r.ebx, 4);
    std::memcpy(text + 4, &r.edx, 4);
    std::memcpy(text + 8, &r.ecx, 4);
    return text;
}

// Only text is raised to upper case, so pattern must already be upper case. Only ASCII letters are
// changed, whatever the locale.
bool ContainsNoCase(const std::string& text, const char* pattern)
{
    std::string upper = text;
    for (char& c : upper)
    {
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    }
    return upper.find(pattern) != std::string::npos;
}

// This clock does not jump when the wall time is set, so differences between two readings can be
// trusted as elapsed time.
uint64_t MonotonicNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return uint64_t(now.tv_sec) * 1000000000ull + uint64_t(now.tv_nsec);
}

void Gather(cSystemInfo& info)
{
    info.mPhysicalMB = info.mAvailPhysicalMB = info.mPageFileMB = info.mAvailPageFileMB = 0.0f;
    char host[256] = {};
    // One byte is held back because a cut-off host name may come without a terminating zero.
    if (gethostname(host, sizeof host - 1) == 0)
        info.mComputerName = host;
    if (const passwd* user = getpwuid(getuid()))
        info.mUserName = user->pw_name ? user->pw_name : "";
    utsname names{};
    const bool haveNames = uname(&names) == 0;
    info.mPlatform = std::string(kPlatformPrefix) + (haveNames ? names.machine : "unknown");
    if (haveNames)
    {
        info.mOSName = std::string(names.sysname) + ", " + names.release;
        unsigned major = 0, minor = 0, patch = 0;
        // Reading stops at the first part that does not fit: "5.15.0-91-generic" gives 5, 15, 0,
        // and numbers that are absent stay 0.
        std::sscanf(names.release, "%u.%u.%u", &major, &minor, &patch);
        char version[64];
        std::snprintf(version, sizeof version, "%u.%u.%u", major, minor, patch);
        info.mOSVersion = version;
    }
    info.mCPUVendor = VendorText();
    ClassifyCPUVendor(info);
    const long processors = sysconf(_SC_NPROCESSORS_ONLN);
    info.mProcessorCount = processors > 0 ? uint32_t(processors) : 1;
    // Only the base fields are used, without the extended family and model. 0x000906EA gives
    // family 6, model 14 and stepping 10, so level=6 and revision=3594 (14 * 256 + 10).
    const uint32_t signature = Cpuid(1).eax;
    const uint32_t family = (signature >> 8) & 0xF;
    const uint32_t model = (signature >> 4) & 0xF;
    const uint32_t stepping = signature & 0xF;
    char arch[160];
    std::snprintf(arch, sizeof arch, "arch=%s, level=%u, revision=%u, processors=%u",
                  haveNames && std::strcmp(names.machine, "x86_64") == 0 ? "x86-64" : (haveNames ? names.machine : "unknown"),
                  family, (model << 8) | stepping, info.mProcessorCount);
    info.mCPUArchitecture = arch;
    info.mCPUMHz = float(EstimateCPUMHz());
    // Needs mIsIntel from ClassifyCPUVendor above; for other vendors the topology is not walked at
    // all.
    info.mHyperThreading = info.mIsIntel && IsHyperThreadingEnabled();
    info.mNetBurst = info.mIsIntel && IsNetBurstCPU();
    info.mMacLayer = IsMacCompatibilityLayer();
    // The keyword is required, since a function has the same name as the structure.
    struct sysinfo memory{};
    if (sysinfo(&memory) == 0)
    {
        // Sizes are counted in units of mem_unit bytes. They are widened to 64 bits before the
        // multiplication so that it cannot overflow a 32-bit long, then shifted by 20 to whole
        // megabytes.
        const uint64_t unit = memory.mem_unit ? memory.mem_unit : 1;
        info.mPhysicalMB = float((uint64_t(memory.totalram) * unit) >> 20);
        info.mAvailPhysicalMB = float((uint64_t(memory.freeram + memory.bufferram) * unit) >> 20);
        info.mPageFileMB = float((uint64_t(memory.totalswap) * unit) >> 20);
        info.mAvailPageFileMB = float((uint64_t(memory.freeswap) * unit) >> 20);
    }
    const std::string path = Zo::System::ExecutablePath();
    // A path of 260 characters or more is left out rather than cut.
    if (!path.empty() && path.size() < 260)
        info.mModulePath = path;
    info.mFileVersion = QM_FILE_VERSION;
}

} // namespace

void ClassifyCPUVendor(cSystemInfo& info)
{
    // AMD is tested first and excludes Intel, so the two flags are never both set here.
    info.mIsAMD = ContainsNoCase(info.mCPUVendor, "AMD");
    info.mIsIntel = !info.mIsAMD && ContainsNoCase(info.mCPUVendor, "INTEL");
}

void FillSystemInfo(cSystemInfo& info)
{
    static std::once_flag once;
    static cSystemInfo kept;
    // Threads that arrive during the first call wait for it to finish, and that call includes the
    // timing loop.
    std::call_once(once, [] { Gather(kept); });
    info = kept;
}

// Snaps a measured clock to a usual step. Above 1000 it takes the nearest hundred, so 2394 becomes
// 2400. From 200 to 1000 it moves towards endings 00, 33, 50 and 66: 448 becomes 450 and 731
// becomes 733. Below 200 only values close to such an ending move, so 165 becomes 166 while 120
// stays.
uint32_t RoundCPUMHz(uint32_t mhz)
{
    if (mhz > 1000)
        mhz = (mhz + 50) / 100 * 100;
    const uint32_t h = mhz % 100;
    const uint32_t next = mhz - h + 100;
    if (mhz < 200)
    {
        if (h >= 96)
            return next;
        if (h >= 62 && h <= 70)
            return mhz + 66 - h;
        if (h >= 46 && h <= 54)
            return mhz + 50 - h;
        if (h >= 29 && h <= 37)
            return mhz + 33 - h;
        return mhz;
    }
    if (h >= 85)
        return next;
    if (h >= 59)
        return mhz + 66 - h;
    if (h >= 43)
        return mhz + 50 - h;
    if (h > 16)
        return mhz + 33 - h;
    if (h < 16)
        return mhz - h;
    return mhz;
}

uint32_t EstimateCPUMHz()
{
#ifdef QM_HAVE_CPUID
    const uint64_t start = MonotonicNanoseconds();
    const uint64_t target = start + 250000000ull;
    const uint64_t ticksStart = __rdtsc();
    uint64_t now = start;
    // Spins for at least a quarter of a second, keeping the calling thread busy throughout.
    while (now < target)
        now = MonotonicNanoseconds();
    const uint64_t ticks = __rdtsc() - ticksStart;
    // Ticks per microsecond over the time actually waited.
    const uint64_t elapsedNs = now - start;
    // 600,000,000 ticks in 250,000,000 ns give 2400. The time really waited is the divisor because
    // the loop ends somewhat after its target.
    const uint32_t mhz = uint32_t(elapsedNs ? ticks * 1000ull / elapsedNs : 0);
    return RoundCPUMHz(mhz);
#else
    return 1000;
#endif
}

// Counts distinct cores and packages among the processors this thread may run on. Returns 1 when
// some of them share a core, else 0; if the affinity cannot be read, both counts stay 1.
int32_t CountCPUTopology(uint32_t& cores, uint32_t& packages)
{
    cores = 1;
    packages = 1;
#ifdef QM_HAVE_CPUID
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0)
        return 0;
    const uint32_t logicalPerPackage = (Cpuid(1).ebx >> 16) & 0xFF;
    const uint32_t perPackage = CoresPerPackage();
    const uint32_t logicalPerCore = perPackage ? logicalPerPackage / perPackage : 1;
    const uint32_t smtBits = Log2Ceiling(logicalPerCore ? logicalPerCore : 1);
    const uint32_t coreBits = Log2Ceiling(perPackage);
    std::set<std::pair<uint32_t, uint32_t>> coreSet;
    std::set<uint32_t> packageSet;
    uint32_t logical = 0;
    // The topology of /sys names each processor's package and core without moving the thread.
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
    {
        if (!CPU_ISSET(cpu, &allowed))
            continue;
        ++logical;
        const std::string base = "/sys/devices/system/cpu/cpu" + std::to_string(cpu) + "/topology/";
        uint32_t package = 0, core = 0;
        std::ifstream packageFile(base + "physical_package_id"), coreFile(base + "core_id");
        if (packageFile >> package && coreFile >> core)
        {
            // Core numbers can repeat from one package to the next, so a core is identified by the
            // pair.
            coreSet.insert({package, core});
            packageSet.insert(package);
            continue;
        }
        // No topology files: split the initial APIC id the processor would report.
        const uint32_t apic = uint32_t(cpu);
        // The lowest bits number the thread, the next ones the core, the rest the package. With
        // one thread bit and two core bits, 13 (binary 1101) gives core 2 in package 1.
        const uint32_t coreId = (apic >> smtBits) & ((1u << coreBits) - 1);
        const uint32_t packageId = apic >> (smtBits + coreBits);
        coreSet.insert({packageId, coreId});
        packageSet.insert(packageId);
    }
    if (!coreSet.empty())
    {
        cores = uint32_t(coreSet.size());
        packages = uint32_t(packageSet.size());
    }
    // Under an affinity mask that allows one thread of each core, cores equals logical and the
    // answer is 0.
    return logicalPerCore > 1 && cores < logical ? 1 : 0;
#else
    return 0;
#endif
}

bool IsHyperThreadingEnabled()
{
    const CpuidResult leaf1 = Cpuid(1);
    // This flag only says that a package may hold several logical processors, which several plain
    // cores satisfy too, so the ratio and the real topology are checked as well. The topology
    // comes last because it reads files.
    if (!(leaf1.edx & (1u << 28)))
        return false;
    const uint32_t logicalPerPackage = (leaf1.ebx >> 16) & 0xFF;
    const uint32_t perPackage = CoresPerPackage();
    uint32_t cores = 0, packages = 0;
    return perPackage && logicalPerPackage / perPackage >= 2 && CountCPUTopology(cores, packages) == 1;
}

// True for family 15 with model 0 to 6: 0x0F29 has family 15 and model 2 and matches. Other
// vendors use family 15 too, so Gather asks only for Intel processors.
bool IsNetBurstSignature(uint32_t leaf1Eax)
{
    return ((leaf1Eax >> 8) & 0xF) == 15 && ((leaf1Eax >> 4) & 0xF) <= 6;
}

bool IsNetBurstCPU()
{
    return IsNetBurstSignature(Cpuid(1).eax);
}

bool IsMacCompatibilityLayer()
{
    return false;
}

bool TracerPidFromStatus(const char* statusText)
{
    if (!statusText)
        return false;
    const char* line = std::strstr(statusText, "TracerPid:");
    if (!line)
        return false;
    // Steps over the ten characters of the label.
    line += 10;
    while (*line == ' ' || *line == '\t')
        ++line;
    // The kernel writes 0 when nothing traces the process, and any other process id starts with a
    // digit from 1 to 9.
    return *line >= '1' && *line <= '9';
}

// Reads the status anew on each call, so a debugger attached later is noticed; if the file cannot
// be opened the answer is false.
bool IsDebuggerAttached()
{
    std::ifstream status("/proc/self/status");
    if (!status)
        return false;
    std::stringstream text;
    text << status.rdbuf();
    return TracerPidFromStatus(text.str().c_str());
}
