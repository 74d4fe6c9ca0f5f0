/*
 * Decodes the packed block and attachment records of a creature model into a rig. The sizes and
 * indices in the records are checked first, since the later reads rely on them. One pass fills
 * each block from its own record; a second links parents and computes joints, which needs the
 * positions and orientations from the first. Finish then merges, re-roots and reorders the blocks,
 * and attachment points are added last because they refer to the finished order. On failure the
 * rig is left empty or partly filled.
 */
#include "animation/runtime/rigs/RigFromModel.h"

#include "Core/AxlKernel/text/TextEncoding.h"
#include "animation/runtime/maths/AnimMaths.h"
#include "animation/runtime/rigs/CreatureModelDescription.h"
#include "animation/runtime/rigs/CreatureRig.h"
#include "graphics/core/maths/Vector.h"
#include "sharing/IAssetMetadataNames.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Little-endian fields of a record, whatever the host's byte order.
template <typename T>
T Read(const uint8_t* record, size_t offset)
{
    // The bytes are gathered in one 32-bit word, so wider types cannot be read this way. The
    // offset is not checked; the caller must keep it inside the record.
    static_assert(sizeof(T) == 1 || sizeof(T) == 2 || sizeof(T) == 4);
    uint32_t word = 0;
    // The lowest byte comes first, so 0x34 0x12 gives 0x1234. The word is then cut to the size of
    // T before its bits are reinterpreted, which is how 0xFF 0xFF becomes -1 for a signed 16-bit
    // field.
    for (size_t i = 0; i < sizeof(T); ++i)
        word |= uint32_t(record[offset + i]) << (8 * i);
    if constexpr (sizeof(T) == 1)
        return T(uint8_t(word));
    else if constexpr (sizeof(T) == 2)
        return std::bit_cast<T>(uint16_t(word));
    else
        return std::bit_cast<T>(word);
}

void ReadFloats(const uint8_t* record, size_t offset, float* out, int n)
{
    for (int i = 0; i < n; ++i)
        out[i] = Read<float>(record, offset + 4 * size_t(i));
}

// The unit quaternion of the rotation whose columns are the three axis vectors at offset.
void AxesToQuaternion(const uint8_t* record, size_t offset, float q[4])
{
    // The record stores one axis after another while the matrix is indexed by row, so the loop
    // transposes: the second number of the first axis goes to m[3].
    float axes[9];
    ReadFloats(record, offset, axes, 9);
    Matrix3 m;
    for (int axis = 0; axis < 3; ++axis)
        for (int row = 0; row < 3; ++row)
            m[row * 3 + axis] = axes[axis * 3 + row];
    CreatureAnim::MatrixToQuaternion(q, m);
    // Unit length matters later, because the finishing step uses the conjugate as the inverse
    // rotation.
    CreatureAnim::QuatNormalize(q, nullptr);
}

// Borrows the record's bytes without owning them, so it is valid only while the model's array
// stays unchanged. The numbers passed to Read are byte offsets within one record.
struct BlockRecordView
{
    const uint8_t* bytes;
    int16_t boneNumber() const { return Read<int16_t>(bytes, 2); }
    int16_t parent() const { return Read<int16_t>(bytes, 4); }
    int16_t twin() const { return Read<int16_t>(bytes, 6); }
    uint16_t flags() const { return Read<uint16_t>(bytes, 8); }
    uint8_t submesh() const { return bytes[10]; }
    uint8_t kind() const { return bytes[11]; }
    uint16_t firstCapability() const { return Read<uint16_t>(bytes, 12); }
    uint16_t firstDeform() const { return Read<uint16_t>(bytes, 14); }
    // The counts are cut to the capacity of the fixed arrays in a block, so the copy loops cannot
    // run past them. The range check uses the same cut counts.
    int32_t capabilityCount() const { return std::min<int32_t>(bytes[16], BlockCapabilities::kMaxIds); }
    int32_t deformCount() const { return std::min<int32_t>(bytes[17], DeformChannelList::kMaxEntries); }
    float scale() const { return Read<float>(bytes, 44); }
};

