#pragma once
// Resource stream handles: a record of the resource database opened for reading and kept
// under a plain integer handle until it is closed by that handle. The localized form first
// tries the alternative groups that the "UI" property list names for the key's type, so that
// a locale can bring its own copy of a record. Handles count from 1; -1 is failure. Every
// open gives a new handle. Main thread only.

#include "Core/AxlKernel/resources/ResourceKey.h"

#include <cstddef>
#include <cstdint>

namespace Zo::IO {
class IStream;
}

// The "UI" property list (FNV-1 of "ui").
inline constexpr uint32_t kUIPropertyList = 0x5C770DB7;

// Opens the record through the resource manager; the stream stays valid until the handle is
// closed. -1 (and a null stream) without a resource manager, a database holding the key, or
// when the record does not open.
int32_t OpenResourceStream(const Zo::ResourceKey& key, Zo::IO::IStream*& stream);
// With tryAlternatives: each group of the "UI" list's 32-bit array property whose id is the
// key's type, in order, until one opens; then (or without) the key itself.
int32_t OpenResourceStreamLocalized(bool tryAlternatives, const Zo::ResourceKey& key, Zo::IO::IStream*& stream);
// Closes the record once; handles that are not open are ignored.
void CloseResourceStream(int32_t handle);
// The open count of a handle (0 when it is not open).
uint32_t GetResourceStreamCount(int32_t handle);
size_t GetOpenResourceStreamCount();
