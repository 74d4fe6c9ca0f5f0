#pragma once
// cPaletteRoot: the palettes an item walk covers, in order (one reference each). The editor
// mode fills it from its palette books. Reference counted.

#include <cstdint>
#include <vector>

class cPalette;

class cPaletteRoot
{
public:
    cPaletteRoot() = default;
    cPaletteRoot(const cPaletteRoot&) = delete;
    cPaletteRoot& operator=(const cPaletteRoot&) = delete;

    int32_t AddRef() { return ++mRefCount; }
    int32_t Release();

    void AddPalette(cPalette* palette);
    cPalette* GetPalette(int32_t index) const;
    int32_t GetPaletteCount() const { return int32_t(mPalettes.size()); }

protected:
    ~cPaletteRoot();

private:
    int32_t mRefCount = 0;
    std::vector<cPalette*> mPalettes;
};
