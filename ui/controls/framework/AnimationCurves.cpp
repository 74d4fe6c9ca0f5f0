#include "ui/controls/framework/AnimationCurves.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <iterator>

#include "Core/AxlKernel/memory/ICoreAllocator.h"
#include "ui/controls/framework/WinClassFactory.h"

namespace Zo::AxlWin {

namespace {

const PropertyDescriptor kCurveKeyMembers[] = {
    {"Time", nullptr, 1, kTypeFloat, offsetof(CurveKey, mTime), 1},
    {"Value", nullptr, 2, kTypeFloat, offsetof(CurveKey, mValue), 1},
};
const TypeRecord kCurveKeyRecord{kRecordStruct, kRecordAnimationKey, sizeof(CurveKey), kCurveKeyMembers,
                                 uint32_t(std::size(kCurveKeyMembers)), nullptr, nullptr, nullptr};

const PropertyDescriptor kPathKeyMembers[] = {
    {"Time", nullptr, 1, kTypeFloat, offsetof(PathKey, mTime), 1},
    {"Position", nullptr, 2, kTypePointF, offsetof(PathKey, mPosition), 1},
};
const TypeRecord kPathKeyRecord{kRecordStruct, kRecordAnimationKey, sizeof(PathKey), kPathKeyMembers,
                                uint32_t(std::size(kPathKeyMembers)), nullptr, nullptr, nullptr};

template <typename Key>
tAnimationKeys<Key>* OwnerOf(const ValueRef& object)
{
    return object.mpAddress ? static_cast<AnimationKeyFields<Key>*>(object.mpAddress)->mpOwner : nullptr;
}

template <typename Key>
bool SetKeysProperty(const ValueRef& object, const ValueRef& value, const PropertyDescriptor&, LayoutDeserializer*)
{
    tAnimationKeys<Key>* owner = OwnerOf<Key>(object);
    if (!owner || (value.mCount && !value.mpAddress))
        return false;
    owner->SetKeys(static_cast<const Key*>(value.mpAddress), value.mCount);
    return true;
}

template <typename Key>
bool GetKeysProperty(ValueRef& out, const ValueRef& object, const PropertyDescriptor&, ICoreAllocator* allocator)
{
    tAnimationKeys<Key>* owner = OwnerOf<Key>(object);
    if (!owner)
        return false;
    const uint32_t count = owner->GetKeyCount();
    if (count == 0)
    {
        out = {&tAnimationKeys<Key>::KeyRecord(), nullptr, 0};
        return true;
    }
    void* memory = allocator ? allocator->Alloc(sizeof(Key) * count, "AxlWin/AnimationKeys", 0, 4, 0) : nullptr;
    if (!memory)
        return false;
    owner->GetKeys(static_cast<Key*>(memory), count);
    out = {&tAnimationKeys<Key>::KeyRecord(), memory, count};
    return true;
}

template <typename Key>
bool LocateKeys(ValueRef& out, const ValueRef& object, const PropertyDescriptor& descriptor, LayoutDeserializer*)
{
    out = {&tAnimationKeys<Key>::KeyRecord(), static_cast<char*>(object.mpAddress) + descriptor.mOffset,
           descriptor.mCount};
    return true;
}

bool AnswerTrue(ISerializable*, void*)
{
    return true;
}

template <typename Key>
struct Tables
{
    static inline const PropertyAccessor kAccessor{&SetKeysProperty<Key>, &GetKeysProperty<Key>, &LocateKeys<Key>};
    static inline const PropertyDescriptor kProperties[] = {
        {"Keys", &kAccessor, kPropAnimationKeys, uint16_t(kTypeStruct | kTypeVariableCount), 0, 1},
        {"Mode", nullptr, kPropAnimationMode, kTypeInt32, offsetof(AnimationKeyFields<Key>, mMode), 1},
    };
};

const TypeRecord kCurveRecord{kRecordClass, kCID_AnimationCurve, sizeof(AnimationKeyFields<CurveKey>),
                              Tables<CurveKey>::kProperties, 2, &AnswerTrue, &AnswerTrue, nullptr};
const TypeRecord kPathRecord{kRecordClass, kCID_AnimationPath2D, sizeof(AnimationKeyFields<PathKey>),
                             Tables<PathKey>::kProperties, 2, &AnswerTrue, &AnswerTrue, nullptr};

IClassObject* CreateCurve(ICoreAllocator* allocator)
{
    return NewAllocated<AnimationCurve>("AxlWin/Zo::AxlWin::AnimationCurve", allocator);
}

IClassObject* CreatePath(ICoreAllocator* allocator)
{
    return NewAllocated<AnimationPath2D>("AxlWin/Zo::AxlWin::AnimationPath2D", allocator);
}

cWinClassFactory gCurveFactory(kCID_AnimationCurve, "AnimationCurve", &CreateCurve);
cWinClassFactory gPathFactory(kCID_AnimationPath2D, "AnimationPath2D", &CreatePath);

} // namespace

bool RegisterAnimationCurve()
{
    return RegisterWinFactory(gCurveFactory);
}

bool RegisterAnimationPath2D()
{
    return RegisterWinFactory(gPathFactory);
}

template <>
const TypeRecord& AnimationCurve::Record()
{
    return kCurveRecord;
}
template <>
const TypeRecord& AnimationPath2D::Record()
{
    return kPathRecord;
}
template <>
const TypeRecord& AnimationCurve::KeyRecord()
{
    return kCurveKeyRecord;
}
template <>
const TypeRecord& AnimationPath2D::KeyRecord()
{
    return kPathKeyRecord;
}
template <>
uint32_t AnimationCurve::GetClassID()
{
    return kCID_AnimationCurve;
}
template <>
uint32_t AnimationPath2D::GetClassID()
{
    return kCID_AnimationPath2D;
}

template <typename Key>
int32_t tAnimationKeys<Key>::Release()
{
    return ReleaseReference(mCount, [this] { DestroyAllocated(this); });
}

template <typename Key>
void* tAnimationKeys<Key>::AsInterface(uint32_t id)
{
    const uint32_t own = GetClassID() == kCID_AnimationCurve ? kIID_IAnimationCurve : kIID_IAnimationPath2D;
    return id == own || id == kIID_RefCounted || id == kIID_ISerializable ? this : nullptr;
}

template <typename Key>
void tAnimationKeys<Key>::GetClassDescriptor(ClassValueRef& out)
{
    out.mpType = &Record();
    out.mpAddress = &mF;
    out.mCount = 1;
    out.mClassId = GetClassID();
}

template <typename Key>
void tAnimationKeys<Key>::SetKeys(const Key* keys, uint32_t count)
{
    if (!keys)
        count = 0;
    mKeys.assign(keys, keys + count);
}

template <typename Key>
uint32_t tAnimationKeys<Key>::GetKeys(Key* out, uint32_t capacity) const
{
    if (out)
        std::copy_n(mKeys.begin(), std::min<size_t>(capacity, mKeys.size()), out);
    return uint32_t(mKeys.size());
}

template class tAnimationKeys<CurveKey>;
template class tAnimationKeys<PathKey>;

} // namespace Zo::AxlWin
