#pragma once
// The conventions every bound table follows: namespace tables of native functions, arguments
// read by position, handles as light userdata, and the helpers that read Lua tables into
// described records and publish a record type's fields as getters and setters.
//
// Type names the record helpers understand (FNV-1 ids of the names): "bool", "int",
// "uint32_t", "uint8_t", "float", "uint64_t" (decimal text), "char" (inline text), "char*"
// (read only), "tObjID" and "guid" (light userdata), cOVVector2/3/4 (numbers), and
// tAssetPropertyVector (an array of property tables, set only). A light userdata
// is written in the field's element size, never more, and never into an "asset" field.

#include <cstdint>
#include <vector>

struct lua_State;
namespace OV {
struct FieldDescriptor;
struct TypeDescriptor;
} // namespace OV

struct cLuaNamespaceEntry
{
    const char* mName;
    int (*mFunction)(lua_State* L);
};

// Adds the entries to the global table name (made when the global is not a table); an entry
// with an existing key replaces it. The stack is left as it was; false when Lua failed.
bool RegisterLuaNamespace(lua_State* L, const char* name, const cLuaNamespaceEntry* entries, uint32_t count);

// The simulator's namespace tables, registered in their fixed order (those not filled in are
// skipped). Binding code fills the table before a simulator starts.
void AddSimulatorNamespace(const char* name, const cLuaNamespaceEntry* entries, uint32_t count);
void RegisterSimulatorNamespaces(lua_State* L);
// The fixed order of the simulator's namespaces.
const std::vector<const char*>& SimulatorNamespaceOrder();

// A handle argument: a number truncated, a light userdata's 32 bits, anything else 0.
uint32_t GetHandleFromArgument(lua_State* L, int index);
// Pushes a handle as the light userdata scripts carry handles and ids in; returns 1.
int PushHandle(lua_State* L, uint32_t handle);
// Appends each value of the table at index (numbers truncated, others as userdata bits).
void ReadHandleList(lua_State* L, int index, std::vector<uint32_t>& list);

// Stores the value at index into element of the field; unlisted combinations change nothing.
void SetRecordFieldFromLua(const OV::FieldDescriptor& field, lua_State* L, int index, void* record, uint32_t element);
// Reads the string-keyed entries of the table at index into the fields of the same names
// (any letter case); other keys are skipped.
void ReadLuaTableIntoRecord(lua_State* L, int index, void* record, const OV::TypeDescriptor& descriptor);
// Pushes one element of a field by its type; false when the type has no Lua form (nothing pushed).
int PushRecordField(lua_State* L, const OV::FieldDescriptor& field, const void* record, uint32_t element);

// Reads the record's owner from the call's arguments; the record, or null.
using LuaRecordGetter = void* (*)(lua_State* L);
// Publishes "n<Type>" (second letter upper-cased) with Set<Field>/Get<Field> for every field.
bool RegisterTypeAccessors(lua_State* L, const OV::TypeDescriptor& descriptor, LuaRecordGetter getter);
