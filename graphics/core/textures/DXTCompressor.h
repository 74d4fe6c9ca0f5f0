#pragma once
// DXT (S3TC) compression of 32-bit image levels into DXT1, DXT3 and DXT5 blocks.
//
// Quality 0..100 trades time for colour accuracy: below 10 the alpha formats take the block's
// extreme colours (from 5, improved among five sample pixels); otherwise, and always for
// DXT1, an endpoint search over pixel pairs and, above 10, over a window of 565 values around
// the endpoints, ending once the block error is good enough for the quality.
// Images of any size are cut into 4 x 4 blocks in row order; blocks past the right or bottom
// edge repeat the last column or row.
// Work runs as a job in steps of block rows (blocks per step: App property 0x30096F1B, else
// 1,536 below quality 10 and 256 otherwise; at least one block row per step). The blocks of a
// step are shared among threads (the stepping thread and helpers kept for the process); the
// blocks are the same whatever their number.

#include <climits>
#include <cstdint>

namespace Zo::Messaging {
class IMessageRC;
}

namespace OV::Graphics {

class cImageLevel;

enum DXTEncoderFlags : uint32_t
{
    kDXTFlagsDXT1 = 0,
    kDXTFlagsExplicitAlpha = 0x100,     // DXT3
    kDXTFlagsInterpolatedAlpha = 0x200, // DXT5
};

inline constexpr uint32_t kPropDXTBlocksPerStep = 0x30096F1B;

// Encodes blockCount blocks side by side from the four rows at source (pitch bytes apart);
// 8 bytes per block for flags 0, 16 otherwise.
void CompressBlocks(uint8_t* destination, const uint8_t* source, int32_t pitch, int32_t blockCount, uint32_t flags,
                    int32_t quality);

// Leaves the helper threads' priority as it is.
inline constexpr int32_t kHelperPriorityUnchanged = INT32_MIN;

// The threads a compression step's blocks are shared among; 1 keeps them on the stepping
// thread, 0 (the default) takes the processor's cores up to 8. The helper threads run at
// priority (a thread priority of Zo::Thread; normal until one is given), those made already
// too; without one they keep theirs.
void SetCompressionThreads(int32_t count, int32_t priority = kHelperPriorityUnchanged);

// Compresses a kind-2 level into a new level of kind 4, 5 or 6, handed out with a reference in
// *destination. With a message id the job is queued and true returned at once; the message is
// posted with data when it ends. With id 0 the work runs here and the result says whether every
// row was done. False (and null) when the source is not kind 2 or the kind is not a DXT kind.
bool CompressImage(cImageLevel* source, cImageLevel** destination, int32_t kind, int32_t quality, bool edgeAveraging,
                   uint32_t messageId, Zo::Messaging::IMessageRC* data);

} // namespace OV::Graphics
