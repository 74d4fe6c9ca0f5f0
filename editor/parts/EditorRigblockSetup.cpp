// Part set-up from the block's property list and model: flags, limits, lists, capabilities,
// offsets, handles, bones and slots; the part's two constant tables; the axis handles and the
// deform handles' channel descriptions.

#include "editor/parts/EditorRigblock.h"
#include "editor/parts/ModelValidation.h"

#include "editor/model/EditorModel.h"
#include "editor/model/EditorSingletons.h"
#include "editor/model/PaintMaterials.h"
#include "editor/model/handles/EditorAxisHandle.h"
#include "editor/model/handles/EditorDeformHandle.h"
#include "editor/model/handles/EditorDirectionHandle.h"
#include "editor/model/handles/EditorSizeHandle.h"
#include "editor/model/placement/Picking.h"

#include "app/kernel/DirectPropertyList.h"
#include "app/kernel/PropertyList.h"
#include "bake/IBlockDataManager.h"
#include "graphics/world/IEditorModelWorld.h"

#include <algorithm>
#include <cmath>

namespace {

// Builds a part from its block's property list and, when asked, a model instance. Setup runs in
// numbered steps whose order matters: flags read early steer later steps, the model's channels
// become deform handles, and saved weights go on only after defaults, slots and surface placement
// are done. BlockReader supplies the typed reads with their fallbacks. The part's position,
// orientation, side, parent and saved weights are inputs and must be set before the call. The
// methods after Setup make one axis handle, or reapply channel data and presets to a part already
// set up.
constexpr uint32_t kNoneId = 0x2CA33BDBu;
constexpr uint32_t kVariantRight = 0x0F48EB09u;
constexpr uint32_t kVariantLeft = 0x18C1DBE0u;
constexpr uint32_t kBoxWithAttachments = 0x00F9EFC0u;
constexpr uint32_t kOffsetInstanceKey[2] = {0xCD09FA6Au, 0x40606000u};
constexpr int32_t kMaxDeformChannels = 32;

// The capability table: every id set-up reads, in order.
constexpr uint32_t kCapabilityIds[100] = {
    0x0551bf16, 0x055d370e, 0x055d3747, 0x055d374c, 0x055d3750, 0x055d3754, 0x100f0f5a, 0xb00f0fdf, 0x06f079df,
    0xb00f0fe2, 0xb00f0fe5, 0xb00f0fe9, 0xb00f0fec, 0xb00f0fef, 0x0918d42d, 0xb00f0ff2, 0xb00f0ff4, 0xb00f0ff7,
    0xd00f0ffb, 0xd00f0ffe, 0x02294de1, 0x022e7977, 0x022e7777, 0x022e7847, 0x022e785c, 0x025c6878, 0x91a570ba,
    0x31c3e5b2, 0x51c3e5b4, 0xb1c3e5b5, 0x330c117a, 0xf354a879, 0xf354a87a, 0xb354a87c, 0x3386c531, 0x04f4d188,
    0xb3e30313, 0x04f4e1b4, 0xb1c3e5b6, 0xb1c3e5b7, 0xb1c3e5b8, 0xb1c3e5b9, 0xb1c3e5c0, 0xb1c3e5c1, 0xb1c3e5c2,
    0xb1c3e5c3, 0xb1c3e5c4, 0x11b78a70, 0x11b78a71, 0x11b78a72, 0x11b79a74, 0x11b79a70, 0x11b79a71, 0x11b79a72,
    0x032f92e6, 0x11b79a75, 0x11b79a76, 0x11b79a77, 0x11b79a78, 0x11b79a73, 0x11b79301, 0x11b79302, 0x11b79303,
    0x11b79304, 0x073ce5dd, 0x0732c356, 0x073930ea, 0x073e33c7, 0x074260ec, 0x075f5ba0, 0x075f5ba6, 0x075f5bab,
    0x075f5baf, 0x075f5bb4, 0x075f5bb7, 0x075f5bbc, 0x075f5bbf, 0x075f5bc3, 0x075f5bc8, 0x075f5bcb, 0x075f5bcf,
    0x075f5bd2, 0x075f5bd6, 0x075f5bda, 0x075f5bde, 0x075f5be3, 0x075f5be6, 0x075f5bea, 0x075f5bee, 0x075f5bf2,
    0x075f5bf7, 0x075f5bfa, 0x09b8969f, 0xa0832d63, 0x518c5e2c, 0x53c6b37c, 0xe016ad7e, 0xfe5be707, 0x72c292fb,
    0xba6281b2};

// The nine property ids of each axis handle.
constexpr uint32_t kAxisHandleIds[3][9] = {
    {0x067489dc, 0x04617bf6, 0x98d0ea44, 0x98d0ea45, 0x040cbd94, 0x041295c9, 0x0420dc18, 0x04604b00, 0x04617d3d},
    {0x3bc16bcd, 0x04617bf7, 0x98d0ea46, 0x98d0ea47, 0x040cbd95, 0x041295ca, 0x0420dc19, 0x04604b01, 0x04617d3e},
    {0x01d369ee, 0x04617bf8, 0x98d0ea48, 0x98d0ea49, 0x040cbd96, 0x041295cb, 0x0420dc1a, 0x04604b02, 0x04617d3f}};

// The pointer is cleared before the release, so code run by the release cannot reach the old
// object through it.
template <class T>
void ReleaseAndClear(T*& pointer)
{
    if (T* held = pointer)
    {
        pointer = nullptr;
        held->Release();
    }
}

cEditorPartHandle* AsHandle(IRigblockHandle* held)
{
    return held ? static_cast<cEditorPartHandle*>(held->Cast(cEditorPartHandle::kTypeId)) : nullptr;
}

// The handle is detached explicitly, because releasing one reference need not end it if something
// else still holds another.
void DetachAndRelease(IRigblockHandle*& held)
{
    if (cEditorPartHandle* handle = AsHandle(held))
        handle->Detach();
    ReleaseAndClear(held);
}

// The typed reads of a block's property list, each with its default.
struct BlockReader
{
    // The reader takes no reference on the list, so it must not outlive the part's hold on it.
    const cPropertyList* mpList;

