#pragma once
// FlashValue: a value of the Flash kit as the game holds it. An object-interface pointer, a
// 32-bit kind word and an 8-byte payload:
//   0 undefined, 1 null, 2 boolean (payload byte), 3 number (payload double), 4 and 5 8- and
//   16-bit strings (payload text pointer, not owned), 6 object, 7 array, 8 display object.
// Bit 0x40 of the kind marks a managed value: its payload names a movie object on which the
// value holds one reference. Copying a managed value takes a reference; overwriting or
// destroying it releases that reference first. A plain string value only points at its text,
// which must outlive every call that carries it. Every member access and invoke passes the
// display-object test (kind & 0x8F == 8) with the object.

#include <cstdint>

namespace FlashKit {

enum : uint32_t
{
    kValueUndefined = 0,
    kValueNull = 1,
    kValueBoolean = 2,
    kValueNumber = 3,
    kValueString = 4,
    kValueStringW = 5,
    kValueObject = 6,
    kValueArray = 7,
    kValueDisplayObject = 8,
    kValueManaged = 0x40,
    kValueDisplayMask = 0x8F,
};

// The display information of a clip.
struct cDisplayInfo
{
    double mX = 0.0;
    double mY = 0.0;
    bool mVisible = true;
};

// A clip's colour transform: each channel (red, green, blue, alpha) multiplied, then added to.
struct cColorTransform
{
    float mMultiply[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float mAdd[4] = {0.0f, 0.0f, 0.0f, 0.0f};
};

} // namespace FlashKit

class FlashValue;

// What a managed value's operations reach: the kit's store of movie objects, by node id.
class IFlashObjectInterface
{
public:
    virtual void AddRef(uint64_t node) = 0;
    virtual void Release(uint64_t node) = 0;
    // The text of a managed string value (null when the node is gone).
    virtual const char* GetString(uint64_t node) = 0;
    virtual const char16_t* GetStringW(uint64_t node) = 0;
    // Calls the named function with count arguments; result (when given) receives its value.
    virtual bool Invoke(uint64_t node, bool isDisplayObject, const char* name, FlashValue* result,
                        const FlashValue* arguments, uint32_t count) = 0;
    virtual bool GetMember(uint64_t node, bool isDisplayObject, const char* name, FlashValue* out) = 0;
    virtual bool SetMember(uint64_t node, bool isDisplayObject, const char* name, const FlashValue& value) = 0;
    virtual uint32_t GetArraySize(uint64_t node) = 0;
    virtual bool SetArraySize(uint64_t node, uint32_t size) = 0;
    virtual bool GetElement(uint64_t node, uint32_t index, FlashValue* out) = 0;
    virtual bool SetElement(uint64_t node, uint32_t index, const FlashValue& value) = 0;
    virtual bool GotoAndPlay(uint64_t node, bool isDisplayObject, const char* label) = 0;
    virtual bool GetDisplayInfo(uint64_t node, FlashKit::cDisplayInfo& info) = 0;
    virtual bool SetDisplayInfo(uint64_t node, const FlashKit::cDisplayInfo& info) = 0;
    virtual bool SetColorTransform(uint64_t node, const FlashKit::cColorTransform& transform) = 0;
    // A 4x4 matrix, row by row, the translation in elements 12 to 14.
    virtual bool SetDisplayMatrix3D(uint64_t node, const float matrix[16]) = 0;

protected:
    ~IFlashObjectInterface() = default;
};

class FlashValue
{
public:
    FlashValue() = default;
    explicit FlashValue(bool value) { SetBoolean(value); }
    explicit FlashValue(double value) { SetNumber(value); }
    explicit FlashValue(const char* text) { SetString(text); }
    explicit FlashValue(const char16_t* text) { SetStringW(text); }
    FlashValue(const FlashValue& other);
    FlashValue(FlashValue&& other) noexcept;
    FlashValue& operator=(const FlashValue& other);
    FlashValue& operator=(FlashValue&& other) noexcept;
    ~FlashValue() { Clear(); }

    static FlashValue Null();
    // A managed value of the kind on the node, taking one reference on it.
    static FlashValue Managed(IFlashObjectInterface* objects, uint32_t kind, uint64_t node);

    // Releases a managed value's reference and makes the value undefined.
    void Clear();
    void SetNull();
    void SetBoolean(bool value);
    void SetNumber(double value);
    void SetString(const char* text);
    void SetStringW(const char16_t* text);

    // The raw kind word and the kind without the managed bit.
    uint32_t GetType() const { return mKind; }
    uint32_t GetKind() const { return mKind & ~FlashKit::kValueManaged; }
    bool IsUndefined() const { return GetKind() == FlashKit::kValueUndefined; }
    bool IsNull() const { return GetKind() == FlashKit::kValueNull; }
    bool IsBoolean() const { return GetKind() == FlashKit::kValueBoolean; }
    bool IsNumber() const { return GetKind() == FlashKit::kValueNumber; }
    bool IsString() const { return GetKind() == FlashKit::kValueString; }
    bool IsStringW() const { return GetKind() == FlashKit::kValueStringW; }
    bool IsManaged() const { return (mKind & FlashKit::kValueManaged) != 0; }
    bool IsDisplayObject() const { return (mKind & FlashKit::kValueDisplayMask) == FlashKit::kValueDisplayObject; }
    // An object, array or display object on a movie.
    bool IsObject() const;

    bool GetBool() const { return IsBoolean() && mPayload.mBool; }
    double GetNumber() const { return IsNumber() ? mPayload.mNumber : 0.0; }
    // The text of a string value (managed or not); null for other kinds.
    const char* GetString() const;
    const char16_t* GetStringW() const;
    IFlashObjectInterface* GetObjectInterface() const { return mpObjects; }
    uint64_t GetNode() const { return IsManaged() ? mPayload.mNode : 0; }

    // The object operations; false (and nothing done) on a value that is not an object.
    bool Invoke(const char* name, FlashValue* result, const FlashValue* arguments, uint32_t count) const;
    bool GetMember(const char* name, FlashValue* out) const;
    bool SetMember(const char* name, const FlashValue& value) const;
    uint32_t GetArraySize() const;
    bool SetArraySize(uint32_t size) const;
    bool GetElement(uint32_t index, FlashValue* out) const;
    bool SetElement(uint32_t index, const FlashValue& value) const;
    bool GotoAndPlay(const char* label) const;
    bool GetDisplayInfo(FlashKit::cDisplayInfo& info) const;
    bool SetDisplayInfo(const FlashKit::cDisplayInfo& info) const;
    bool SetColorTransform(const FlashKit::cColorTransform& transform) const;
    bool SetDisplayMatrix3D(const float matrix[16]) const;

private:
    IFlashObjectInterface* mpObjects = nullptr;
    uint32_t mKind = FlashKit::kValueUndefined;
    union Payload
    {
        bool mBool;
        double mNumber;
        const char* mpString;
        const char16_t* mpStringW;
        uint64_t mNode;
    } mPayload{};
    static_assert(sizeof(Payload) == 8);
};
