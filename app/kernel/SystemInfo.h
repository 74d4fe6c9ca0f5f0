#pragma once
// cSystemInfo: a description of the machine the program runs on, gathered once per process
// by FillSystemInfo: names, the operating system, the processor (vendor, architecture,
// clock, logical processors, Hyper-Threading), memory and the program's own path and
// version. On Linux the facts come from uname, sysinfo, getpwuid, sysconf,
// sched_getaffinity, /proc/self/exe and CPUID; the clock is the time-stamp counter measured
// against the monotonic clock for a quarter second (no priority is raised). Facts that have
// no meaning here stay at their defaults: mWow64 and mMacLayer are 0.

#include <cstdint>
#include <string>

struct cSystemInfo
{
    std::string mComputerName;
    std::string mUserName;
    std::string mPlatform;
    std::string mOSName;
    std::string mOSVersion;
    std::string mCPUArchitecture;
    std::string mCPUVendor;
    std::string mFileVersion;
    std::string mModulePath;
    float mCPUMHz = 1000.0f;
    uint32_t mProcessorCount = 1;
    bool mIsAMD = false;
    bool mIsIntel = false;
    bool mHyperThreading = false;
    bool mNetBurst = false;
    uint32_t mWow64 = 0;
    bool mMacLayer = false;
    float mPhysicalMB = 1000.0f;
    float mAvailPhysicalMB = 1000.0f;
    float mPageFileMB = 1000.0f;
    float mAvailPageFileMB = 1000.0f;
};

// The platform text the configuration scripts see: "Linux on " and the machine name of
// uname ("Linux on x86_64").
inline constexpr const char* kPlatformPrefix = "Linux on ";

// The first call gathers the facts and keeps a copy; later calls copy that copy.
void FillSystemInfo(cSystemInfo& info);
// The clock estimate in MHz (measured once per call).
uint32_t EstimateCPUMHz();
// Rounds a measured clock to the usual marketed figures (nearest 100 above 1000 MHz, the
// thirds and halves below).
uint32_t RoundCPUMHz(uint32_t mhz);
// Sets mIsAMD / mIsIntel from the 12-character vendor text.
void ClassifyCPUVendor(cSystemInfo& info);
// 1 when Hyper-Threading is supported and enabled, else 0; cores and packages counted from
// the processors this process may run on.
int32_t CountCPUTopology(uint32_t& cores, uint32_t& packages);
bool IsHyperThreadingEnabled();
// Family 15, model 6 or lower.
bool IsNetBurstCPU();
bool IsNetBurstSignature(uint32_t leaf1Eax);
// Always false here: there is no Macintosh layer to run inside.
bool IsMacCompatibilityLayer();
// Whether a tracer (debugger) is attached: the TracerPid line of the status text.
bool IsDebuggerAttached();
bool TracerPidFromStatus(const char* statusText);