    bool Has(uint32_t id) const { return mpList && mpList->HasProperty(id); }
    bool Bool(uint32_t id, bool fallback) const
    {
        // The fallback goes in first and the read's result is ignored, so this relies on a failed
        // read leaving value alone. The Int, Float and KeyInstance reads work the same way.
        bool value = fallback;
        cPropertyList::GetBool(mpList, id, value);
        return value;
    }
    int32_t Int(uint32_t id, int32_t fallback) const
    {
        int32_t value = fallback;
        cPropertyList::GetInt32(mpList, id, value);
        return value;
    }
    float Float(uint32_t id, float fallback) const
    {
        float value = fallback;
        cPropertyList::GetFloat(mpList, id, value);
        return value;
    }
    // A float, or the first value of a float array.
    bool FloatOrFirst(uint32_t id, float& out) const
    {
        if (cPropertyList::GetFloat(mpList, id, out))
            return true;
        uint32_t count = 0;
        const float* data = nullptr;
        // An empty array counts as no value.
        if (cPropertyList::GetArrayFloat(mpList, id, count, data) && count > 0)
        {
            out = data[0];
            return true;
        }
        return false;
    }
    bool Vector3(uint32_t id, float out[3]) const
    {
        // Reads into a local, so a missing property leaves the caller's default in out untouched.
        float value[3];
        if (!cPropertyList::GetVector3(mpList, id, value))
            return false;
        std::copy(value, value + 3, out);
        return true;
    }
    bool Key(uint32_t id, Zo::ResourceKey& out) const { return cPropertyList::GetKey(mpList, id, out); }
    uint32_t KeyInstance(uint32_t id, uint32_t fallback) const
    {
        uint32_t value = fallback;
        cPropertyList::GetKeyInstance(mpList, id, value);
        return value;
    }
    std::string String(uint32_t id, const char* fallback) const
    {
        std::string value;
        return cPropertyList::GetString8(mpList, id, value) ? value : std::string(fallback);
    }
    // The elements of a key-typed property, as stored (an array gives all, a single key one).
    tEditorVector<BlockPattern> Patterns(uint32_t id) const
    {
        // The words are stored as instance, type, group, the same order in which step 17 of Setup
        // builds mMatchKey. The two are matched word by word, so both orders must agree.
        tEditorVector<BlockPattern> out;
        uint32_t count = 0;
        const Zo::ResourceKey* keys = nullptr;
        Zo::ResourceKey single;
        if (cPropertyList::GetArrayKey(mpList, id, count, keys))
        {
            for (uint32_t i = 0; i < count; ++i)
                out.push_back(BlockPattern{{keys[i].mInstance, keys[i].mType, keys[i].mGroup}});
        }
        else if (cPropertyList::GetKey(mpList, id, single))
            out.push_back(BlockPattern{{single.mInstance, single.mType, single.mGroup}});
        return out;
    }
};

bool AppBool(uint32_t id)
{
    bool value = false;
    cPropertyList::GetBool(&AppPropertyList(), id, value);
    return value;
}

void SetLayerBit(EditorInstance* instance, IEditorModelWorld* world, uint32_t id)
{
    if (!instance || !world)
        return;
    // The mask has 64 bits, so a bit number outside 0 to 63 is dropped. The one is widened before
    // the shift, since a plain int could not reach bits 32 and up.
    const int32_t bit = world->GetTagBit(id);
    if (bit >= 0 && bit < 64)
        instance->mLayerMask |= uint64_t(1) << bit;
}

} // namespace

uint32_t cEditorRigblock::GetValidationRuleId(int32_t index)
{
    return index >= 0 && uint32_t(index) < kValidationReasonCount ? kValidationReasons[index].mTextId : 0;
}

