/*
 * Brings the text engine's services up and down as one unit. Start registers fonts, creates the
 * style manager, the page owner and the glyph cache, and publishes the cache as the glyph renderer
 * and itself as the running system. Stop withdraws the published pointers first and then releases
 * the objects, because the cache holds a raw pointer to the pages and the font server one to the
 * cache. A non-null mEngine marks the system as started, which makes a second Start fail and a
 * second Stop do nothing.
 */
#include "graphics/core/text/TextSystem.h"

#include "Core/AxlKernel/io/PathUtil.h"
#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "Core/AxlKernel/io/FileStream.h"
#include "Core/AxlKernel/io/IStream.h"
#include "Core/AxlKernel/io/MemoryStream.h"
#include "app/kernel/AppServiceTables.h"
#include "app/resources/IDatabase.h"
#include "app/resources/ResourceManager.h"
#include "graphics/core/text/GlyphPages.h"

#include <fstream>
#include <sstream>
#include <sys/stat.h>

const char* const kSystemFontFiles[14] = {"arial.ttf", "ariali.ttf", "arialbd.ttf", "arialbi.ttf", "times.ttf",
                                          "timesi.ttf", "timesbd.ttf", "timesbi.ttf", "lucon.ttf", "cour.ttf",
                                          "couri.ttf", "courbd.ttf", "courbi.ttf", "impact.ttf"};
const char* const kGameFonts[3] = {"ZoPirulen-RGDS", "ZoHelveticaNeueLTCom-BdCnDS",
                                   "ZoHelveticaNeueConBol-Mod_Cyr_DS"};
// Each entry is a style id, a face name and the value Start puts into the style's mPitch; the
// other style fields keep their defaults.
const DefaultTextStyle kDefaultTextStyles[8] = {
    {0x07E363F4, "Arial", 0},           {0x07E364AE, "Arial", 0},           {0x07E363F6, "Arial", 0},
    {0x07E364B1, "Impact", 0},          {0x07E363F7, "Times New Roman", 0}, {0x07E364B0, "Times New Roman", 0},
    {0x07E363F5, "Lucida Console", 1}, {0x07E364AF, "Courier New", 1},
};

namespace {

constexpr uint32_t kMaxGlyphs = 1024;

// The Flash UI asks for the game fonts by their own family names; the packaged faces that stand
// in for them carry theirs (their name tables): each of those names leads to its stand-in's
// family. The body family's regular comes with the UI style sheet, its bold is the second game
// font's face.
struct FamilyAlias
{
    const char16_t* mFamily;
    const char16_t* mStandIn;
};
constexpr FamilyAlias kGameFamilyAliases[] = {
    {u"Zo Pirulen Rg DS", u"DejaVu Sans"},
    {u"ZoHelveticaNeueLT Com 57 Cn DS", u"Nimbus Sans Narrow"},
    {u"Zo HelveticaNeue Con Bold Cyr D", u"DejaVu Sans Condensed"},
};
constexpr uint32_t kPagesPerSize = 8;
cTextSystem* gTextSystem = nullptr;

std::string Trim(const std::string& text)
{
    // The carriage return is in the set because std::getline splits at the line feed only, which
    // leaves it at the end of lines from a CRLF file.
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return {};
    const size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// A packaged font's record, its bytes copied into a memory stream (the record is closed
// again); null when no package holds it.
Zo::IO::IStream* OpenFontRecord(const Zo::ResourceKey& key)
{
    // Every failure on the way, from no resource manager to a short read, ends in null. On success
    // the caller receives a stream with one reference added for it.
    ResourceManager* resources = ResourceManager::Get();
    IDatabase* package = resources ? resources->FindRecordKey(key, nullptr, nullptr) : nullptr;
    IDatabaseRecord* record = nullptr;
    if (!package || !package->OpenRecord(key, &record, Zo::IO::kAccessFlagRead, Zo::IO::kDispositionDefault, true,
                                         nullptr) ||
        !record)
        return nullptr;
    Zo::IO::IStream* source = record->GetStream();
    std::vector<uint8_t> bytes;
    const uint32_t size = source ? source->GetSize() : Zo::IO::kSizeTypeError;
    // The read is all or nothing: if fewer bytes arrive than the stream announced, the buffer is
    // emptied and the font counts as not found.
    if (size != Zo::IO::kSizeTypeError && size > 0 && source->SetPosition(0)) {
        bytes.resize(size);
        bytes.resize(source->Read(bytes.data(), size) == size ? size : 0);
    }
    // The record is closed and released before the result is checked, so the failing path gives it
    // back too.
    record->Close();
    record->Release();
    if (bytes.empty())
        return nullptr;
    auto* stream = new Zo::IO::MemoryStream(bytes.data(), uint32_t(bytes.size()), false);
    stream->AddRef();
    return stream;
}

} // namespace

std::vector<std::pair<std::string, std::string>> ParseFontTable(const std::string& text)
{
    std::vector<std::pair<std::string, std::string>> table;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        // The comment is cut before trimming, so a line holding nothing else becomes empty and is
        // skipped. A '#' inside a path cuts it as well.
        const size_t comment = line.find('#');
        if (comment != std::string::npos)
            line.resize(comment);
        line = Trim(line);
        const size_t gap = line.find_first_of(" \t");
        if (line.empty() || gap == std::string::npos)
            continue;
        std::string path = Trim(line.substr(gap));
        if (!path.empty())
            table.emplace_back(line.substr(0, gap), std::move(path));
    }
    return table;
}

