#pragma once
// The reflection records of data record types: one TypeDescriptor per type, one
// FieldDescriptor per field in a fixed order (the order fixes the field indices, the network
// encoding and the layout hash). Types and fields are found by the lower-case FNV-1 id of
// their names. The descriptors are in-memory statics with native pointers; the records they
// describe keep their stored byte layout, with pointer fields as 32-bit arena slots.

#include <cstdint>

namespace OV {

struct FieldDescriptor;
class cFieldIdMap;

// Send test of the network writer: true when the field is to be sent now.
using FieldShouldSendFn = bool (*)(const void* record, const FieldDescriptor& field, const void* value);
// Receive hook of the network reader: true when the hook stored the value itself.
using FieldOnReceiveFn = bool (*)(void* record, const FieldDescriptor& field, void* destination, const void* source);

// One (value, name) pair of an enum table; a value may appear under several names.
struct EnumPair
{
    int32_t mValue;
    const char* mName;
};

// An editing annotation of a field; nothing reads it.
struct FieldEditInfo
{
    uint32_t mReserved0 = 0;
    uint8_t mFlag = 0;
    uint32_t mNameId = 0;  // the id of "edit"
    uint32_t mHasRange = 0; // 1 when mMin and mMax are a range
    float mMin = 0.0f;
    float mMax = 0.0f;
    uint32_t mReserved1 = 0;
};

// The default of a field, by its type class: the value's bits for a primitive of at most
// 4 bytes; otherwise a pointer to the default value, text, full asset name, instance or
// elements, with mCount elements to copy for counted fields and arrays.
struct FieldDefault
{
    uint32_t mBits;
    const void* mPointer;
    uint32_t mCount;
};

struct FieldDescriptor
{
    const char* mTypeName;     // "float", "array", "cToolPos"
    uint32_t mTypeId;
    uint32_t mElementSize;     // 4 for the pointer kinds
    const char* mName;
    uint32_t mNameId;
    uint32_t mOffset;          // byte offset in the record
    uint32_t mCount;           // elements; the capacity in characters for "char"
    FieldDefault mDefault;
    const char* mSubTypeName;  // element type of an array or nullable, asset type, else "0"
    uint32_t mSubTypeId;
    uint32_t mSubElementSize;  // element size of an array, object size of a nullable, else 0
    int32_t mCompanionOffset;  // array count, Key's resolved key, or 0; relative to the field
    const EnumPair* mEnumValues;
    uint32_t mEnumCount;
    uint32_t mKind;            // 2: local data, never replicated; else the replication kind bit
    FieldShouldSendFn mShouldSend;
    FieldOnReceiveFn mOnReceive;
    FieldEditInfo* mEditInfo;  // owned; freed with the type
    uint32_t mIndex;           // written by finalisation
};

inline constexpr uint32_t kFieldKindLocal = 2;

using TypeUpgradeFn = void (*)(void* record, const void* source, int32_t storedVersion, int32_t currentVersion);
using TypeRecordFn = void (*)(void* record);

struct TypeHooks
{
    uint32_t mVersion;
    TypeUpgradeFn mUpgrade;
    TypeRecordFn mProcess;
    TypeRecordFn mPostLoad;
    TypeRecordFn mUnload;
    TypeRecordFn mPreSave;
};

// The all-zero hooks record that most types share.
extern const TypeHooks kSharedTypeHooks;

struct TypeDescriptor
{
    constexpr TypeDescriptor() = default;
    ~TypeDescriptor(); // frees the edit annotations of the fields and the field map
    TypeDescriptor(const TypeDescriptor&) = delete;
    TypeDescriptor& operator=(const TypeDescriptor&) = delete;

    // The field with that name id (the last of several with one id), or null.
    const FieldDescriptor* FindField(uint32_t nameId) const;

    const char* mName = nullptr;
    uint32_t mTypeId = 0;
    FieldDescriptor* mFields = nullptr;
    uint32_t mFieldCount = 0;
    uint32_t mSize = 0;
    uint32_t mFieldBytes = 0;
    cFieldIdMap* mFieldsByNameId = nullptr;
    uint32_t mLayoutHash = 0;
    uint32_t mSyncMask = 0;
    const TypeHooks* mHooks = nullptr;
    TypeDescriptor* mNext = nullptr;
    bool mHashing = false; // set while the layout hash is being computed
};

// An edit annotation allocated under "OV_App"; null when the allocation fails.
FieldEditInfo* NewFieldEditInfo(bool hasRange, float minimum, float maximum);

// The low byte of value, as a bool default.
uint32_t DefaultFromBool(bool value);

// The name of the first pair with value; false (name left) when there is none.
bool EnumNameOfValue(int32_t value, const EnumPair* table, uint32_t count, const char** name);
// The value of the first pair whose name equals text ignoring ASCII case; false (value left)
// when there is none.
bool EnumValueOfName(const char* text, const EnumPair* table, uint32_t count, int32_t* value);

} // namespace OV
