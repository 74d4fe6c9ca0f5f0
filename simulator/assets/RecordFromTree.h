#pragma once
// Reflected records from the asset blocks of XML data. A block's children name the record's
// fields (matched by lower-case name id); their values are parsed in the value text form,
// and nested blocks fill embedded records, array elements and nullable sub-records. A child
// "_version" gives the data version of the block (0 without one); an older version calls the
// type's upgrade hook, then the processed and loaded hooks run. Unknown children, extra
// children and values that do not parse are dropped; the record keeps its defaults there.

#include <cstdint>

namespace OV {

class cParseTreeNode;
struct FieldDescriptor;

// A new root record of the type read from the node; null for an unknown type.
void* CreateRecordFromTree(const cParseTreeNode* node, uint32_t typeId);
// Fills an existing record: its defaults first, then the node's children.
void ReadRecordFromTree(void* record, const cParseTreeNode* node, uint32_t typeId);
// One child into the field it names, as its occurrence index-th child.
void ReadFieldFromTree(void* storage, const cParseTreeNode* child, const FieldDescriptor& field, uint32_t index);
// One array or fixed-array element.
void ReadElementFromTree(void* element, const cParseTreeNode* child, const FieldDescriptor& field);

} // namespace OV
