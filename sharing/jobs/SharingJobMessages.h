#pragma once
// The messages the shared-asset jobs and the "sprout" commands send, and the settings they read:
// one declared form for the senders here and their listeners.

#include "Core/AxlKernel/resources/ResourceKey.h"

#include <cstdint>


namespace SharingJobMsg {
// A known asset came with a feed id new to it (not sent for an asset marked for purging):
// basic, slot 0 the FNV-1 id of the feed's identifier text (case as is), slot 1 the value 1,
// slots 2 to 4 the model key.
inline constexpr uint32_t kAssetFeedAdded = 0x064E331C;
// A downloaded asset is complete (model and picture stored): basic, slots 0 to 2 the model key.
inline constexpr uint32_t kAssetComplete = 0x01A7F758;
// The end of an asset's sharing attempt: basic, slot 0 1 (uploaded) or 0 (the check chain
// failed), slots 1 to 3 the model key.
inline constexpr uint32_t kAssetShared = 0x068CD252;
// "sprout_test": no payload, handled by nobody.
inline constexpr uint32_t kSproutTest = 0x06299932;
} // namespace SharingJobMsg

// App properties (u32) of the feed requests' start time: when kFeedSinceOnProperty is not zero,
// feeds by URI and by address ask only for what changed in the last kFeedSinceDaysProperty days.
inline constexpr uint32_t kFeedSinceOnProperty = 0x0685A785;
inline constexpr uint32_t kFeedSinceDaysProperty = 0x0685A821;

// Sends the basic message id with the leading words and then the key's type, group and
// instance through the program's message server (nothing without one).
void SendSharingKeyMessage(uint32_t id, const uint32_t* leading, uint32_t leadingCount, const Zo::ResourceKey& key);
