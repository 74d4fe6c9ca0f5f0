#pragma once
// The messages of the loot inventory: it sends 0x0A85114A after each update and 0x0B4EE36B for
// each item whose creature changed; each lives on its sender's stack during the send. What it
// reads are the web API's messages in their one form (web/InventoryReplies.h): the update is the
// part list (kMsgPartListReceived), the fit is a saved creature's reply (kMsgCreatureUpdated,
// whose part ids are the items now fitted to the creature).

#include "Core/AxlKernel/messaging/MessageServer.h"

#include <cstdint>

struct cLootItem;

inline constexpr uint32_t kMsgLootInventoryUpdated = 0x0A85114A;
inline constexpr uint32_t kMsgLootItemCreatureChanged = 0x0B4EE36B;

class cLootStackMessage : public Zo::Messaging::IMessageRC
{
public:
    int32_t AddRef() override { return 1; }
    int32_t Release() override { return 1; }
};

class cLootItemChangedMessage final : public cLootStackMessage
{
public:
    explicit cLootItemChangedMessage(const cLootItem* item) : mpItem(item) {}
    const cLootItem* mpItem;
};
