// Fuzz target: part property lists made from the input (capability deform lists, origin
// vectors, scales and angles, handle sizes, attachment arrays, capability lists, extra parts)
// over a fixed creature of a three-part torso, two two-part limbs, a foot, a mouth and a
// weapon with a handle value, through the part records, the joint graph, the bone owners and
// the part charts. Every record index, joint and bone must stay inside its lists.
#include "Core/AxlKernel/text/ZoVariant.h"
#include "app/kernel/AppServiceTables.h"
#include "graphics/core/maths/Transform.h"
#include "skinner/CreatureSkin.h"
#include "skinner/SkinMesh.h"
#include "skinner/tests/support/FakeSkinParts.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Hands out the input from front to back. Reading past the end gives zeros rather than stopping,
// so a short or empty input still builds the whole creature.
class Input
{
public:
    Input(const uint8_t* data, size_t size) : mData(data), mSize(size) {}
    uint8_t Byte()
    {
        return mPos < mSize ? mData[mPos++] : 0;
    }
    // Takes four bytes, lowest first: 00 00 80 3F gives 1.0. No value is filtered out, so NaN,
    // infinities and huge magnitudes reach the part lists.
    float Float()
    {
        uint32_t bits = 0;
        for (int i = 0; i < 4; ++i)
            bits |= uint32_t(Byte()) << (8 * i);
        float f;
        std::memcpy(&f, &bits, sizeof(f));
        return f;
    }
    bool Empty() const { return mPos >= mSize; }

private:
    const uint8_t* mData;
    size_t mSize;
    size_t mPos = 0;
};

void SetVector(cPropertyList* list, uint32_t id, Input& in)
{
    // Braced initialisers run left to right, so the input order is x, y, z.
    const float v[3] = {in.Float(), in.Float(), in.Float()};
    ZoVariant value;
    if (value.Assign(kVariantTypeVector3, 0, v, sizeof(v), 1))
        list->SetProperty(id, value);
}

void FillList(cPropertyList* list, Input& in, uint32_t keyInstance)
{
    // One mask byte chooses the properties. A clear bit leaves its property unset and consumes
    // nothing: 0x12 reads one float for bit 0x02, then two for bit 0x10.
    const uint8_t which = in.Byte();
    if (which & 0x01)
        SetVector(list, 0x068DE7A9u, in);
    if (which & 0x02)
        list->SetProperty(0x00FBA611u, ZoVariant(in.Float()));
    if (which & 0x04)
        SetVector(list, 0x00FBA613u, in);
    if (which & 0x08)
        SetVector(list, 0x00FBA610u, in);
    if (which & 0x10)
    {
        list->SetProperty(0x068DE7AAu, ZoVariant(in.Float()));
        list->SetProperty(0x068DE7ABu, ZoVariant(in.Float()));
    }
    if (which & 0x20)
        list->SetProperty(0x06440A76u, ZoVariant(in.Float()));
    if (which & 0x40)
    {
        std::vector<Zo::ResourceKey> keys(in.Byte() % 8);
        for (auto& k : keys)
            k = Zo::ResourceKey{in.Byte(), 0, 0};
        cPropertyList::SetArrayKey(list, 0x032F4549u, uint32_t(keys.size()), keys.data());
        // This count is drawn apart from the key count above, so the two arrays (0 to 7 entries
        // each) can disagree in length.
        std::vector<Transform> transforms(in.Byte() % 8);
        for (Transform& t : transforms)
        {
            t.mPosition[0] = in.Float();
            t.mScale = in.Float();
        }
        ZoVariant value;
        if (value.Assign(kVariantTypeTransform, kVariantFlagArray | kVariantFlagHeap | kVariantFlagCopy,
                         transforms.data(), sizeof(Transform), uint32_t(transforms.size())))
            list->SetProperty(0x02A907B6u, value);
    }
    if (which & 0x80)
    {
        // Capabilities present in the list, and the part's own left-handed key.
        list->SetProperty(0xB00F0FECu, ZoVariant(int32_t(1)));
        list->SetProperty(0x06329469u, ZoVariant(int32_t(1)));
        // Key instances count from 1, so an even byte gives a key that matches none of the parts
        // here, and an odd one names the part itself.
        const Zo::ResourceKey left{in.Byte() & 1 ? keyInstance : 0u, 0, 0};
        ZoVariant value;
        if (value.Assign(kVariantTypeKey, 0, &left, sizeof(left), 1))
            list->SetProperty(0x0F48EB09u, value);
    }
}

