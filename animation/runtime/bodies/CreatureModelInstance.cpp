/*
 * Shows one creature body through render models made by a factory: a main model and, when built
 * from a description, separate models for rig blocks. An init call drops whatever was held and
 * makes the models; Update then turns the body's joint poses into bone transforms, part
 * placements, deforms and tint. A stamp kept for each model is compared with the model's change
 * count, and the rig's own deform values are written only when the two differ. The look functions
 * read the look mode of the body they are given, either to place a target for the eyes or to leave
 * a contact on the body looked at.
 */
#include "animation/runtime/bodies/CreatureModelInstance.h"

#include "animation/runtime/maths/AnimMaths.h"
#include "animation/runtime/rigs/BlockSelection.h"
#include "animation/runtime/bodies/CreatureInstance.h"
#include "animation/runtime/rigs/CreatureModelDescription.h"
#include "animation/runtime/rigs/CreatureRig.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace CreatureAnim;

namespace {

constexpr float kTwoPi = 6.28318530717958647692f;
constexpr float kEyeTurn = 0.5235988f; // 30 degrees

// Takes the pointer by reference so that the holder's own pointer becomes null. A second call then
// does nothing, which lets the destructor run Reset after an explicit one.
void Release(IFactoryModel*& model)
{
    if (model)
        model->Release();
    model = nullptr;
}

// The rotation of a unit quaternion as nine floats, row by row (carrying column vectors).
void RotationRows(float out[9], const float q[4])
{
    const Matrix3 m = QuaternionToMatrix(q);
    std::memcpy(out, m.m, sizeof(m.m));
}

} // namespace

cCreatureModelInstance::~cCreatureModelInstance()
{
    Reset();
}

// The models go first and the reference to their factory last. The body, the stamps, the eye
// switch and controlValues stay as they were, so a control set on an earlier model is written to
// the next one too if its index exists there.
void cCreatureModelInstance::Reset()
{
    Release(model);
    for (PartModelEntry& part : parts)
        Release(part.model);
    parts.clear();
    boneTransforms.clear();
    if (factory)
        factory->Release();
    factory = nullptr;
}

// The caller holds the returned model and must release it. Without a part, a factory or a new
// model the result is null and the stamp is left untouched.
IFactoryModel* cCreatureModelInstance::CreateModelFromDescription(const CreatureModelPart* part,
                                                                 ICreatureModelFactory* modelFactory, int32_t& stamp)
{
    if (!part || !modelFactory)
        return nullptr;
    IFactoryModel* made = modelFactory->CreateModel(part->modelInstanceId, part->modelGroupId, 2);
    if (!made)
        return nullptr;
    made->SetRotation(part->rotation);
    made->SetPosition(part->position);
    // The low 12 bits come from the description and the rest from the new model: model flags
    // 0x5007 with part flags 0x1234 give 0x5234. The visible bit is then decided by alpha alone,
    // whatever either source said.
    uint32_t flags = (made->GetFlags() & ~0xFFFu) | (part->flags & 0xFFFu);
    if (part->alpha != 0)
        flags |= kModelFlagVisible;
    else
        flags &= ~kModelFlagVisible;
    made->SetFlags(flags);
    made->SetTint(part->tint[0], part->tint[1], part->tint[2], part->alpha);
    made->SetScale(part->scale);
    if (part->material)
        made->SetMaterial(part->material);
    made->SetHidden(false);
    if (part->defaultMaterial)
        modelFactory->AttachMaterial(made, part->defaultMaterial, -1);
    // The list position is the index handed to the factory, so a null entry is skipped without
    // shifting the later ones: in the list A, null, C the material C still goes to index 2.
    for (size_t i = 0; i < part->materials.size(); ++i)
        if (part->materials[i])
            modelFactory->AttachMaterial(made, part->materials[i], int32_t(i));
    // One behind the current count, so the first Update that finds the model ready sees a
    // difference and writes the rig's deforms: a count of 7 gives stamp 6.
    stamp = int32_t(made->GetChangeCount()) - 1;
    return made;
}

