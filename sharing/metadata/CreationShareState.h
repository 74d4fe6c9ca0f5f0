#pragma once
// The sharing state the editor shows for a creation, read from the creation's metadata record
// (its model key with the type 0x030BDEE3) through the program's resource manager:
//   0  no content-sharing client is running, or the record carries a server asset id whose
//      high word is zero (the creation is on the server already);
//   1  otherwise, the creation is the player's own (it can be shared);
//   2  anything else, also when there is no record (or no resource manager).
// Main thread only.

#include "Core/AxlKernel/resources/ResourceKey.h"

#include <cstdint>

int32_t GetCreationShareState(const Zo::ResourceKey& modelKey);
// The same for an editor creation key, whose first three words are the model's instance, type
// and group (the fourth is not consulted).
int32_t GetCreationKeyShareState(const uint32_t (&creationKey)[4]);
