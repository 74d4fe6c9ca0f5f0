// cCreatureSkin: its lifetime and the part records.

#include "skinner/CreatureSkin.h"

#include "Core/AxlKernel/memory/IntrusivePtr.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/IPropertyManager.h"
#include "app/kernel/PropertyList.h"
#include "graphics/core/maths/Matrix.h"
#include "skinner/SkinMesh.h"
#include "skinner/SkinSurface.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

namespace Skinner {

// An entry with a null name carries its property id directly; the others hold 0 and have their id
// looked up by name while the part records are built. The order of the entries is the order in
// which their deform channels are appended to a record.
const SkinCapabilityName kSkinCapabilityNames[kSkinCapabilityNameCount] = {
    {"spine", 0}, {"limb", 0}, {"nostretch", 0}, {"grasper", 0}, {"ear", 0}, {"eye", 0}, {"mouth", 0},
    {"foot", 0}, {"rigid", 0}, {"slash", 0}, {"poke", 0}, {"bash", 0}, {"fruit", 0}, {"fin", 0},
    {"liquid", 0}, {"dayvision", 0}, {"nightvision", 0}, {"carnivorous", 0}, {"herbivorous", 0},
    {"detail", 0}, {"social", 0}, {"health", 0}, {"stealth", 0}, {"cuteness", 0}, {"jump", 0},
    {"block", 0}, {"call", 0}, {"creaturespeed", 0}, {"sprint", 0}, {nullptr, 0xF354A870u}, {"wing", 0},
    {"sense", 0}, {"glide", 0}, {"mean", 0}, {"bite", 0}, {"charge", 0}, {"spit", 0}, {"strike", 0},
    {"dance", 0}, {"sing", 0}, {"charm", 0}, {"pose", 0}, {"tribeAttack", 0}, {"tribeSocial", 0},
    {"tribeArmor", 0}, {"tribeGather", 0}, {"tribeFishing", 0}, {"speed", 0}, {"defense", 0}, {"power", 0},
    {nullptr, 0x06329468u}, {nullptr, 0x06329469u}, {nullptr, 0x0632946Au}, {"cell_flagella", 0},
    {"cell_filter", 0}, {"cell_spike", 0}, {"cell_jet", 0}, {"cell_jaw", 0}, {"weaponelectro", 0},
    {"weaponpoison", 0}, {"cell_cilia", 0}, {"cell_poker", 0}, {"eyeCell", 0}, {"mouthCell", 0},
    {"movementCell", 0}, {"weaponCell", 0}, {"weaponCharging", 0}, {nullptr, 0x066783B4u},
    {"adventurerMissile", 0}, {"adventurerEnergyBlade", 0}, {"adventurerEnergyRegen", 0},
    {"adventurerShieldGenerator", 0}, {"adventurerHoloCharm", 0}, {"adventurerLightningSword", 0},
    {"adventurerPulseGun", 0}, {"adventurerBattleArmor", 0}, {"adventurerPoweredArmor", 0},
    {"adventurerAbsorptionShield", 0}, {"adventurerHealthRegen", 0}, {"adventurerHealthBonus", 0},
    {"adventurerSummonPlexa", 0}, {"adventurerMindMeld", 0}, {"adventurerPoisonBlade", 0},
    {"adventurerFreeze", 0}, {"adventurerGracefulWaltz", 0}, {"adventurerHarmoniousSong", 0},
    {"adventurerRoyalCharm", 0}, {"adventurerRadiantPose", 0}, {"adventurerSprintBurst", 0},
    {"adventurerHover", 0}, {"adventurerStealthField", 0}, {"adventurerJumpJet", 0},
    {"adventurerInspiringSong", 0}, {"adventurerStunningDance", 0}, {"adventurerConfettiPose", 0},
    {"adventurerEnergyStorage", 0}, {"tarnCreatureWeapon", 0}, {"tarnWeaponGun", 0}, {"tarnWeaponKnife", 0},
    {"tarnWeaponSword", 0}, {"tarnWeaponLance", 0}, {"tarnWeaponGauntlet", 0}, {"tarnWeaponBackpack", 0},
    {"tarnWeaponGem", 0},
};

namespace {

// Part flag bits.
constexpr uint32_t kBitTorso = 7, kBitSecondBody = 8, kBitHidden = 10, kBitLimb = 11, kBitUnstructured = 20,
                   kBitFlag31 = 31, kBitFlag57 = 57;

// Property ids.
constexpr uint32_t kPropJigglable = 0xB6F17B6Cu, kPropExtraJiggly = 0xA64E0669u, kPropLeftHanded = 0x0F48EB09u,
                   kPropHandleSize = 0x06440A76u, kPropOrigin = 0x068DE7A9u, kPropModelScale = 0x00FBA611u,
                   kPropEuler = 0x00FBA613u, kPropOffset = 0x00FBA610u, kPropOriginY = 0x068DE7AAu,
                   kPropOriginZ = 0x068DE7ABu, kPropAttachKeys = 0x032F4549u, kPropAttachTransforms = 0x02A907B6u,
                   kPropDeformKeys = 0x047BE908u, kPropDeformValues = 0x047BE96Fu,
                   kPropDeformWeights = 0x0684D16Cu;

// The kind of the table, with fallback for the parts of none of its flags.
uint8_t KindOf(const SkinRigblockFacts& f, uint8_t fallback)
{
    // The order of the tests is the precedence when several flags are set: a part with both the
    // torso and the limb bit is a torso.
    if (f.HasFlag(kBitTorso))
        return kPartKindTorso;
    if (f.HasFlag(kBitSecondBody))
        return kPartKindSecondBody;
    if (f.HasFlag(kBitLimb))
        return kPartKindLimb;
    if (f.HasFlag(kBitUnstructured))
        return kPartKindUnstructured;
    return fallback;
}

// The order comes from a service and is used to index the parts, so it is checked first. With the
// right length, every entry in range and no repeats, each index must occur exactly once: for a
// count of 3, {2, 0, 1} passes and {0, 0, 2} fails.
bool ValidPermutation(const std::vector<int32_t>& order, int32_t count)
{
    if (int32_t(order.size()) != count)
        return false;
    std::vector<bool> seen(static_cast<size_t>(count), false);
    for (int32_t i : order)
    {
        if (i < 0 || i >= count || seen[size_t(i)])
            return false;
        seen[size_t(i)] = true;
    }
    return true;
}

// origin' = Rz(c) Ry(b) Rx(a) origin, angles in degrees. The row-vector matrix of rotating
// about x, then y, then z is the transpose of that column form, so the vector multiplies it
// from the left.
void RotateByEuler(float v[3], const float degrees[3])
{
    constexpr float kRadians = 3.14159265358979f / 180.0f;
    const float angles[3] = {degrees[0] * kRadians, degrees[1] * kRadians, degrees[2] * kRadians};
    Matrix3 m;
    Matrix3FromEulerAngles(m, angles);
    // The loop overwrites v component by component while each result still needs all three old
    // values, hence the copy.
    const float in[3] = {v[0], v[1], v[2]};
    for (int j = 0; j < 3; ++j)
        v[j] = in[0] * m.m[j] + in[1] * m.m[3 + j] + in[2] * m.m[6 + j];
}

} // namespace

// The copy is returned with a reference already taken for the caller, who has to release it.
cSkinMesh* CloneSkinMesh(const cSkinMesh& mesh)
{
    auto* copy = new cSkinMesh(mesh);
    copy->AddRef();
    return copy;
}

cCreatureSkin::cCreatureSkin() = default;

cCreatureSkin::~cCreatureSkin()
{
    // The skin holds its own reference on each list, taken when the part records were built.
    // Entries can be null for parts without a property list.
    for (cPropertyList* list : mPartPropertyLists)
    {
        if (list)
            list->Release();
    }
    zostl::IntrusivePtrAssign(mPartData, static_cast<cSkinPartData*>(nullptr));
    SetSkinMesh(nullptr);
    SetSkinSurface(nullptr);
}

void cCreatureSkin::SetSkinMesh(cSkinMesh* mesh)
{
    zostl::IntrusivePtrAssign(mSkinMesh, mesh);
}

void cCreatureSkin::SetSkinSurface(cSkinSurface* surface)
{
    zostl::IntrusivePtrAssign(mSkinSurface, surface);
}

// Works with two numberings: the input position of a part and its record position after ordering.
// It gives the input parts preliminary kinds, has the services order them, fills one record per
// part in that order, then settles what needs all records: handle group winners and joints.
// Without services the input order stands and the lookups fall back to defaults. Input that cannot
// be ordered leaves the skin empty and returns false.
bool cCreatureSkin::BuildPartRecords(ISkinRigblock* const* parts, int32_t count, std::vector<ISkinRigblock*>* outParts)
{
    if (!mPartData)
        zostl::IntrusivePtrAssign(mPartData, new cSkinPartData());
    cSkinPartData& data = *mPartData;
    // The rectangles and handle values are kept one per record, so they are sized here and can be
    // indexed by record at once. The other lists describe the previous set of parts and are
    // emptied; of these, the joint records are refilled at the end of a successful build.
    auto clearSkin = [this](size_t records) {
        mJointRecords.clear();
        mPartRects.assign(records, SkinChartRect{});
        mPartHandleValues.assign(records, SkinPartHandleValues{});
        mJoints.clear();
        mBones.clear();
        mBoneTransforms.clear();
        mVertexWeights.clear();
    };
    // Swaps the lists held by the skin: the references of the previous build are dropped and one
    // is taken on each new list that is not null. The destructor releases the final set.
    auto setLists = [this](const std::vector<cPropertyList*>& lists) {
        for (size_t i = 0; i < mPartPropertyLists.size(); ++i)
        {
            if (mPartPropertyLists[i])
                mPartPropertyLists[i]->Release();
        }
        mPartPropertyLists = lists;
        for (cPropertyList* list : mPartPropertyLists)
        {
            if (list)
                list->AddRef();
        }
    };
    // The joint map, the region words, the weight bones and the sequence hold record indices in
    // bytes: a creature of more records would wrap them into other parts.
    if (count <= 0 || !parts || count > kMaxPartRecords)
    {
        data.Reset();
        setLists({});
        clearSkin(0);
        if (outParts)
            outParts->clear();
        return false;
    }

    // Number the parts and take their preliminary kinds.
    std::unordered_map<const ISkinRigblock*, int32_t> index;
    // Twins are marked -1 before the parts are numbered, so a twin that is not among the parts
    // ends up without an index. Run after the numbering, this loop would wipe the index of twins
    // that are in the list.
    for (int32_t i = 0; i < count; ++i)
    {
        if (ISkinRigblock* twin = parts[i] ? parts[i]->GetTwin(0) : nullptr)
            twin->SetSkinIndex(-1);
    }
    for (int32_t i = 0; i < count; ++i)
    {
        if (parts[i])
        {
            parts[i]->SetSkinIndex(i);
            index.emplace(parts[i], i);
        }
    }
    // Gives -1 for a null part and for one outside the input, so a parent that was not passed in
    // counts as no parent.
    auto indexOf = [&index](const ISkinRigblock* part) {
        auto it = part ? index.find(part) : index.end();
        return it == index.end() ? -1 : it->second;
    };
    std::vector<SkinPartOrderEntry> prelim(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i)
    {
        if (!parts[i])
        {
            // A null slot still gets an entry, which keeps the parent indices of the other entries
            // aligned with the input. The order covers every slot, so the null is found after
            // ordering and the build is refused.
            prelim[size_t(i)] = SkinPartOrderEntry{-1, kPartKindUnstructured};
            continue;
        }
        const SkinRigblockFacts& f = parts[i]->GetFacts();
        SkinPartOrderEntry& e = prelim[size_t(i)];
        e.mParent = indexOf(parts[i]->GetParent());
        // A part with none of the kind flags starts as attached and becomes a detail if its load
        // value is 2 or more and its parent is in the list. Without such a parent it stays
        // attached.
        e.mKind = KindOf(f, kPartKindAttached);
        if (e.mKind == kPartKindAttached && f.mLoadValue >= 2 && e.mParent >= 0)
            e.mKind = kPartKindDetail;
    }
    // A detail part with an attached child is structural, and so is every detail part above it.
    for (int32_t i = 0; i < count; ++i)
    {
        if (prelim[size_t(i)].mKind != kPartKindDetail)
            continue;
        bool attachedChild = false;
        for (int32_t j = 0; j < count && !attachedChild; ++j)
            attachedChild = prelim[size_t(j)].mParent == i && prelim[size_t(j)].mKind == kPartKindAttached;
        if (!attachedChild)
            continue;
        // Climbs from the part through its parents and stops at a root or at the first part that
        // is not a detail. For a torso 0 with detail 1, detail 2 below it and attached part 3
        // below that, the pass for part 2 turns 2 and then 1 into attached parts and ends at 0.
        for (int32_t p = i, steps = 0; p >= 0 && steps < count && prelim[size_t(p)].mKind == kPartKindDetail; ++steps)
        {
            prelim[size_t(p)].mKind = kPartKindAttached;
            p = prelim[size_t(p)].mParent;
        }
    }

    std::vector<int32_t> order;
    int32_t leading = count;
    if (mServices)
    {
        // Besides the order, the services return how many leading records are structural. A failed
        // call or an invalid order empties the list, which is treated below as a refusal.
        if (!mServices->OrderSkinParts(prelim, order, leading) || !ValidPermutation(order, count))
            order.clear();
    }
    else
    {
        // Here leading keeps its initial value, count, so no record falls back to the detail kind.
        for (int32_t i = 0; i < count; ++i)
            order.push_back(i);
    }
    bool nullPart = false;
    for (int32_t h : order)
        nullPart = nullPart || !parts[h];
    if (order.empty() || nullPart)
    {
        data.Reset();
        setLists({});
        clearSkin(0);
        if (outParts)
            outParts->clear();
        return false;
    }

    // Reset the part data and the skin's lists.
    data.Reset();
    std::vector<cPropertyList*> lists(static_cast<size_t>(count));
    // The inverse of order: for {2, 0, 1} part 2 is record 0, part 0 is record 1 and part 1 is
    // record 2. It has to be complete before any record is filled, since a parent or twin may come
    // later in the order. The skin index set on each part changes here from its input position to
    // its record.
    std::vector<int32_t> recordOf(size_t(count), -1);
    for (int32_t r = 0; r < count; ++r)
    {
        ISkinRigblock* part = parts[order[size_t(r)]];
        lists[size_t(r)] = part->GetPropertyList();
        part->SetSkinIndex(r);
        recordOf[size_t(order[size_t(r)])] = r;
    }
    setLists(lists);
    clearSkin(size_t(count));
    // Parent and twin pointers go through the input index first and then to the record; -1 means
    // none.
    auto recordOfPart = [&](const ISkinRigblock* part) {
        const int32_t i = indexOf(part);
        return i < 0 ? -1 : recordOf[size_t(i)];
    };

    IPropertyManager* manager = GetPropertyManager();
    // The best candidate so far for one group handle: the record with the largest scaled handle
    // size.
    struct Group
    {
        uint32_t mHandle;
        int32_t mRecord;
        float mSize;
    };
    std::vector<Group> groups;
    bool built = true;
    for (int32_t r = 0; r < count && built; ++r)
    {
        const int32_t h = order[size_t(r)];
        ISkinRigblock& part = *parts[h];
        const SkinRigblockFacts& f = part.GetFacts();
        SkinPartRecord rec;
        // Fields that are not set for some parts rely on this zero fill, such as the handle, the
        // origin and the sequence of a hidden part.
        std::memset(&rec, 0, sizeof(rec));
        rec.mIndex = int16_t(r);
        rec.mJointIndex = -1;
        rec.mKeyGroup = f.mKeyGroup;
        rec.mKeyInstance = f.mKeyInstance;
        rec.mPartWordA = f.mPartWordA;
        rec.mPartWordB = f.mPartWordB;
        rec.mParent = int16_t(recordOfPart(part.GetParent()));
        // The twin counts only when its own link of the same kind points back.
        const int32_t link = f.HasFlag(kBitFlag57) ? 1 : 0;
        ISkinRigblock* twin = part.GetTwin(link);
        rec.mTwin = int16_t(twin && twin->GetTwin(link) == &part ? recordOfPart(twin) : -1);
        // The kind flags still come first; the position relative to leading decides for parts that
        // have none of them.
        rec.mKind = KindOf(f, r < leading ? kPartKindAttached : kPartKindDetail);

        // The property list of the record's key, else the part's own.
        cPropertyList* list = nullptr;
        // A list obtained here is released at the end of the pass and also when the capabilities
        // overflow. The part's own list is not released, which is why list and props are separate
        // pointers.
        if (!manager || !manager->GetPropertyList(f.mKeyInstance, f.mKeyGroup, list))
            list = nullptr;
        cPropertyList* props = list ? list : part.GetPropertyList();

        // A positive load value sets the flag outright, and a negative one leaves it clear. At 0
        // the services are asked, and having no services counts as having no block data.
        if (f.mLoadValue > 0 || (f.mLoadValue == 0 && !(mServices && mServices->HasBlockData(f.mKeyInstance, f.mKeyGroup))))
            rec.mFlags |= kPartNoBlockData;
        if (f.HasFlag(kBitHidden))
            rec.mFlags |= kPartHidden;
        if (f.HasFlag(kBitFlag31))
            rec.mFlags |= kPartFlag31;
        if (f.mModeValue == 1)
            rec.mFlags |= kPartModeOne;
        bool flag = false;
        // A missing property leaves the flag clear; it has to be present and false. The extra
        // jiggly test below needs it present and true.
        if (props && cPropertyList::GetBool(props, kPropJigglable, flag) && !flag)
            rec.mFlags |= kPartNotJigglable;
        if (props && cPropertyList::GetBool(props, kPropExtraJiggly, flag) && flag)
            rec.mFlags |= kPartExtraJiggly;
        if (f.HasFlag(kBitFlag57))
            rec.mFlags |= kPartFlag57;

        // Capabilities.
        rec.mCapabilityFirst = uint16_t(data.mCapabilityCodes.size());
        for (const auto& [id, level] : f.mCapabilities)
        {
            // A part with more capabilities than a record may hold ends the whole build rather
            // than being cut short.
            if (rec.mCapabilityCount >= kMaxRecordCapabilities)
            {
                built = false;
                break;
            }
            data.mCapabilityCodes.push_back(mServices ? mServices->FindCapabilityValue(id) : 0u);
            data.mCapabilityLevels.push_back(level);
            ++rec.mCapabilityCount;
        }
        if (!built)
        {
            // Drops the entries of the unfinished record, so both arrays end where the last
            // completed record's entries end.
            data.mCapabilityCodes.resize(rec.mCapabilityFirst);
            data.mCapabilityLevels.resize(rec.mCapabilityFirst);
            if (list)
                list->Release();
            break;
        }

        // Deform channels: the part's own, then those of its capabilities.
        const size_t deformFirst = data.mDeformIds.size();
        rec.mDeformFirst = uint16_t(deformFirst);
        // A hidden part contributes none of its own channels, but the capability channels below
        // are still added to it.
        if (!(rec.mFlags & kPartHidden))
        {
            for (const auto& [id, value] : f.mDeforms)
            {
                data.mDeformIds.push_back(id);
                data.mDeformValues.push_back(value);
                data.mDeformWeights.push_back(1.0f);
            }
        }
        if (props && manager)
        {
            for (const SkinCapabilityName& capability : kSkinCapabilityNames)
            {
                // A name the services do not know gives 0 and is skipped. Without services, just
                // the entries that carry their own id can add channels.
                const uint32_t code =
                    capability.mName ? (mServices ? mServices->FindCapabilityId(capability.mName) : 0u) : capability.mId;
                if (!code || !props->HasProperty(code))
                    continue;
                cPropertyList* deformList = nullptr;
                if (!manager->GetPropertyList(code, kCapabilityDeformGroup, deformList) || !deformList)
                    continue;
                uint32_t keys = 0, values = 0, weights = 0;
                const Zo::ResourceKey* keyData = nullptr;
                const float* valueData = nullptr;
                const float* weightData = nullptr;
                // An array that cannot be read counts as empty, so the minimum becomes 0 and this
                // capability adds no channels.
                if (!cPropertyList::GetArrayKey(deformList, kPropDeformKeys, keys, keyData))
                    keys = 0;
                if (!cPropertyList::GetArrayFloat(deformList, kPropDeformValues, values, valueData))
                    values = 0;
                if (!cPropertyList::GetArrayFloat(deformList, kPropDeformWeights, weights, weightData))
                    weights = 0;
                // As many channels as the shortest of the three arrays holds.
                const uint32_t n = std::min({keys, values, weights});
                for (uint32_t k = 0; k < n; ++k)
                {
                    data.mDeformIds.push_back(keyData[k].mInstance);
                    data.mDeformValues.push_back(valueData[k]);
                    data.mDeformWeights.push_back(weightData[k]);
                }
                deformList->Release();
            }
        }
        rec.mDeformCount = uint8_t(data.mDeformIds.size() - deformFirst);

        // Transform and measures.
        rec.mScale = f.mScale;
        std::memcpy(rec.mRotation, f.mRotation, sizeof(rec.mRotation));
        std::memcpy(rec.mPosition, f.mPosition, sizeof(rec.mPosition));
        const float* o = f.mEndOffset;
        rec.mLength = std::sqrt(o[0] * o[0] + o[1] * o[1] + o[2] * o[2]); // the rotation keeps the length
        rec.mPartValueA = f.mValueA;
        rec.mThickness = f.mThickness;
        // Stays 1 unless a child carries flag 31. The first such child decides and later ones are
        // not looked at.
        rec.mChildThickness = 1.0f;
        for (uint32_t c = 0; c < part.GetChildCount(); ++c)
        {
            const ISkinRigblock* child = part.GetChild(c);
            if (child && child->GetFacts().HasFlag(kBitFlag31))
            {
                rec.mChildThickness = child->GetFacts().mThickness;
                break;
            }
        }

        // Box.
        if (rec.mKind == kPartKindTorso && (rec.mFlags & kPartHidden))
        {
            // A hidden torso gets this fixed box, without a query to the services.
            const float lo[3] = {-0.19f, -0.07f, -0.35f}, hi[3] = {0.19f, 0.07f, 0.03f};
            std::memcpy(rec.mBoxMin, lo, sizeof(lo));
            std::memcpy(rec.mBoxMax, hi, sizeof(hi));
        }
        else if (rec.mKind == kPartKindLimb)
        {
            // The box runs from the part's origin down the negative y axis by its length. With
            // both thicknesses 1 and a length of 0.5 it spans -0.06 to 0.06 in x and z, and -0.5
            // to 0 in y.
            const float e = (rec.mThickness + rec.mChildThickness) * 0.03f;
            const float lo[3] = {-e, -rec.mLength, -e}, hi[3] = {e, 0.0f, e};
            std::memcpy(rec.mBoxMin, lo, sizeof(lo));
            std::memcpy(rec.mBoxMax, hi, sizeof(hi));
        }
        else
        {
            // The box depends on the deform values, so this has to follow the channel collection.
            // The pointer starts at this record's own slice of the shared array and is null when
            // the slice is empty.
            const float* values = rec.mDeformCount ? data.mDeformValues.data() + deformFirst : nullptr;
            if (!mServices || !mServices->GetPartBox(f.mKeyInstance, f.mKeyGroup, values, rec.mDeformCount,
                                                     rec.mBoxMin, rec.mBoxMax))
            {
                // Both corners are written in full, whatever the failed query left in them, giving
                // a cube of side 0.2 around the origin.
                for (int i = 0; i < 3; ++i)
                {
                    rec.mBoxMin[i] = -0.1f;
                    rec.mBoxMax[i] = 0.1f;
                }
            }
        }

        // Origin.
        float value = 0.0f, v[3] = {0, 0, 0};
        if (props && cPropertyList::GetVector3(props, kPropOrigin, v))
        {
            // Scale, rotation and offset apply in this order, so the offset is neither scaled nor
            // rotated. Origin (0, 1, 0) with scale 2, no angles and offset (0, 0, 3) gives (0, 2,
            // 3).
            if (cPropertyList::GetFloat(props, kPropModelScale, value))
                for (float& x : v)
                    x *= value;
            float angles[3];
            if (cPropertyList::GetVector3(props, kPropEuler, angles))
                RotateByEuler(v, angles);
            float offset[3];
            if (cPropertyList::GetVector3(props, kPropOffset, offset))
                for (int i = 0; i < 3; ++i)
                    v[i] += offset[i];
            std::memcpy(rec.mOrigin, v, sizeof(v));
        }
        // Replaces one coordinate of the origin with a fraction of the box, measured from its
        // maximum down to its minimum, so the box must be final by now. With a minimum of -1, a
        // maximum of 3 and a value of 0.25 the result is 2.
        if (props && cPropertyList::GetFloat(props, kPropOriginY, value))
            rec.mOrigin[1] = rec.mBoxMax[1] + value * (rec.mBoxMin[1] - rec.mBoxMax[1]);
        if (props && cPropertyList::GetFloat(props, kPropOriginZ, value))
            rec.mOrigin[2] = rec.mBoxMax[2] + value * (rec.mBoxMin[2] - rec.mBoxMax[2]);

        // Attachment points.
        uint32_t keyCount = 0, transformCount = 0;
        const Zo::ResourceKey* keys = nullptr;
        const void* transforms = nullptr;
        if (props && cPropertyList::GetArrayKey(props, kPropAttachKeys, keyCount, keys) && keys)
        {
            if (!cPropertyList::GetArrayTransform(props, kPropAttachTransforms, transformCount, transforms) ||
                !transforms)
                transformCount = 0;
            for (uint32_t j = 0; j < keyCount; ++j)
            {
                SkinAttachPoint point{};
                point.mRecord = r;
                point.mInstance = keys[j].mInstance;
                const Transform identity;
                // Keys and transforms are paired by position; a key beyond the last transform gets
                // a default one, so each key still yields a point.
                const Transform& t = j < transformCount ? static_cast<const Transform*>(transforms)[j] : identity;
                std::memcpy(point.mPosition, t.mPosition, sizeof(point.mPosition));
                std::memcpy(point.mRotation, t.mRotation.m, sizeof(point.mRotation));
                point.mScale = t.mScale;
                data.mAttachPoints.push_back(point);
            }
        }

        const float range = f.mMaxScale - f.mMinScale;
        // The place of the scale within its range: scale 1 between 0.5 and 2.5 gives 0.25. An
        // empty range gives 0 instead of a division by zero.
        rec.mScaleFraction = range != 0.0f ? std::clamp((f.mScale - f.mMinScale) / range, 0.0f, 1.0f) : 0.0f;
        // Written as a negated comparison to catch NaN, which passes through the clamp and would
        // fail a plain test for less than zero.
        if (!(rec.mScaleFraction >= 0.0f))
            rec.mScaleFraction = 0.0f;

        // Handles.
        const SkinPartHandleValues& handles = mPartHandleValues[size_t(r)] = {
            part.GetHandleValue(kHandleIdA), part.GetHandleValue(kHandleIdGroup), part.GetHandleValue(kHandleIdB)};
        // The first nonzero value decides, in the order foot, weapon, mouth. A part with a foot or
        // weapon value therefore does not compete for a mouth group, though all three values stay
        // stored for its record.
        if (uint32_t a = handles.mFoot)
        {
            rec.mHandle = a;
            rec.mFlags |= kPartHandleA;
        }
        else if (uint32_t b = handles.mWeapon)
        {
            rec.mHandle = b;
            rec.mFlags |= kPartHandleB;
        }
        else if (uint32_t g = handles.mMouth)
        {
            float size = 0.0f;
            if (!props || !cPropertyList::GetFloat(props, kPropHandleSize, size))
                size = 0.0f;
            // Candidates compare by their size on the creature: a property of 0.5 at scale 2
            // counts as 1.0 and beats 0.8 at scale 1.
            size *= rec.mScale;
            auto it = std::find_if(groups.begin(), groups.end(), [g](const Group& e) { return e.mHandle == g; });
            if (it == groups.end())
            {
                // Starting at -1 lets a part of size 0, the value used when the property is
                // missing, still win an otherwise empty group.
                groups.push_back(Group{g, -1, -1.0f});
                it = groups.end() - 1;
            }
            // The strict comparison leaves a tie with the earlier record.
            if (size > it->mSize)
            {
                it->mRecord = r;
                it->mSize = size;
            }
        }

        Zo::ResourceKey leftKey;
        // Flags the part when the key in the property names the part's own instance; the group of
        // the key is not compared.
        if (props && cPropertyList::GetKey(props, kPropLeftHanded, leftKey) && leftKey.mInstance == f.mKeyInstance)
            rec.mFlags |= kPartLeftHanded;
        if (list)
            list->Release();
        data.mRecords.push_back(rec);
    }
    if (!built)
        return false;

    // Handle groups.
    int32_t largest = -1;
    float largestSize = 0.0f;
    // The winners are marked after all records exist, because a later part could still have taken
    // a group over. Each winner gets the group handle, and the largest of them gets one more flag.
    // The test for a negative index lets the first winner count even at size 0, and a tie stays
    // with the group met first.
    for (const Group& g : groups)
    {
        if (g.mRecord < 0)
            continue;
        SkinPartRecord& rec = data.mRecords[size_t(g.mRecord)];
        rec.mFlags |= kPartHandleGroupWin;
        rec.mHandle = g.mHandle;
        if (largest < 0 || g.mSize > largestSize)
        {
            largest = g.mRecord;
            largestSize = g.mSize;
        }
    }
    if (largest >= 0)
        data.mRecords[size_t(largest)].mFlags |= kPartLargestHandleWin;

    if (mServices && mServices->TorsoClearsGround(parts, count))
        data.mDataFlags |= 1u;

    // Joints: a chain's first record owns two.
    int32_t joint = 0;
    uint8_t sequence = 0;
    for (SkinPartRecord& rec : data.mRecords)
    {
        // A chain opens at a record without a parent and at a limb whose parent is not a limb.
        // Such a record takes two joint numbers and its joint index is the second. A torso, a limb
        // on it and a limb on that limb get indices 1, 3 and 4, five joints in all.
        const bool opens = rec.mParent < 0 ||
                           (rec.mKind == kPartKindLimb && data.mRecords[size_t(rec.mParent)].mKind != kPartKindLimb);
        if (opens)
        {
            rec.mFlags |= kPartOpensChain;
            ++joint;
        }
        rec.mJointIndex = int16_t(joint++);
        // Visible records are numbered from 1 in record order; a hidden one keeps 0.
        if (!(rec.mFlags & kPartHidden))
            rec.mSequence = ++sequence;
    }
    // Has to repeat the count of the numbering above, so that entry j names the record that owns
    // joint j. The three records of torso, limb and limb give {0, 0, 1, 1, 2}.
    for (const SkinPartRecord& rec : data.mRecords)
    {
        const int copies = (rec.mFlags & kPartOpensChain) ? 2 : 1;
        for (int i = 0; i < copies; ++i)
            mJointRecords.push_back(uint8_t(rec.mIndex));
    }

    if (outParts)
    {
        // Returned in record order, so entry r is the part behind record r.
        outParts->resize(size_t(count));
        for (int32_t r = 0; r < count; ++r)
            (*outParts)[size_t(r)] = parts[order[size_t(r)]];
    }
    return true;
}

} // namespace Skinner