// The result tells only whether the main model was made. Part models may exist even when it is
// false; they and the factory reference are held until the next Reset.
bool cCreatureModelInstance::InitFromDescription(cCreatureInstance* owner, ICreatureModelFactory* modelFactory,
                                                 const CreatureModelParts& description, bool eyes)
{
    Reset();
    body = owner;
    factory = modelFactory;
    if (factory)
        factory->AddRef();
    // Sets or clears the bit explicitly, so the main model and the parts agree with the
    // description whatever flags they were created with.
    auto alternate = [&](IFactoryModel* made) {
        const uint32_t flags = made->GetFlags();
        made->SetFlags(description.alternate ? flags | kModelFlagAlternate : flags & ~kModelFlagAlternate);
    };
    model = CreateModelFromDescription(&description.main, factory, modelStamp);
    if (model)
    {
        alternate(model);
        if (description.material)
            model->SetMaterial(description.material);
    }
    parts.resize(description.parts.size());
    const cCreatureRig* rig = owner ? owner->GetRig() : nullptr;
    if (rig && factory)
        for (size_t i = 0; i < rig->blocks.size() && i < parts.size(); ++i)
        {
            // The entry of the block (the per-frame step places entry i with block i), the
            // description of the part its file index names.
            const RigBlock& block = rig->blocks[i];
            if (block.fileIndex < 0 || size_t(block.fileIndex) >= description.parts.size() ||
                !description.parts[size_t(block.fileIndex)])
                continue;
            PartModelEntry& entry = parts[i];
            // Kept without the body's scale; Update multiplies it by the current scale each time
            // it places the part.
            for (int k = 0; k < 3; ++k)
                entry.offset[k] = block.cal3DOrigin[k] + block.originOffset[k];
            // A copy, because the material may be replaced below and the description must stay
            // unchanged. A non-empty partMaterials list overrides the part's own material even
            // where it has no entry for the index; the material is then null and none is set.
            CreatureModelPart part = *description.parts[size_t(block.fileIndex)];
            if (!description.partMaterials.empty())
                part.material = size_t(block.fileIndex) < description.partMaterials.size()
                                    ? description.partMaterials[size_t(block.fileIndex)]
                                    : nullptr;
            entry.model = CreateModelFromDescription(&part, factory, entry.stamp);
            if (entry.model)
                alternate(entry.model);
        }
    eyeTracking = eyes ? 1 : 0;
    return model != nullptr;
}

// The variant bits are cleared before the key is used, so the editor request and the model
// creation name the same part: in group 0x25620010 the third byte is 0x62, 'b', and the group
// becomes 0x20620010, with bits 29 to 31 kept.
bool cCreatureModelInstance::InitFromKey(cCreatureInstance* owner, ICreatureModelFactory* modelFactory,
                                         uint32_t instance, uint32_t type, uint32_t group, bool eyes)
{
    Reset();
    body = owner;
    factory = modelFactory;
    if (!factory)
        return false;
    factory->AddRef();
    // Keys of built parts carry 'b' in the third byte of their group word and a variant in its
    // bits 24 to 28.
    if (((group >> 16) & 0xFF) == 'b')
        group &= ~0x1F000000u;
    if (IEditorModelServices* editor = GetEditorModelServices())
    {
        ModelPartDataRequest request;
        request.option = type == kCreatureModelType ? 0x100 : 0;
        editor->RequestPartData(ModelKey{instance, type, group}, request);
    }
    model = factory->CreateModelByKey(instance, type, group, type == kCreatureModelType ? 32 : 0);
    // The factory reference taken above is still held after this failure, until the next Reset or
    // the destructor.
    if (!model)
        return false;
    modelStamp = int32_t(model->GetChangeCount()) - 1;
    model->SetOwner(owner ? owner->creature : nullptr);
    // Byte 10 of the key is the group word's third byte.
    if (((group >> 16) & 0xFF) == 'a')
        model->SetFlags(model->GetFlags() | kModelFlagAlternate);
    eyeTracking = eyes ? 1 : 0;
    return true;
}

