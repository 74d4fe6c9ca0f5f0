#pragma once
// The messages of the loot inventory. The online side sends the fit (the items now fitted to a
// creature); the inventory sends 0x0A85114A after each update and 0x0B4EE36B for each item whose
// creature changed. Each lives on its sender's stack during the send; lists are given by begin
// and end. The update itself is the web API's part list (kMsgPartListReceived and its record,
// web/InventoryReplies.h): the inventory reads that one form.

#include "Core/AxlKernel/messaging/MessageServer.h"

#include <cstdint>

struct cLootItem;

inline constexpr uint32_t kMsgLootItemsFitted = 0x0AE94CD9;
inline constexpr uint32_t kMsgLootInventoryUpdated = 0x0A85114A;
inline constexpr uint32_t kMsgLootItemCreatureChanged = 0x0B4EE36B;

class cLootStackMessage : public Zo::Messaging::IMessageRC
{
public:
    int32_t AddRef() override { return 1; }
    int32_t Release() override { return 1; }
};

class cLootItemsFittedMessage final : public cLootStackMessage
{
public:
    uint8_t mValid = 0;
    uint64_t mCreatureId = 0;
    uint32_t mBudget = 0;
    const uint64_t* mpBegin = nullptr;
    const uint64_t* mpEnd = nullptr;
};

class cLootItemChangedMessage final : public cLootStackMessage
{
public:
    explicit cLootItemChangedMessage(const cLootItem* item) : mpItem(item) {}
    const cLootItem* mpItem;
};
