#pragma once
// Fills a reflected record from a script table by field name: every string key whose
// lower-case FNV-1 id names a field sets that field from the value by the field's type word
// (a boolean for "bool"; a number for "int", "uint32_t", "guid" and "float"; a text for "char", cut
// to the field's size); a table value fills elements 0, 1, ... of a field of count 2 or more,
// and a property vector takes an array of property tables. Other keys and values are ignored
// and leave the field as it was.

namespace OV {

class cScriptValue;
struct FieldDescriptor;
struct TypeDescriptor;

void FillRecordFromScriptTable(const cScriptValue& table, void* record, const TypeDescriptor& type);
// Fills the property-vector field of record from an array of property tables: the vector
// takes the array's length, each property its key (the id of its name) and parsed value.
void FillPropertyVectorFromScript(void* record, const FieldDescriptor& field, const cScriptValue& list);

} // namespace OV