void cCreatureModelInstance::SetModelsHidden(bool hidden)
{
    for (PartModelEntry& part : parts)
        if (part.model)
            part.model->SetHidden(hidden);
    if (model)
        model->SetHidden(hidden);
}

// Controls are numbered in one run across the submeshes. With 3, 0 and 4 deform ids, index 5
// becomes 2 after the first submesh, stays 2 after the empty one and picks ids[2] of submesh 2. On
// failure the output is not written.
bool cCreatureModelInstance::GetAnimationControl(int32_t index, CreatureAnimationControl& out) const
{
    if (!model || !factory || index < 0)
        return false;
    const int32_t submeshes = factory->GetSubmeshCount(model);
    std::vector<uint32_t> ids;
    for (int32_t s = 0; s < submeshes; ++s)
    {
        // The smaller of the reported count and the list's real size bounds the index, so ids is
        // not read past its end.
        const int32_t count = std::min(factory->GetDeformIds(model, s, ids), int32_t(ids.size()));
        if (index >= count)
        {
            // A negative count is taken as zero; subtracting it would raise the index and shift
            // the numbering of the later submeshes.
            index -= std::max(count, 0);
            continue;
        }
        out.submesh = s;
        out.id = ids[size_t(index)];
        if (!factory->GetDeformRange(model, out.id, out.range))
        {
            out.range[0] = 0;
            out.range[1] = 1;
        }
        return true;
    }
    return false;
}

// The value reaches the model as given, not mapped through the deform's range as the rig's amounts
// are. An index that matches no control returns false and nothing is remembered.
bool cCreatureModelInstance::SetAnimationControl(int32_t index, float value)
{
    CreatureAnimationControl control;
    if (!GetAnimationControl(index, control))
        return false;
    model->SetDeform(control.submesh, control.id, 3, value, 1.0f);
    // One value is kept per index, a repeated set replacing the earlier one, because Update writes
    // these values again whenever the model has changed.
    const auto kept = std::find_if(controlValues.begin(), controlValues.end(),
                                   [index](const std::pair<int32_t, float>& c) { return c.first == index; });
    if (kept != controlValues.end())
        kept->second = value;
    else
        controlValues.emplace_back(index, value);
    return true;
}

// Amounts are fractions of the deform's range: amount 0.25 in a range of 2 to 6 writes 3.
void cCreatureModelInstance::WriteDeforms(IFactoryModel* target, const RigBlock& block, int32_t submesh, bool ownIds)
{
    const DeformChannelList& list = block.deformChannels;
    if (ownIds)
    {
        // Here channels and deforms are paired by position, the first channel with the submesh's
        // first id and so on. The channels' own ids are not used, and surplus channels or deforms
        // are left out.
        std::vector<uint32_t> ids;
        const int32_t count = std::min(factory->GetDeformIds(target, submesh, ids), list.count);
        for (int32_t i = 0; i < count && size_t(i) < ids.size(); ++i)
        {
            float range[2] = {0, 1};
            factory->GetDeformRange(target, ids[i], range);
            target->SetDeform(submesh, ids[i], 3, range[0] + (range[1] - range[0]) * list.entries[i].amount,
                              list.entries[i].weight);
        }
        return;
    }
    for (int32_t i = 0; i < list.count && i < DeformChannelList::kMaxEntries; ++i)
    {
        const DeformChannel& entry = list.entries[i];
        float range[2] = {0, 1};
        if (!factory->GetDeformRange(target, entry.channelId, range))
        {
            // With the range 0 to 1 the amount passes through unchanged.
            range[0] = 0;
            range[1] = 1;
        }
        target->SetDeform(submesh, entry.channelId, 3, range[0] + (range[1] - range[0]) * entry.amount, entry.weight);
    }
}

