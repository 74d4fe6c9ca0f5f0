#pragma once
// The "editor" string table: the texts of the part budget's refusals, the validation reasons,
// the palette budget's reasons, the mode's prompts and the colour swatches' tooltips.

#include <cstdint>

inline constexpr uint32_t kEditorStringTable = 0x496BFB26u;