cTextSystem* GetTextSystem()
{
    return gTextSystem;
}

cTextSystem::cTextSystem() = default;

cTextSystem::~cTextSystem()
{
    Stop();
}

void cTextSystem::Log(const std::string& line) const
{
    if (mSettings.log)
        mSettings.log(line.c_str());
}

bool cTextSystem::Start(ZoText::ITextEngine* engine, Settings settings)
{
    // A running system has to be stopped before it can be started again; the refused call leaves
    // its settings untouched.
    if (!engine || mEngine)
        return false;
    mEngine = engine;
    mSettings = std::move(settings);

    mFonts = engine->CreateFontServer();
    engine->SetResourceStreamOpener(&OpenFontRecord);
    if (mFonts) {
        std::vector<std::pair<std::string, std::string>> table;
        if (!mSettings.fontTable.empty()) {
            // A table that cannot be opened reads as empty text, so each system font is then
            // logged as missing and the start goes on.
            std::ifstream file(mSettings.fontTable);
            std::stringstream text;
            text << file.rdbuf();
            table = ParseFontTable(text.str());
        }
        for (const char* name : kSystemFontFiles) {
            std::string path;
            // The search does not stop at the first match, so when a file name is listed twice the
            // last path wins.
            for (const auto& [file, stand] : table)
                if (file == name)
                    path = stand;
            struct stat info {};
            std::u16string wide;
            // The tests run from cheap to costly: no table entry, no such file, and finally a font
            // server that reports 0 for the file.
            if (path.empty() || stat(path.c_str(), &info) != 0 ||
                mFonts->AddFontFile(AssignUtf8ToWide(wide, path.c_str()).c_str(), 0) == 0)
                Log(std::string("text system: font ") + name + " missing, skipped");
        }
        for (const char* name : kGameFonts) {
            // The packaged fonts are found by the hash of their lower-case name, so the case used
            // in kGameFonts does not matter.
            const Zo::ResourceKey key{Zo::StdC::FNV1HashString8(name, Zo::StdC::kFNV1OffsetBasis,
                                                                 Zo::StdC::kFNV1CaseLower),
                                      kGameFontType, kGameFontGroup};
            if (!mFonts->AddFontResource(key))
                Log(std::string("text system: font ") + name + " missing, skipped");
        }
        for (const FamilyAlias& alias : kGameFamilyAliases)
            mFonts->AddFamilyAlias(alias.mFamily, alias.mStandIn);
        if (!engine->HasGlyphRasteriser())
            Log("text system: glyph rasteriser absent, outline glyphs have metrics only");
    }

    mStyles = engine->CreateStyleManager();
    // The pages are made before the cache, which is given a plain pointer to them and does not own
    // them.
    mPages = std::make_unique<cGlyphPages>(mSettings.textures);
    mCache = engine->CreateGlyphCache(mPages.get(), kMaxGlyphs, kPagesPerSize);
    if (mFonts && mCache)
        mFonts->SetGlyphCache(mCache);
    SetGlyphRenderer(mCache);
    if (mStyles)
        for (const DefaultTextStyle& entry : kDefaultTextStyles) {
            ZoText::TextStyle style;
            style.SetFamily(entry.face);
            style.mPitch = int32_t(entry.option); // the fixed-pitch faces ask for fixed pitch
            mStyles->AddStyle(entry.id, style);
        }
    // Published last, so GetTextSystem does not hand out a system whose styles and cache are still
    // being set up.
    gTextSystem = this;
    Log("text system: started");
    return true;
}

void cTextSystem::Stop()
{
    if (!mEngine)
        return;
    if (gTextSystem == this)
        gTextSystem = nullptr;
    // The entry is cleared only if it still holds this system's cache; a renderer set by someone
    // else stays.
    if (::GetGlyphRenderer() == mCache)
        SetGlyphRenderer(nullptr);
    // The font server has to let go of the cache before the cache is released below.
    if (mFonts)
        mFonts->SetGlyphCache(nullptr);
    if (mCache) {
        mCache->Shutdown();
        mCache->Release();
        mCache = nullptr;
    }
    if (mStyles) {
        // The styles are removed by id, one by one, before the manager is released, so none stays
        // behind where the style store outlives the manager object.
        for (const DefaultTextStyle& entry : kDefaultTextStyles)
            mStyles->RemoveStyle(entry.id);
        mStyles->Release();
        mStyles = nullptr;
    }
    if (mFonts) {
        mFonts->Shutdown();
        mFonts->Release();
        mFonts = nullptr;
    }
    // The pages go only after the cache has been shut down and released, since it may use its page
    // owner until then.
    mPages.reset();
    mEngine = nullptr;
    Log("text system: stopped");
}