// Writes the channels gathered in the joint's accumulators, as opposed to the fixed ones of the
// rig block. Entries with bit 1 of kind set are left out here, both from the weight sum and from
// the writing.
void cCreatureModelInstance::DriveBlendDeforms(IFactoryModel* target, int32_t blockIndex, int32_t submesh)
{
    if (!body || blockIndex < 0 || size_t(blockIndex) >= body->joints.size())
        return;
    const DeformChannelList& list = body->joints[size_t(blockIndex)].sums.contacts;
    const int32_t count = std::min(list.count, DeformChannelList::kMaxEntries);
    float sum = 0;
    for (int32_t i = 0; i < count; ++i)
        if (!(list.entries[i].kind & 1))
            sum += list.entries[i].weight;
    for (int32_t i = 0; i < count; ++i)
    {
        const DeformChannel& entry = list.entries[i];
        if (entry.kind & 1)
            continue;
        // With bit 2 of kind set, the two amounts are the components of an angle, turned into a
        // fraction of a full circle. The length of the pair does not matter, so no division by
        // weight is needed. Otherwise the amount is divided by its weight: 1.5 at weight 2 gives
        // 0.75, and the small term avoids a division by zero.
        float value;
        if (entry.kind & 2)
        {
            value = std::atan2(entry.secondAmount, entry.amount) / kTwoPi;
            // atan2 gives negative angles for half the circle; adding a whole turn brings them
            // into 0 to 1. Amounts 0 and -1 give -0.25, which becomes 0.75.
            if (value < 0)
                value += 1;
        }
        else
            value = entry.amount / (entry.weight + 1.0e-8f);
        // The weights written add up to one: 1 and 3 become 0.25 and 0.75. A zero sum gives zero
        // weights instead of a division by zero.
        const float weight = sum > 0 ? entry.weight / sum : 0.0f;
        float range[2] = {0, 1};
        if (!factory->GetDeformRange(target, entry.channelId, range))
        {
            range[0] = 0;
            range[1] = 1;
        }
        target->SetDeform(submesh, entry.channelId, 3, range[0] + (range[1] - range[0]) * value, weight);
    }
}

// Only the bits named here change. Alpha 0 clears the visible bit but still counts as translucent,
// 0.5 is visible and translucent, and 1 is visible and not translucent. Bits 0x2 and 0x4 exclude
// each other, with mode choosing between them.
void cCreatureModelInstance::SetModelState(IFactoryModel* target, float r, float g, float b, float alpha, bool mode)
{
    target->SetTint(r, g, b, alpha);
    uint32_t flags = target->GetFlags();
    flags = alpha != 0 ? flags | kModelFlagVisible : flags & ~kModelFlagVisible;
    if (!mode)
        flags = (flags | 0x2) & ~0x4u;
    else
        flags = (flags & ~0x2u) | 0x4;
    flags = alpha < 1 ? flags | kModelFlagTranslucent : flags & ~kModelFlagTranslucent;
    target->SetFlags(flags);
}

