#pragma once
// Fixed tables of the VP6 format that the decoder and its test encoder share.

#include <cstdint>

namespace vp6 {

extern const uint8_t kZigzag[64];           // zigzag position -> raster index
extern const uint8_t kAcFactor[64];         // dequantisation, by quantizer index
extern const uint8_t kDcFactor[64];
extern const uint8_t kDcUpdateProb[2][11];  // [plane type][node]
extern const uint8_t kReorderUpdateProb[64];
extern const uint8_t kRunUpdateProb[2][14];
extern const uint8_t kRunDefault[2][14];
extern const uint8_t kReorderDefault[2][64];  // [interlaced]
extern const int16_t kDcContextFactor[5][3][2];  // [node][context]: (A, B)
extern const uint8_t kVectorUpdateProb[2][17];
extern const uint8_t kVectorSignDefault[2];
extern const uint8_t kVectorLongDefault[2];
extern const uint8_t kVectorShortDefault[2][7];
extern const uint8_t kVectorBitsDefault[2][8];
extern const uint8_t kMbTypeDefault[3][10][2];
extern const uint8_t kModeReference[10];      // mode -> 0 intra, 1 previous, 2 golden
extern const int8_t kNeighbours[12][2];        // (row, column) offsets of the vector search
extern const uint8_t kCategoryBase[6];
extern const uint8_t kCategoryBits[6];
extern const uint8_t kCategoryProb[6][11];
// Band of an AC position (1 to 63) in the token probabilities.
extern const uint8_t kCoeffBand[64];

} // namespace vp6