// Returns false only when no property list is found; the new identity, world and instance then
// stay in place. With full off, the size and axis handles, presets, slots and parent search are
// left out, and withInstance decides whether a model instance and a surface attachment are made.
// It can be called again on the same part: old instances, handles and lists are replaced.
bool cEditorRigblock::Setup(uint32_t blockInstanceId, uint32_t blockGroupId, IEditorModelWorld* world,
                            cEditorModelObserver* observer, float modelValue, bool full, bool withInstance,
                            bool highDetail)
{
    // 1. Identity of the part.
    mModelValue = modelValue;
    // Needs both switches, and step 4 takes it back if no observer is passed in and none is held
    // from before.
    mbLiveInstance = full && withInstance ? 1 : 0;
    mbNeedsUpdate = 1;
    mBlockInstanceId = blockInstanceId;
    mBlockGroupId = blockGroupId;
    mbShown = 1;

    // 2. A fresh surface attachment.
    if (mpAttachment)
    {
        delete mpAttachment;
        mpAttachment = nullptr;
    }
    if (withInstance)
        mpAttachment = new cEditorSurfaceAttachment;

    // 3. The world; the old instances go back to it.
    if (world && world != mpModelWorld)
    {
        // The new world is referenced before the old one is let go, and the old one is released
        // only after both instances have gone back to it.
        world->AddRef();
        IEditorModelWorld* old = mpModelWorld;
        // The instances belong to the world they came from.
        FreeInstance(mpModelInstance, true);
        FreeInstance(mpHoverInstance, true);
        mpModelWorld = world;
        if (old)
            old->Release();
    }
    else
    {
        // A null world comes here too and means that the part keeps the world it has.
        if (mpModelInstance && mpModelWorld)
            mpModelWorld->SetInstanceAnchor(mpModelInstance, nullptr, 0);
        FreeInstance(mpModelInstance, true);
        FreeInstance(mpHoverInstance, true);
    }

    // 4. The observer.
    if (!observer && !mpObserver)
        mbLiveInstance = 0;

    // 5. Registrations and the old list.
    if (mWorldRegistration && mpModelWorld)
        mpModelWorld->Unregister(&mWorldRegistration);
    mWorldRegistration = 0;
    mObserverWord = 0;
    // Has to come before step 6: without a block manager mpPropList is not assigned there, and the
    // null test would otherwise accept the previous block's list.
    ReleaseAndClear(mpPropList);

    // 6. Instance and property list.
    if (withInstance && mpModelWorld)
    {
        mpModelInstance = mpModelWorld->CreateInstance(blockInstanceId, blockGroupId, highDetail ? 2 : 6);
        if (mpModelInstance)
            mpModelWorld->RefreshInstance(mpModelInstance);
    }
    if (IBlockDataManager* blocks = GetBlockDataManager())
        mpPropList = blocks->FindPartList(blockInstanceId, blockGroupId);
    if (!mpPropList)
        return false;
    const BlockReader block{mpPropList};

    // 7. Switches taken only when present.
    if (block.Has(0x9069c7c8u))
        SetFlag(kFlagOwnSkin, block.Bool(0x9069c7c8u, false));
    // With no property the flag keeps its earlier value, whereas the switch tables below clear a
    // flag whose property is missing.
    if (block.Has(0xafff3a14u))
        SetFlag(kFlagBody, block.Bool(0xafff3a14u, false));

    // 8. Side.
    if (mSide == -2)
        SetSide(-2);
    // Compares the side the block was made for with the side the part is on. If the two differ but
    // the block names no variant for the part's side, the block counts as belonging to that side
    // and is not flipped.
    int32_t blockSide = GetVariantSide(mBlockInstanceId);
    if (blockSide != mSide && blockSide != 0 && mSide != 0)
        if ((mSide == 1 && !block.Has(kVariantRight)) || (mSide == -1 && !block.Has(kVariantLeft)))
            blockSide = mSide;
    // For a block of side 1 on a part of side -1, with a left variant named and HasSideVariant(-1)
    // true, the sign becomes -1. A zero on either side never flips.
    const bool flipped = blockSide != 0 && mSide != 0 && blockSide != mSide && HasSideVariant(mSide);
    mSideSign = flipped ? -1 : 1;
    mSideSign2 = mSideSign;
    SetFlag(kFlagChanged, true);
    // A part counts as on the middle plane if it has no side or its x is within 0.001 of 0, so
    // 0.0005 is still on it.
    SetFlag(kFlagOnPlane, mSide == 0 || std::fabs(mPosition[0]) < 0.001f);

    // 9. Pick and edge values.
    block.FloatOrFirst(0x8ffc9e66u, mPickRadius);
    mEdgeFactor = block.Float(0x049218c6u, 0.9f);
    mEdgeFactor2 = block.Float(0x046b02c5u, 0.5f);

    // 10. A block with a +1 variant.
    if (block.Has(kVariantRight))
        SetFlag(13, true);

    // 11. Class and key parameters.
    mBlockClass = block.Int(0xe305aafbu, 0);
    // The fallback is the current value, so a block without these properties leaves the earlier
    // parameters standing.
    mKeyParamA = block.KeyInstance(0x105f54ffu, mKeyParamA);
    mKeyParamB = block.KeyInstance(0xf061e767u, mKeyParamB);

    // 12. Animation names.
    mSizeAnimName = block.String(0x02784061u, "creature_size");
    mRotateAnimName = block.String(0x027c3d61u, "creature_rotate");

    // 13. Switches.
    const bool chainA = block.Bool(0x4ff31eecu, false);
    const bool chainB = block.Bool(0x6ff31f12u, false);
    SetFlag(kFlagChainMember, chainA);
    SetFlag(32, chainB);
    // Both switches together make the part a segment. One alone does not touch the segment flag
    // here.
    if (chainA && chainB)
        SetFlag(kFlagSegment, true);
    constexpr std::pair<uint32_t, int> kSwitches13[] = {{0x2ff325cdu, 0}, {0xec611fc7u, 22}, {0x0201636bu, 17},
                                                        {0x657a035cu, 18}, {0x31b7b15bu, 19}, {0xb0032aedu, 4},
                                                        {0x02437197u, 20}, {0x51365d07u, 21}};
    for (const auto& [id, bit] : kSwitches13)
        SetFlag(bit, block.Bool(id, false));
    // While the application switch is on, the block's property is not read and flag 5 stays as it
    // was.
    if (!AppBool(0x08b50334u))
        SetFlag(5, block.Bool(0x023fa66cu, false));
    constexpr std::pair<uint32_t, int> kSwitches13b[] = {{0xb07b21bdu, 38}, {0x0d8800ebu, 8}, {0x9416cea1u, 24},
                                                         {0x0493691fu, 25}, {0x0655296au, 56}};
    for (const auto& [id, bit] : kSwitches13b)
        SetFlag(bit, block.Bool(id, false));

    // 14. Surface key.
    Zo::ResourceKey surface{0x5ef161f1u, 0, 0xb6f87eb0u};
    // The group 0x9183dc9b is kept only if the block also has the kBoxWithAttachments property;
    // otherwise it falls back to the default group.
    if (block.Key(0x2e853adbu, surface) && surface.mGroup == 0x9183dc9bu && !block.Has(kBoxWithAttachments))
        surface.mGroup = 0xb6f87eb0u;
    mSurfaceGroup = surface.mGroup;
    mbSpecialSurface = surface.mInstance == 0x17cfd48fu ? 1 : 0;

    // 15. Shadow.
    const uint32_t shadow = block.KeyInstance(0x04e2bf28u, 0);
    if (block.Has(0x04e2bf28u) && shadow != kNoneId)
    {
        // Raised first and taken back in the last branch, so an unknown shadow id ends with the
        // flag clear and mShadowMode unchanged. An absent property or the none id leaves both as
        // they were.
        SetFlag(47, true);
        if (shadow == 0x9183dc9bu)
            mShadowMode = 2;
        else if (shadow == 0xb6f87eb0u)
            mShadowMode = 4;
        else
            SetFlag(47, false);
    }

    // 16. Offset scale and preview.
    mOffsetScale = block.Float(0x00fba611u, 1.0f);
    mPreviewAnimId = block.KeyInstance(0x4f2f2a48u, 0);
    mPreviewEffectId = block.KeyInstance(0x06514c0bu, 0);
    mPreviewAnim.mpOwner = this;

    // 17. Match key.
    mMatchKey[0] = mMatchKey[1] = mMatchKey[2] = 0;
    Zo::ResourceKey match;
    if (block.Key(0x0186609du, match))
    {
        const uint32_t words[3] = {match.mInstance, match.mType, match.mGroup};
        // All ones and the none id both turn into 0, so an unset word looks the same however the
        // block wrote it. Without the property all three words are 0.
        for (int i = 0; i < 3; ++i)
            mMatchKey[i] = words[i] == 0xFFFFFFFFu || words[i] == kNoneId ? 0 : words[i];
    }

    // 18. Switches.
    constexpr std::pair<uint32_t, int> kSwitches18[] = {
        {0x0213a120u, 28}, {0xf87abea3u, 29}, {0xdafbe434u, 30}, {0xd11cbf2eu, 33}, {0x5c5e51ecu, 34},
        {0xfb23b7d1u, 40}, {0x0750dcd1u, 59}, {0x8e31d974u, 35}, {0x0489164au, 41}, {0x04a33896u, 45},
        {0x04eb8e7au, 48}, {0x05c08c60u, 52}};
    for (const auto& [id, bit] : kSwitches18)
    {
        SetFlag(bit, block.Bool(id, false));
        // Flag 60 is read along with flag 59 but defaults to true, so it is set unless the block
        // says otherwise.
        if (bit == 59)
            SetFlag(60, block.Bool(0x0b7e2123u, true));
    }

    // 19. Slot count.
    mSlotCount = block.Int(0x04ece315u, -1);
    SetFlag(50, block.Bool(0x04ed8506u, false));

    // 20.
    SetFlag(55, block.Bool(0x05f98a72u, false));
    SetFlag(51, block.Bool(0x0538a895u, false));
    SetFlag(49, block.Bool(0x04ed4c40u, false));
    SetFlag(44, block.Bool(0x04a3386du, false));

    // 21. Default place and linked block.
    mDefaultPosition[0] = mDefaultPosition[1] = mDefaultPosition[2] = 0;
    block.Vector3(0x0520f199u, mDefaultPosition);
    Zo::ResourceKey linked;
    if (block.Key(0x098d0382u, linked))
    {
        // A block without a linked key leaves the earlier key in place.
        mLinkedBlockKey[0] = linked.mInstance;
        mLinkedBlockKey[1] = linked.mType;
        mLinkedBlockKey[2] = linked.mGroup;
    }
    mDefaultOrientation = Matrix3{};
    float euler[3];
    if (block.Vector3(0x05aee941u, euler))
    {
        // The angles are stored in degrees: 90 becomes about 1.5708 before the matrix is built.
        for (float& angle : euler)
            angle *= 0.01745329f;
        Matrix3FromEulerAngles(mDefaultOrientation, euler);
    }

    // 22.
    mFloatParam = block.Float(0x165f0e1eu, 0.0f);
    SetFlag(36, block.Bool(0x3701d675u, false));

    // 23. Scale limits.
    const bool altLimits = AppBool(0x0b3979bfu);
    // The alternate limit uses the ordinary one as its fallback. A block with neither property
    // gets 0.2 here and 3.0 below, whichever way the application switch stands.
    mMinScale = block.Float(0xf023ed73u, 0.2f);
    if (altLimits)
        mMinScale = block.Float(0x0a7a6248u, mMinScale);
    mMaxScale = block.Float(0xf023ed79u, 3.0f);
    if (altLimits)
        mMaxScale = block.Float(0x0a7a624du, mMaxScale);

    // 24. Size limits.
    mMinSize = block.Float(0xfe0926f6u, 0.5f);
    mMaxSize = block.Float(0x21d55d8cu, 2.0f);
    block.Vector3(0x0224fea2u, mVectorParam);

    // 25. Block values.
    constexpr uint32_t kBlockIntIds[4] = {0x02166464u, 0x3c652302u, 0x51fa9dfau, 0x04460b63u};
    for (int i = 0; i < 4; ++i)
        mBlockInts[i] = block.Int(kBlockIntIds[i], 0);
    IBlockDataManager* blocks = GetBlockDataManager();
    // Without a block manager the weight is 0.
    mBlockWeight = blocks ? blocks->GetPartCost(mpPropList) : 0.0f;
    constexpr uint32_t kKeyIdProps[3] = {0xdd94fb65u, 0x0e40c402u, 0x2dc2a89du};
    // GetKeyParam finds these by position, so the order has to match its own table of ids.
    for (int i = 0; i < 3; ++i)
        mKeyIds[i] = block.KeyInstance(kKeyIdProps[i], 0);

    // 26. Pattern lists.
    struct PatternSource
    {
        tEditorVector<BlockPattern>* mpList;
        uint32_t mId;
        int mBit;
    };
    const PatternSource sources[] = {
        {&mRelationLists[0], 0x86e4091fu, 23}, {&mRelationLists[1], 0xe3803d2au, -1},
        {&mRelationLists[6], 0x6ffded92u, -1}, {&mDenyList, 0x044dcd0au, -1},
        {&mRelationLists[7], 0x048e2a2eu, -1}, {&mRelationLists[4], 0xa3db17beu, 27},
        {&mRelationLists[5], 0x05f57a28u, 53}, {&mRelationLists[3], 0x467ef4e0u, 26},
        {&mRelationLists[2], 0xee0fa2ceu, 22}};
    for (const PatternSource& source : sources)
    {
        *source.mpList = block.Patterns(source.mId);
        // The flag is only raised, never cleared, for an empty list. Flag 22, for one, may already
        // come from its switch in step 13, and step 31 then gives it a default pattern.
        if (source.mBit >= 0 && !source.mpList->empty())
            SetFlag(source.mBit, true);
    }

    // 27. Capabilities.
    mCapabilities.clear();
    // Entries follow the table's order, and that position is the index GetCapability reports, so
    // reordering the table changes the indices. An absent id gets no entry, which sets it apart
    // from a stored 0.
    for (const uint32_t id : kCapabilityIds)
        if (block.Has(id))
            mCapabilities.emplace_back(id, block.Int(id, 0));

    // 28. Offsets.
    mHandleOffset[0] = 0;
    mHandleOffset[1] = -0.5f;
    mHandleOffset[2] = 0;
    block.Vector3(0xb07b21beu, mHandleOffset);
    mOffsetAtZero[0] = mOffsetAtZero[1] = mOffsetAtZero[2] = 0;
    block.Vector3(0x3061e2b3u, mOffsetAtZero);
    // Without an end offset the start is used for both ends, so the blend in step 38 gives the
    // same offset at any weight.
    if (!block.Vector3(0x3061e2b8u, mOffsetAtOne))
        std::copy(mOffsetAtZero, mOffsetAtZero + 3, mOffsetAtOne);
    if (mLimbType == 3)
        SetLimbType(0);

    // 29. Size handle.
    if (HasFlag(kFlagChainMember))
    {
        // The old handle goes even when full is off, so a reduced set-up ends without a size
        // handle.
        DetachAndRelease(mpSizeHandle);
        if (full)
        {
            auto* handle = new cEditorSizeHandle;
            // This reference belongs to the part and is given back by DetachAndRelease.
            handle->AddRef();
            handle->Attach(this);
            mpSizeHandle = handle;
        }
        // Null after a reduced set-up, and then there is nothing to scale.
        if (cEditorPartHandle* handle = AsHandle(mpSizeHandle))
            handle->SetScale(mBaseMuscleScale);
    }
    else
        SetFlag(kFlagSnapped, false);

    // 30. Offset instance.
    if (HasFlag(32))
    {
        FreeInstance(mpOffsetInstance, true);
        for (int i = 0; i < 3; ++i)
        {
            // Has to be worked out before the next line scales mOffsetAtZero in place, or the
            // scale would count twice: 0.4 with a scale of 2 gives 0.8 in both. Repeated set-ups
            // do not pile up the scale, because step 28 refills both end offsets each time.
            mOffset[i] = mOffsetAtZero[i] * mOffsetScale;
            mOffsetAtZero[i] *= mOffsetScale;
            mOffsetAtOne[i] *= mOffsetScale;
        }
        if (full && mpModelWorld)
            mpOffsetInstance = mpModelWorld->CreateInstance(kOffsetInstanceKey[0], kOffsetInstanceKey[1], 0);
        if (mpOffsetInstance)
        {
            SetLayerBit(mpOffsetInstance, mpModelWorld, 0x4ff4af74u);
            // The offset model starts hidden.
            mpOffsetInstance->mFlags &= ~EditorInstance::kFlagVisible;
        }
    }

    // 31. A ground default for list 2.
    if (HasFlag(22) && mRelationLists[2].empty())
        mRelationLists[2].push_back(BlockPattern{{0x96b84350u, 0, 0}});

    // 32. Hidden models.
    if (HasFlag(5) && mpOffsetInstance)
        mpOffsetInstance->mFlags &= ~EditorInstance::kFlagVisible;
    if (HasFlag(kFlagSegment) && HasFlag(kFlagOwnSkin) && mpModelInstance)
        mpModelInstance->mFlags &= ~EditorInstance::kFlagVisible;

    // 33. Directions.
    if (!full || !mpParent || HasFlag(kFlagBody) || HasFlag(kFlagChainMember))
        std::copy(mOrientation.Row(1), mOrientation.Row(1) + 3, mTriangleDirection);
    else if (std::sqrt(mTriangleDirection[0] * mTriangleDirection[0] + mTriangleDirection[1] * mTriangleDirection[1] +
                       mTriangleDirection[2] * mTriangleDirection[2]) < 0.5f)
        GetParentDirection(mTriangleDirection);
    mTrianglePickOrigin[0] = mTrianglePickOrigin[1] = mTrianglePickOrigin[2] = 0;
    std::copy(mOrientation.Row(1), mOrientation.Row(1) + 3, mInitialUp);
    // No bone is known until step 44 has searched the model's names.
    mBoneIndexA = mBoneIndexB = -1;

    // 34. The instance.
    if (EditorInstance* instance = mpModelInstance)
    {
        instance->mTransform.SetPosition(mPosition);
        instance->mTransform.SetRotation(mOrientation);
        SetLayerBit(instance, mpModelWorld, 0x9138fd8du);
        // Cleared for all parts first and set again below for bodies and for segments with their
        // own skin.
        instance->mFlags &= ~0x2u;
        if (block.Bool(0xd2435f2du, false))
            instance->mFlags |= 0x200u;
        else
            instance->mFlags &= ~0x200u;
        if (block.Bool(0x350f8605u, false))
        {
            SetFlag(46, true);
            instance->mFlags |= 0x100u;
            instance->mDrawMode = 2;
            mInstanceMode = 2;
        }
        else
            mInstanceMode = 4;
        if (HasFlag(kFlagBody))
        {
            mpModelWorld->RefreshInstance(instance);
            // A body model with exactly one channel uses it as the scale channel; any other count
            // leaves mScaleChannel as it was.
            if (mpModelWorld->GetChannelCount(instance) == 1)
            {
                mScaleChannel = mpModelWorld->GetChannelId(instance, 0);
                if (mScaleChannel)
                    mpModelWorld->SetChannelMode(instance, 0, 3, 0.0f);
            }
            SetLayerBit(instance, mpModelWorld, 0x022fff11u);
            SetLayerBit(instance, mpModelWorld, 0x513cdfc1u);
            instance->mFlags |= 0x2u;
            SetInstanceBrightness(0.0f);
        }
        else if (HasFlag(kFlagSegment) && HasFlag(kFlagOwnSkin))
        {
            instance->mFlags |= 0x2u;
            SetInstanceBrightness(0.0f);
        }
        ApplyDisplayState(0, true);
    }

    // 35. Pick radius and edge size from the part's box.
    const PartBox box = GetBoundingBox(2, false, false);
    // The width is the x extent of the box, and an empty box counts as 0, so both clamps below
    // then give their lower limit of 0.01.
    const float width = box.IsEmpty() ? 0.0f : box.mMax[0] - box.mMin[0];
    // Replaces the value from step 9 only when the block has no pick radius of its own. A width of
    // 0.4 gives 0.12, and a width of 1 is held at 0.13.
    if (!block.Has(0x8ffc9e66u))
        mPickRadius = std::clamp(0.3f * width, 0.01f, 0.13f);
    mEdgeSize = std::clamp(mEdgeFactor * width, 0.01f, 1.0f);

    // 36. Axis and direction handles.
    for (int i = 0; i < 3; ++i)
        DetachAndRelease(mHandles[i]);
    // The old axis handles are already gone at this point, so a part that fails this test ends up
    // with none.
    bool axisHandles = !HasFlag(25) && full;
    // The block's own switch counts only while the application switch is on, and it can only turn
    // the handles off, never force them on.
    if (AppBool(0x0b57df4cu) && block.Has(0x0b57dfbeu))
        axisHandles = axisHandles && block.Bool(0x0b57dfbeu, true);
    if (axisHandles)
        for (int i = 0; i < 3; ++i)
            MakeAxisHandle(i, kAxisHandleIds[i]);
    if (HasFlag(38))
    {
        // The direction handle sits in slot 3, outside the 0 to 2 range that GetHandle,
        // SetHandleBoxes and UpdateHandles cover. It is made even when full is off, and full is
        // passed on to it.
        DetachAndRelease(mHandles[3]);
        auto* direction = new cEditorDirectionHandle;
        direction->AddRef();
        direction->Attach(this, mHandleOffset[0], mHandleOffset[1], mHandleOffset[2], full);
        direction->mbPivotFlag = block.Bool(0x04604b03u, false) ? 1 : 0;
        mHandles[3] = direction;
    }

    // 37. The observer.
    if (observer)
    {
        // A null observer leaves the one already held in place.
        mpObserver = observer;
        mbRefreshPending = 1;
    }

    // 38. Deform handles.
    EditorDeformChannel channels[kMaxDeformChannels];
    int32_t channelCount = 0;
    // The clamp keeps the count inside the local array whatever the world reports.
    if (mpModelWorld && mpModelInstance)
        channelCount = std::clamp(mpModelWorld->GetDeformChannels(mpModelInstance, channels, kMaxDeformChannels), 0,
                                  kMaxDeformChannels);
    if (!mSavedHandleWeights.empty() && HasFlag(kFlagSegment))
    {
        // The primary channel's saved weight drives a segment's offset, and the first saved weight
        // stands in if that channel is not listed.
        float t = mSavedHandleWeights.front();
        for (size_t i = 0; i < mSavedHandleChannels.size() && i < mSavedHandleWeights.size(); ++i)
            if (mSavedHandleChannels[i] == 0x9310d4c0u)
            {
                t = mSavedHandleWeights[i];
                break;
            }
        // A straight blend between the two ends: from 0 to 2 with a weight of 0.25 gives 0.5.
        for (int i = 0; i < 3; ++i)
            mOffset[i] = mOffsetAtZero[i] + (mOffsetAtOne[i] - mOffsetAtZero[i]) * t;
    }
    {
        tEditorVector<IRigblockHandle*> old;
        // The member list is emptied by the swap before any handle is detached, so code reached
        // from Detach finds no half-removed handles in it.
        old.swap(mDeformHandles);
        for (IRigblockHandle*& held : old)
            DetachAndRelease(held);
    }
    mChannelGroups.clear();
    // One handle is made per channel, in channel order. ApplyHandleSpecs pairs them by index
    // later, so this order must hold.
    for (int32_t i = 0; i < channelCount; ++i)
    {
        DeformChannelSpec spec;
        spec.mChannelId = channels[i].mChannelId;
        std::copy(channels[i].mStart, channels[i].mStart + 3, spec.mStart);
        std::copy(channels[i].mEnd, channels[i].mEnd + 3, spec.mEnd);
        spec.mDefaultWeight = channels[i].mDefaultWeight;
        auto* handle = new cEditorDeformHandle;
        handle->AddRef();
        // The handle is in the list before Attach runs, so a lookup made during Attach can already
        // find it.
        mDeformHandles.push_back(handle);
        handle->Attach(this, spec, full);
    }
    // With saved weights the handles still get their defaults first. The slots and the surface
    // placement in step 39 are worked out in that state, and step 40 then puts the saved weights
    // on.
    if (mSavedHandleWeights.empty())
        ApplyHandleDefaults();
    else
        for (int32_t i = 0; i < static_cast<int32_t>(mDeformHandles.size()); ++i)
            SetDeformWeight(i, GetDeformHandle(i)->mSpec.mDefaultWeight, nullptr, false, false);
    if (channelCount > 0)
    {
        ReadHandleProperties(mpPropList);
        int32_t index = -1;
        mFreeChannelIndex = -1;
        if (mpModelWorld && mpModelInstance && FindUnhandledChannel(index))
        {
            const uint32_t id = mpModelWorld->GetChannelId(mpModelInstance, index);
            // A second check is needed because FindUnhandledChannel also returns true, with index
            // 0, when every channel already has a handle.
            if (FindDeformHandle(id) < 0)
            {
                mFreeChannelIndex = index;
                mFreeChannelId = id;
            }
        }
    }

    // 39. Presets, boxes, slots, handles on the surface.
    if (full)
    {
        ApplyChannelPresets(mpModelInstance, mpModelWorld, mBlockInstanceId, mBlockGroupId, false);
        // The box is brought up to date after the presets and before the slot rays are cast.
        GetModelBox();
        if (mpModelInstance && mpModelWorld && mSlotCount > 0)
        {
            mbRefreshPending = 1;
            BuildSlots();
        }
        if (!HasFlag(kFlagSegment))
            PlaceAllHandlesOnSurface();
    }

    // 40. Saved weights back on the handles.
    for (size_t i = 0; i < mSavedHandleWeights.size() && i < mDeformHandles.size(); ++i)
        SetDeformWeight(static_cast<int32_t>(i), mSavedHandleWeights[i], nullptr, false, false);

    // 41. Handles follow the set-up part.
    if (full && mpModelInstance && mpModelWorld)
    {
        // Done again because the saved weights went on after the call in step 39. The corners are
        // handed to the axis handles before these update.
        GetModelBox();
        mbRefreshPending = 1;
        SetHandleBoxes();
        UpdateHandles();
        if (!HasFlag(kFlagSegment))
            FollowSurfaceAll();
    }

    // 42.
    mbSettling = 1;
    mSettleFrames = 0;

    // 43. The place on the parent.
    if (full && mpParent)
    {
        float point[3];
        Matrix3 orientation;
        int32_t slot = -1;
        // Only the slot is kept from the search; point and orientation are discarded. A result of
        // -1 or below leaves mParentSurfaceIndex unchanged.
        if (FindParentAttachment(this, point, orientation, slot, 1.0f, SitsOnParentTop(this)) > -1.0f)
            mParentSurfaceIndex = slot;
    }

    // 44. Bones.
    if (mpModelInstance && mpModelWorld)
    {
        uint32_t names[256];
        // The world may report more bones than the buffer holds, so the count is cut to the 256
        // that were asked for.
        const int32_t bones = std::min(mpModelWorld->GetBoneNameIds(mpModelInstance, names, 256), 256);
        for (int32_t b = 0; b < bones; ++b)
        {
            const bool boneA = names[b] == 0x80d91e9eu;
            const bool boneB = names[b] == 0x2002c980u;
            if (!boneA && !boneB)
                continue;
            // The flag records that the bone exists. BuildSlots, for example, takes its centre
            // from bone B when kFlagCentreBone is set, and from the box otherwise.
            SetFlag(boneA ? kFlagAnchored : kFlagCentreBone, true);
            Transform& offset = boneA ? mBoneOffsetA : mBoneOffsetB;
            Transform& result = boneA ? mBoneTransformA : mBoneTransformB;
            mpModelWorld->GetBindPose(mpModelInstance, b, offset);
            Transform pose;
            mpModelWorld->GetPose(mpModelInstance, b, pose);
            // The bind offset is carried through the bone's pose first and the instance's root
            // second; swapping the two would give another place. The scale is then set to 1, so
            // position and rotation are what the result passes on.
            result = offset;
            result.ConcatParent(pose);
            result.ConcatParent(mpModelWorld->GetRootTransform(mpModelInstance));
            result.SetScale(1.0f);
            (boneA ? mBoneIndexA : mBoneIndexB) = b;
        }
    }
    return true;
}

