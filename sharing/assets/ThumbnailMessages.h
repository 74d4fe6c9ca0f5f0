#pragma once
// The messages of the thumbnail library, one declared form for sender and receivers.

#include "Core/AxlKernel/messaging/MessageRC.h"
#include "Core/AxlKernel/resources/ResourceKey.h"

#include <cstdint>
#include <vector>

// A creation was imported from a picture: its new local model key.
inline constexpr uint32_t kMsgThumbnailImported = 0x05132ED1u;
// Dropped pictures that name creations: their keys and which of them are new imports.
inline constexpr uint32_t kMsgThumbnailsDropped = 0x05132389u;
// None of the dropped files names a creation (no data).
inline constexpr uint32_t kMsgNoThumbnailDropped = 0x060B3D03u;

class cThumbnailKeyMessage final : public Zo::Messaging::MessageRC
{
public:
    explicit cThumbnailKeyMessage(const Zo::ResourceKey& key) : mKey(key) {}
    Zo::ResourceKey mKey;
};

class cThumbnailsDroppedMessage final : public Zo::Messaging::MessageRC
{
public:
    std::vector<Zo::ResourceKey> mKeys;
    std::vector<bool> mNew; // parallel to mKeys
};
