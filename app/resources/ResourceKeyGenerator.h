#pragma once
// ResourceKeyGenerator: hands out resource keys that no App database holds yet (App service
// slot 30). For a type and a group it gives the next instance id of the group's counter,
// which starts at the seconds since 1 January 2005 (local time, low 31 bits) read when the
// generator was made, skipping ids an App database already holds. Main thread only.
//
// Made groups have the form 0x40000000 | (a & 0x1F) << 24 | b << 16 | c << 8 | d; a group
// whose top two bits are not 01 is replaced by the default group 0x40010000. Counters are
// chosen by bits 16-23 of the group asked for.

#include "Core/AxlKernel/resources/ResourceKey.h"

#include <cstdint>
#include <map>

class ResourceKeyGenerator
{
public:
    static constexpr uint32_t kDefaultGroup = 0x40010000u;

    // The base from the clock.
    ResourceKeyGenerator();
    // A given base (tests).
    explicit ResourceKeyGenerator(uint32_t base) : mBase(int32_t(base & 0x7FFFFFFFu)) {}
    virtual ~ResourceKeyGenerator() = default;

    // GetNextKey(key, type, 0x40000000 | (a & 0x1F) << 24 | b << 16 | c << 8 | d).
    virtual void MakeKeyInGroup(Zo::ResourceKey& key, uint32_t type, uint8_t b, uint8_t a, uint8_t c, uint8_t d);
    virtual void GetNextKey(Zo::ResourceKey& key, uint32_t type, uint32_t group);

    uint32_t GetBase() const { return uint32_t(mBase); }

private:
    int32_t mBase;
    std::map<int32_t, uint32_t> mCounters;
};
