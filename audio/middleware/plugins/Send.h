#pragma once
// Send: adds its voice's block, with a gain and a channel fold, into a connected SubMix and
// passes the block on unchanged. A gain change ramps over the first 64 frames of the next
// block; disconnecting leaves the last frame's values to the SubMix, which fades them out.

#include "audio/middleware/core/PlugIn.h"
#include "audio/middleware/plugins/SubMix.h"

#include <cstdint>

namespace tz::audio::plugins {

struct ConnectByPointerParams
{
    SubMix* pSubMix; // or null: disconnect
};

struct ConnectByNameParams
{
    const char* pName;
};

class Send final : public core::PlugIn
{
public:
    enum Attribute : uint32_t
    {
        ATTRIBUTE_SETGAIN = 0,
    };
    enum Event : uint32_t
    {
        EVENT_CONNECTBYPOINTER = 0,
        EVENT_CONNECTBYNAME = 1,
    };

    explicit Send(const core::PlugInHeader& header) : PlugIn(header) {}
    bool Init(const void* parameters);
    // Disconnects, leaving the last values to the SubMix.
    void Release() override;
    // Posts the connection command of the event (the caller holds the command lock).
    void HandleEvent(uint32_t eventIndex, void* parameters) override;

    static core::PlugInDescriptor& Descriptor();
    static void SetUpType();

    // On the mixing thread: when connected, folds the last values into the SubMix's carry
    // and detaches; otherwise only clears the link.
    void Disconnect();
    float GetGain() const { return mSlots[0].mFloat; }

    core::AttributeSlot mSlots[1] = {};
    ConnectionLink mLink;
    float mLast[SubMix::kMaxChannels] = {};
    float mPreviousGain = 1.0f;
    uint8_t mRestart = 0;

private:
    static uint32_t ConnectByPointerCommand(void* record);
    static uint32_t ConnectByNameCommand(void* record);
};

} // namespace tz::audio::plugins
