// Fuzz target: the graphics settings' preset text array. The input is split into 16-bit texts
// at each zero character; every preset read must come from a whole pair and have a non-zero
// name hash and number.
#include "ui/windows/settings/GraphicsSettingsPanel.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<std::u16string> texts(1);
    for (size_t i = 0; i + 1 < size; i += 2) {
        char16_t c = 0;
        std::memcpy(&c, data + i, 2);
        if (c == 0)
            texts.emplace_back();
        else
            texts.back().push_back(c);
    }
    const auto presets = OV::UI::cGraphicsSettingsPanel::ReadPresets(texts.data(), uint32_t(texts.size()));
    if (presets.size() > texts.size() / 2)
        std::abort();
    for (const auto& [hash, id] : presets)
        if (hash == 0 || id == 0)
            std::abort();
    return 0;
}
