#pragma once
// The part capability table: one row {id, four-character code, name} for each capability a
// creature part can carry ("eye", "foot", "spine", ...). The rows are generated from
// bake/PartCapabilities.txt (tools/gen_part_capabilities.py); `Initialize` sorts them by id
// (unsigned, ascending; rows of one id keep their stored order) so that look-ups by id are a
// binary search. A code packs its letters little-endian, the first letter lowest ("prch" is
// 0x68637270). Rows whose id is not known have id 0 and code 0: a look-up by id never finds
// them (id 0 is "unknown"), a look-up by name does.

#include <cstdint>
#include <span>
#include <string_view>

namespace PartCapabilities {

struct sCapability
{
    uint32_t mId;
    uint32_t mCode;
    const char* mpName;
};

inline constexpr int32_t kCount = 100;
inline constexpr const char* kUnknownName = "unknown";

// Sorts the table by id; later calls do nothing. Every look-up below calls it first, so a
// caller that runs before the block data manager's start-up still finds rows.
void Initialize();
// The rows in their current order (sorted once `Initialize` has run).
std::span<const sCapability> Rows();
// The row of the id, or null when the id is 0 or not in the table.
const sCapability* FindById(uint32_t id);
// The row of the name (exact, case-sensitive), or null.
const sCapability* FindByName(std::string_view name);
// The code of the id; 0 when the id is unknown or its row has no code.
uint32_t GetCode(uint32_t id);
// The name of the id; "unknown" when the id is not in the table.
const char* GetName(uint32_t id);

} // namespace PartCapabilities
