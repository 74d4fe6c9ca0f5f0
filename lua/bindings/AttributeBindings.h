#pragma once
// "nAttribute": attribute modifiers and values of objects, and attribute snapshots.
//
// AddAttributeModifier (object, attribute, value, [kind]) reads the kind only when exactly
// four arguments are given (kind 1, add, otherwise) and answers the modifier slot, -1 without
// the object or its attribute data. Called from an ability or modifier thread (control mode 1
// or 2) with an instance as its context, the pair {object, slot} is kept in the instance's
// first free applied-modifier pair (none when all 16 are used), so the modifier goes when the
// instance ends; RemoveAttributeModifier clears the matching pairs.

#include "lua/LuaBindings.h"

#include <cstdint>

inline constexpr const char* kAttributeNamespace = "nAttribute";

const cLuaNamespaceEntry* AttributeEntries(uint32_t* count);
void AddAttributeNamespace();
