#pragma once
// An interpolator plays one animation: it keeps the current time, a pair of keyframes per
// channel around that time and an output block per channel, computed with the
// animation's keyframe scheme. The blending variant cross-fades from the output it had
// into a newly bound animation. The record is a stored form laid out in caller storage:
// internal links are offsets from the interpolator, the animation and the channel set
// are signed offsets from their slots, keys are offsets from the animation, and the
// operation table, scheme functions and blender are held as codes.

#include "platform/src/animation/SelfOffset.h"
#include "Core/AxlKernel/memory/tRelativePointer.h"

#include <cstddef>
#include <cstdint>

namespace tz::core {
struct ArenaContext;
}

namespace tz::anim {

struct Animation;
class Interpolator;

inline constexpr uint32_t kInterpolatorTypeId = 0x70004;
inline constexpr uint32_t kPlainInterpolator = 1;
inline constexpr uint32_t kBlendingInterpolator = 2;

struct KeyPair
{
    uint32_t earlier; // offsets from the animation to the keyframes' values
    uint32_t later;
};

struct ChannelMap
{
    tSelfOffset<const uint32_t> channelSet; // list {object id, count, ids...}, or null
    uint32_t mapped;
    Zo::tRelativePointer<int32_t> row; // from the interpolator
};
static_assert(sizeof(ChannelMap) == 12);

// The operation table of a variant, in slot order.
struct InterpolatorOps
{
    void (*Advance)(Interpolator*, float dt);
    void (*StepBack)(Interpolator*, float dt);
    void (*SetTime)(Interpolator*, float t);
    void (*Update)(Interpolator*);
    float (*GetRateUnit)(const Interpolator*);
    void (*SetRate)(Interpolator*, float r);
    void (*SetLayout)(Interpolator*, uint32_t code);
    uint32_t (*GetStorageSize)(const Interpolator*);
    Animation* (*GetAnimation)(const Interpolator*);
    void (*NoEffect)(Interpolator*);
    int (*MapChannels)(Interpolator*);
};

class Interpolator
{
public:
    // Bytes for count channels of layout (0 when too large).
    static uint32_t GetStorageSize(uint32_t count, uint32_t layout, bool withMap, bool blending);
    // Lays an interpolator out in storage (16-aligned); null for null or misaligned
    // storage or a size that does not fit 32 bits.
    static Interpolator* Init(void* storage, uint32_t count, uint32_t layout, bool withMap, bool blending);

    // 0 when the scheme is unknown, else stores it and returns 1.
    int SetScheme(uint32_t id);
    // Binds animation at time 0 with every channel's first two keyframes. 0 (nothing
    // bound) without a scheme, for a null animation or one too far for the slot.
    int Bind(Animation* animation);
    // Saves the current output (when valid) for a cross-fade of duration, then binds.
    int BeginBlend(Animation* animation, float duration);
    // The channel-id list whose ids the map matches against the animation's (map only).
    bool SetChannelSet(const uint32_t* list);
    // That list, or null without a map or a list.
    const uint32_t* ChannelSet() const;

    // The operations (through the variant's table).
    void Advance(float dt) { Ops()->Advance(this, dt); }
    void StepBack(float dt) { Ops()->StepBack(this, dt); }
    void SetTime(float t) { Ops()->SetTime(this, t); }
    void Update() { Ops()->Update(this); }
    float GetRateUnit() const { return Ops()->GetRateUnit(this); }
    void SetRate(float r) { Ops()->SetRate(this, r); }
    void SetLayout(uint32_t code) { Ops()->SetLayout(this, code); }
    uint32_t StorageSize() const { return Ops()->GetStorageSize(this); }
    Animation* GetAnimation() const { return Ops()->GetAnimation(this); }
    int MapChannels() { return Ops()->MapChannels(this); }
    const InterpolatorOps* Ops() const;

    float* Output(uint32_t i);
    const float* Output(uint32_t i) const;
    uint8_t* OutputBlocks() { return mOutput.Get(this); }
    const int32_t* MapRow() const;
    bool IsMapped() const;
    float Time() const { return mTime; }
    float Rate() const { return mRate; }
    float BlendTime() const { return mBlendTime; }
    bool IsValid() const { return mValid != 0; }
    uint32_t Count() const { return mCount; }
    uint32_t Stride() const { return mStride; }
    uint32_t Layout() const { return mLayout; }
    uint32_t Scheme() const { return mScheme; }
    bool IsBlending() const { return mOperations == kBlendingInterpolator; }
    const KeyPair* Keys() const { return mKeys.Get(this); }

    // Relocation of type 0x70004: the animation and channel-set links become arena
    // references in an image and are resolved again on load; the rest is checked.
    static tz::core::ArenaContext* Unfix(void* object, tz::core::ArenaContext* context);
    static void Refix(void* object, uint32_t baseOffset, tz::core::ArenaContext* context);
    static int Fixup(void* object, tz::core::ArenaContext* context);

private:
    friend struct InterpolatorImpl;

    Zo::tRelativePointer<ChannelMap> mMap;   // 0
    uint32_t mOperations;                    // 4
    Zo::tRelativePointer<uint8_t> mOutput;   // 8
    uint32_t mLayout;                        // 12
    uint32_t mStride;                        // 16
    uint32_t mCount;                         // 20
    uint32_t mValid;                         // 24
    tSelfOffset<Animation> mAnimation;       // 28
    float mTime;                             // 32
    float mRate;                             // 36
    Zo::tRelativePointer<KeyPair> mKeys;     // 40
    uint32_t mInterpolate;                   // 44: scheme whose Interpolate runs (0 none)
    uint32_t mKeySize;                       // 48: scheme whose GetKeyFrameSize runs
    uint32_t mScheme;                        // 52
    uint32_t mBlend;                         // 56: 1 = InterpolateValues
    Zo::tRelativePointer<uint8_t> mSaved;    // 60
    Zo::tRelativePointer<uint8_t> mScratch;  // 64
    float mBlendTime;                        // 68
};

inline constexpr uint32_t kPlainInterpolatorHeader = 56;
inline constexpr uint32_t kBlendingInterpolatorHeader = 72;

} // namespace tz::anim
