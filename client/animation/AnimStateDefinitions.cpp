/*
 * Hashes names into ids and fills in a meta entry's match rule; a null name is treated as empty
 * text.
 */
#include "client/animation/AnimStateDefinitions.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"

#include <algorithm>
#include <cstring>

namespace AnimStates {

uint32_t NameId(const char* name)
{
    return Zo::StdC::FNV1HashString8NoCase(name ? name : "");
}

} // namespace AnimStates

void MetaAnimEntry::SetMatch(int32_t kind, const char* name)
{
    matchKind = kind;
    const char* text = name ? name : "";
    // A 70-character name is stored as its first 63.
    const size_t length = std::min(std::strlen(text), kMatchNameSize - 1);
    std::memcpy(matchName, text, length);
    matchName[length] = '\0';
    matchHash = AnimStates::NameId(text);
}