// Does nothing until the main model exists and is ready and the body has a rig. Full computes the
// bones and also places parts and submeshes; force alone computes the bones only. With neither, or
// without a bone array, the main model still gets its transform and tint.
void cCreatureModelInstance::Update(ModelBoneTransform* bones, float r, float g, float b, float alpha, bool full,
                                    bool force, bool mode)
{
    if (!model || !(model->GetFlags() & kModelFlagReady) || !body || !body->GetRig())
        return;
    const cCreatureRig& rig = *body->GetRig();
    // Blocks and joints are paired by index, so the shorter list limits the loops.
    const size_t blockCount = std::min(rig.blocks.size(), body->joints.size());

    if (int32_t(model->GetChangeCount()) != modelStamp)
    {
        const int32_t submeshes = factory->GetSubmeshCount(model);
        for (size_t i = 0; i < blockCount; ++i)
        {
            // Submesh 0 is passed over, as are indices beyond the model's submeshes, so a block
            // with such an index writes no deforms to the main model.
            const int32_t s = rig.blocks[i].submeshIndex;
            if (s > 0 && s < submeshes)
                WriteDeforms(model, rig.blocks[i], s, rig.hasZeroDeformChannel != 0);
        }
        // The controls set on the creature stand over what its rig blocks wrote.
        for (const auto& [index, value] : controlValues)
        {
            // The index is looked up anew because a changed model may have its deforms in other
            // submeshes or under other ids; a control no longer found is skipped but stays
            // remembered.
            CreatureAnimationControl control;
            if (GetAnimationControl(index, control))
                model->SetDeform(control.submesh, control.id, 3, value, 1.0f);
        }
        if (full && eyeTracking)
            model->SetBoneCallback(kEyeBoneHash, &EyeCallback, this);
        // Read after the writes above, so that any change they count themselves does not bring the
        // same work back in the next call.
        modelStamp = model->GetChangeCount();
    }

    const int32_t outputs = rig.fileBlockCount > 0 ? rig.fileBlockCount : int32_t(blockCount);
    const float scale = body->scale != 0 ? body->scale : 1.0f;
    if ((full || force) && bones)
    {
        for (size_t i = 0; i < blockCount; ++i)
        {
            const RigBlock& block = rig.blocks[i];
            const CreatureJoint& joint = body->joints[i];
            if (block.fileIndex < 0 || block.fileIndex >= outputs || block.fileIndex >= kRigMaxBlocks)
                continue;
            // The output is ordered by the block's file index, not by its place in the rig, so the
            // caller's array must have room for outputs entries.
            ModelBoneTransform& bone = bones[block.fileIndex];
            // An invalid joint gets a zero matrix, which carries every point of the bone to one
            // place.
            if (joint.valid)
                RotationRows(bone.rotation, joint.rotation);
            else
                std::memset(bone.rotation, 0, sizeof(bone.rotation));
            // Joint positions already contain the body's scale. It is divided out here because the
            // main model is given that scale below: 3 at scale 1.5 becomes 2.
            for (int c = 0; c < 3; ++c)
                bone.position[c] = joint.position[c] / scale;

            if (!full)
                continue;
            // Parts is empty for a model made from a key, and an entry may have no ready model;
            // such blocks move a submesh of the main model instead.
            PartModelEntry* part = i < parts.size() ? &parts[i] : nullptr;
            if (part && part->model && (part->model->GetFlags() & kModelFlagReady))
            {
                IFactoryModel* pm = part->model;
                if (int32_t(pm->GetChangeCount()) != part->stamp)
                {
                    WriteDeforms(pm, block, 0, false);
                    part->stamp = pm->GetChangeCount();
                }
                float q[4];
                QuatMultiply(q, body->orientation, joint.rotation);
                float rows[9];
                RotationRows(rows, q);
                // The offset is scaled, turned by the joint, added to the joint's position and
                // then carried into the world by the body. With no rotations, scale 2, offset (1,
                // 0, 0), joint (0, 0, 3) and body (10, 0, 0), the part stands at (12, 0, 3).
                float offset[3] = {part->offset[0] * body->scale, part->offset[1] * body->scale,
                                   part->offset[2] * body->scale};
                float inBlock[3];
                QuatRotate(inBlock, joint.rotation, offset);
                float local[3] = {joint.position[0] + inBlock[0], joint.position[1] + inBlock[1],
                                  joint.position[2] + inBlock[2]};
                float world[3];
                QuatRotate(world, body->orientation, local);
                for (int c = 0; c < 3; ++c)
                    world[c] += body->position[c];
                pm->SetRotation(rows);
                pm->SetPosition(world);
                pm->SetScale(block.scale * body->scale);
                SetModelState(pm, r, g, b, alpha, mode);
                DriveBlendDeforms(pm, int32_t(i), 0);
            }
            else if (block.submeshIndex > 0)
            {
                model->SetSubmeshTransform(block.submeshIndex, bone.rotation, joint.position);
                DriveBlendDeforms(model, int32_t(i), block.submeshIndex);
            }
        }
    }

    // A nonzero displayFlag hides the models, parts included. This runs in every update that
    // passes the first check, so it replaces a state set directly through SetModelsHidden.
    SetModelsHidden(displayFlag != 0);
    float rows[9];
    RotationRows(rows, body->orientation);
    model->SetRotation(rows);
    model->SetPosition(body->position);
    model->SetScale(body->scale);
    SetModelState(model, r, g, b, alpha, mode);

    if ((full || force) && bones)
    {
        // There is one palette entry per output. An entry that no block filled in this call is
        // taken from the caller's array as it stands.
        boneTransforms.resize(size_t(std::max(outputs, 0)));
        for (size_t i = 0; i < boneTransforms.size(); ++i)
        {
            // Composed in a copy, so the caller's array keeps the plain bone poses. Bones beyond
            // the bind list go into the palette unchanged.
            ModelBoneTransform composed = bones[i];
            if (i < rig.bindTransforms.size())
            {
                // The bone's pose applied after its inverse bind transform.
                const RigBindTransform& bind = rig.bindTransforms[i];
                // Rotation is bone times bind, and translation is the bone's position plus the
                // bind translation turned by the bone. With identity rotations, bone position (0,
                // 0, 5) and bind translation (0, 0, -5) give zero, so a bone in its bind pose
                // moves nothing.
                for (int row = 0; row < 3; ++row)
                {
                    for (int c = 0; c < 3; ++c)
                    {
                        float v = 0;
                        for (int k = 0; k < 3; ++k)
                            v += bones[i].rotation[3 * row + k] * bind.rotation[3 * k + c];
                        composed.rotation[3 * row + c] = v;
                    }
                    float t = bones[i].position[row];
                    for (int k = 0; k < 3; ++k)
                        t += bones[i].rotation[3 * row + k] * bind.translation[k];
                    composed.position[row] = t;
                }
            }
            boneTransforms[i] = composed;
        }
        model->SetBonePalette(boneTransforms.data(), int32_t(boneTransforms.size()));
    }
    else
        model->SetBonePalette(nullptr, outputs);
}

