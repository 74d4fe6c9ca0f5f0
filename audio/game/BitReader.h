#pragma once
// The game audio's bit reader: bits most significant first from the current byte onwards,
// up to 32 at a time, every read bounded by its byte range. It is the middleware codecs'
// reader under the game audio's name (one reader for both).

#include "audio/middleware/codecs/BitReader.h"

namespace Audio {

using BitReader = tz::audio::codecs::BitReader;

} // namespace Audio
