// The resource key of a loose audio file from its path: the instance is the name hash of the
// file name without folder and extension, the type the default type unless the extension is
// ".snr" (sample data) or ".sns" (stream), the group always the audio group. It has the shape
// of the resource database's key-text readers and always succeeds.
#pragma once

#include "Core/AxlKernel/resources/ResourceKey.h"

#include <cstdint>

namespace Audio
{

bool LooseAudioFileKey(Zo::ResourceKey& key, const char16_t* path, uint32_t defaultType, uint32_t defaultGroup,
                       void* manager, void* typeSource);

} // namespace Audio
