/*
 * Fills reflected records from parse trees by matching child names to field descriptors.
 * ReadRecordFromTree sets the defaults, hands each matched child to ReadFieldFromTree, then runs
 * the type's hooks. Records, nullable sub-records and record elements lead back into
 * ReadRecordFromTree, so nested blocks get their own defaults, version and hooks.
 */
#include "simulator/assets/RecordFromTree.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "Core/AxlKernel/text/NumberText.h"
#include "data/descriptors/TypeDescriptor.h"
#include "simulator/assets/FieldTypeIds.h"
#include "simulator/assets/FieldValueText.h"
#include "simulator/assets/ParseTree.h"
#include "simulator/assets/RecordBlockRegistry.h"
#include "simulator/assets/RecordStorage.h"

#include <unordered_map>

namespace OV {
namespace {

const TypeDescriptor* TypeOf(uint32_t typeId) { return GetRecordBlockRegistry().FindType(typeId); }

uint32_t VersionNameId()
{
    static const uint32_t id = Zo::StdC::FNV1HashString8NoCase("_version");
    return id;
}

} // namespace

void* CreateRecordFromTree(const cParseTreeNode* node, uint32_t typeId)
{
    // The new block is only zeroed; ReadRecordFromTree applies the defaults.
    void* record = NewRootRecord(typeId);
    if (record)
        ReadRecordFromTree(record, node, typeId);
    return record;
}

void ReadRecordFromTree(void* record, const cParseTreeNode* node, uint32_t typeId)
{
    const TypeDescriptor* type = TypeOf(typeId);
    if (!record || !node || !type)
        return;
    InitRecordDefaults(record, typeId);
    int32_t version = 0;
    // Counts how often each field has been named in this block, so repeated children fill
    // successive elements of a fixed array.
    std::unordered_map<const FieldDescriptor*, uint32_t> occurrences;
    for (const cParseTreeNode* child = node->FirstChild(); child; child = child->NextSibling())
    {
        const uint32_t nameId = Zo::StdC::FNV1HashString8NoCase(child->mName.c_str());
        if (nameId == VersionNameId())
        {
            // The version is only used after the loop, so this child may stand anywhere in the
            // block; with several, the last one counts.
            version = int32_t(Zo::StdC::StrtoI64(child->mValue.c_str(), nullptr, 10));
            continue;
        }
        const FieldDescriptor* field = type->FindField(nameId);
        if (!field)
            continue;
        uint32_t& index = occurrences[field];
        ReadFieldFromTree(static_cast<uint8_t*>(record) + field->mOffset, child, *field, index);
        ++index;
    }
    const TypeHooks* hooks = type->mHooks;
    if (!hooks)
        return;
    // The upgrade hook sees the node as well as the filled record. With a current version of 3 and
    // no version child, it is called with 0 and 3.
    if (version < int32_t(hooks->mVersion) && hooks->mUpgrade)
        hooks->mUpgrade(record, node, version, int32_t(hooks->mVersion));
    if (hooks->mProcess)
        hooks->mProcess(record);
    if (hooks->mPostLoad)
        hooks->mPostLoad(record);
}

void ReadFieldFromTree(void* storage, const cParseTreeNode* child, const FieldDescriptor& field, uint32_t index)
{
    const FieldTypeIds& ids = GetFieldTypeIds();
    // A fixed array of 3 drops a fourth child, and a single field drops its second. A dynamic
    // array grows instead.
    if (field.mTypeId != ids.mArray && index >= field.mCount)
        return;
    switch (GetValueKind(field))
    {
    case eValueKind::kArray:
        // The append finds the array's field from the storage address, so the record must lie in a
        // registered block. The element is filled at once, since a later append may move the
        // array.
        if (void* element = AppendArrayElement(storage, nullptr))
            ReadElementFromTree(element, child, field);
        break;
    case eValueKind::kFixedArray:
        ReadElementFromTree(GetFixedArrayElement(field, index, storage), child, field);
        break;
    case eValueKind::kNullable:
        if (void* sub = EnsureNullableRecord(storage, nullptr, field))
            ReadRecordFromTree(sub, child, field.mSubTypeId);
        break;
    case eValueKind::kText:
        if (field.mTypeId == ids.mLocalized)
        {
            const cParseTreeNode* key = FindChildNode(child, "key");
            SetLocalizedTextField(storage, child->mValue.c_str(), key ? key->mValue.c_str() : nullptr);
        }
        else
            SetTextField(storage, child->mValue.c_str(), field);
        break;
    case eValueKind::kRecord:
        ReadRecordFromTree(storage, child, field.mTypeId);
        break;
    case eValueKind::kPlain:
        ParseFieldValueText(child->mValue.c_str(), field, storage);
        break;
    }
}

void ReadElementFromTree(void* element, const cParseTreeNode* child, const FieldDescriptor& field)
{
    const FieldTypeIds& ids = GetFieldTypeIds();
    // For a dynamic array the descriptor's own type is the array, and the element type is its sub
    // type; a fixed array's element type is the field type itself.
    const uint32_t elementType = field.mTypeId == ids.mArray ? field.mSubTypeId : field.mTypeId;
    if (!element)
        return;
    if (elementType == ids.mText || elementType == ids.mKey || elementType == ids.mLocalized)
    {
        // An element takes its text only: no resource key, no key text.
        if (field.mTypeId == ids.mArray)
            SetTextField(element, child->mValue.c_str(), field);
        else
        {
            FieldDescriptor text = field;
            // With the plain text type, SetTextField does not go on to write a resource key at the
            // companion offset.
            text.mTypeId = ids.mText;
            SetTextField(element, child->mValue.c_str(), text);
        }
    }
    else if (TypeOf(elementType))
        ReadRecordFromTree(element, child, elementType);
    else if (elementType != ids.mArray && elementType != ids.mNullable)
    {
        // The parser goes by mTypeId, so it gets a descriptor naming the element's type rather
        // than the array's.
        FieldDescriptor plain = field;
        plain.mTypeId = elementType;
        ParseFieldValueText(child->mValue.c_str(), plain, element);
    }
}

} // namespace OV
