#pragma once
// A sprite sheet's mip chain made and compressed on a job thread: the main thread hands over
// the read-back level, a general job builds the chain from its level firstLevel (one step) and
// compresses it level by level with the format and quality (a step a level), as
// BuildSpriteMips does here, and posts the reply when it ends, the chain then in the reply's
// object slot 0 (empty when no chain could be built). A job cancelled before it ends posts
// nothing.

#include <cstddef>
#include <cstdint>

class cJob;
namespace OV {
class MessageBasicRC;
}
namespace OV::Graphics {
class cImageLevel;
}

namespace BakeSprites {

// Queues the work (the image and the reply referenced by it) and hands out its job with a
// reference; null, nothing queued or posted, without an image or a reply or when no job could
// be made.
cJob* QueueSpriteMips(OV::Graphics::cImageLevel* image, int32_t format, int32_t quality, size_t firstLevel,
                      uint32_t messageId, OV::MessageBasicRC* reply);

} // namespace BakeSprites