// Mode 0 takes the look point relative to the body, mode 1 takes it as a world placement, and mode
// 2 follows a block of another body. For any other mode, or when mode 2 finds no block, the
// default placement is returned, with nothing to tell the caller so.
LookTargetPlacement cCreatureModelInstance::GetLookTarget(const cCreatureInstance& body)
{
    LookTargetPlacement out;
    switch (body.lookMode)
    {
    case 0:
    {
        // The look point is turned and moved with the body but not scaled: (0, -10, 2) on an
        // unrotated body at (5, 0, 0) gives (5, -10, 2).
        float p[3];
        QuatRotate(p, body.orientation, body.lookPoint);
        for (int c = 0; c < 3; ++c)
            out.position[c] = body.position[c] + p[c];
        QuatMultiply(out.orientation, body.orientation, body.lookRotation);
        break;
    }
    case 1:
        std::memcpy(out.position, body.lookPoint, sizeof(out.position));
        std::memcpy(out.orientation, body.lookRotation, sizeof(out.orientation));
        break;
    case 2:
    {
        const cCreatureInstance* other = body.lookTargetBody;
        const cCreatureRig* rig = other ? other->GetRig() : nullptr;
        int32_t chosen = -1;
        if (!rig || SelectBlocks(&chosen, 1, *rig, body.lookSelector, false, false) < 1 || chosen < 0 ||
            size_t(chosen) >= other->joints.size())
            break;
        const CreatureJoint& joint = other->joints[size_t(chosen)];
        float local[3];
        // A valid joint's position already contains the other body's scale; the rig's position
        // used in its place does not and is multiplied by it.
        if (joint.valid)
            std::memcpy(local, joint.position, sizeof(local));
        else
            for (int c = 0; c < 3; ++c)
                local[c] = rig->blocks[size_t(chosen)].position[c] * other->scale;
        float p[3];
        QuatRotate(p, other->orientation, local);
        for (int c = 0; c < 3; ++c)
            out.position[c] = other->position[c] + p[c];
        QuatMultiply(out.orientation, other->orientation, joint.rotation);
        break;
    }
    default: break;
    }
    return out;
}