// A capability's deform list with three arrays of input-given lengths.
void FillDeformList(cPropertyList* list, Input& in)
{
    std::vector<Zo::ResourceKey> keys(in.Byte() % 16);
    for (auto& k : keys)
        k = Zo::ResourceKey{in.Byte(), 0, 0};
    // Both lengths are read before any value. With the keys' own count that makes three
    // independent lengths of 0 to 15, while the records built from them must still keep their
    // three deform lists equally long.
    std::vector<float> values(in.Byte() % 16), weights(in.Byte() % 16);
    for (float& v : values)
        v = in.Float();
    for (float& w : weights)
        w = in.Float();
    cPropertyList::SetArrayKey(list, 0x047BE908u, uint32_t(keys.size()), keys.data());
    cPropertyList::SetArrayFloat(list, 0x047BE96Fu, uint32_t(values.size()), values.data());
    cPropertyList::SetArrayFloat(list, 0x0684D16Cu, uint32_t(weights.size()), weights.data());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace Skinner;
    using SkinTest::FakeRigblock;
    if (size > 8192)
        return 0;
    Input in(data, size);
    SkinTest::FakePropertyManager manager;
    // The two deform lists take the head of the input, ahead of any part's properties.
    FillDeformList(manager.Add(0xB00F0FECu, kCapabilityDeformGroup), in);
    FillDeformList(manager.Add(0x06329469u, kCapabilityDeformGroup), in);
    SetPropertyManager(&manager);

    SkinTest::FakeBuildServices services;
    services.mCapabilityIds["mouth"] = 0xB00F0FECu;
    services.mCapabilityValues[0xB00F0FECu] = kMouthCapabilityCode;
    std::vector<std::unique_ptr<FakeRigblock>> parts;
    auto add = [&parts]() -> FakeRigblock& {
        parts.push_back(std::make_unique<FakeRigblock>());
        // Taken after the push, so the part at index 0 gets instance 1. Each part lives in its own
        // heap object, which keeps references such as t0 and t1 valid while the vector grows.
        parts.back()->mFacts.mKeyInstance = uint32_t(parts.size());
        return *parts.back();
    };
    FakeRigblock& t0 = add().Flag(7);
    FakeRigblock& t1 = add().Flag(7).Under(t0);
    add().Flag(7).Under(t1);
    // Adds indices 3 and 4 for the first limb, 5 and 6 for the second. The fixed indices used
    // below depend on this order of add() calls.
    for (int side = 0; side < 2; ++side)
    {
        FakeRigblock& upper = add().Flag(11).Under(t1);
        add().Flag(11).Under(upper);
    }
    // Only the upper parts are twinned, each naming the other.
    parts[3]->mTwin[0] = parts[5].get();
    parts[5]->mTwin[0] = parts[3].get();
    add().Under(*parts[4]); // foot
    add().Under(t0).mFacts.mCapabilities = {{0xB00F0FECu, 1}}; // mouth
    FakeRigblock& weapon = add().Under(*parts[6]);
    weapon.mHandles[kHandleIdGroup] = 0x77;
    for (auto& part : parts)
    {
        FillList(part->mList, in, part->mFacts.mKeyInstance);
        part->mFacts.mScale = in.Float();
        part->mFacts.mEndOffset[1] = in.Float();
        part->mFacts.mLoadValue = int32_t(in.Byte() % 4);
        // Appends 0 to 39 entries: a byte of 45 adds codes 0 to 4. The mouth's own capability
        // stays first in its list.
        const uint8_t capabilities = in.Byte();
        for (uint8_t c = 0; c < capabilities % 40; ++c)
            part->mFacts.mCapabilities.push_back({c, c});
    }
    // Extra parts, possibly past the record limit.
    const uint32_t extra = uint32_t(in.Byte()) + (in.Byte() & 1 ? 100u : 0u);
    // The list always holds more than i parts, so the modulo never wraps and extra i hangs from
    // part i. The first extra (index 10) goes under part 0 and the eleventh under that first
    // extra, so parents always come earlier and no cycle forms.
    for (uint32_t i = 0; i < extra; ++i)
        add().Under(*parts[i % parts.size()]);
    // An ordering that may or may not be a permutation.
    if (in.Byte() & 1)
    {
        // Reversed order: ten parts give 9 down to 0.
        for (size_t i = 0; i < parts.size(); ++i)
            services.mOrder.push_back(int32_t(parts.size() - 1 - i));
        // Makes 0 appear twice and drops the last index, so the order is no longer a permutation.
        if (in.Byte() & 1)
            services.mOrder[0] = 0;
    }
    // Ranges from -1 to 254, so it can be negative or beyond the number of parts.
    services.mLeading = int32_t(in.Byte()) - 1;

    auto* skin = new cCreatureSkin();
    skin->AddRef();
    skin->SetBuildServices(&services);
    skin->SetSkinMesh(new cSkinMesh());
    std::vector<ISkinRigblock*> list;
    for (auto& p : parts)
        list.push_back(p.get());
    // Refusing the parts is an accepted outcome; the checks apply only to records that were built.
    if (skin->BuildPartRecords(list.data(), int32_t(list.size()), nullptr))
    {
        const auto& records = skin->mPartData->mRecords;
        // The last record's joint index must close the joint list: an index of 5 requires exactly
        // six joint records.
        if (records.size() > size_t(kMaxPartRecords) || skin->mJointRecords.size() != size_t(records.back().mJointIndex + 1))
            __builtin_trap();
        const auto& d = *skin->mPartData;
        for (const SkinPartRecord& r : records)
        {
            // Widened before adding so the sum cannot wrap at 32 bits. A range may end exactly at
            // the list's end: with six ids, first 4 and count 2 pass, count 3 traps. Parent and
            // twin are bounded only from above, so negative values pass.
            if (size_t(r.mDeformFirst) + r.mDeformCount > d.mDeformIds.size() ||
                d.mDeformIds.size() != d.mDeformValues.size() || d.mDeformIds.size() != d.mDeformWeights.size() ||
                size_t(r.mCapabilityFirst) + r.mCapabilityCount > d.mCapabilityCodes.size() || r.mParent >= int16_t(records.size()) ||
                r.mTwin >= int16_t(records.size()))
                __builtin_trap();
        }
        if (skin->BuildJointGraph())
        {
            for (const SkinBone& b : skin->mBones)
                if (b.mFirst < 0 || b.mSecond < 0 || size_t(b.mFirst) >= skin->mJoints.size() ||
                    size_t(b.mSecond) >= skin->mJoints.size())
                    __builtin_trap();
            std::vector<int32_t> owners;
            skin->BuildBoneOwners(owners);
            // Unlike a parent or twin, an owner may not be negative: each entry must name a real
            // record.
            for (int32_t o : owners)
                if (o < 0 || size_t(o) >= records.size())
                    __builtin_trap();
        }
        // Runs even when the joint graph was refused, since it sits outside that branch.
        skin->BuildTextureCharts();
    }
    skin->Release();
    // The manager is a local of this call, so the global pointer must be cleared before it goes
    // out of scope or the next input would start with a dangling one.
    SetPropertyManager(nullptr);
    return 0;
}