// The slot must be 0 to 2, and other values are ignored. Model and alignment start from fixed
// defaults, and ids picks the properties that override them for this one axis.
void cEditorRigblock::MakeAxisHandle(int32_t slot, const uint32_t ids[9])
{
    if (slot < 0 || slot > 2)
        return;
    const BlockReader block{mpPropList};
    const bool visible = block.Bool(ids[7], true);
    uint32_t model = 0x0c1ef506u;
    uint32_t align = 0xa659762bu;
    Zo::ResourceKey key;
    if (block.Key(ids[2], key))
    {
        // The key carries two settings at once: its instance names the model and its type the
        // alignment. A zero in either, or the none id as instance, keeps that default.
        if (key.mInstance != 0 && key.mInstance != kNoneId)
            model = key.mInstance;
        if (key.mType != 0)
            align = key.mType;
    }
    cEditorAxisHandle::AttachRecord record;
    record.mpPart = this;
    record.mModelId = model;
    record.mAxisId = ids[0];
    record.mAlignId = align;
    record.mSize = block.Float(ids[3], 1.0f);
    record.mAngleDegrees = block.Float(ids[4], 0.0f);
    record.mOffsetAlong = block.Float(ids[5], 0.0f);
    record.mbFromBox = block.Bool(ids[6], false);
    record.mbMakeModels = true;
    auto* handle = new cEditorAxisHandle;
    handle->AddRef();
    // This releases the previous handle without detaching it; Setup has already detached the old
    // ones before it calls here.
    ReleaseAndClear(mHandles[slot]);
    // The handle is in its slot before Attach, so code that Attach reaches can find it through the
    // part.
    mHandles[slot] = handle;
    handle->Attach(record);
    handle->mbVisibleByProperty = visible ? 1 : 0;
}