// Every index a record or attachment names lies inside its array.
bool IndexesInRange(const CreatureModelDescription& model, size_t n)
{
    for (size_t i = 0; i < n; ++i)
    {
        const BlockRecordView record{model.blockRecords.data() + i * kModelBlockRecordSize};
        // Here -1 stands for none. A block that names itself or is part of a cycle still passes;
        // the tree check in the finishing step rejects it.
        if (record.parent() < -1 || record.parent() >= int32_t(n) || record.twin() < -1 || record.twin() >= int32_t(n))
            return false;
        // The sum is the index one past the last entry, so it may equal the array size: with 8
        // ids, first 6 and count 2 passes, and first 7 and count 2 fails.
        const size_t caps = size_t(record.firstCapability()) + size_t(record.capabilityCount());
        if (caps > model.capabilityIds.size() || caps > model.capabilityLevels.size())
            return false;
        const size_t deforms = size_t(record.firstDeform()) + size_t(record.deformCount());
        if (deforms > model.deformIds.size() || deforms > model.deformAmounts.size() ||
            deforms > model.deformWeights.size())
            return false;
    }
    const size_t attachments = model.attachmentRecords.size() / kModelAttachmentRecordSize;
    for (size_t k = 0; k < attachments; ++k)
    {
        // Unlike a parent or twin, an attachment must name a block, so -1 is refused.
        const int32_t block = Read<int32_t>(model.attachmentRecords.data() + k * kModelAttachmentRecordSize, 0);
        if (block < 0 || size_t(block) >= n)
            return false;
    }
    return true;
}

} // namespace

