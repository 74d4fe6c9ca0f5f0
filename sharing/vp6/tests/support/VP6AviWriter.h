#pragma once
// Wraps VP6 frames in a minimal AVI file (one video stream, FourCC "VP62", an index) so that
// an outside decoder can read the test encoder's streams.

#include <cstdint>
#include <string>
#include <vector>

namespace vp6test {

std::vector<uint8_t> WrapInAvi(const std::vector<std::vector<uint8_t>>& frames, uint32_t width, uint32_t height,
                               const std::vector<bool>& keyFrames);
bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> ReadFile(const std::string& path);

} // namespace vp6test
