/*
 * Connects the framework's property tables to behaviour objects. A descriptor publishes an
 * object's IUIBehaviorFields view, the accessors cast that address back to read or store
 * properties, and the post-load hook then lets the object finish its setup. Memory and interface
 * lookup for reference-counted behaviour objects are handled here too.
 */
#include "ui/windows/behaviours/BehaviorObject.h"

#include <new>

namespace OV::UI {

using namespace Zo::AxlWin;

namespace {

bool LocateField(ValueRef& out, const ValueRef& object, const PropertyDescriptor& descriptor, LayoutDeserializer*)
{
    auto* fields = static_cast<IUIBehaviorFields*>(object.mpAddress);
    if (!fields)
        return false;
    out = {BuiltInTypeRecord(descriptor.TypeCode()), fields->FieldAddress(descriptor.mId), descriptor.mCount};
    return out.mpType != nullptr && out.mpAddress != nullptr;
}

bool SetObject(const ValueRef& object, const ValueRef& value, const PropertyDescriptor& descriptor,
               LayoutDeserializer*)
{
    auto* fields = static_cast<IUIBehaviorFields*>(object.mpAddress);
    if (!fields)
        return false;
    auto* objects = static_cast<Zo::IClassObject* const*>(value.mpAddress);
    // Only the first element is used; an empty value passes null, which clears the slot.
    return fields->SetObjectProperty(descriptor.mId, objects && value.mCount ? objects[0] : nullptr);
}

} // namespace

const PropertyAccessor kBehaviorFieldAccessor{nullptr, nullptr, &LocateField};
const PropertyAccessor kBehaviorObjectAccessor{&SetObject, nullptr, &LocateField};

void BehaviorPostLoad(ISerializable* object)
{
    if (auto* fields = dynamic_cast<IUIBehaviorFields*>(object))
        fields->AfterLoad();
}

void DescribeBehavior(ClassValueRef& out, const TypeRecord& record, IUIBehaviorFields* fields)
{
    out.mpType = &record;
    // Must be the IUIBehaviorFields pointer itself: the accessors cast this untyped address
    // straight back, so another base's address would break their virtual calls.
    out.mpAddress = fields;
    out.mCount = 1;
    out.mClassId = record.mClassId;
}

void* cOVUIBehaviorObject::operator new(size_t size)
{
    void* memory = Allocate(size, alignof(std::max_align_t), "AxlWin/Behavior", GetAllocator());
    // A throwing operator new must not return null, or the constructor would run on it.
    if (!memory)
        throw std::bad_alloc();
    return memory;
}

void cOVUIBehaviorObject::operator delete(void* memory)
{
    Free(memory);
}

int32_t cOVUIBehaviorObject::Release()
{
    return ReleaseReference(mCount, [this] { delete this; });
}

void* cOVUIBehaviorObject::AsInterface(uint32_t id)
{
    // All three ids yield the ISerializable view, so don't cast the result to IUIBehaviorFields.
    if (id == kIID_RefCounted || id == kIID_ISerializable || id == kIID_BehaviorObject)
        return static_cast<ISerializable*>(this);
    return OwnInterface(id);
}

void cOVUIBehaviorObject::GetClassDescriptor(ClassValueRef& out)
{
    DescribeBehavior(out, GetRecord(), this);
    out.mClassId = GetClassID();
}

} // namespace OV::UI
