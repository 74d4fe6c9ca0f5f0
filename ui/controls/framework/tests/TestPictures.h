#pragma once
// The pictures the build draws with Pillow for these tests (tools/make_axlwin_images.py).

#include <cstdint>
#include <string>
#include <vector>

namespace Zo::AxlWin::Testing {

// The bytes of a file (empty when it cannot be read).
std::vector<uint8_t> ReadFileBytes(const std::string& path);
std::string PictureFolder();
// A picture file's bytes by name ("mask4x2.png").
std::vector<uint8_t> PictureBytes(const std::string& name);
// The pixel indices of a mask picture's .transitions file, as Pillow read the picture.
std::vector<uint32_t> ReadTransitions(const std::string& name);

} // namespace Zo::AxlWin::Testing
