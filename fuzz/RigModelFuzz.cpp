// Fuzz target: bytes read as a creature model description: a header of record and array
// counts and the model's flags, then the block records, attachment records, capability ids
// and levels, and deform ids, amounts and weights (each cut to what the bytes hold), built
// into a rig through BuildRigFromModel. A finished rig is checked as the rig file target
// checks it; its attachment points name blocks of the rig.
#include "FuzzRigChecks.h"
#include "animation/runtime/rigs/CreatureModelDescription.h"
#include "animation/runtime/rigs/CreatureRig.h"
#include "animation/runtime/rigs/RigFromModel.h"
#include "animation/runtime/tests/support/FakeProceduralAnim.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Takes up to count items of T from the bytes at cursor.
template <typename T>
std::vector<T> Take(const uint8_t* data, size_t size, size_t& cursor, size_t count)
{
    const size_t available = (size - cursor) / sizeof(T);
    const size_t n = count < available ? count : available;
    std::vector<T> out(n);
    if (n)
        std::memcpy(out.data(), data + cursor, n * sizeof(T));
    cursor += n * sizeof(T);
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 8 || size > 65536)
        return 0;
    static FakeProceduralAnim* fake = [] {
        auto* f = new FakeProceduralAnim;
        f->AddStandardCapabilityNames();
        f->AddImplication(kCapabilityFoot, {kCapabilityLimb});
        return f;
    }();
    (void)fake;
    const size_t blockCount = data[0] | size_t(data[1] & 1) << 8;
    const size_t attachmentCount = data[2];
    const size_t capabilityCount = data[3] * 2u;
    const size_t deformCount = data[4];
    CreatureModelDescription model;
    model.flags = data[5];
    model.groupId = uint32_t(data[6]) << 24;
    model.instanceId = data[7];
    size_t cursor = 8;
    const std::vector<uint8_t> blocks = Take<uint8_t>(data, size, cursor, blockCount * kModelBlockRecordSize);
    const std::vector<uint8_t> attachments = Take<uint8_t>(data, size, cursor, attachmentCount * kModelAttachmentRecordSize);
    const std::vector<uint32_t> capIds = Take<uint32_t>(data, size, cursor, capabilityCount);
    const std::vector<uint8_t> capLevels = Take<uint8_t>(data, size, cursor, capabilityCount);
    const std::vector<uint32_t> deformIds = Take<uint32_t>(data, size, cursor, deformCount);
    const std::vector<float> deformAmounts = Take<float>(data, size, cursor, deformCount);
    const std::vector<float> deformWeights = Take<float>(data, size, cursor, deformCount);
    model.blockRecords = blocks;
    model.attachmentRecords = attachments;
    model.capabilityIds = capIds;
    model.capabilityLevels = capLevels;
    model.deformIds = deformIds;
    model.deformAmounts = deformAmounts;
    model.deformWeights = deformWeights;
    cCreatureRig* rig = new cCreatureRig;
    rig->AddRef();
    if (BuildRigFromModel(*rig, model))
    {
        CheckFinishedRig(*rig);
        for (const RigAttachmentPoint& point : rig->attachmentPoints)
            if (!rig->IsBlock(point.blockIndex))
                __builtin_trap();
    }
    rig->Release();
    return 0;
}
