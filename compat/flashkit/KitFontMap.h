#pragma once
// The kit's font map: the font names the movies use ("$Header") mapped to installed fonts,
// each with a style flag and a scale; and the font library the font movies fill.

#include <cstdint>
#include <string>
#include <vector>

namespace FlashKit {

enum : uint32_t
{
    kFontStyleNormal = 16, // the font as it is, no bold or italic forced
};

struct cFontMapping
{
    std::string mName;
    std::string mFont;
    uint32_t mStyle = kFontStyleNormal;
    float mScale = 1.0f;
    bool operator==(const cFontMapping&) const = default;
};

class cFontMap
{
public:
    // A second mapping of a name replaces the first.
    void MapFont(const std::string& name, const std::string& font, uint32_t style, float scale)
    {
        for (cFontMapping& mapping : mMappings)
            if (mapping.mName == name)
            {
                mapping = cFontMapping{name, font, style, scale};
                return;
            }
        mMappings.push_back(cFontMapping{name, font, style, scale});
    }
    const cFontMapping* Find(const std::string& name) const
    {
        for (const cFontMapping& mapping : mMappings)
            if (mapping.mName == name)
                return &mapping;
        return nullptr;
    }
    const std::vector<cFontMapping>& Mappings() const { return mMappings; }

private:
    std::vector<cFontMapping> mMappings;
};

// The kit's font library: the fonts of the font movies added to it, each name once, in the
// order they came. The movies' text draws with these when the font map names them.
class cFontLibrary
{
public:
    // Adds each font not yet held; the number added.
    size_t AddFonts(const std::vector<std::string>& fonts)
    {
        size_t added = 0;
        for (const std::string& font : fonts)
            if (!HasFont(font))
            {
                mFonts.push_back(font);
                ++added;
            }
        return added;
    }
    bool HasFont(const std::string& font) const
    {
        for (const std::string& held : mFonts)
            if (held == font)
                return true;
        return false;
    }
    const std::vector<std::string>& Fonts() const { return mFonts; }
    void Clear() { mFonts.clear(); }

private:
    std::vector<std::string> mFonts;
};

} // namespace FlashKit
