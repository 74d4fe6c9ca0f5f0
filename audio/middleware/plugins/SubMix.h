#pragma once
// SubMix: a mix bin alone at position 0 of its voice; every block it outputs the sum of what
// connected Sends (and Routes) added into its mix buffer, plus the fading carry that
// disconnecting senders leave behind. Connections are links held inside the senders, listed
// in the SubMix; they are made and broken on the mixing thread and either side may go first.
// SubMixes are found by name in a process-wide list, newest first, one update after creation.

#include "audio/middleware/core/PlugIn.h"

#include <cstdint>

namespace tz::audio::plugins {

class SubMix;

// The connection held by a sender; mChannels is 0 while not connected.
struct ConnectionLink
{
    ConnectionLink* mpNext = nullptr;
    ConnectionLink* mpPrevious = nullptr;
    float* mpBuffer = nullptr; // the SubMix's planar mix buffer, channel i at i x 256
    SubMix* mpSubMix = nullptr;
    uint8_t mChannels = 0;

    bool IsConnected() const { return mpSubMix != nullptr; }
};

// Connects link (not connected) to subMix, at the head of its list.
void Attach(ConnectionLink* link, SubMix* subMix);
// When connected: unlinks, adds carry[i] (one per SubMix channel, when given) to the
// SubMix's carry values and clears the link.
void Detach(ConnectionLink* link, const float* carry);

struct SubMixParams
{
    const char* pName; // or null: the empty name
};

class SubMix final : public core::PlugIn
{
public:
    static constexpr uint32_t kMaxChannels = 6;
    static constexpr uint32_t kNameCapacity = 64; // 63 characters and the NUL

    explicit SubMix(const core::PlugInHeader& header) : PlugIn(header) {}
    // Copies the name (cut to 63 characters), allocates the zeroed mix buffer and posts the
    // registration; false when the buffer cannot be allocated.
    bool Init(const void* parameters);
    // Detaches every link without carry, leaves the process-wide list, frees the buffer.
    void Release() override;

    static core::PlugInDescriptor& Descriptor();
    static void SetUpType();
    // The registered SubMix named name (byte for byte), the most recently registered first;
    // null when none. On the mixing thread (or under the command lock).
    static SubMix* Find(const char* name);

    float* mpBuffer = nullptr;
    ConnectionLink* mpLinks = nullptr;
    SubMix* mpNextSubMix = nullptr;
    SubMix* mpPreviousSubMix = nullptr;
    float mCarry[kMaxChannels] = {};
    char mName[kNameCapacity] = {};
    uint16_t mContributions = 0;
    uint8_t mRegistered = 0; // 0: none, 1: waiting for its registration command, 2: listed
    uint8_t mCarryPending = 0;

private:
    static uint32_t RegisterCommand(void* record);
    void Unlist();
};

} // namespace tz::audio::plugins
