/*
 * Collects facts about the machine into two arrays of the script state and hands them to the
 * interpreter as named variables. The position in an array is what ties a value to its name, so
 * the name tables and the assignments in GatherFacts must change together. GatherFacts has to run
 * before PublishFacts, which sets no variables while the arrays are empty. Sources that are absent
 * leave zeros, empty texts or the lowest shader limits.
 */
#include "app/script/config/MachineFacts.h"

#include "app/kernel/PropertyList.h"
#include "app/kernel/SystemInfo.h"
#include "app/script/config/ConfigScriptState.h"
#include "app/script/config/IDisplayFacts.h"
#include "app/script/linescript/Parser.h"

#include "Core/AxlKernel/text/NumberText.h"

#include <cstdio>

namespace {

// Entry i names the value that GatherFacts stores in n[i]; inserting a name in the middle would
// shift the later ones and break the NumericFact indexes.
constexpr const char* kNumericNames[ConfigScriptState::kNumericFactCount] = {
    "cpuSpeed",         "cpuCount",          "driverBuild",       "hasDebugger",
    "virtualMemory",    "freeVirtualMemory", "memory",            "freeMemory",
    "screenWindowed",   "screenWidth",       "screenHeight",      "screenBPP",
    "screenRefresh",    "deviceNumber",      "monitorAspect",     "textureMemory",
    "textureStages",    "maxVertexProgramVersionHW", "maxPixelProgramVersion", "numSimultaneousRTs",
    "maxVSConstants",   "maxPSConstants",    "maxVSInstructions", "maxPSInstructions",
    "maxVSRegisters",   "maxPSRegisters",    "gpuCount",          "fpBlending",
    "fpFiltering",      "instancing",        "hyperthreading",    "pentium4",
    "os64Bit",          "forcedAA",          "cider",             "vistaKB940105Required",
    "has64BitExceptionFix",
};

// Same pairing as above, with text[i] and the TextFact indexes.
constexpr const char* kTextNames[ConfigScriptState::kTextFactCount] = {
    "userName", "computerName", "appName",      "appPath",          "appVersion",
    "OSName",   "OSVersion",    "platform",     "CPU",              "cpuBrand",
    "graphicsDriver", "graphicsCard", "graphicsCardRemapped", "graphicsCardIDs", "buildType",
};

constexpr uint32_t kPropFullScreen = 0x038D0A09;
constexpr uint32_t kPropInstancing = 0x668D4FA1;

float BoolFact(bool value)
{
    return value ? 1.0f : 0.0f;
}

} // namespace

const char* GetNumericFactName(int32_t index)
{
    return index >= 0 && size_t(index) < ConfigScriptState::kNumericFactCount ? kNumericNames[index] : nullptr;
}

const char* GetTextFactName(int32_t index)
{
    return index >= 0 && size_t(index) < ConfigScriptState::kTextFactCount ? kTextNames[index] : nullptr;
}

// Gives at most 6 decimals, so a 1920 by 1080 aspect reads 1.777778; a number that cannot be
// converted reads as 0.
std::string FormatFactValue(float value)
{
    char buffer[64];
    if (!Zo::StdC::Ftoa(double(value), buffer, int32_t(sizeof buffer), 6, false))
        return "0";
    return buffer;
}

