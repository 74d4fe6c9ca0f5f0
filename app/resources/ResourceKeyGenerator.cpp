/*
 * Makes keys whose instance ids count up from a clock-based start, one counter for each value of
 * the group's bits 16-23.
 */
#include "app/resources/ResourceKeyGenerator.h"

#include "app/resources/AppDatabases.h"
#include "app/resources/ResourceManager.h"

#include "Core/AxlKernel/io/TimeSince2005.h"

ResourceKeyGenerator::ResourceKeyGenerator()
{
    uint32_t seconds = 0;
    SecondsSince2005(&seconds);
    mBase = int32_t(seconds & 0x7FFFFFFFu);
}

void ResourceKeyGenerator::MakeKeyInGroup(Zo::ResourceKey& key, uint32_t type, uint8_t b, uint8_t a, uint8_t c,
                                          uint8_t d)
{
    GetNextKey(key, type,
               0x40000000u | (uint32_t(a) & 0x1Fu) << 24 | uint32_t(b) << 16 | uint32_t(c) << 8 | uint32_t(d));
}

void ResourceKeyGenerator::GetNextKey(Zo::ResourceKey& key, uint32_t type, uint32_t group)
{
    key.mType = type;
    key.mGroup = (group & 0xC0000000u) == 0x40000000u ? group : kDefaultGroup;
    // Taken from the group asked for, even when it was replaced: 0x00050000 yields a key in
    // 0x40010000 but uses counter 5.
    int32_t counterId = int32_t((group >> 16) & 0xFFu);
    auto found = mCounters.find(counterId);
    // A new counter hands out the base itself; later calls add one first.
    if (found == mCounters.end())
        found = mCounters.emplace(counterId, uint32_t(mBase)).first;
    else
        ++found->second;
    key.mInstance = found->second;
    if (!ResourceManager::Get())
        return;
    while (FindAppDatabaseHolding(key))
        key.mInstance = ++found->second;
}
