/*
 * Describes a test widget to the layout loader through static tables and supplies the graph and
 * provider such a load talks to. A descriptor with no accessor names a field by its offset in the
 * structure its record describes, while one with an accessor may go through a setter or a locator.
 * Setters receive only the address of the fields and reach the widget through mpOwner. The graph
 * takes a reference to what it is given, and the provider logs each offered key before judging it.
 */
#include "ui/controls/framework/testing/LayoutFakes.h"

#include <algorithm>
#include <cstring>

namespace Zo::AxlWin::Testing {

namespace {

bool LocateBase(ValueRef& out, const ValueRef& object, const PropertyDescriptor&, LayoutDeserializer*);

const PropertyDescriptor kBaseProperties[] = {
    {nullptr, nullptr, kPropBaseValue, kTypeInt32, offsetof(WidgetBase, mBaseValue), 1},
};
const TypeRecord kBaseRecord{kRecordClass, 0x4E7E0000u, sizeof(WidgetBase), kBaseProperties, 1, nullptr, nullptr,
                             nullptr};
const PropertyAccessor kBaseAccessor{nullptr, nullptr, &LocateBase};

// Narrows the widget's fields to their mBase part, so the offsets in kBaseProperties can count
// from WidgetBase and stay right even if mBase moves.
bool LocateBase(ValueRef& out, const ValueRef& object, const PropertyDescriptor&, LayoutDeserializer*)
{
    out = {&kBaseRecord, static_cast<char*>(object.mpAddress) + offsetof(WidgetFields, mBase), 1};
    return true;
}

const PropertyDescriptor kPointProperties[] = {
    {nullptr, nullptr, kPropPointX, kTypeInt32, offsetof(WidgetPoint, mX), 1},
    {nullptr, nullptr, kPropPointY, kTypeInt32, offsetof(WidgetPoint, mY), 1},
    {nullptr, nullptr, kPropPointRef, kTypeObject, offsetof(WidgetPoint, mpRef), 1},
};
const TypeRecord kPointRecord{kRecordStruct, 0x4E7E00FFu, sizeof(WidgetPoint), kPointProperties, 3,
                              nullptr,       nullptr,     nullptr};
const StructAccessor kPointAccessor = MakeStructAccessor(&kPointRecord);

// The variable-count values (at most four): copied into the widget's vector.
bool SetVariable(const ValueRef& object, const ValueRef& value, const PropertyDescriptor&, LayoutDeserializer*)
{
    // Five or more values are refused before anything is touched, so the vector keeps its former
    // contents.
    if (value.mCount > 4)
        return false;
    auto* fields = static_cast<WidgetFields*>(object.mpAddress);
    cTestWidget* widget = fields->mpOwner;
    const auto* values = static_cast<const int32_t*>(value.mpAddress);
    widget->mVariable.assign(values, values + value.mCount);
    return true;
}
const PropertyAccessor kVariableAccessor{&SetVariable, nullptr, nullptr};

// The point given to the setter: its x and a reference of the widget's own to its object.
bool SetPoint(const ValueRef& object, const ValueRef& value, const PropertyDescriptor&, LayoutDeserializer*)
{
    cTestWidget* widget = static_cast<WidgetFields*>(object.mpAddress)->mpOwner;
    if (value.mCount != 1 || !value.mpAddress)
        return false;
    const auto* point = static_cast<const WidgetPoint*>(value.mpAddress);
    widget->mSetPointX = point->mX;
    if (point->mpRef)
        point->mpRef->AddRef();
    // The new reference is taken first: if the same object is set again, its count goes up and
    // then down and does not reach zero in between.
    if (widget->mpSetPointRef)
        widget->mpSetPointRef->Release();
    widget->mpSetPointRef = point->mpRef;
    return true;
}
bool LocatePointRecord(ValueRef& out, const ValueRef&, const PropertyDescriptor& descriptor, LayoutDeserializer*)
{
    // The property has no storage of its own, hence the null address; only the type and count are
    // given.
    out = {&kPointRecord, nullptr, descriptor.mCount};
    return true;
}
const PropertyAccessor kSetPointAccessor{&SetPoint, nullptr, &LocatePointRecord};

void PostLoad(ISerializable* object) { ++static_cast<cTestWidget*>(object)->mPostLoads; }

// The last two numbers are the offset and the element count, so mpList takes 3 objects and mPoints
// 2 structures. kPropVariable has count 0 because its length arrives with the value, and its
// setter checks it. The first entry is no value but the link that leads through LocateBase to the
// base properties.
const PropertyDescriptor kWidgetProperties[] = {
    {nullptr, &kBaseAccessor, 0, kTypeBaseLink, 0, 0},
    {nullptr, nullptr, kPropInt, kTypeInt32, offsetof(WidgetFields, mInt), 1},
    {nullptr, nullptr, kPropBool, kTypeBool, offsetof(WidgetFields, mBool), 1},
    {nullptr, nullptr, kPropShort, kTypeInt16, offsetof(WidgetFields, mShort), 1},
    {nullptr, nullptr, kPropColour, kTypeUInt32, offsetof(WidgetFields, mColour), 1},
    {nullptr, nullptr, kPropFloat, kTypeFloat, offsetof(WidgetFields, mFloat), 1},
    {nullptr, nullptr, kPropDouble, kTypeDouble, offsetof(WidgetFields, mDouble), 1},
    {nullptr, nullptr, kPropRect, kTypeRect, offsetof(WidgetFields, mRect), 1},
    {nullptr, nullptr, kPropPointF, kTypePointF, offsetof(WidgetFields, mPointF), 1},
    {nullptr, nullptr, kPropName, kTypeString, offsetof(WidgetFields, mName), 1},
    {nullptr, nullptr, kPropChild, kTypeObject, offsetof(WidgetFields, mpChild), 1},
    {nullptr, nullptr, kPropList, kTypeObject, offsetof(WidgetFields, mpList), 3},
    {nullptr, nullptr, kPropValues, kTypeInt32, offsetof(WidgetFields, mValues), 3},
    {nullptr, &kPointAccessor.mAccessor, kPropPoints, kTypeStruct, offsetof(WidgetFields, mPoints), 2},
    {nullptr, nullptr, kPropTransform, kTypeTransform, offsetof(WidgetFields, mTransform), 1},
    {nullptr, nullptr, kPropImage, kTypeObject, offsetof(WidgetFields, mpImage), 1},
    {nullptr, &kVariableAccessor, kPropVariable, uint16_t(kTypeInt32 | kTypeVariableCount), 0, 0},
    {nullptr, nullptr, kPropNames, kTypeString, offsetof(WidgetFields, mNames), 2},
    {nullptr, &kSetPointAccessor, kPropSetPoint, kTypeStruct, 0, 1},
};
const TypeRecord kWidgetRecord{kRecordClass,
                               kTestWidgetClassId,
                               sizeof(WidgetFields),
                               kWidgetProperties,
                               uint32_t(std::size(kWidgetProperties)),
                               nullptr,
                               nullptr,
                               &PostLoad};

void ReleaseField(IClassObject*& field)
{
    if (field)
        field->Release();
    field = nullptr;
}

} // namespace

std::vector<const void*> cTestWidget::sDestroyed;

cWinClassFactory gTestWidgetFactory(kTestWidgetClassId, "TestWidget", &cTestWidget::Create);
cWinClassFactory gTestPlainFactory(kTestPlainClassId, "TestPlain", &cTestPlain::Create);

IClassObject* cTestWidget::Create(ICoreAllocator* allocator)
{
    return NewAllocated<cTestWidget>("AxlWin/TestWidget", allocator);
}

const TypeRecord& cTestWidget::Record() { return kWidgetRecord; }

int32_t cTestWidget::Release()
{
    return ReleaseReference(mCount, [this] { DestroyAllocated(this); });
}

void* cTestWidget::AsInterface(uint32_t id)
{
    if (id == kIID_RefCounted || id == kIID_ISerializable)
        return static_cast<ISerializable*>(this);
    return nullptr;
}

void cTestWidget::GetClassDescriptor(ClassValueRef& out)
{
    out.mpType = &kWidgetRecord;
    // Offsets in kWidgetProperties count from WidgetFields, so the address is that of mFields; the
    // widget's own address would shift each store.
    out.mpAddress = &mFields;
    out.mCount = 1;
    out.mClassId = kTestWidgetClassId;
}

cTestWidget::~cTestWidget()
{
    sDestroyed.push_back(this);
    ReleaseField(mFields.mpChild);
    for (IClassObject*& entry : mFields.mpList)
        ReleaseField(entry);
    for (WidgetPoint& point : mFields.mPoints)
        ReleaseField(point.mpRef);
    ReleaseField(mFields.mpImage);
    ReleaseField(mpSetPointRef);
}

IClassObject* cTestPlain::Create(ICoreAllocator* allocator)
{
    return NewAllocated<cTestPlain>("AxlWin/TestPlain", allocator);
}

int32_t cTestPlain::Release()
{
    return ReleaseReference(mCount, [this] { DestroyAllocated(this); });
}

// Goes through Clear, which also raises mClears, then drops the published references. mKnown is
// left alone because its entries hold no reference.
cFakeGraph::~cFakeGraph()
{
    Clear();
    for (auto& [id, object] : mPublished)
        object->Release();
}

void cFakeGraph::Clear()
{
    ++mClears;
    for (IClassObject* object : mObjects)
        object->Release();
    mObjects.clear();
}

void cFakeGraph::Add(IClassObject* object)
{
    object->AddRef();
    mObjects.push_back(object);
}

void cFakeGraph::Publish(uint32_t id, IClassObject* object)
{
    if (!object)
    {
        // Null withdraws the id, as the real graph does.
        if (const auto it = mPublished.find(id); it != mPublished.end())
        {
            it->second->Release();
            mPublished.erase(it);
        }
        return;
    }
    // Taken before the old entry is released. If object is already published under id with count
    // 2, it goes to 3 and back to 2; releasing first could destroy it.
    object->AddRef();
    auto [it, added] = mPublished.emplace(id, object);
    if (!added)
    {
        it->second->Release();
        it->second = object;
    }
}

// Reads mKnown alone: an object handed to Publish is not found here unless it was also put in
// mKnown. The result carries no new reference.
IClassObject* cFakeGraph::Lookup(uint32_t id)
{
    auto it = mKnown.find(id);
    return it == mKnown.end() ? nullptr : it->second;
}

bool cScriptedProvider::ResolveKey(const ValueRef& value, uint32_t written, const ResourceKey& key)
{
    // Logged before the checks, so refused keys appear too, and both vectors keep matching
    // indexes.
    mOffered.push_back(key);
    mWrittenTypes.push_back(written);
    if (key.mInstance != mAcceptInstance || !value.mpAddress || value.mCount == 0)
        return false;
    // A string's value is a text pointer: no instance number can stand in for it.
    if (value.mpType && value.mpType->mKind == kTypeString)
        return false;
    // Copies bytes because the address may be the storage of different types. One value is written
    // even if mCount is greater, and mpObject gets no AddRef here. A value with no type takes the
    // instance.
    if (value.mpType && value.mpType->mKind == kTypeObject)
        std::memcpy(value.mpAddress, &mpObject, sizeof(mpObject));
    else
        std::memcpy(value.mpAddress, &key.mInstance, sizeof(key.mInstance));
    return true;
}

bool cScriptedProvider::GetHandler(uint32_t handlerId, ValueRef& object)
{
    // An mHandler without a type counts as unset, so a handler id of 0, the default, is not enough
    // for a match.
    if (handlerId != mHandlerId || !mHandler.mpType)
        return false;
    object = mHandler;
    return true;
}

void RegisterTestClasses()
{
    RegisterWinFactory(gTestWidgetFactory);
    RegisterWinFactory(gTestPlainFactory);
}

} // namespace Zo::AxlWin::Testing