void GatherFacts(ConfigScriptState& state, const MachineFactSources& sources)
{
    // Both arrays are reset to full size first, so the fixed indexes below are in range and
    // nothing survives from an earlier call.
    state.mTextFacts.assign(ConfigScriptState::kTextFactCount, std::string());
    state.mNumericFacts.assign(ConfigScriptState::kNumericFactCount, 0.0f);
    // A default record stands in for a missing system source, which spares each line below a null
    // test.
    const cSystemInfo fallback;
    const cSystemInfo& system = sources.mpSystem ? *sources.mpSystem : fallback;
    GraphicsDeviceFacts device;
    DisplayModeEntry desktop;
    bool haveDevice = false;
    if (sources.mpDisplay)
    {
        haveDevice = sources.mpDisplay->GetDevice(device);
        sources.mpDisplay->GetDesktopMode(desktop);
    }

    auto& text = state.mTextFacts;
    text[14] = "Release";
    text[0] = system.mUserName;
    text[1] = system.mComputerName;
    // The name is what follows the last slash: "/apps/bin/Game" gives "Game", and a path without a
    // slash is taken whole.
    const size_t slash = system.mModulePath.find_last_of('/');
    text[2] = slash == std::string::npos ? system.mModulePath : system.mModulePath.substr(slash + 1);
    text[3] = system.mModulePath;
    text[4] = system.mFileVersion;
    text[5] = system.mOSName;
    text[6] = system.mOSVersion;
    text[7] = system.mPlatform;
    text[8] = system.mCPUArchitecture;
    text[9] = system.mCPUVendor;
    char buffer[64];
    // The 64-bit driver version is handled as two halves; the lower one also yields the driver
    // build number below.
    const uint32_t low = uint32_t(device.mDriverVersion);
    const uint32_t high = uint32_t(device.mDriverVersion >> 32);
    std::snprintf(buffer, sizeof buffer, "0x%08x%08x", high, low);
    text[10] = buffer;
    text[11] = device.mDescription;
    // The id is cut to 16 bits, and this same cut value is what the state receives at the end.
    const uint32_t deviceId = device.mDeviceId & 0xFFFF;
    std::snprintf(buffer, sizeof buffer, "vendor:0x%04x, card:0x%04x", device.mVendorId, deviceId);
    text[13] = buffer;

    auto& n = state.mNumericFacts;
    n[0] = system.mCPUMHz;
    n[1] = float(system.mProcessorCount);
    // Joins sub-version and build into one decimal number: 14 and 3000 give 14 * 10000 + 3000 =
    // 143000. The largest possible result, 655415535, still fits in 32 bits.
    n[2] = float((low >> 16) * 10000u + (low & 0xFFFF));
    n[3] = BoolFact(sources.mbDebuggerAttached);
    n[4] = system.mPageFileMB;
    n[5] = system.mAvailPageFileMB;
    n[6] = system.mPhysicalMB;
    n[7] = system.mAvailPhysicalMB;
    bool flag = false;
    cPropertyList::GetBool(sources.mpAppProperties, kPropFullScreen, flag);
    n[8] = BoolFact(flag);
    n[9] = float(desktop.mWidth);
    n[10] = float(desktop.mHeight);
    n[11] = 0.0f;
    n[12] = float(desktop.mRefresh);
    n[13] = 0.0f;
    // A height of 0 means no monitor size is known; the test avoids dividing by it.
    n[14] = device.mMonitorHeight ? float(device.mMonitorWidth) / float(device.mMonitorHeight) : 0.0f;
    // Bytes to megabytes: 536870912 >> 20 is 512. A remainder below one megabyte is dropped.
    n[15] = sources.mpDisplay ? float(sources.mpDisplay->GetAvailableTextureMemory() >> 20) : 0.0f;
    n[16] = float(device.mMaxSimultaneousTextures);
    n[17] = float(device.mVertexShaderVersion);
    // The limits below depend on this version, where 768 is 3.0 (3 << 8) and 512 is 2.0. Without a
    // display source it is 0, which selects the lowest figures: 8 constants, 256 and 96
    // instructions, 12 registers.
    const uint32_t ps = device.mPixelShaderVersion;
    n[18] = float(ps);
    n[19] = float(device.mNumSimultaneousRTs);
    n[20] = float(device.mMaxVertexShaderConst);
    n[21] = ps >= 768 ? 224.0f : ps >= 512 ? 32.0f : 8.0f;
    n[22] = ps >= 768 ? float(device.mMaxVertexShader30InstructionSlots) : 256.0f;
    // Version 3.0 and 2.x have separate capability fields for the slot count, so the version
    // decides which one is read.
    n[23] = ps >= 768 ? float(device.mMaxPixelShader30InstructionSlots)
            : ps >= 512 ? float(device.mPS20InstructionSlots)
                        : 96.0f;
    n[24] = 0.0f;
    n[25] = ps >= 768 ? 32.0f : ps >= 512 ? float(device.mPS20Temps) : 12.0f;
    n[26] = 1.0f;
    n[27] = sources.mpDisplay ? float(sources.mpDisplay->GetFloatBlendingLevel()) : 0.0f;
    n[28] = sources.mpDisplay ? float(sources.mpDisplay->GetFloatFilteringLevel()) : 0.0f;
    // Cleared again so that the full-screen answer cannot carry over into this fact if the lookup
    // leaves flag alone.
    flag = false;
    cPropertyList::GetBool(sources.mpAppProperties, kPropInstancing, flag);
    n[29] = BoolFact(flag);
    // Needs both flags; a processor with hyper-threading but without mNetBurst reports 0 here.
    n[30] = BoolFact(system.mNetBurst && system.mHyperThreading);
    n[31] = BoolFact(system.mNetBurst);
    n[32] = float(system.mWow64);
    n[33] = 1.0f;
    n[34] = BoolFact(system.mMacLayer);
    n[35] = 0.0f; // no display kernel update to need here
    n[36] = 0.0f; // no exception policy functions here

    // Overridden ids stay as they were set, and without a device the earlier ids are kept instead
    // of being replaced by zeros. The texts and numbers above describe the real device either way.
    if (!state.mbIdsOverridden && haveDevice)
    {
        state.mVendorId = device.mVendorId;
        state.mDeviceId = deviceId;
    }
}

void PublishFacts(const ConfigScriptState& state, LineScript::Parser& parser)
{
    // Bounded by the array as well as the name table, so a state that was never filled is harmless
    // and extra values without a name are ignored.
    for (size_t i = 0; i < state.mNumericFacts.size() && i < ConfigScriptState::kNumericFactCount; ++i)
        parser.SetScopedVariable(kNumericNames[i], FormatFactValue(state.mNumericFacts[i]).c_str());
    for (size_t i = 0; i < state.mTextFacts.size() && i < ConfigScriptState::kTextFactCount; ++i)
        parser.SetScopedVariable(kTextNames[i], state.mTextFacts[i].c_str());
}
