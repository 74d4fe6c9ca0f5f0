#pragma once
// The messages of the loot inventory. The online side sends the update (the owner's or one
// creature's items, replaced) and the fit (the items now fitted to a creature); the inventory
// sends 0x0A85114A after each update and 0x0B4EE36B for each item whose creature changed.
// Each lives on its sender's stack during the send; lists are given by begin and end.

#include "Core/AxlKernel/messaging/MessageServer.h"

#include <cstdint>

struct cLootItem;

inline constexpr uint32_t kMsgLootInventoryUpdate = 0x09E5568D;
inline constexpr uint32_t kMsgLootItemsFitted = 0x0AE94CD9;
inline constexpr uint32_t kMsgLootInventoryUpdated = 0x0A85114A;
inline constexpr uint32_t kMsgLootItemCreatureChanged = 0x0B4EE36B;

struct cLootUpdateEntry
{
    uint64_t mItemId = 0;
    uint64_t mTemplateId = 0;
    uint64_t mCreatureId = 0;
    uint32_t mItemWord1 = 0;
    uint32_t mChanged = 0;
    uint8_t mFlair = 0;
    uint32_t mFlags = 0;
    uint32_t mItemWord2 = 0;
    uint32_t mTemplateWord4 = 0;
    uint32_t mQuality = 0;
    uint32_t mAssetId = 0;
    uint32_t mTemplateWords[3] = {};
    uint32_t mItemWord3 = 0;
    uint32_t mItemWord4 = 0;
};

class cLootStackMessage : public Zo::Messaging::IMessageRC
{
public:
    int32_t AddRef() override { return 1; }
    int32_t Release() override { return 1; }
};

class cLootInventoryUpdateMessage final : public cLootStackMessage
{
public:
    uint8_t mValid = 0;
    uint64_t mOwnerId = 0;
    uint64_t mCreatureId = 0; // 0: every item of the owner is replaced
    const cLootUpdateEntry* mpBegin = nullptr;
    const cLootUpdateEntry* mpEnd = nullptr;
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
