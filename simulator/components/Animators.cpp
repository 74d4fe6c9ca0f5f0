/*
 * Plays keyframe curves and binds them to parameters of graphics objects. A track text is parsed
 * into keys of one width, sorted by time and copied into a malloc block owned by the animator;
 * Evaluate then advances the animator's time and writes the blended values to its outputs.
 * Bindings find animators by name hash once, when the animated object is created, so animators
 * have to be created first. Both kinds live in pools behind the shared pointer gHolder, which
 * Create sets and Destroy clears; without it, the creating and finding functions return 0 or null.
 */
#include "simulator/components/Animators.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "Core/AxlKernel/text/CString.h"
#include "Core/AxlKernel/text/NumberText.h"
#include "data/descriptors/tables/LevelCameras.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numeric>

namespace OV {

namespace {

constexpr size_t kMaxNumberLength = 127;

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

void SkipBlanks(const char*& at)
{
    while (IsBlank(*at))
        ++at;
}

// The letter f lets "0.5f" through. There is no e, so "1e3" stops after the 1 and the track is
// rejected at the e.
bool IsNumberChar(char c)
{
    return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'f';
}

// Reads one number: blanks, then at most 127 number characters, then one "," when it follows.
bool ParseCurveNumber(const char*& at, float& value)
{
    SkipBlanks(at);
    char copy[kMaxNumberLength + 1];
    size_t length = 0;
    while (length < kMaxNumberLength && IsNumberChar(*at))
        copy[length++] = *at++;
    // Failing on an empty run also ends the callers' loops, since the cursor would no longer move.
    if (length == 0)
        return false;
    copy[length] = 0;
    // One comma is taken at most: in "1,,2" the second comma is met as the start of a number and
    // fails.
    if (*at == ',')
        ++at;
    value = float(Zo::StdC::Atof(copy));
    return true;
}

// Reads one key and appends it; its width, or -1.
int32_t ParseCurveKey(const char*& at, float& loopLength, std::vector<float>& keys)
{
    float time = 0.0f;
    if (!ParseCurveNumber(at, time))
        return -1;
    // Appended before the rest of the key is known to be good, so after -1 the vector may hold
    // part of a track and must not be used.
    keys.push_back(time);
    loopLength = std::max(loopLength, time);
    SkipBlanks(at);
    if (*at != '(')
    {
        float value = 0.0f;
        if (!ParseCurveNumber(at, value))
            return -1;
        keys.push_back(value);
        return 2;
    }
    ++at;
    int32_t count = 0;
    for (;;)
    {
        SkipBlanks(at);
        if (*at == ')')
        {
            ++at;
            if (*at == ',')
                ++at;
            break;
        }
        float value = 0.0f;
        // The count is tested before reading, so a fifth value rejects the key instead of widening
        // it.
        if (count == 4 || !ParseCurveNumber(at, value))
            return -1;
        keys.push_back(value);
        ++count;
    }
    // The time adds one to the width: "0 (1 0 0)" gives 4, "0 (1)" gives 2 like the bare "0 1",
    // and "0 ()" is rejected.
    return count > 0 ? 1 + count : -1;
}

struct cAnimatorHolder
{
    cObjectPoolT mAnimators;
    cObjectPoolT mAnimateds;
};

cAnimatorHolder* gHolder = nullptr;

// The keys lie outside the pool, so they must be freed before a slot is cleared. Setting the
// pointers to null makes a second call harmless; on entry mKeysBegin must be null or a malloc
// block.
void FreeKeys(cAnimator& animator)
{
    std::free(animator.mKeysBegin);
    animator.mKeysBegin = animator.mKeysEnd = animator.mKeysCapacity = nullptr;
}

// An animator that already has keys loses them first. When the allocation fails the three pointers
// stay null.
bool StoreKeys(cAnimator& animator, const std::vector<float>& keys)
{
    FreeKeys(animator);
    if (keys.empty())
        return true;
    auto* block = static_cast<float*>(std::malloc(keys.size() * sizeof(float)));
    if (!block)
        return false;
    std::memcpy(block, keys.data(), keys.size() * sizeof(float));
    animator.mKeysBegin = block;
    animator.mKeysEnd = animator.mKeysCapacity = block + keys.size();
    return true;
}

// The position is the channel number, so the order must match the kAnimatorChannel values in the
// header.
const char* const kChannelNames[8] = {"object",        "material",  "pointLight",      "spotLight",
                                      "parallelLight", "lineLight", "hemisphereLight", "graphics"};

} // namespace

int32_t ParseCurve(const char* text, float& loopLength, std::vector<float>& keys)
{
    if (!text || !*text)
        return -1;
    // Starting at 0 means that a track with no time above 0 ends with a loop length of 0, which
    // Evaluate treats as a curve that does not loop.
    loopLength = 0.0f;
    // Floats already in the vector are not part of this track and keep their place; the sort
    // covers what is appended from here on.
    const size_t first = keys.size();
    const char* at = text;
    const int32_t width = ParseCurveKey(at, loopLength, keys);
    if (width < 0)
        return -1;
    while (*at)
    {
        // The first key fixes the width: "0 1, 2 (1 0)" fails because its second key has width 3
        // and not 2.
        if (ParseCurveKey(at, loopLength, keys) != width)
            return -1;
    }
    // Sort the keys by time; the order of equal times is not fixed.
    const size_t count = (keys.size() - first) / size_t(width);
    // Key numbers are sorted rather than floats, so that each time stays with its values: times 4,
    // 0, 2 give the order 1, 2, 0.
    std::vector<size_t> order(count);
    std::iota(order.begin(), order.end(), size_t(0));
    const float* base = keys.data() + first;
    std::sort(order.begin(), order.end(),
              [base, width](size_t a, size_t b) { return base[a * size_t(width)] < base[b * size_t(width)]; });
    // Collected aside because writing straight into keys would overwrite keys that are still to be
    // copied.
    std::vector<float> sorted;
    sorted.reserve(count * size_t(width));
    for (size_t k : order)
        sorted.insert(sorted.end(), base + k * size_t(width), base + (k + 1) * size_t(width));
    std::copy(sorted.begin(), sorted.end(), keys.begin() + std::ptrdiff_t(first));
    return width;
}

int32_t AnimatorChannelOfName(const char* name)
{
    for (int32_t i = 0; name && i < 8; ++i)
        if (Zo::StdC::Stricmp(name, kChannelNames[i]) == 0)
            return i;
    return kAnimatorChannelObject;
}

namespace AnimatorSystem {

bool Create()
{
    if (gHolder)
        return false;
    auto* holder = new cAnimatorHolder;
    // gHolder is set after both pools succeed, so a failed start leaves the system absent rather
    // than half made.
    if (!holder->mAnimators.Init(sizeof(cAnimator), kAnimatorCapacity, "OV_OrvelTarn/cStaticObjectPoolT/Animators") ||
        !holder->mAnimateds.Init(sizeof(cAnimated), kAnimatedCapacity, "OV_OrvelTarn/cStaticObjectPoolT/Animateds"))
    {
        delete holder;
        return false;
    }
    gHolder = holder;
    return true;
}

void Destroy()
{
    if (!gHolder)
        return;
    // Has to come before the delete, as it walks the animator pool through gHolder to free the key
    // blocks.
    FreeAllAnimators();
    delete gHolder;
    gHolder = nullptr;
}

bool Exists()
{
    return gHolder != nullptr;
}

cObjectPoolT* GetAnimators()
{
    return gHolder ? &gHolder->mAnimators : nullptr;
}

cObjectPoolT* GetAnimateds()
{
    return gHolder ? &gHolder->mAnimateds : nullptr;
}

uint32_t CreateAnimator(const cAnimatorData* data)
{
    if (!gHolder || !data)
        return 0;
    const uint32_t handle = gHolder->mAnimators.Alloc();
    auto* animator = static_cast<cAnimator*>(gHolder->mAnimators.Find(handle));
    if (!animator)
        return 0;
    const char* name = data->mAnimator_name.Get();
    animator->mNameHash = name ? Zo::StdC::FNV1HashString8NoCase(name) : 0;
    std::vector<float> keys;
    float loopLength = 0.0f;
    const int32_t width = ParseCurve(data->mTrack.Get(), loopLength, keys);
    // A bad track still yields a valid handle. The animator is marked with kBadWidth, which
    // Evaluate refuses as being above 5.
    if (width < 0 || !StoreKeys(*animator, keys))
    {
        FreeKeys(*animator);
        animator->mWidth = cAnimator::kBadWidth;
        animator->mLoopLength = 0.0f;
    }
    else
    {
        animator->mWidth = uint32_t(width);
        animator->mLoopLength = loopLength;
    }
    // The delay is a negative start time and runs down at the playing rate: delay 1 with rate 2
    // reaches 0 after half a second.
    animator->mTime = -data->mDelay;
    animator->mRate = data->mRate;
    return handle;
}

cAnimator* FindAnimator(uint32_t handle)
{
    return gHolder ? static_cast<cAnimator*>(gHolder->mAnimators.Find(handle)) : nullptr;
}

uint32_t FindAnimatorByName(const char* name)
{
    if (!gHolder || !name)
        return 0;
    const uint32_t hash = Zo::StdC::FNV1HashString8NoCase(name);
    int32_t index = 0;
    while (auto* animator = static_cast<cAnimator*>(gHolder->mAnimators.Next(index)))
        if (animator->mNameHash == hash)
            return animator->mHandle;
    return 0;
}

void FreeAllAnimators()
{
    if (!gHolder)
        return;
    int32_t index = 0;
    // The keys go first, because after Clear the walk could no longer find the blocks to free.
    while (auto* animator = static_cast<cAnimator*>(gHolder->mAnimators.Next(index)))
        FreeKeys(*animator);
    gHolder->mAnimators.Clear();
}

// "Fade pointLight.radius" becomes animator "Fade", channel 2 and parameter "radius". The
// binding's pointers point into the object's own mText, so they last as long as its slot. Pairs
// after the fourth are ignored.
uint32_t CreateAnimated(const char* bindingText, void* graphicsObject)
{
    if (!gHolder || !bindingText)
        return 0;
    const uint32_t handle = gHolder->mAnimateds.Alloc();
    auto* animated = static_cast<cAnimated*>(gHolder->mAnimateds.Find(handle));
    if (!animated)
        return 0;
    std::strncpy(animated->mText, bindingText, cAnimated::kTextCapacity - 1);
    // strncpy writes no terminator when the text fills its limit; longer texts are cut to 255
    // characters.
    animated->mText[cAnimated::kTextCapacity - 1] = 0;
    animated->mGraphicsObject = graphicsObject;
    // Cut the copy into tokens in place, with the caller's own cursor: no process-wide state.
    char* cursor = nullptr;
    char* token = strtok_r(animated->mText, ", ", &cursor);
    for (cAnimatedBinding& binding : animated->mBindings)
    {
        char* name = token;
        char* target = name ? strtok_r(nullptr, ", ", &cursor) : nullptr;
        if (!name || !target)
        {
            // Clearing this entry gives it handle 0, the end mark. Entries after it are not
            // touched, so readers must stop here.
            binding = cAnimatedBinding{};
            break;
        }
        binding.mAnimatorName = name;
        binding.mAnimatorHandle = FindAnimatorByName(name);
        binding.mTarget = target;
        // Cutting at the first dot shortens mTarget to the channel name and leaves the rest,
        // further dots included, as the parameter.
        if (char* dot = std::strchr(target, '.'))
        {
            *dot = 0;
            binding.mChannel = AnimatorChannelOfName(target);
            binding.mParameter = dot + 1;
        }
        else
        {
            binding.mChannel = kAnimatorChannelObject;
            binding.mParameter = target;
        }
        binding.mParameterHash = Zo::StdC::FNV1HashString8NoCase(binding.mParameter);
        token = strtok_r(nullptr, ", ", &cursor);
    }
    return handle;
}

cAnimated* FindAnimated(uint32_t handle)
{
    return gHolder ? static_cast<cAnimated*>(gHolder->mAnimateds.Find(handle)) : nullptr;
}

void FreeAnimated(uint32_t handle)
{
    if (gHolder)
        gHolder->mAnimateds.Free(handle);
}

bool Evaluate(cAnimator& animator, float frameSeconds)
{
    const uint32_t width = animator.mWidth;
    // This also keeps the division below from a width of 0 and turns away kBadWidth.
    if (width < 2 || width > 5 || !animator.mKeysBegin)
        return false;
    const size_t keyCount = size_t(animator.mKeysEnd - animator.mKeysBegin) / width;
    if (keyCount == 0)
        return false;
    animator.mTime += animator.mRate * frameSeconds;
    const float* keys = animator.mKeysBegin;
    const uint32_t values = width - 1;
    auto take = [&](const float* key) {
        for (uint32_t i = 0; i < values; ++i)
            animator.mOutputs[i] = key[1 + i];
    };
    const float* last = keys + (keyCount - 1) * width;
    // A single key has no neighbour to blend with, so it holds at whatever time.
    if (animator.mTime < 0.0f || keyCount == 1)
    {
        take(keys);
        return true;
    }
    // A loop that does not run (a period not above 0) holds at the last key.
    if (!(animator.mLoopLength > 0.0f))
    {
        // Returning here also keeps a period of 0 away from fmod, which would give NaN.
        take(last);
        return true;
    }
    // Spans are widened by 2^-16 so that keys at one time never divide by zero.
    constexpr float kSpanGuard = 1.0f / 65536.0f;
    // With keys at 2 and 4 and t = 3, f is 1 / (2 + 2^-16), about 0.499996, so a blend falls very
    // slightly short of the exact value.
    auto blend = [&](const float* a, float aTime, const float* b, float bTime, float t) {
        const float f = (t - aTime) / (bTime - aTime + kSpanGuard);
        for (uint32_t i = 0; i < values; ++i)
            animator.mOutputs[i] = a[1 + i] + (b[1 + i] - a[1 + i]) * f;
    };
    // The time is not negative here, so the result lies from 0 up to but not including the loop
    // length: time 9 in a loop of 4 gives 1.
    const float t = std::fmod(animator.mTime, animator.mLoopLength);
    // With keys at 1 and 3 and t = 0.5, the outputs are about halfway from the last key's values
    // to the first key's. Past this branch keys[0] <= t holds, which the search below relies on.
    if (t < keys[0])
    {
        // Before a first key later than 0: from a key at time 0 with the last key's values.
        blend(last, 0.0f, keys, keys[0], t);
        return true;
    }
    // The last key at or before t, by binary search; past the last key its values hold.
    size_t lo = 0, hi = keyCount - 1;
    while (lo < hi)
    {
        // Rounding up is needed for the loop to end: with lo = 0 and hi = 1 it tests key 1, while
        // rounding down would test key 0 and leave lo where it was.
        const size_t mid = (lo + hi + 1) / 2;
        if (keys[mid * width] <= t)
            lo = mid;
        else
            hi = mid - 1;
    }
    if (lo + 1 < keyCount)
    {
        const float* a = keys + lo * width;
        const float* b = a + width;
        blend(a, a[0], b, b[0], t);
        return true;
    }
    take(last);
    return true;
}

} // namespace AnimatorSystem

} // namespace OV