// Matches channels to the existing handles by index and stops at the shorter of the two, so it
// adds and removes no handles. keepWeight is passed on to each handle's SetSpec.
void cEditorRigblock::ApplyHandleSpecs(bool keepWeight)
{
    if (!mpModelWorld || !mpModelInstance)
        return;
    EditorDeformChannel channels[kMaxDeformChannels];
    const int32_t count =
        std::clamp(mpModelWorld->GetDeformChannels(mpModelInstance, channels, kMaxDeformChannels), 0, kMaxDeformChannels);
    for (int32_t i = 0; i < count && i < static_cast<int32_t>(mDeformHandles.size()); ++i)
        if (cEditorDeformHandle* handle = GetDeformHandle(i))
        {
            DeformChannelSpec spec;
            spec.mChannelId = channels[i].mChannelId;
            std::copy(channels[i].mStart, channels[i].mStart + 3, spec.mStart);
            std::copy(channels[i].mEnd, channels[i].mEnd + 3, spec.mEnd);
            spec.mDefaultWeight = channels[i].mDefaultWeight;
            handle->SetSpec(spec, keepWeight);
        }
}

// The result is true in every case, including a segment, whose handles are deliberately left where
// they are.
bool cEditorRigblock::PlaceAllHandlesOnSurface()
{
    if (HasFlag(kFlagSegment))
        return true;
    for (int32_t i = 0; i < static_cast<int32_t>(mDeformHandles.size()); ++i)
        if (cEditorDeformHandle* handle = GetDeformHandle(i))
            handle->FollowSurface();
    return true;
}

// Makes the same call as step 39 of Setup, but with the last argument true instead of false.
void cEditorRigblock::ApplyBlockChannelPresets()
{
    ApplyChannelPresets(mpModelInstance, mpModelWorld, mBlockInstanceId, mBlockGroupId, true);
}
