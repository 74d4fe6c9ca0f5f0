#pragma once
// The editor's animated GIF export: the frame sheet read back from a raster, written as
// "<Pictures folder><name>.gif" through a temporary file in the same folder that replaces the
// file only when the GIF is complete (a failure leaves an earlier export as it was).

#include <cstdint>
#include <string>

namespace tz::graphics {
struct Raster;
}

namespace OV::Graphics {

inline constexpr uint32_t kMsgAnimatedGIFWritten = 0x058B8059; // parameter 0: the path
inline constexpr uint32_t kPropGIFFrameRate = 0x05893F01;      // float, frames per second
inline constexpr uint32_t kPropGIFDitherMode = 0x05D2C085;     // int32

// The path of an export of the name: the Pictures folder when it is a folder database, else
// the bare name.
std::string AnimatedGIFPath(const char* fileName);

// Writes the sheet of a 32-bit raster to path; frame rate 0 takes the App property. False when
// nothing was written (the file at path is then unchanged).
bool WriteAnimatedGIFFile(tz::graphics::Raster* raster, int32_t frameWidth, const std::string& path,
                          const int32_t* order, int32_t frameCount, float frameRate, bool holdLast);

// The same from a sheet of width by height 32-bit pixels (blue, green, red, alpha bytes).
bool WriteAnimatedGIFSheet(const uint8_t* sheet, uint32_t width, uint32_t height, int32_t frameWidth,
                           const std::string& path, const int32_t* order, int32_t frameCount, float frameRate,
                           bool holdLast);

// The export: to AnimatedGIFPath(fileName), announcing the path when asked and written.
void ExportAnimatedGIF(tz::graphics::Raster* raster, int32_t frameWidth, const char* fileName, const int32_t* order,
                       int32_t frameCount, float frameRate, bool holdLast, bool announce);

} // namespace OV::Graphics
