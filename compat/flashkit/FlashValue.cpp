/*
 * Keeps a tagged value whose managed form owns one reference on a node in an IFlashObjectInterface
 * store. Copying and Managed take a reference, moving hands it over, and Clear gives it back; the
 * setters and move assignment go through Clear before they write. The object operations forward to
 * the store once IsObject has shown that there is an object to reach.
 */
#include "compat/flashkit/FlashValue.h"

using namespace FlashKit;

FlashValue::FlashValue(const FlashValue& other) : mpObjects(other.mpObjects), mKind(other.mKind), mPayload(other.mPayload)
{
    // A managed value without a store holds no reference, here and in Clear alike, so the counts
    // stay balanced.
    if (IsManaged() && mpObjects)
        mpObjects->AddRef(mPayload.mNode);
}

FlashValue::FlashValue(FlashValue&& other) noexcept
    : mpObjects(other.mpObjects), mKind(other.mKind), mPayload(other.mPayload)
{
    // The reference changes owner without a count; emptying the source keeps its destructor from
    // releasing it.
    other.mpObjects = nullptr;
    other.mKind = kValueUndefined;
    other.mPayload.mNode = 0;
}

FlashValue& FlashValue::operator=(const FlashValue& other)
{
    if (this != &other)
    {
        // The copy takes its reference before the old one is released, so a node shared by both
        // sides never drops to zero in between. The cast selects move assignment; without it this
        // operator would call itself endlessly.
        FlashValue copy(other);
        *this = static_cast<FlashValue&&>(copy);
    }
    return *this;
}

FlashValue& FlashValue::operator=(FlashValue&& other) noexcept
{
    // Without this test, self-assignment would clear the value and lose it.
    if (this != &other)
    {
        Clear();
        mpObjects = other.mpObjects;
        mKind = other.mKind;
        mPayload = other.mPayload;
        other.mpObjects = nullptr;
        other.mKind = kValueUndefined;
        other.mPayload.mNode = 0;
    }
    return *this;
}

FlashValue FlashValue::Null()
{
    FlashValue value;
    value.SetNull();
    return value;
}

FlashValue FlashValue::Managed(IFlashObjectInterface* objects, uint32_t kind, uint64_t node)
{
    FlashValue value;
    value.mpObjects = objects;
    // An object, kind 6, is stored as 0x46. The caller keeps any reference of its own, since this
    // value adds one.
    value.mKind = kind | kValueManaged;
    value.mPayload.mNode = node;
    if (objects)
        objects->AddRef(node);
    return value;
}

void FlashValue::Clear()
{
    // The release needs both the store and the node, so it comes before the fields are reset. A
    // second Clear finds an undefined value and releases nothing.
    if (IsManaged() && mpObjects)
        mpObjects->Release(mPayload.mNode);
    mpObjects = nullptr;
    mKind = kValueUndefined;
    mPayload.mNode = 0;
}

void FlashValue::SetNull()
{
    Clear();
    mKind = kValueNull;
}

void FlashValue::SetBoolean(bool value)
{
    // Clear must come first in every setter: writing the kind alone would drop the managed bit and
    // leak the reference.
    Clear();
    mKind = kValueBoolean;
    mPayload.mBool = value;
}

void FlashValue::SetNumber(double value)
{
    Clear();
    mKind = kValueNumber;
    mPayload.mNumber = value;
}

void FlashValue::SetString(const char* text)
{
    // The old reference goes before the pointer is stored, so text must not depend on this value's
    // own managed string.
    Clear();
    mKind = kValueString;
    // Null text becomes an empty string, so a plain string value always has text to return.
    mPayload.mpString = text ? text : "";
}

void FlashValue::SetStringW(const char16_t* text)
{
    Clear();
    mKind = kValueStringW;
    mPayload.mpStringW = text ? text : u"";
}

bool FlashValue::IsObject() const
{
    // The mask drops the managed bit, so 0x46 compares as 6, while a managed string, 0x44, gives 4
    // and is refused. A true result also means mpObjects is not null, which the operations below
    // rely on.
    const uint32_t kind = mKind & kValueDisplayMask;
    return IsManaged() && mpObjects &&
           (kind == kValueObject || kind == kValueArray || kind == kValueDisplayObject);
}

const char* FlashValue::GetString() const
{
    if (!IsString())
        return nullptr;
    // Managed text is looked up in the store on each call; plain text is the caller's own pointer.
    if (IsManaged())
        return mpObjects ? mpObjects->GetString(mPayload.mNode) : nullptr;
    return mPayload.mpString;
}

const char16_t* FlashValue::GetStringW() const
{
    if (!IsStringW())
        return nullptr;
    if (IsManaged())
        return mpObjects ? mpObjects->GetStringW(mPayload.mNode) : nullptr;
    return mPayload.mpStringW;
}

bool FlashValue::Invoke(const char* name, FlashValue* result, const FlashValue* arguments, uint32_t count) const
{
    // The test short-circuits, so on a non-object the store is not called and result is left
    // untouched.
    return IsObject() && mpObjects->Invoke(mPayload.mNode, IsDisplayObject(), name, result, arguments, count);
}

bool FlashValue::GetMember(const char* name, FlashValue* out) const
{
    return IsObject() && mpObjects->GetMember(mPayload.mNode, IsDisplayObject(), name, out);
}

bool FlashValue::SetMember(const char* name, const FlashValue& value) const
{
    return IsObject() && mpObjects->SetMember(mPayload.mNode, IsDisplayObject(), name, value);
}

// Zero stands for a non-object as well as an empty array.
uint32_t FlashValue::GetArraySize() const { return IsObject() ? mpObjects->GetArraySize(mPayload.mNode) : 0; }

bool FlashValue::SetArraySize(uint32_t size) const { return IsObject() && mpObjects->SetArraySize(mPayload.mNode, size); }

bool FlashValue::GetElement(uint32_t index, FlashValue* out) const
{
    return IsObject() && mpObjects->GetElement(mPayload.mNode, index, out);
}

bool FlashValue::SetElement(uint32_t index, const FlashValue& value) const
{
    return IsObject() && mpObjects->SetElement(mPayload.mNode, index, value);
}

bool FlashValue::GotoAndPlay(const char* label) const
{
    return IsObject() && mpObjects->GotoAndPlay(mPayload.mNode, IsDisplayObject(), label);
}

bool FlashValue::GetDisplayInfo(cDisplayInfo& info) const
{
    // Display operations also need kind 8; a plain object or array returns false here and info
    // keeps its contents.
    return IsObject() && IsDisplayObject() && mpObjects->GetDisplayInfo(mPayload.mNode, info);
}

bool FlashValue::SetDisplayInfo(const cDisplayInfo& info) const
{
    return IsObject() && IsDisplayObject() && mpObjects->SetDisplayInfo(mPayload.mNode, info);
}

bool FlashValue::SetColorTransform(const cColorTransform& transform) const
{
    return IsObject() && IsDisplayObject() && mpObjects->SetColorTransform(mPayload.mNode, transform);
}

bool FlashValue::SetDisplayMatrix3D(const float matrix[16]) const
{
    // The parameter is really a pointer, so the caller must supply all 16 floats.
    return IsObject() && IsDisplayObject() && mpObjects->SetDisplayMatrix3D(mPayload.mNode, matrix);
}
