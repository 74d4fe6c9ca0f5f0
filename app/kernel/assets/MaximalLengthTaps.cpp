/*
 * Looks up a feedback mask by register width, clamped to 2 to 31 so that the zero entries are
 * never returned: width 0 gives 0x3, width 40 gives 0x40000004.
 */
#include "app/kernel/assets/MaximalLengthTaps.h"

namespace {

constexpr uint32_t kTaps[32] = {
    0,         0,          0x3,        0x5,        0x9,        0x12,       0x21,       0x41,
    0x8E,      0x108,      0x204,      0x402,      0x829,      0x100D,     0x2015,     0x4001,
    0x8016,    0x10004,    0x20013,    0x40013,    0x80004,    0x100002,   0x200001,   0x400010,
    0x80000D,  0x1000004,  0x2000023,  0x4000013,  0x8000004,  0x10000002, 0x20000029, 0x40000004,
};

} // namespace

uint32_t MaximalLengthTaps(int width)
{
    return kTaps[width < 2 ? 2 : width > 31 ? 31 : width];
}
