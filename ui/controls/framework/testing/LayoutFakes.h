#pragma once
// Fakes for layout loading: a recording graph, a scripted provider, and two registered test
// classes (a serializable widget with a property of every kind, and a plain object).

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "Core/AxlKernel/resources/ResourceKey.h"
#include "ui/controls/framework/LayoutGraphInterfaces.h"
#include "ui/controls/framework/WinClassFactory.h"

namespace Zo::AxlWin::Testing {

inline constexpr uint32_t kTestWidgetClassId = 0x4E7E0001u;
inline constexpr uint32_t kTestPlainClassId = 0x4E7E0002u;

// Property ids of the widget (base block, then its own block).
enum : uint32_t
{
    kPropBaseValue = 0x1E000001u,
    kPropInt = 0x2E000001u,
    kPropBool = 0x2E000002u,
    kPropShort = 0x2E000003u,
    kPropColour = 0x2E000004u,
    kPropFloat = 0x2E000005u,
    kPropDouble = 0x2E000006u,
    kPropRect = 0x2E000007u,
    kPropPointF = 0x2E000008u,
    kPropName = 0x2E000009u,
    kPropChild = 0x2E00000Au,
    kPropList = 0x2E00000Bu,
    kPropValues = 0x2E00000Cu,
    kPropPoints = 0x2E00000Du,
    kPropTransform = 0x2E00000Eu,
    kPropImage = 0x2E00000Fu,
    kPropVariable = 0x2E000010u,
    kPropNames = 0x2E000011u,
    kPropSetPoint = 0x2E000012u, // a structure stored through a setter
    // members of the point structure
    kPropPointX = 0x3E000001u,
    kPropPointY = 0x3E000002u,
    kPropPointRef = 0x3E000003u,
};

struct WidgetBase
{
    int32_t mBaseValue = 0;
};

struct WidgetPoint
{
    int32_t mX = 0;
    int32_t mY = 0;
    IClassObject* mpRef = nullptr;
};

struct WidgetFields
{
    WidgetBase mBase;
    int32_t mInt = 0;
    uint8_t mBool = 0;
    int16_t mShort = 0;
    uint32_t mColour = 0;
    float mFloat = 0;
    double mDouble = 0;
    int32_t mRect[4] = {};
    float mPointF[2] = {};
    WinString mName;
    IClassObject* mpChild = nullptr;
    IClassObject* mpList[3] = {};
    int32_t mValues[3] = {};
    WidgetPoint mPoints[2];
    int32_t mTransform[4] = {}; // stands where a transform would be; never written
    IClassObject* mpImage = nullptr;
    WinString mNames[2];
    class cTestWidget* mpOwner = nullptr; // not a property
};

class cTestWidget final : public ISerializable
{
public:
    static IClassObject* Create(ICoreAllocator* allocator);
    static const TypeRecord& Record();

    int32_t AddRef() override { return mCount.Increment(); }
    int32_t Release() override;
    void* AsInterface(uint32_t id) override;
    void GetClassDescriptor(ClassValueRef& out) override;
    uint32_t GetClassID() override { return kTestWidgetClassId; }

    int32_t Count() const { return mCount.Get(); }

    WidgetFields mFields;
    std::vector<int32_t> mVariable; // set through its setter
    int32_t mSetPointX = 0;         // the structure given to its setter
    IClassObject* mpSetPointRef = nullptr;
    int mPostLoads = 0;

    // Every widget destroyed so far (cleared by tests).
    static std::vector<const void*> sDestroyed;

    cTestWidget() { mFields.mpOwner = this; }
    ~cTestWidget() override;

private:
    tRefCount<true> mCount;
};

// A counted object without a serializable view.
class cTestPlain final : public IClassObject
{
public:
    static IClassObject* Create(ICoreAllocator* allocator);
    int32_t AddRef() override { return mCount.Increment(); }
    int32_t Release() override;
    void* AsInterface(uint32_t id) override { return id == kIID_RefCounted ? this : nullptr; }
    int32_t Count() const { return mCount.Get(); }

    ~cTestPlain() override = default;

private:
    tRefCount<true> mCount;
};

extern cWinClassFactory gTestWidgetFactory;
extern cWinClassFactory gTestPlainFactory;

// Keeps the top-level objects and the published table, each with a reference.
class cFakeGraph final : public ILayoutGraph
{
public:
    ~cFakeGraph() override;
    void Clear() override;
    void Add(IClassObject* object) override;
    uint32_t GetFlags() override { return mFlags; }
    void Publish(uint32_t id, IClassObject* object) override;
    IClassObject* Lookup(uint32_t id) override;

    uint32_t mFlags = 0;
    int mClears = 0;
    std::vector<IClassObject*> mObjects;
    std::map<uint32_t, IClassObject*> mPublished;
    std::map<uint32_t, IClassObject*> mKnown; // answered by Lookup, not counted
};

// Accepts keys whose instance is mAcceptInstance: object values get mpObject, strings
// nothing (the key is refused), others the instance written into their first word. Offers
// mHandler for prologue mHandlerId.
class cScriptedProvider final : public ISerializationProvider
{
public:
    int32_t AddRef() override { return ++mCount; }
    int32_t Release() override { return --mCount; }
    void* AsInterface(uint32_t id) override { return id == kIID_ISerializationProvider ? this : nullptr; }
    bool ResolveKey(const ValueRef& value, uint32_t written, const ResourceKey& key) override;
    void EndLoad() override { ++mEndLoads; }
    bool GetHandler(uint32_t handlerId, ValueRef& object) override;

    int32_t mCount = 1;
    uint32_t mAcceptInstance = 0xFFFFFFFFu;
    IClassObject* mpObject = nullptr;
    uint32_t mHandlerId = 0;
    ValueRef mHandler;
    int mEndLoads = 0;
    std::vector<ResourceKey> mOffered;
    std::vector<uint32_t> mWrittenTypes;
};

// Registers the test classes with the installed class registry.
void RegisterTestClasses();

} // namespace Zo::AxlWin::Testing