bool BuildRigFromModel(cCreatureRig& rig, const CreatureModelDescription& model)
{
    rig.Reset();
    const size_t n = model.blockRecords.size() / kModelBlockRecordSize;
    // The sizes are tested before IndexesInRange, which assumes whole records.
    if (model.blockRecords.size() % kModelBlockRecordSize != 0 ||
        model.attachmentRecords.size() % kModelAttachmentRecordSize != 0 || !IndexesInRange(model, n))
        return false;
    rig.modelInstanceId = model.instanceId;
    rig.modelGroupId = model.groupId;
    rig.modelKind = GetEditorModelServices() ? GetEditorModelServices()->GetModelKindForModelType(model.modelTypeId) : 0;

    std::u16string name = u"No Grist Metadata";
    if (IAssetMetadataNames* names = GetAssetMetadataNames())
    {
        // Bits 24 to 28 of the group are cleared for the lookup, so variants that differ only
        // there share one name. If any of them is set, the suffix is added afterwards.
        const cAssetMetadataKey key{model.instanceId, 0x030BDEE3u, model.groupId & 0xE0FFFFFFu};
        if (std::optional<std::u16string> found = names->GetAssetMetadataName(key))
        {
            name = *found;
            if (model.groupId & 0x1F000000u)
                name += u" (baby)";
        }
    }
    // Shortens the name to leave room for the terminator in the rig's fixed buffer.
    name.resize(std::min(name.size(), std::size(rig.name) - 1));
    std::copy(name.begin(), name.end(), rig.name);
    rig.name[name.size()] = 0;
    Zo::StdC::Strlcpy16To8(rig.sourceName, rig.name, sizeof rig.sourceName, Zo::StdC::kUntilTerminator);
    std::memcpy(rig.modelVectors, model.vectors, sizeof rig.modelVectors);

    rig.blocks.resize(n);
    const auto recordAt = [&](size_t i) { return BlockRecordView{model.blockRecords.data() + i * kModelBlockRecordSize}; };
    int32_t p = 0;
    // Finish needs the root in block 0. When the first record has a parent, that parent is taken
    // as the root, and the plant mark also keeps the finishing step from adding fake feet.
    if (n > 0 && recordAt(0).parent() != -1)
    {
        p = recordAt(0).parent();
        rig.isPlant = 1;
    }
    rig.cal3DRootBlockIndex = p;
    // Moves record p to block 0 and shifts the records before it up by one. With p = 3, records 0,
    // 1, 2, 3, 4 become blocks 1, 2, 3, 0, 4; with p = 0 nothing moves.
    const auto blockOf = [p](int32_t i) { return i < p ? i + 1 : (i == p ? 0 : i); };
    rig.hasZeroDeformChannel = 0;
    rig.ignoreGait = uint8_t(model.flags & 1u);

    for (size_t i = 0; i < n; ++i)
    {
        const BlockRecordView record = recordAt(i);
        const int32_t b = blockOf(int32_t(i));
        RigBlock& block = rig.blocks[size_t(b)];
        ResetRigBlock(block);
        block.groupId = Read<uint32_t>(record.bytes, 132);
        block.instanceId = Read<uint32_t>(record.bytes, 136);
        std::snprintf(block.name, sizeof block.name, "0x%08x!0x%08x.prop", block.groupId, block.instanceId);
        block.index = b;
        // Keeps the way back to the record, which the second pass needs because block and record
        // order can differ.
        block.fileIndex = int32_t(i);
        std::snprintf(block.boneName, sizeof block.boneName, "joint_b%d_n%d", b, int32_t(record.boneNumber()));
        const uint16_t flags = record.flags();
        const uint32_t sound = Read<uint32_t>(record.bytes, 128);
        block.soundIdFoot = (flags & 0x20) ? sound : 0;
        block.soundIdMouth = (flags & 0x40) ? sound : 0;
        block.noAttachFlag = (flags & 0x400) ? 1 : 0;
        block.jigglable = (flags & 0x200) ? 0 : 1;
        block.extraJiggly = (flags & 0x800) ? 1 : 0;
        const float s = record.scale();
        block.scale = s;
        block.modelValue = Read<float>(record.bytes, 108);
        AxesToQuaternion(record.bytes, 48, block.orientation);

        float boxMin[3], boxMax[3], origin[3], effects[3], centre[3], rotated[3], delta[3];
        ReadFloats(record.bytes, 20, boxMin, 3);
        ReadFloats(record.bytes, 32, boxMax, 3);
        ReadFloats(record.bytes, 84, origin, 3);
        ReadFloats(record.bytes, 96, effects, 3);
        // A block's position is the centre of its scaled box, not the record's origin. With scale
        // 2 and a box from -1 to 3, the centre is 2 and the half extent 4 on that axis.
        for (int k = 0; k < 3; ++k)
            centre[k] = (s * boxMin[k] + s * boxMax[k]) * 0.5f;
        QuaternionRotateVector3(rotated, block.orientation, centre);
        for (int k = 0; k < 3; ++k)
            block.position[k] = origin[k] + rotated[k];
        // Gives the record's origin as seen from the box centre in the block's own frame, which is
        // minus the scaled centre apart from rounding.
        for (int k = 0; k < 3; ++k)
            delta[k] = origin[k] - block.position[k];
        CreatureAnim::QuatRotateInverse(block.originOffset, block.orientation, delta);
        for (int k = 0; k < 3; ++k)
        {
            const float half = (s * boxMax[k] - s * boxMin[k]) * 0.5f;
            // A flat or inverted box gets 0.1, so no half extent is zero or negative.
            block.halfExtents[k] = half > 0.0f ? half : 0.1f;
            block.cal3DOrigin[k] = 0.0f;
            block.effectsOrigin[k] = block.originOffset[k] + s * effects[k];
        }

        for (int32_t j = 0; j < record.capabilityCount(); ++j)
        {
            block.capabilities.ids[j] = model.capabilityIds[size_t(record.firstCapability()) + size_t(j)];
            block.capabilities.levels[j] = model.capabilityLevels[size_t(record.firstCapability()) + size_t(j)];
        }
        // Runs before the foot test, which reads the flags, and only after the ids and levels are
        // filled in.
        NormalizeCapabilities(block.capabilities);
        if (block.capabilities.activeFlags & kCapFlagFoot)
            ++rig.footBlockCount;
        block.submeshIndex = record.submesh() > 0 ? int32_t(record.submesh()) : -1;
        block.leftHanded = (flags & 0x100) ? 1 : 0;
        block.deformChannels.count = record.deformCount();
        for (int32_t j = 0; j < record.deformCount(); ++j)
        {
            const size_t at = size_t(record.firstDeform()) + size_t(j);
            block.deformChannels.entries[j] = {model.deformIds[at], 0, model.deformAmounts[at], 0.0f,
                                               model.deformWeights[at]};
            if (model.deformIds[at] == 0)
                rig.hasZeroDeformChannel = 1;
        }
        // Parent numbers in the records count records, so they go through the same mapping as the
        // blocks.
        block.parentIndex = record.parent() == -1 ? -1 : blockOf(record.parent());
        block.symmetricIndex = record.twin();
        block.firstChildIndex = -1;
        block.childCount = 0;
        block.nearestDistance = kRigLargestFloat;
    }

    // A separate pass, because a parent can come after its child and its position and orientation
    // must already be known.
    for (RigBlock& block : rig.blocks)
    {
        if (block.parentIndex == -1)
            continue;
        const BlockRecordView record = recordAt(size_t(block.fileIndex));
        const RigBlock& named = rig.blocks[size_t(block.parentIndex)];
        // A rigid parent hands its children to its own parent, one level only; a rigid root
        // keeps them.
        if ((named.capabilities.activeFlags & kCapFlagRigd) && named.parentIndex != -1)
            block.parentIndex = named.parentIndex;
        RigBlock& parent = rig.blocks[size_t(block.parentIndex)];
        ++parent.childCount;
        float joint[3], delta[3];
        // The joint normally sits at the record's origin. For kind 5 it lies halfway to the origin
        // of the parent named in the record, even if the block now hangs on another one: origins
        // at 1 and 3 give 2.
        ReadFloats(record.bytes, 84, joint, 3);
        if (record.kind() == 5 && record.parent() >= 0)
        {
            float parentOrigin[3];
            ReadFloats(recordAt(size_t(record.parent())).bytes, 84, parentOrigin, 3);
            for (int k = 0; k < 3; ++k)
                joint[k] = (joint[k] + parentOrigin[k]) * 0.5f;
        }
        for (int k = 0; k < 3; ++k)
            delta[k] = joint[k] - parent.position[k];
        CreatureAnim::QuatRotateInverse(block.jointInParent, parent.orientation, delta);
        for (int k = 0; k < 3; ++k)
            delta[k] = joint[k] - block.position[k];
        // Rotating jointInBlock by the orientation and adding the position gives the joint back,
        // and the merge in the finishing step relies on this.
        CreatureAnim::QuatRotateInverse(block.jointInBlock, block.orientation, delta);
        const bool spin = (block.capabilities.flags & kCapFlagSpin) != 0;
        // For a spin block whose joint is the record's origin, jointInBlock equals originOffset,
        // so the pivot comes out as zero. Other blocks measure it from the box centre.
        for (int k = 0; k < 3; ++k)
            block.pivot[k] = block.jointInBlock[k] - (spin ? block.originOffset[k] : 0.0f);
        block.pivotLength = Vector3Length(block.pivot);
    }

    const bool result = rig.Finish();
    // The model's own ignoreGait bit therefore lasts only when the finishing step found no feet to
    // choose a root by.
    if (rig.finishListEmpty == 0)
        rig.ignoreGait = 0;
    if (!result)
        return false;
    const size_t attachments = model.attachmentRecords.size() / kModelAttachmentRecordSize;
    rig.attachmentPoints.resize(attachments);
    for (size_t k = 0; k < attachments; ++k)
    {
        const uint8_t* bytes = model.attachmentRecords.data() + k * kModelAttachmentRecordSize;
        RigAttachmentPoint& point = rig.attachmentPoints[k];
        point = RigAttachmentPoint();
        const int32_t recordIndex = Read<int32_t>(bytes, 0);
        point.id = Read<uint32_t>(bytes, 4);
        // Looked up after Finish, since merging and reordering have changed the block indices.
        point.blockIndex = rig.BlockOfFileIndex(recordIndex);
        // The scale is read from the record and so does not depend on the lookup giving a block.
        const float s = recordAt(size_t(recordIndex)).scale();
        point.size = s * Read<float>(bytes, 56);
        float offset[3];
        ReadFloats(bytes, 8, offset, 3);
        const float* originOffset =
            rig.IsBlock(point.blockIndex) ? rig.blocks[size_t(point.blockIndex)].originOffset : nullptr;
        // Shifts the scaled offset from the record's origin to the box centre, to match the
        // block's position. With scale 2, offset 0.5 and originOffset -2 the result is -1; if the
        // lookup gave no block, the scaled offset is used alone.
        for (int i = 0; i < 3; ++i)
            point.position[i] = s * offset[i] + (originOffset ? originOffset[i] : 0.0f);
        AxesToQuaternion(bytes, 20, point.orientation);
    }
    return true;
}
