#pragma once
// cEditorPaletteModel: the editor mode's palette model: its settings from the palette's
// definition list, then every page list of the definition's group (0x406B6B00 | the low byte
// of its instance); each listed page loads its grid and items and is filed under the category
// its page integer names, that category under the parent its own list names (when any). The
// definition may name sub-palettes by number (uint32 array 0x0769EEEE): sub-palette n is the
// definition of the same group whose instance has n as its low byte, loaded the same way.

#include "editor/ui/Palette.h"

#include <cstdint>

class cEditorPaletteModel final : public cPalette
{
public:
    static constexpr uint32_t kPageListGroup = 0x406B6B00u;
    static constexpr uint32_t kPropertySubPalettes = 0x0769EEEEu;
    // How deep sub-palettes of sub-palettes are loaded (palettes naming each other stop there;
    // a palette naming itself is refused).
    static constexpr int32_t kSubPaletteDepth = 4;

    // Keeps the value, reads the definition's settings and loads its page lists. False when
    // the definition has no property list.
    bool Load(const Zo::ResourceKey& definition, int32_t value, int32_t depth = 0);
    // Loads the page definitions (key array 0xF21E733C) of a page list; a page that does not
    // load is dropped, a loaded one goes to its category and to the palette's pages (in page
    // order, as a palette panel shows them). False when the list does not exist.
    bool LoadPages(const Zo::ResourceKey& pageListKey);

    // Every page of every category and their children, and the items in their cells.
    int32_t CountLoadedPages() const;
    int32_t CountLoadedItems() const;

    uint32_t mPageLayoutGroup = 0;
    uint32_t mLayoutInstance = 0x08511B8Au;
    int32_t mValue = -1;

private:
    ~cEditorPaletteModel() override = default;
    using cPalette::LoadPages;
};
