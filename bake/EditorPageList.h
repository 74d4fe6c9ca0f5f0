#pragma once
// The editor's page list: the property lists of the editor's page group, made into catalog
// entries kept in ascending order of their order numbers (entries of one order keep the order
// in which they were found). The editor start-up fills it and publishes it among the editor's
// objects.

#include "Core/AxlKernel/resources/ResourceKey.h"

#include <cstdint>
#include <span>
#include <vector>

class cEditorCatalogList;

namespace EditorPages {

inline constexpr uint32_t kGroup = 0x40404000u;
inline constexpr uint32_t kOrder = 0x05D1A718u;
inline constexpr uint32_t kLayout = 0x05DFEF47u;
inline constexpr uint32_t kFirstIds = 0x05E4DE4Eu;
inline constexpr uint32_t kSecondIds = 0x05DFEF48u;
inline constexpr uint32_t kTitle = 0xFE1E2BC2u;

} // namespace EditorPages

// Adds an entry for each key, in the order given, that has a property list; a key without one
// adds nothing.
void AddEditorPages(const std::vector<Zo::ResourceKey>& keys, cEditorCatalogList& list);
// Fills the list from every property-list key of the page group the resource manager knows;
// true (an absent resource manager leaves the list as it is).
bool LoadEditorPages(cEditorCatalogList& list);

// Creatures, cells and flora ("crt", "cll", "flr").
bool IsCreatureLikeKind(uint32_t kind);
// Buildings, vehicles and space craft ("bld", "vcl", "ufo").
bool IsVehicleLikeKind(uint32_t kind);
// The value when the type id is one of the two counted-object ids (0xEE3F516E, 0x031EC923),
// else 0.
uint32_t SelectByTypeId(uint32_t value, uint32_t typeId);
// Run n (from 0) of a list whose runs are separated by -1: its first value and the number of
// values before the next -1 or the end. False when n is negative, an out parameter is missing
// or there is no run n.
bool FindRun(std::span<const int32_t> runs, int32_t n, int32_t* outCount, const int32_t** outStart);
