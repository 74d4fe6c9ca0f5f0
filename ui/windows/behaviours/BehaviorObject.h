#pragma once
// The framework face of behaviour objects (events, predicates, actions, time functions and
// interpolators): layouts create them by class id and fill them through property tables.
// Plain properties are found through FieldAddress, object-valued ones are handed to
// SetObjectProperty (which keeps the interface the slot wants, with a reference, or null when
// the object lacks it); after a layout was read AfterLoad runs.
//
// Objects other than events are plain reference-counted framework objects made in framework
// memory; a new object's count is 0 and its first holder takes the first reference.
//
// Main thread only.

#include "ui/controls/framework/SerializationTypes.h"
#include "ui/controls/framework/WinObjects.h"

#include <cstddef>
#include <cstdint>

namespace OV::UI {

// Interfaces every behaviour object answers besides the framework object's.
inline constexpr uint32_t kIID_BehaviorObject = 0xAE9CB0FAu;

class IUIBehaviorFields
{
public:
    // The field of a plain property of the class (or a base), or null.
    virtual void* FieldAddress(uint32_t id) = 0;
    // Stores an object-valued property (null clears it); false for an unknown id.
    virtual bool SetObjectProperty(uint32_t id, Zo::IClassObject* object) = 0;
    // After the object's properties were read.
    virtual void AfterLoad() {}

protected:
    ~IUIBehaviorFields() = default;
};

// The accessors of behaviour property tables: plain values located through FieldAddress,
// objects stored through SetObjectProperty.
extern const Zo::AxlWin::PropertyAccessor kBehaviorFieldAccessor;
extern const Zo::AxlWin::PropertyAccessor kBehaviorObjectAccessor;
// The post-load hook of behaviour records (runs AfterLoad).
void BehaviorPostLoad(Zo::AxlWin::ISerializable* object);
// The class descriptor of a behaviour object: its fields view under the record.
void DescribeBehavior(Zo::AxlWin::ClassValueRef& out, const Zo::AxlWin::TypeRecord& record, IUIBehaviorFields* fields);

// An object property's value: the given object's interface of that id with a reference
// taken (null when the object lacks it); the slot's previous value is released.
template <typename T>
void ReplaceBehaviorSlot(T*& slot, Zo::IClassObject* object, uint32_t interfaceId)
{
    T* incoming = object ? static_cast<T*>(object->AsInterface(interfaceId)) : nullptr;
    if (incoming)
        incoming->AddRef();
    T* old = slot;
    slot = incoming;
    if (old)
        old->Release();
}

class cOVUIBehaviorObject : public Zo::AxlWin::ISerializable, public IUIBehaviorFields
{
public:
    // Framework memory, also for objects made with new.
    static void* operator new(size_t size);
    static void operator delete(void* memory);

    cOVUIBehaviorObject() = default;
    ~cOVUIBehaviorObject() override = default;
    cOVUIBehaviorObject(const cOVUIBehaviorObject&) = delete;
    cOVUIBehaviorObject& operator=(const cOVUIBehaviorObject&) = delete;

    int32_t AddRef() override { return mCount.Increment(); }
    int32_t Release() override;
    // The framework object's views; OwnInterface adds the class's own.
    void* AsInterface(uint32_t id) override;
    void GetClassDescriptor(Zo::AxlWin::ClassValueRef& out) override;

    void* FieldAddress(uint32_t) override { return nullptr; }
    bool SetObjectProperty(uint32_t, Zo::IClassObject*) override { return false; }

protected:
    virtual void* OwnInterface(uint32_t id) = 0;
    virtual const Zo::AxlWin::TypeRecord& GetRecord() = 0;

private:
    Zo::AxlWin::tRefCount<false> mCount;
};

} // namespace OV::UI
