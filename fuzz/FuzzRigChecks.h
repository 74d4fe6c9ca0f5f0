#pragma once
// Checks of a rig that the finishing step accepted, shared by the rig fuzz targets: fewer than
// 256 blocks in one tree under block 0, child and descendant ranges and twins inside the rig,
// and selections that name only its blocks.
#include "animation/runtime/rigs/BlockSelection.h"
#include "animation/runtime/rigs/CreatureRig.h"

#include <cstdint>

inline void CheckFinishedRig(cCreatureRig& rig)
{
    const int32_t n = int32_t(rig.blocks.size());
    if (n == 0 || n > 255 || !rig.ParentsFormTree())
        __builtin_trap();
    for (const RigBlock& block : rig.blocks)
    {
        if (block.childCount > 0 && (block.firstChildIndex <= block.index || block.firstChildIndex + block.descendantCount > n))
            __builtin_trap();
        if (block.symmetricIndex < -1 || block.symmetricIndex >= n)
            __builtin_trap();
    }
    int32_t out[kMaxSelectedBlocks];
    const uint32_t selectors[] = {0, 3, 0x100002 | 0x2000, 0x20008 | 0x40010 | 0x80080, 0x400, 0x800, 0xC00,
                                  0x1000, 0x1400, 0x1800, 0x1C00, 0x800400, 0x800000, 0x100 | 0xE000};
    for (uint32_t flags : selectors)
        for (uint32_t cap : {kCapabilityFoot, kCapabilityLimb, kCapabilitySpin, 2u, 300u})
            for (bool mirrored : {false, true})
            {
                const int32_t count = SelectBlocks(out, kMaxSelectedBlocks, rig, {flags | (cap < 256 ? 3u : 0u), cap, kCapabilityFoot, 0}, mirrored, false);
                for (int32_t i = 0; i < count; ++i)
                    if (out[i] < 0 || out[i] >= n)
                        __builtin_trap();
            }
    EvaluateRigConditions(rig, 7, 5);
}

