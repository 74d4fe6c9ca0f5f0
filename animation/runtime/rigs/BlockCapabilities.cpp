#include "animation/runtime/rigs/BlockCapabilities.h"

#include "animation/procedural/ProceduralAnimServices.h"

uint32_t CapabilityBit(uint32_t id)
{
    switch (id)
    {
    case kCapabilityRoot: return kCapFlagRoot;
    case kCapabilityLimb: return kCapFlagLimb;
    case kCapabilityFoot: return kCapFlagFoot;
    case kCapabilitySpin: return kCapFlagSpin;
    case kCapabilityPsft: return kCapFlagPsft;
    case kCapabilityMout: return kCapFlagMout;
    case kCapabilityGrsp: return kCapFlagGrsp;
    case kCapabilityNstr: return kCapFlagNstr;
    case kCapabilityWeel: return kCapFlagWeel;
    case kCapabilityRt00: return kCapFlagRt00;
    case kCapabilityRigd: return kCapFlagRigd;
    default: return 0;
    }
}

void BlockCapabilities::RecomputeFlags()
{
    flags = 0;
    activeFlags = 0;
    for (int32_t i = 0; i < kMaxIds && ids[i] != 0; ++i)
    {
        const uint32_t bit = CapabilityBit(ids[i]);
        flags |= bit;
        if (levels[i] != 0)
            activeFlags |= bit;
    }
}

int32_t BlockCapabilities::GetLevel(uint32_t id, int32_t fallback) const
{
    for (int32_t i = 0; i < kMaxIds && ids[i] != 0; ++i)
        if (ids[i] == id)
            return levels[i];
    return fallback;
}

bool BlockCapabilities::Has(uint32_t id) const
{
    return GetLevel(id, -1) >= 0;
}

int32_t BlockCapabilities::Count() const
{
    int32_t n = 0;
    while (n < kMaxIds && ids[n] != 0)
        ++n;
    return n;
}

bool BlockCapabilities::SameAs(const BlockCapabilities& other) const
{
    for (int32_t i = 0; i < kMaxIds && ids[i] != 0; ++i)
        if (ids[i] != other.ids[i])
            return false;
    return true;
}

void BlockCapabilities::Set(uint32_t id, uint8_t level)
{
    for (int32_t i = 0; i < kMaxIds; ++i)
    {
        if (ids[i] == id || ids[i] == 0)
        {
            ids[i] = id;
            levels[i] = level;
            break;
        }
    }
    RecomputeFlags();
}

uint32_t CapabilityIdOfName(const char* name)
{
    ProceduralAnim::IProceduralAnimServices* services = ProceduralAnim::GetProceduralAnimServices();
    if (!name || !services)
        return 0;
    return services->FindCapabilityCode(name);
}

void NormalizeCapabilities(BlockCapabilities& capabilities)
{
    // Gather the non-zero ids (anywhere in the slots), merging duplicates.
    BlockCapabilities merged;
    int32_t n = 0;
    auto add = [&](uint32_t id, uint8_t level) {
        if (id == 0)
            return;
        for (int32_t k = 0; k < n; ++k)
        {
            if (merged.ids[k] == id)
            {
                if (level > merged.levels[k])
                    merged.levels[k] = level;
                return;
            }
        }
        if (n < BlockCapabilities::kMaxIds)
        {
            merged.ids[n] = id;
            merged.levels[n] = level;
            ++n;
        }
    };
    for (int32_t i = 0; i < BlockCapabilities::kMaxIds; ++i)
        add(capabilities.ids[i], capabilities.levels[i]);
    // Implications, of implied ids too (the list only grows and is bounded by its slots).
    if (ProceduralAnim::IProceduralAnimServices* services = ProceduralAnim::GetProceduralAnimServices())
        for (int32_t k = 0; k < n; ++k)
            for (uint32_t implied : services->ImpliedCapabilities(merged.ids[k]))
                add(implied, merged.levels[k]);
    merged.RecomputeFlags();
    capabilities = merged;
}

int32_t DeformChannelList::Find(uint32_t channelId) const
{
    for (int32_t i = 0; i < count && i < kMaxEntries; ++i)
        if (entries[i].channelId == channelId)
            return i;
    return -1;
}

bool DeformChannelList::Add4(uint32_t channelId, int32_t kind, float amount, float weight)
{
    const int32_t found = Find(channelId);
    if (found >= 0)
    {
        DeformChannel& entry = entries[found];
        entry.kind = kind;
        entry.amount += amount;
        entry.weight += weight;
        return true;
    }
    if (count < 0 || count >= kMaxEntries)
        return false;
    DeformChannel& entry = entries[count++];
    entry.channelId = channelId;
    entry.kind = kind;
    entry.amount = amount;
    entry.weight = weight;
    return true;
}

bool DeformChannelList::Add5(uint32_t channelId, int32_t kind, float amount, float secondAmount, float weight)
{
    const int32_t found = Find(channelId);
    if (found >= 0)
    {
        DeformChannel& entry = entries[found];
        entry.kind = kind;
        entry.amount += amount;
        entry.secondAmount += secondAmount;
        entry.weight += weight;
        return true;
    }
    if (count < 0 || count >= kMaxEntries)
        return false;
    entries[count++] = {channelId, kind, amount, secondAmount, weight};
    return true;
}