// Uses the same block selection as mode 2 of GetLookTarget, so the contact lands on the block
// being looked at. The joint written belongs to the other body, although the body passed in is
// const.
void cCreatureModelInstance::AddLookContact(const cCreatureInstance& body, const float world[3])
{
    cCreatureInstance* other = body.lookTargetBody;
    const cCreatureRig* rig = other ? other->GetRig() : nullptr;
    if (body.lookMode != 2 || !rig)
        return;
    int32_t chosen = -1;
    if (SelectBlocks(&chosen, 1, *rig, body.lookSelector, false, false) < 1 || chosen < 0 ||
        size_t(chosen) >= other->joints.size())
        return;
    CreatureJoint& joint = other->joints[size_t(chosen)];
    // The point is stored in the other body's frame, with its position and orientation removed but
    // its scale still included. Points are summed and counted, so the mean is the sum over the
    // count: x values 1 and 3 give 4 over 2.
    const float delta[3] = {world[0] - other->position[0], world[1] - other->position[1], world[2] - other->position[2]};
    float local[3];
    QuatRotateInverse(local, other->orientation, delta);
    for (int c = 0; c < 3; ++c)
        joint.lookContactSum[c] += local[c];
    ++joint.lookContactCount;
    // Each contact overwrites the last one's rotation. The joint's ClearFrame resets the flag, sum
    // and count but not these values, so they belong to the current frame only while lookContact
    // is set.
    std::memcpy(joint.lookContactValues, joint.rotation, sizeof(joint.lookContactValues));
    joint.lookContact = 1;
}

// The context is the instance passed at registration, so it must stay at the same address for as
// long as the model can call back. The rows are changed in place, and each early return leaves
// them as they were.
void cCreatureModelInstance::EyeCallback(void* context, float rows[3][3])
{
    const auto* self = static_cast<const cCreatureModelInstance*>(context);
    if (!self || !self->body)
        return;
    const cCreatureInstance& body = *self->body;
    const LookTargetPlacement target = GetLookTarget(body);
    // Measured from the body's position, not from the eye, and then turned into the body's frame.
    // In look mode 0 this gives back the look point itself.
    const float worldDelta[3] = {target.position[0] - body.position[0], target.position[1] - body.position[1],
                                 target.position[2] - body.position[2]};
    float direction[3];
    QuatRotateInverse(direction, body.orientation, worldDelta);
    if (LengthSquared(direction) < 1.0e-8f)
        return;
    float z[3];
    NormalizeVector(z, rows[2], nullptr);
    // The cross product of the eye's third row and the target direction is perpendicular to both.
    // Row (0, 0, 1) and direction (0, -10, 2) give (10, 0, 0), normalised below to (1, 0, 0).
    float axis[3] = {z[1] * direction[2] - z[2] * direction[1], z[2] * direction[0] - z[0] * direction[2],
                     z[0] * direction[1] - z[1] * direction[0]};
    // When the target lies straight along the row or straight opposite, the cross product vanishes
    // and there is no axis to normalise.
    if (LengthSquared(axis) < 1.0e-12f)
        return;
    NormalizeVector(axis, axis, nullptr);
    const Matrix3 turn = AxisAngleMatrix(axis, std::cos(kEyeTurn), std::sin(kEyeTurn));
    for (int r = 0; r < 3; ++r)
    {
        // Each new component needs all three old ones, so the row is built aside and copied back
        // when complete.
        float v[3];
        for (int c = 0; c < 3; ++c)
            v[c] = turn.m[3 * c + 0] * rows[r][0] + turn.m[3 * c + 1] * rows[r][1] + turn.m[3 * c + 2] * rows[r][2];
        std::memcpy(rows[r], v, sizeof(v));
    }
}
