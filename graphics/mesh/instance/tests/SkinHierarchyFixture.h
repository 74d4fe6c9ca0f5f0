#pragma once
// A model arena's skinned part for tests: the 0x7000C record, its interpolator bound to an
// animation holding one constant pose per bone, the records that name its arrays and the
// arrays (hierarchy words, inverse bind matrices, an optional channel set and the
// palette), each an arena object of its own, so that the arena's bounds checks see them
// and the arena can be written as an image.

#include "InstanceTestSupport.h"

#include "platform/src/animation/Interpolator.h"
#include "platform/src/animation/SkeletonEvaluator.h"
#include "platform/tests/AnimationTestData.h"

namespace instance_test {

struct SkinPartShape
{
    std::vector<uint32_t> animationIds;      // the animation's channel ids (one per bone)
    std::vector<uint32_t> codes;             // hierarchy words
    std::vector<tz::anim::Matrix4> inverseBind;
    std::vector<TestKey> pose;               // per bone; the key's time is ignored
    std::vector<uint32_t> channelSet;        // ids of the interpolator's channel set, or none
    bool bind = true;                        // interpolator bound to the animation
    bool arraysInArena = true;               // hierarchy words and bind matrices as objects
};

struct SkinPart
{
    tz::anim::SkeletonToPalette* record = nullptr;
    tz::anim::Animation* animation = nullptr;
    std::vector<ArenaObject> objects; // the record last
};

// Arrays of plain words: an object type without callbacks.
inline constexpr uint32_t kRawArrayType = 0x7A001;

inline tz::anim::Matrix4 TranslationMatrix(float x, float y, float z)
{
    tz::anim::Matrix4 m = tz::anim::Matrix4::Identity();
    m.r[3] = tz::collision::V4(x, y, z, 1);
    return m;
}

inline SkinPart MakeSkinPart(TestArena& memory, const SkinPartShape& shape)
{
    using namespace tz::anim;
    SkinPart out;
    const auto n = uint32_t(shape.codes.size());
    std::vector<std::vector<TestKey>> keys;
    for (TestKey key : shape.pose) {
        TestKey late = key;
        key.time = 0;
        late.time = 1;
        keys.push_back({key, late});
    }
    out.animation = memory.MakeAnimation(shape.animationIds, keys, 1);
    const uint32_t layout = MakeLayout(1, 3);
    const bool withMap = !shape.channelSet.empty();
    Interpolator* interpolator =
        Interpolator::Init(memory.Take(Interpolator::GetStorageSize(n, layout, withMap, false)), n, layout, withMap, false);
    EXPECT_EQ(interpolator->SetScheme(kGenericScheme), 1);
    uint32_t* set = nullptr;
    if (withMap) {
        set = static_cast<uint32_t*>(memory.Take(8 + 4 * shape.channelSet.size()));
        set[0] = 0;
        set[1] = uint32_t(shape.channelSet.size());
        std::copy(shape.channelSet.begin(), shape.channelSet.end(), set + 2);
        EXPECT_TRUE(interpolator->SetChannelSet(set));
    }
    if (shape.bind) {
        EXPECT_EQ(interpolator->Bind(out.animation), 1);
    }
    auto* flagWords = static_cast<uint32_t*>(memory.Take(4 * n));
    std::copy(shape.codes.begin(), shape.codes.end(), flagWords);
    auto* offsets = static_cast<tz::anim::Matrix4*>(memory.Take(n * sizeof(tz::anim::Matrix4)));
    std::copy(shape.inverseBind.begin(), shape.inverseBind.end(), offsets);
    auto* palette = static_cast<float*>(memory.Take(48 * n));
    auto* flagRecord = static_cast<PointerRecord*>(memory.Take(4));
    auto* offsetRecord = static_cast<PointerRecord*>(memory.Take(4));
    auto* outputRecord = static_cast<PointerRecord*>(memory.Take(4));
    EXPECT_TRUE(flagRecord->target.Set(flagWords) && offsetRecord->target.Set(offsets) &&
                outputRecord->target.Set(palette));
    out.record = static_cast<SkeletonToPalette*>(memory.Take(sizeof(SkeletonToPalette)));
    EXPECT_TRUE(out.record->interpolator.Set(interpolator) && out.record->output.Set(outputRecord) &&
                out.record->flags.Set(flagRecord) && out.record->offsets.Set(offsetRecord));
    out.record->evaluate = kEvaluatePalette;
    // In writing order: what a record links to comes before it.
    out.objects = {{kAnimationTypeId, out.animation, out.animation->size}};
    if (set)
        out.objects.push_back({kRawArrayType, set, uint32_t(8 + 4 * shape.channelSet.size())});
    out.objects.push_back({kRawArrayType, palette, 48 * n});
    if (shape.arraysInArena) {
        out.objects.push_back({kRawArrayType, flagWords, 4 * n});
        out.objects.push_back({kRawArrayType, offsets, uint32_t(n * sizeof(tz::anim::Matrix4))});
    }
    out.objects.push_back({kInterpolatorTypeId, interpolator, interpolator->StorageSize()});
    out.objects.push_back({kPointerRecordTypeId, outputRecord, 4});
    out.objects.push_back({kPointerRecordTypeId, flagRecord, 4});
    out.objects.push_back({kPointerRecordTypeId, offsetRecord, 4});
    out.objects.push_back({kSkeletonToPaletteTypeId, out.record, sizeof(SkeletonToPalette)});
    return out;
}

} // namespace instance_test
