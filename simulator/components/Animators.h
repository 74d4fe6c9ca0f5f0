#pragma once
// Level-placed keyframe animation of rendering parameters.
//
// An animator is a named curve (a cAnimatorData of a level marker): keys of a time and one to
// four values, all of one width, played at `rate` after `delay` seconds and looped over the
// largest key time. An animated object binds up to four animators by name to parameters of
// one graphics object. The animator system holds both, in two process-wide pools.
//
// Track text: keys of a number (the time) followed by one number or by "(" one to four
// numbers ")"; spaces, tabs and single commas separate them: "0 1, 2 0.5, 4 1" or
// "0 (1 0 0), 2 (0 1 0)". A number is a run of at most 127 of the characters 0-9 + - . f.
// Binding text: tokens apart by commas or spaces, in pairs of an animator name and a target;
// a target is a channel name, "." and a parameter ("pointLight.radius"), or a bare parameter
// (channel 0).

#include "app/kernel/ObjectPool.h"

#include <cstdint>
#include <vector>

namespace OV {

struct cAnimatorData;

// Channels of a binding's target.
enum : int32_t
{
    kAnimatorChannelObject = 0,
    kAnimatorChannelMaterial = 1,
    kAnimatorChannelPointLight = 2,
    kAnimatorChannelSpotLight = 3,
    kAnimatorChannelParallelLight = 4,
    kAnimatorChannelLineLight = 5,
    kAnimatorChannelHemisphereLight = 6,
    kAnimatorChannelGraphics = 7,
};

struct cAnimator
{
    static constexpr uint32_t kBadWidth = 0xFFFFFFFFu;

    uint32_t mHandle;
    float mRate;
    uint32_t mNameHash;
    float mTime;
    float* mKeysBegin; // key after key, mWidth floats each: the time, then the values
    float* mKeysEnd;
    float* mKeysCapacity;
    uint32_t mWidth;   // 2 to 5, or kBadWidth when the track did not parse
    float mLoopLength;
    float mOutputs[4];
};

struct cAnimatedBinding
{
    const char* mAnimatorName;
    const char* mTarget;
    const char* mParameter;
    uint32_t mAnimatorHandle; // 0 ends the list
    int32_t mChannel;
    uint32_t mParameterHash;
};

struct cAnimated
{
    static constexpr uint32_t kTextCapacity = 256;
    static constexpr uint32_t kMaxBindings = 4;

    uint32_t mHandle;
    char mText[kTextCapacity];
    void* mGraphicsObject;
    cAnimatedBinding mBindings[kMaxBindings];
};

// The width of the parsed track (keys appended to keys, loop length the largest key time), or
// -1 when the text is null, empty or malformed.
int32_t ParseCurve(const char* text, float& loopLength, std::vector<float>& keys);
// The channel of a channel name (any case); 0 for names not in the table.
int32_t AnimatorChannelOfName(const char* name);

namespace AnimatorSystem {

inline constexpr uint32_t kAnimatorCapacity = 256;
inline constexpr uint32_t kAnimatedCapacity = 8192;

// Makes the holder and both pools; false when it exists already or an allocation failed.
bool Create();
void Destroy();
bool Exists();
cObjectPoolT* GetAnimators();
cObjectPoolT* GetAnimateds();

// A handle, or 0 when there is no system, no data or the pool is full. A track that does not
// parse leaves an animator without usable keys.
uint32_t CreateAnimator(const cAnimatorData* data);
cAnimator* FindAnimator(uint32_t handle);
// The first animator in pool order whose name hash is the lower-case FNV-1 hash of name, or 0.
uint32_t FindAnimatorByName(const char* name);
void FreeAllAnimators();

// A handle, or 0 for a null text or a full pool.
uint32_t CreateAnimated(const char* bindingText, void* graphicsObject);
cAnimated* FindAnimated(uint32_t handle);
void FreeAnimated(uint32_t handle);

// Advances an animator by frameSeconds and writes its current values: time += rate x frame;
// while the time is negative, or with a single key, the first key's values; with a loop length
// not above 0 the last key's values; otherwise the values interpolated linearly at the time
// wrapped by the loop length, by (t - t0) / (t1 - t0 + 2^-16), before a first key later than 0
// from a key at time 0 with the last key's values, past the last key its values. An animator
// whose track did not parse is left alone (false).
bool Evaluate(cAnimator& animator, float frameSeconds);

} // namespace AnimatorSystem

} // namespace OV
