#pragma once
// Display facts read from a Direct3D 9 object (the headless layer here): adapter 0's
// identifier and hardware capabilities, its current display mode as the desktop mode and as
// the monitor's size, the modes of the formats A2R10G10B10, X8R8G8B8, X1R5G5B5 and R5G6B5,
// and the float formats' filter and blend support (the layer answers both from its texture
// formats). Texture memory is the video memory the headless layer grants.

#include "app/script/config/IDisplayFacts.h"

class IDirect3D9;

class HeadlessDisplayFacts : public IDisplayFacts
{
public:
    // Takes a reference (null: no device facts at all).
    explicit HeadlessDisplayFacts(IDirect3D9* d3d);
    ~HeadlessDisplayFacts() override;
    HeadlessDisplayFacts(const HeadlessDisplayFacts&) = delete;
    HeadlessDisplayFacts& operator=(const HeadlessDisplayFacts&) = delete;

    bool GetDevice(GraphicsDeviceFacts& out) override;
    bool GetDesktopMode(DisplayModeEntry& out) override;
    uint32_t GetAdapterCount() override;
    void GetModeTables(uint32_t adapter, std::vector<DisplayModeTable>& out) override;
    uint64_t GetAvailableTextureMemory() override;
    int32_t GetFloatBlendingLevel() override;
    int32_t GetFloatFilteringLevel() override;

private:
    int32_t FloatLevel(uint32_t usage);

    IDirect3D9* mpD3D;
};
