/*
 * Describes the replicated fields of two in-memory records to the type registry and gives those
 * records their starting values. Registration happens during static construction, through the
 * constructor of one namespace-scope constant, so no caller has to start it. The attribute table
 * is built by walking the named attributes, while the blackboard table is written out by hand. The
 * blackboard's Reset depends on that table's order, because its last-sent hashes use the same
 * indexes.
 */
#include "data/descriptors/level/AttributeRecords.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "data/descriptors/TypeRegistry.h"
#include "data/descriptors/level/NativeField.h"

#include <cstddef>

namespace OV {

TypeDescriptor gcAttributeDataType;
TypeDescriptor gcAgentBlackboardType;

namespace {

constexpr uint32_t kClassEveryTick = 3;

uint32_t Id(const char* name) { return Zo::StdC::FNV1HashString8NoCase(name); }

FieldDescriptor Field(const char* typeName, uint32_t size, const char* name, size_t offset, uint32_t defaultBits)
{
    return NativeField(typeName, size, name, offset, kClassEveryTick, defaultBits);
}

constexpr const char* kAttributeFieldNames[kNamedAttributeCount] = {
#define QM_ATTRIBUTE_FIELD_NAME(slot, name) "mCachedAttributeValues[kAttribute_" #name "]",
    QM_ATTRIBUTE_LIST(QM_ATTRIBUTE_FIELD_NAME)
#undef QM_ATTRIBUTE_FIELD_NAME
};

FieldDescriptor gAttributeFields[kAttributeFieldCount];
FieldDescriptor gBlackboardFields[cAgentBlackboard::kFieldCount];

struct cAttributeRecordTypes
{
    cAttributeRecordTypes()
    {
        for (uint32_t i = 0; i < kNamedAttributeCount; ++i)
        {
            // Field index and slot part ways after slot 73: field 74 maps to slot 75, so its
            // offset is 300 bytes into the array. The lookup cannot give -1 here because i stays
            // below kNamedAttributeCount.
            const size_t offset = offsetof(cAttributeData, mCachedAttributeValues) +
                                  sizeof(float) * static_cast<uint32_t>(AttributeOfField(i));
            gAttributeFields[i] = Field("float", 4, kAttributeFieldNames[i], offset, 0);
        }
        // The weapon bounds take indexes 109 and 110, after the named attributes, and have no
        // slot, so the loop cannot fill them.
        gAttributeFields[kWeaponMinDamageField] =
            Field("float", 4, "mCachedWeaponMinDamage", offsetof(cAttributeData, mCachedWeaponMinDamage), 0);
        gAttributeFields[kWeaponMaxDamageField] =
            Field("float", 4, "mCachedWeaponMaxDamage", offsetof(cAttributeData, mCachedWeaponMaxDamage), 0);
        RegisterTypeDescriptor(gcAttributeDataType, "cAttributeData", Id("cAttributeData"), gAttributeFields,
                               kAttributeFieldCount, sizeof(cAttributeData), &kSharedTypeHooks);

        gBlackboardFields[0] = Field("tObjID", 4, "mTarget", offsetof(cAgentBlackboard, mTarget), 0);
        gBlackboardFields[1] = Field("bool", 1, "mbInCombat", offsetof(cAgentBlackboard, mbInCombat), 0);
        gBlackboardFields[2] = Field("uint8_t", 1, "mStealthType", offsetof(cAgentBlackboard, mStealthType), 0);
        gBlackboardFields[3] =
            Field("bool", 1, "mbTargetable", offsetof(cAgentBlackboard, mbTargetable), DefaultFromBool(true));
        gBlackboardFields[4] = Field("uint32_t", 4, "mNumAttackers", offsetof(cAgentBlackboard, mNumAttackers), 0);
        RegisterTypeDescriptor(gcAgentBlackboardType, "cAgentBlackboard", Id("cAgentBlackboard"), gBlackboardFields,
                               cAgentBlackboard::kFieldCount, sizeof(cAgentBlackboard), &kSharedTypeHooks);
    }
};

// Defined after the descriptors and field arrays because objects in one source file are
// initialised in order of definition.
const cAttributeRecordTypes gAttributeRecordTypes;

} // namespace

} // namespace OV

// Keeps this object in every program that links the library (see CMakeLists.txt).
extern "C" const int qm_attribute_records_anchor = 1;

namespace OV {

// The result depends on the size: one byte gives basis * prime, four give basis * prime^4 modulo
// 2^32, and size 0 gives the bare basis. Callers must therefore pass the field's exact size.
uint32_t ZeroValueHash(uint32_t size)
{
    uint32_t h = Zo::StdC::kFNV1OffsetBasis;
    for (uint32_t i = 0; i < size; ++i)
        h *= Zo::StdC::kFNV1Prime; // xor with a zero byte changes nothing
    return h;
}

} // namespace OV

// Touches only the cached values and their hashes; owner, modifiers and bonus values stay as they
// were. MaxHealth becomes 100 while its hash is that of 0, so comparing hashes shows it as unsent.
void cAttributeData::Reset()
{
    for (float& v : mCachedAttributeValues)
        v = 0.0f;
    mCachedAttributeValues[kAttribute_MaxHealth] = 100.0f;
    mCachedAttributeValues[kAttribute_MaxMana] = 100.0f;
    mCachedWeaponMinDamage = 0.0f;
    mCachedWeaponMaxDamage = 0.0f;
    const uint32_t zero = OV::ZeroValueHash(sizeof(float));
    for (uint32_t& h : mLastSentHashes)
        h = zero;
}

void cAgentBlackboard::Reset()
{
    mTarget = 0;
    mbInCombat = false;
    mStealthType = 0;
    mbTargetable = true;
    mNumAttackers = 0;
    // Each size must match the field at the same index of gBlackboardFields: 4 for mTarget and
    // mNumAttackers, 1 for the three between.
    mLastSentHashes[0] = OV::ZeroValueHash(4);
    mLastSentHashes[1] = OV::ZeroValueHash(1);
    mLastSentHashes[2] = OV::ZeroValueHash(1);
    mLastSentHashes[3] = OV::ZeroValueHash(1);
    mLastSentHashes[4] = OV::ZeroValueHash(4);
}
