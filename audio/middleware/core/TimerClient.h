#pragma once
// Timer clients: records a client embeds in its own object (usually a plug-in instance) to
// be called once per update of the System, in list 0 before the update's commands or in
// list 1 after them. The collection keeps them in pooled node blocks.

#include <cstdint>

namespace tz::audio::core {

class System;
struct TimerClient;

// Called with the client's user data and the block duration in seconds.
using TimerCallback = void (*)(void* userData, float blockDuration);

struct CollectionNode
{
    CollectionNode* mpNext;
    CollectionNode* mpPrevious;
    TimerClient* mpClient;
};

// A block of nodes allocated through the System: {next block, node count, then the nodes}.
struct NodeBlock
{
    NodeBlock* mpNext;
    uint32_t mCount;
    CollectionNode* Nodes() { return reinterpret_cast<CollectionNode*>(this + 1); }
};

struct TimerClient
{
    static constexpr uint8_t kNotRegistered = 3;

    CollectionNode* mpNode = nullptr;
    TimerCallback mCallback = nullptr;
    void* mpUserData = nullptr;
    const char* mpName = "Unknown";
    uint32_t mFlags = 0;          // cleared after every call and at registration and removal
    uint8_t mListIndex = kNotRegistered;
    uint8_t mFlagByte = 0;
};

// The two timer lists of a System. Every method runs under the System's command lock.
class Collection
{
public:
    static constexpr uint32_t kFirstBlockNodes = 74;

    struct List
    {
        NodeBlock* mpBlockHead = nullptr;
        NodeBlock* mpBlockTail = nullptr;
        uint32_t mBlockCount = 0;
        CollectionNode* mpFree = nullptr;   // singly linked through mpNext
        CollectionNode* mpActive = nullptr; // most recently added first
        uint32_t mActiveCount = 0;
        uint32_t mCapacity = 0;
    };

    // 0 on success; 1 when no node could be allocated (the client stays unregistered).
    int Add(System& system, TimerClient* client, TimerCallback callback, void* userData, const char* name,
            uint8_t listIndex, uint8_t flagByte);
    void Remove(TimerClient* client);
    // Calls every client of the list, the most recently added first.
    void Run(uint8_t listIndex);
    // Frees at most one surplus block per list.
    void Compact(System& system);
    // Frees every block and empties both lists.
    void FreeAll(System& system);

    const List& GetList(uint8_t index) const { return mLists[index]; }
    void SetBlockDuration(float seconds) { mBlockDuration = seconds; }
    float GetBlockDuration() const { return mBlockDuration; }

private:
    bool Grow(System& system, List& list, uint32_t nodes);
    void LinkActive(List& list, CollectionNode* node, TimerClient* client);
    void UnlinkActive(List& list, CollectionNode* node);

    List mLists[2];
    float mBlockDuration = -1.0f;
    TimerClient* mpRunning = nullptr;
    // A client that removed itself inside its callback: its node goes back after the call.
    uint8_t mDeferredList = 0;
    CollectionNode* mpDeferredNode = nullptr;
};

} // namespace tz::audio::core
