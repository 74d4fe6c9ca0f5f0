#pragma once
// GAIT images: the compiled form of a gait set, little-endian, written field by field.
//
//   header (28 bytes; 24 in version 11, which has no R):
//     "GAIT" | total size | version 12 | 1 | S | G | R
//   S step-length keys:  speed, steplength
//   G gait-group keys:   speed, stepheight, taxon, 26 tuning floats, F, P,
//                        F x (trigger, dutyfactor), P paths
//   path:                position, rotation and bnd key counts, then the keys
//   R root-movement keys: speed, position and rotation key counts, a zero word, the keys
//   keys (68, 88, 28 bytes): a zero word, tic, values, one 16-byte channel per value
//
// Undefined gait-group keys are left out of data and count; the root section is empty when the
// first root key is undefined.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace Zo::IO {
class IStream;
}

namespace ProceduralAnim::Gait {

class GaitSet;

constexpr uint32_t kGaitImageMagic = 0x54494147u; // "GAIT"
constexpr uint32_t kGaitImageVersion = 12;
constexpr uint32_t kGaitImageHeaderSize = 28;
constexpr uint32_t kGaitImageHeaderSizeV11 = 24;
constexpr size_t kGaitImageStepKeySize = 8;
constexpr size_t kGaitImageGroupKeySize = 124;
constexpr size_t kGaitImageFootSize = 8;
constexpr size_t kGaitImagePathHeaderSize = 12;
constexpr size_t kGaitImageRootKeyHeaderSize = 16;
constexpr size_t kGaitImagePosKeySize = 68;
constexpr size_t kGaitImageRotKeySize = 88;
constexpr size_t kGaitImageBndKeySize = 28;

enum class GaitImageResult
{
    Read,       // the keys were added
    BadVersion, // neither 11 nor 12: the set keeps its default keys
    Malformed,  // counts or sizes describe data the image does not hold: the set keeps its
                // default keys
};

// Reads a complete image (its declared size already checked against the bytes) into a set
// that holds its default keys.
GaitImageResult ReadGaitImage(GaitSet& set, std::span<const uint8_t> image);

// The image of a set.
std::vector<uint8_t> BuildGaitImage(const GaitSet& set);
// Writes the image to the stream in one write; true when the whole size was written.
bool WriteGaitBinary(const GaitSet& set, Zo::IO::IStream* stream);

} // namespace ProceduralAnim::Gait
