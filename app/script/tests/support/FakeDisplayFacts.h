/*
 * Answers the display queries of the configuration code from public fields that a test sets
 * beforehand, so no graphics hardware is asked. Left alone, it reports a device and a 1920 by 1080
 * desktop but no adapters.
 */
#pragma once
// A scripted graphics device for the configuration tests.

#include "app/script/config/IDisplayFacts.h"

namespace testsupport {

class FakeDisplayFacts : public IDisplayFacts
{
public:
    bool GetDevice(GraphicsDeviceFacts& out) override
    {
        // The facts are copied out even when the result says that there is no device.
        out = mDevice;
        return mbHasDevice;
    }
    bool GetDesktopMode(DisplayModeEntry& out) override
    {
        out = mDesktop;
        return true;
    }
    uint32_t GetAdapterCount() override { return uint32_t(mAdapters.size()); }
    void GetModeTables(uint32_t adapter, std::vector<DisplayModeTable>& out) override
    {
        // An index past the last adapter empties the output instead of reading out of range.
        out = adapter < mAdapters.size() ? mAdapters[adapter] : std::vector<DisplayModeTable>{};
    }
    uint64_t GetAvailableTextureMemory() override { return mTextureMemory; }
    int32_t GetFloatBlendingLevel() override { return mBlending; }
    int32_t GetFloatFilteringLevel() override { return mFiltering; }

    bool mbHasDevice = true;
    GraphicsDeviceFacts mDevice;
    DisplayModeEntry mDesktop{1920, 1080, 60, 22};
    std::vector<std::vector<DisplayModeTable>> mAdapters;
    // 256 shifted left by 20 is 268,435,456, or 256 MiB.
    uint64_t mTextureMemory = 256ull << 20;
    int32_t mBlending = 16;
    int32_t mFiltering = 0;
};

} // namespace testsupport
