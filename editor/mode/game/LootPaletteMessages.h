#pragma once
// The message a loot palette entry sends while it is hovered (0x0522F9CD): the entry's
// template, its item (0 when the entry stands for any free item of the template) and whether it
// is a flair entry. It lives on the sender's stack during the send.

#include "Core/AxlKernel/messaging/MessageRC.h"

#include <cstdint>

inline constexpr uint32_t kMsgLootPaletteItemHovered = 0x0522F9CDu;

class cLootPaletteItemMessage final : public Zo::Messaging::IMessageRC
{
public:
    int32_t AddRef() override { return 1; }
    int32_t Release() override { return 1; }

    uint64_t mTemplateId = 0;
    uint64_t mItemId = 0;
    uint8_t mbFlair = 0;
};
