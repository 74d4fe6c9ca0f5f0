#pragma once
// AnimationCurve and AnimationPath2D: keyed data that layouts declare and fill, (time, value)
// keys for a curve and (time, position) keys for a 2D path, kept in the order given. They
// store and hand out their keys only; nothing here evaluates them.

#include <cstdint>
#include <vector>

#include "ui/controls/framework/SerializationTypes.h"
#include "ui/controls/framework/WinObjects.h"

namespace Zo::AxlWin {

inline constexpr uint32_t kCID_AnimationCurve = 0x03852D17u;
inline constexpr uint32_t kCID_AnimationPath2D = 0x03852D14u;
inline constexpr uint32_t kIID_IAnimationCurve = 0x03852C99u;
inline constexpr uint32_t kIID_IAnimationPath2D = 0x03852CA0u;
inline constexpr uint32_t kRecordAnimationKey = 0x03853A51u;
inline constexpr uint32_t kPropAnimationKeys = 0x03850001u;
inline constexpr uint32_t kPropAnimationMode = 0x03850002u;

struct CurveKey
{
    float mTime = 0.0f;
    float mValue = 0.0f;
};
static_assert(sizeof(CurveKey) == 8);

struct PathKey
{
    float mTime = 0.0f;
    float mPosition[2] = {0.0f, 0.0f};
};
static_assert(sizeof(PathKey) == 12);

template <typename Key>
class tAnimationKeys;

template <typename Key>
struct AnimationKeyFields
{
    tAnimationKeys<Key>* mpOwner = nullptr;
    int32_t mMode = 1;
};

// The object of both classes; Key is CurveKey or PathKey.
template <typename Key>
class tAnimationKeys final : public ISerializable
{
public:
    static const TypeRecord& Record();
    static const TypeRecord& KeyRecord();

    tAnimationKeys() { mF.mpOwner = this; }

    int32_t AddRef() override { return mCount.Increment(); }
    int32_t Release() override;
    void* AsInterface(uint32_t id) override;
    void GetClassDescriptor(ClassValueRef& out) override;
    uint32_t GetClassID() override;

    uint32_t GetKeyCount() const { return uint32_t(mKeys.size()); }
    void SetMode(int32_t mode) { mF.mMode = mode; }
    int32_t GetMode() const { return mF.mMode; }
    // Copies of the keys, in the order given.
    void SetKeys(const Key* keys, uint32_t count);
    // Copies min(count, capacity) keys when out is not null; always the key count.
    uint32_t GetKeys(Key* out, uint32_t capacity) const;
    void Reserved(uint32_t, uint32_t) {}

private:
    tRefCount<false> mCount;
    AnimationKeyFields<Key> mF;
    std::vector<Key> mKeys;
};

using AnimationCurve = tAnimationKeys<CurveKey>;
using AnimationPath2D = tAnimationKeys<PathKey>;

// The factories of both (RegisterCoreClasses registers them).
bool RegisterAnimationCurve();
bool RegisterAnimationPath2D();

} // namespace Zo::AxlWin
