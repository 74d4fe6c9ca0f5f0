#pragma once
// The text system as the renderer starts it: the text engine's font server with the system
// fonts and the three packaged game fonts, the style manager with the eight default styles,
// and the glyph cache on graphics-texture pages, published in the App service entry
// GetGlyphRenderer. Stopping undoes it in the reverse order.
//
// The system font files are found through the font table of the data folder: lines of a
// file name and the path of the font that stands in for it ('#' starts a comment). A font
// the table lacks or whose file is missing is logged and skipped.

#include "text/TextEngine.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class cGlyphPages;
class cTextureManager;

// The system fonts, in the order they are added.
extern const char* const kSystemFontFiles[14];
// The packaged game fonts (type 0x027C5CEF, group 0x0248E873).
extern const char* const kGameFonts[3];
inline constexpr uint32_t kGameFontType = 0x027C5CEF;
inline constexpr uint32_t kGameFontGroup = 0x0248E873;

struct DefaultTextStyle
{
    uint32_t id;
    const char* face;
    uint32_t option;
};
extern const DefaultTextStyle kDefaultTextStyles[8];

// (file name, path) pairs of a font table's text; malformed lines are skipped.
std::vector<std::pair<std::string, std::string>> ParseFontTable(const std::string& text);

class cTextSystem
{
public:
    struct Settings
    {
        cTextureManager* textures = nullptr;
        std::string fontTable; // the table's path; empty: no system fonts
        std::function<void(const char*)> log;
    };

    cTextSystem();
    ~cTextSystem();
    cTextSystem(const cTextSystem&) = delete;
    cTextSystem& operator=(const cTextSystem&) = delete;

    // False without a text engine.
    bool Start(ZoText::ITextEngine* engine, Settings settings);
    void Stop();

    ZoText::ITextEngine* GetEngine() const { return mEngine; }
    ZoText::IStyleManager* GetStyleManager() const { return mStyles; }
    ZoText::IGlyphCache* GetGlyphCache() const { return mCache; }
    cGlyphPages* GetPages() const { return mPages.get(); }

private:
    void Log(const std::string& line) const;

    Settings mSettings;
    ZoText::ITextEngine* mEngine = nullptr;
    ZoText::IFontServer* mFonts = nullptr;
    ZoText::IStyleManager* mStyles = nullptr;
    ZoText::IGlyphCache* mCache = nullptr;
    std::unique_ptr<cGlyphPages> mPages;
};

// The running text system (null when none runs).
cTextSystem* GetTextSystem();
