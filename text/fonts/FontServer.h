#pragma once
// The registry of installed font faces, grouped by lower-cased family name, and the font
// requests it answers (the best-scoring faces for a text style, reusing fonts opened before).
// Faces come from font files, streams, open font objects and folders. Every operation that
// reads or changes the families runs under one recursive lock.

#include "text/engine/FontEngineHooks.h"
#include "text/fonts/FontDescription.h"
#include "text/layout/TextStyle.h"

#include <cstdint>
#include <list>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace Zo {
class ICoreAllocator;
}
namespace Zo::IO {
class IStream;
}

namespace ZoText {

class FaceData;
class Font;
class GlyphCache;

// One registered face; copies share the stream and the instances by reference.
struct FaceEntry
{
    FaceEntry() = default;
    FaceEntry(const FaceEntry& other);
    FaceEntry& operator=(const FaceEntry& other);
    ~FaceEntry();

    Zo::IO::IStream* mStream = nullptr;
    int32_t mKind = 0;
    FontDescription mDescription;
    uint32_t mFaceIndex = 0;
    std::vector<Font*> mInstances; // fonts opened from the face and kept for reuse
    FaceData* mFaceData = nullptr; // shared engine data of outline faces, counted
};

struct FontFamily
{
    char16_t mName[32] = {};
    std::vector<FaceEntry> mFaces;
};

struct GlyphEffect
{
    uint32_t mId = 0;
    uint32_t mProgram[40] = {};
    uint32_t mCount = 0;
};

class FontServer
{
public:
    static constexpr uint32_t kOptionLayoutTables = 1;
    static constexpr uint32_t kOptionSearchAllFamilies = 2;
    static constexpr uint32_t kOptionResolution = 3;

    // null: the text library's allocator.
    explicit FontServer(Zo::ICoreAllocator* allocator = nullptr);
    virtual ~FontServer();
    FontServer(const FontServer&) = delete;
    FontServer& operator=(const FontServer&) = delete;

    // Once per server: registers the built-in font. Always true.
    virtual bool Init();
    virtual void SetOption(uint32_t option, int32_t value);
    // Removes every family and effect (aliases stay); the next Init registers the built-in
    // font again.
    virtual bool Clear();
    virtual void SetTextureListener(GlyphCache* cache);
    virtual GlyphCache* GetTextureListener();
    // A new font of the entry's kind opened at the request's size; the caller owns one
    // reference, and with keep the entry lists it among its instances.
    virtual Font* OpenFace(FaceEntry* entry, const TextStyle* request, bool keep);
    // GetFont into an ordered set that holds one reference per member.
    virtual Font* GetFontSet(const TextStyle* request, std::set<Font*>* set, uint32_t capacity, char16_t character,
                             int32_t script, bool keep);
    // Fills out[0 .. capacity) with the fonts of the best faces (each with one reference) and
    // returns the best one (its own reference only when capacity is 0); null without faces.
    virtual Font* GetFont(const TextStyle* request, Font** out, uint32_t capacity, char16_t character, int32_t script,
                          bool keep);
    virtual bool AddFont(Font* font);
    // Copies the first capacity descriptions; the number of faces.
    virtual uint32_t EnumerateFaces(FontDescription* out, uint32_t capacity);
    // kind 0: .bmpFont bitmap, .polygonFont polygon, else outline. The faces registered.
    virtual uint32_t AddFontFile(const char16_t* path, int32_t kind);
    virtual uint32_t AddFontStream(Zo::IO::IStream* stream, int32_t kind);
    // folder null: the system fonts folder; patterns null: "*.tt?,*.otf,*.bmpFont,*.ffs".
    virtual uint32_t AddFontDirectory(const char16_t* folder, const char16_t* patterns);
    virtual uint32_t RemoveFamily(const char16_t* name);
    // Stores alias -> family unless alias exists; always false.
    virtual bool AddFamilyAlias(const char16_t* alias, const char16_t* family);
    virtual int32_t ScoreFace(const FontDescription* face, const TextStyle* request);
    virtual bool RegisterFaceEntry(const FaceEntry* entry);

    void SetAllocator(Zo::ICoreAllocator* allocator);
    Zo::ICoreAllocator* GetAllocator() const { return mAllocator; }
    // A new unopened font (kinds 1, 2 and 4) with one reference; null otherwise.
    Font* CreateFont(int32_t kind);
    void AddEffect(uint32_t id, const uint32_t* words, uint32_t count);
    void RemoveEffect(uint32_t id);
    bool GetEffect(uint32_t id, const uint32_t** words, uint32_t* count);
    bool IsInitialised() const { return mInitialised; }
    std::recursive_mutex& Lock() { return mLock; }

private:
    struct Candidate
    {
        FaceEntry* mFace;
        int32_t mScore;
    };
    void ScanFamilies(const std::vector<FontFamily*>& families, const TextStyle& request, char16_t character,
                      int32_t script, uint32_t limit, std::vector<Candidate>& candidates);

    bool mInitialised = false;
    bool mLayoutTables = false;
    bool mSearchAllFamilies = false;
    Zo::ICoreAllocator* mAllocator;
    TextStyle mDefaultRequest;
    std::map<std::u16string, FontFamily> mFamilies;
    GlyphCache* mCache = nullptr;
    std::list<GlyphEffect> mEffects;
    int32_t mResolution = 96;
    std::map<std::u16string, std::u16string> mAliases;
    std::recursive_mutex mLock;
};

// The current font server; with create and none current, one the library owns is made,
// made current and initialised, with the layout tables option on.
FontServer* GetFontServer(bool create);
// Makes server current; an owned server that stops being current is destroyed.
FontServer* SetFontServer(FontServer* server);
// Destroys the owned server at exit.
void DestroyFontServer();
// The Windows folder with "Fonts\" appended, copied into out (with its terminator) when it
// fits in capacity; the length, 0 when the Windows folder is unknown.
uint32_t GetSystemFontsFolder(char16_t* out, uint32_t capacity);

class StyleManager;
// The current style manager; with create and none set, the library's own becomes current.
StyleManager* GetStyleManager(bool create);
StyleManager* SetStyleManager(StyleManager* manager);

} // namespace ZoText
