/*
 * Keeps one command per key in singly linked bucket chains and reports a failed allocation through
 * its result instead of throwing. Insert looks for the key first, grows the bucket array if the
 * load limit or the shared array demands it, and then links a new node at the head of its chain.
 * Growth relinks nodes without copying them, so a pointer from Find stays valid until that key is
 * erased or the map is destroyed.
 */
#include "simulator/core/ServerCommandQueue.h"

#include "simulator/core/GameSimulator.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

cServerCommandQueueGlobals::cNode** cServerCommandQueueGlobals::SharedBuckets()
{
    static cNode* shared[1] = {nullptr};
    return shared;
}

bool cServerCommandQueueGlobals::SharedBucketsEmpty()
{
    return SharedBuckets()[0] == nullptr;
}

bool cServerCommandQueueGlobals::UsesSharedBuckets() const
{
    return mBuckets == SharedBuckets();
}

cServerCommandQueueGlobals::~cServerCommandQueueGlobals()
{
    for (uint32_t b = 0; b < mBucketCount; ++b)
        for (cNode* node = mBuckets[b]; node;) {
            cNode* next = node->mNext;
            delete node;
            node = next;
        }
    // The shared array is a static, not a heap block, so only a grown array may be deleted.
    if (!UsesSharedBuckets())
        delete[] mBuckets;
}

bool cServerCommandQueueGlobals::Grow()
{
    const double wanted = std::ceil(double(mBucketCount) * double(mGrowthFactor));
    // From 1 bucket a factor of 2.0 gives 2, then 4. A factor that brings no increase, or a result
    // too large for 32 bits, adds one bucket instead.
    const uint32_t count = wanted > double(mBucketCount) && wanted < 4294967295.0 ? uint32_t(wanted) : mBucketCount + 1;
    cNode** buckets = new (std::nothrow) cNode*[count]();
    if (!buckets)
        return false;
    for (uint32_t b = 0; b < mBucketCount; ++b)
        for (cNode* node = mBuckets[b]; node;) {
            // Read before the relinking below overwrites mNext.
            cNode* next = node->mNext;
            cNode*& head = buckets[BucketOf(node->mValue.mKey, count)];
            node->mNext = head;
            head = node;
            node = next;
        }
    if (!UsesSharedBuckets())
        delete[] mBuckets;
    mBuckets = buckets;
    mBucketCount = count;
    return true;
}

bool cServerCommandQueueGlobals::Insert(const cServerCommand& command)
{
    for (cNode* node = mBuckets[BucketOf(command.mKey, mBucketCount)]; node; node = node->mNext)
        if (node->mValue.mKey == command.mKey) {
            // Overwriting in place leaves mSize alone, so a known key never triggers growth.
            node->mValue = command;
            return true;
        }
    // The shared array takes no node: the first insert grows the map out of it.
    if (double(mSize) + 1 > double(mBucketCount) * double(mMaxLoadFactor) || UsesSharedBuckets())
        if (!Grow())
            return false;
    cNode* node = new (std::nothrow) cNode{command, nullptr};
    if (!node)
        return false;
    // Worked out only after Grow, which replaces both the array and the bucket count.
    cNode*& head = mBuckets[BucketOf(command.mKey, mBucketCount)];
    node->mNext = head;
    head = node;
    ++mSize;
    return true;
}

const cServerCommand* cServerCommandQueueGlobals::Find(uint32_t key) const
{
    for (const cNode* node = mBuckets[BucketOf(key, mBucketCount)]; node; node = node->mNext)
        if (node->mValue.mKey == key)
            return &node->mValue;
    return nullptr;
}

bool cServerCommandQueueGlobals::Erase(uint32_t key)
{
    // link addresses the pointer that leads to the node, so a chain's head and its later nodes are
    // unlinked the same way.
    for (cNode** link = &mBuckets[BucketOf(key, mBucketCount)]; *link; link = &(*link)->mNext)
        if ((*link)->mValue.mKey == key) {
            cNode* node = *link;
            *link = node->mNext;
            delete node;
            --mSize;
            return true;
        }
    return false;
}

cServerCommand MakeServerCommand(uint32_t playerIndex, const uint8_t* record, uint32_t size)
{
    cServerCommand command{};
    command.mKey = playerIndex;
    for (uint32_t i = 0; i < 4; ++i)
        command.mData[i] = uint8_t(playerIndex >> (8 * i));
    // At most 284 bytes fit after the index and a longer record is cut there; after a shorter one
    // the remaining bytes stay zero.
    std::memcpy(command.mData + 4, record, std::min<size_t>(size, sizeof command.mData - 4));
    return command;
}

void CreateServerCommandQueue(cGameSimulator& simulator)
{
    if (simulator.IsClientMode() || simulator.GetServerCommandQueue())
        return;
    simulator.SetServerCommandQueue(new (std::nothrow) cServerCommandQueueGlobals());
}

void DestroyServerCommandQueue(cGameSimulator& simulator)
{
    delete simulator.GetServerCommandQueue();
    simulator.SetServerCommandQueue(nullptr);
}
