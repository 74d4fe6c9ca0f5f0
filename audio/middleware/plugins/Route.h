#pragma once
// Route: passes the signal on unchanged and adds a run of its input channels, at gain 1.0,
// into a run of a SubMix's channels. Only the channels both sides have are routed: input
// channel source + i exists in the voice and SubMix channel target + i in the SubMix.

#include "audio/middleware/core/PlugIn.h"
#include "audio/middleware/plugins/SubMix.h"

#include <cstdint>

namespace tz::audio::plugins {

class Route final : public core::PlugIn
{
public:
    enum Event : uint32_t
    {
        EVENT_CONNECTBYPOINTER = 0,
    };
    struct ConnectByPointerParams
    {
        SubMix* pSubMix = nullptr; // or null: disconnect
        uint32_t sourceChannel = 0; // 0 to 63
        uint32_t targetChannel = 0; // 0 to 5
        uint32_t numChannels = 0;   // 0 to 6
    };

    explicit Route(const core::PlugInHeader& header) : PlugIn(header) {}
    bool Init(const void* parameters);
    void Release() override { Disconnect(); }
    // Copies the parameters under the command lock and posts the connection.
    void HandleEvent(uint32_t eventIndex, void* parameters) override;

    static core::PlugInDescriptor& Descriptor();
    static void SetUpType() {}

    // On the mixing thread.
    void Connect(const ConnectByPointerParams& params);
    void Disconnect();
    void Process(core::BlockRenderer& renderer);

    ConnectionLink mLink;
    ConnectByPointerParams mPending;
    uint32_t mSource = 0;
    uint32_t mTarget = 0;
    uint32_t mCount = 0;
    float mLast[SubMix::kMaxChannels] = {}; // by SubMix channel

private:
    static uint32_t ConnectCommand(void* record);
};

} // namespace tz::audio::plugins
