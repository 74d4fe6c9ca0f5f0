#pragma once
// The messages of the bake manager: the ids it registers and the payload each one carries,
// written and read here by both ends. Payloads are OV::MessageBasicRC slots in memory; a
// requester's own completion message is its id alone, without payload.

#include "Core/AxlKernel/messaging/MessageBasicRC.h"

#include <cstdint>
#include <initializer_list>

namespace Bake {

inline constexpr uint32_t kMsgBakeThumbnailDone = 0x01C913DB;       // {requester id, kind, layer}
inline constexpr uint32_t kMsgBakeSplatterStepDone = 0x01C91270;    // {done id, 0, extra targets, kind}
inline constexpr uint32_t kMsgBakeAmbOccDirectionDone = 0x0212C1EE; // {index, done id, N, out 2nd, out 1st, list}
inline constexpr uint32_t kMsgBakeAmbOccDirectionsDone = 0x021D7528; // {done id, out 2nd, out 1st, list}
inline constexpr uint32_t kMsgBakeChainDone = 0x021D752F;           // {done id, pass list, occlusion chain}
inline constexpr uint32_t kMsgBakeFilterSplatter = 0x031E09B4;      // {done id, target 2nd, target 1st}
inline constexpr uint32_t kMsgBakePassListDone = 0x05221305;        // {done id, pass list}
inline constexpr uint32_t kMsgBakeLayerRenderDone = 0x05FADAC4;     // {layer, done id}
inline constexpr uint32_t kMsgAppShutdown = 0x0238DE9C;             // registered, not handled

// The nine ids in the order the manager registers them.
inline constexpr uint32_t kBakeMessageIds[9] = {kMsgBakeThumbnailDone,       kMsgBakeSplatterStepDone,
                                                kMsgBakeAmbOccDirectionDone, kMsgBakeAmbOccDirectionsDone,
                                                kMsgBakeFilterSplatter,      kMsgBakeChainDone,
                                                kMsgBakePassListDone,        kMsgBakeLayerRenderDone,
                                                kMsgAppShutdown};

// A message of count numbers (one reference for the caller).
inline OV::MessageBasicRC* MakeWords(uint32_t id, std::initializer_list<uint32_t> words)
{
    auto* m = new OV::MessageBasicRC(id, uint32_t(words.size()) + 1);
    m->AddRef();
    uint32_t slot = 0;
    for (uint32_t w : words)
        m->SetUInt32(slot++, w);
    return m;
}

// A direction of an ambient-occlusion bake.
struct DirectionMessage
{
    uint32_t index = 0, doneId = 0, count = 0, output1 = 0, output0 = 0, list = 0;
    OV::MessageBasicRC* Make() const
    {
        return MakeWords(kMsgBakeAmbOccDirectionDone, {index, doneId, count, output1, output0, list});
    }
    static DirectionMessage Read(const OV::MessageBasicRC& m)
    {
        return {m.GetUInt32(0), m.GetUInt32(1), m.GetUInt32(2), m.GetUInt32(3), m.GetUInt32(4), m.GetUInt32(5)};
    }
};

// The last direction of a bake: what its post chain needs.
struct DirectionsDoneMessage
{
    uint32_t doneId = 0, output1 = 0, output0 = 0, list = 0;
    OV::MessageBasicRC* Make() const { return MakeWords(kMsgBakeAmbOccDirectionsDone, {doneId, output1, output0, list}); }
    static DirectionsDoneMessage Read(const OV::MessageBasicRC& m)
    {
        return {m.GetUInt32(0), m.GetUInt32(1), m.GetUInt32(2), m.GetUInt32(3)};
    }
};

// A step of a splatter bake.
struct SplatterStepMessage
{
    uint32_t doneId = 0, extraTargets = 0, kind = 0;
    OV::MessageBasicRC* Make() const { return MakeWords(kMsgBakeSplatterStepDone, {doneId, 0, extraTargets, kind}); }
    static SplatterStepMessage Read(const OV::MessageBasicRC& m) { return {m.GetUInt32(0), m.GetUInt32(2), m.GetUInt32(3)}; }
};

// A request to filter the splatter target into a target of the requester's.
struct FilterSplatterMessage
{
    uint32_t doneId = 0, target1 = 0, target0 = 0;
    OV::MessageBasicRC* Make() const { return MakeWords(kMsgBakeFilterSplatter, {doneId, target1, target0}); }
    static FilterSplatterMessage Read(const OV::MessageBasicRC& m)
    {
        return {m.GetUInt32(0), m.GetUInt32(1), m.GetUInt32(2)};
    }
};

} // namespace Bake
