/*
 * Keeps the families of known fonts, picks the faces that fit a requested style and character, and
 * opens them as Font objects. Files, streams and ready-made fonts become FaceEntry records filed
 * under a lower-cased family name. GetFont looks the names up, has the faces scored, and reuses a
 * kept instance or opens a new one. An entry holds references to its stream, its kept fonts and
 * its shared face data. Public calls nest under the server's lock, so it has to be recursive. The
 * end of the code manages the process-wide current server and style manager.
 */
#include "text/fonts/FontServer.h"

#include "Core/AxlKernel/io/DirectoryIterator.h"
#include "Core/AxlKernel/io/FileStream.h"
#include "Core/AxlKernel/io/IStream.h"
#include "Core/AxlKernel/io/MemoryStream.h"
#include "text/TextEngine.h"
#include "text/fonts/BmpFont.h"
#include "text/fonts/EmbeddedFont.h"
#include "text/fonts/FaceData.h"
#include "text/fonts/OutlineFont.h"
#include "text/fonts/Font.h"
#include "text/fonts/PolygonFont.h"
#include "text/fonts/TextHelpers.h"
#include "text/layout/GlyphCache.h"
#include "text/layout/StyleManager.h"

#include "compat/win32/windows.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace ZoText {

namespace {

char16_t FoldUnit(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c; }

// Lower-cased below 256 (as the family keys are made).
std::u16string LowerKey(const char16_t* name)
{
    std::u16string key;
    for (; name && *name; ++name) {
        char16_t c = *name;
        // 0xC0 to 0xDE are the Latin-1 capitals, each 0x20 below its small form, except 0xD7, the
        // multiplication sign, which has no case.
        if (c < 256 && ((c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)))
            c = char16_t(c + 0x20);
        key.push_back(c);
    }
    return key;
}

bool EqualNoCase(const char16_t* a, const char16_t* b)
{
    for (;; ++a, ++b) {
        // Comparing before testing for the end makes strings of unequal length differ at the
        // shorter one's terminator, so neither is read past its end.
        if (FoldUnit(*a) != FoldUnit(*b))
            return false;
        if (*a == 0)
            return true;
    }
}

// Decides what RegisterFaceEntry takes for the same face. Fields not compared here, such as the
// stretch, do not make a face a new one.
bool DescriptionsEqual(const FontDescription& a, const FontDescription& b)
{
    return a.mSize == b.mSize && a.mStyle == b.mStyle && a.mWeight == b.mWeight && a.mSmooth == b.mSmooth &&
           EqualNoCase(a.mFamily, b.mFamily) && a.mEffect == b.mEffect;
}

bool SameEffect(const FontDescription& font, const TextStyle& request)
{
    return font.mEffectParam1 == request.mEffectParam1 && font.mEffectParam2 == request.mEffectParam2 &&
           font.mEffectColour1 == request.mEffectColor1 && font.mEffectColour2 == request.mEffectColor2 &&
           font.mEffectColour3 == request.mEffectColor3;
}

bool EndsWithNoCase(const char16_t* path, const char16_t* suffix)
{
    const size_t n = std::char_traits<char16_t>::length(path), m = std::char_traits<char16_t>::length(suffix);
    return n >= m && EqualNoCase(path + (n - m), suffix);
}

Zo::IO::FileStream* OpenFileStream(const char16_t* path)
{
    auto* stream = new (std::nothrow) Zo::IO::FileStream(path);
    if (!stream)
        return nullptr;
    // The count goes to one before Open, so Release can destroy the stream on failure. On success
    // that reference passes to the caller.
    stream->AddRef();
    if (!stream->Open(Zo::IO::kAccessFlagRead)) {
        stream->Release();
        return nullptr;
    }
    return stream;
}

FontServer* gCurrentServer = nullptr;
FontServer* gOwnedServer = nullptr;
StyleManager* gCurrentStyleManager = nullptr;

void DestroyOwned()
{
    // The global is emptied before the teardown, so it does not name a server that is being
    // destroyed. The server was built in place in allocator memory, hence the explicit destructor
    // call and Free.
    FontServer* owned = gOwnedServer;
    gOwnedServer = nullptr;
    if (!owned)
        return;
    owned->Clear();
    Zo::ICoreAllocator* allocator = ZoText::GetAllocator();
    owned->~FontServer();
    allocator->Free(owned, 0);
}

} // namespace

FaceEntry::FaceEntry(const FaceEntry& other)
    : mStream(other.mStream), mKind(other.mKind), mDescription(other.mDescription), mFaceIndex(other.mFaceIndex),
      mInstances(other.mInstances), mFaceData(other.mFaceData)
{
    // A copy takes its own reference on everything it shares, matching the releases in the
    // destructor. Entries can therefore be copied into a family's list, and moved about when the
    // list grows, without upsetting the counts.
    if (mStream)
        mStream->AddRef();
    for (Font* font : mInstances)
        font->AddRef();
    if (mFaceData)
        mFaceData->AddRef();
}

FaceEntry& FaceEntry::operator=(const FaceEntry& other)
{
    if (this != &other) {
        // The copy takes the new references before any old one is released. The swaps then leave
        // the old members in the copy, whose destructor releases them, so an object held by both
        // sides does not drop to zero in between.
        FaceEntry copy(other);
        std::swap(mStream, copy.mStream);
        mKind = copy.mKind;
        mDescription = copy.mDescription;
        mFaceIndex = copy.mFaceIndex;
        std::swap(mInstances, copy.mInstances);
        std::swap(mFaceData, copy.mFaceData);
    }
    return *this;
}

FaceEntry::~FaceEntry()
{
    for (Font* font : mInstances)
        font->Release();
    if (mStream)
        mStream->Release();
    if (mFaceData)
        mFaceData->Release();
}

FontServer::FontServer(Zo::ICoreAllocator* allocator) : mAllocator(allocator ? allocator : ZoText::GetAllocator()) {}

FontServer::~FontServer() { Clear(); }

void FontServer::SetAllocator(Zo::ICoreAllocator* allocator)
{
    mAllocator = allocator ? allocator : ZoText::GetAllocator();
}

bool FontServer::Init()
{
    std::lock_guard lock(mLock);
    if (!mInitialised) {
        // Clear takes this flag down again, so an Init after it files the built-in font anew.
        mInitialised = true;
        // The built-in font, from the program's own data.
        auto* stream = new (std::nothrow) Zo::IO::MemoryStream(const_cast<uint8_t*>(kEmbeddedFontData),
                                                               kEmbeddedFontSize, true, false);
        if (stream) {
            // This reference covers the call only. A registered face holds its own, so the stream
            // lives on after the Release below.
            stream->AddRef();
            AddFontStream(stream, kFontKindOutline);
            stream->Release();
        }
    }
    return true;
}

void FontServer::SetOption(uint32_t option, int32_t value)
{
    if (option == 1)
        mLayoutTables = value != 0;
    else if (option == 2)
        mSearchAllFamilies = value != 0;
    else if (option == 3)
        mResolution = value;
}

bool FontServer::Clear()
{
    std::lock_guard lock(mLock);
    // Destroying the entries gives back their references; a font that a caller still holds stays
    // alive through the caller's own reference.
    mFamilies.clear();
    mEffects.clear();
    mInitialised = false;
    return true;
}

void FontServer::SetTextureListener(GlyphCache* cache) { mCache = cache; }

GlyphCache* FontServer::GetTextureListener() { return mCache; }

// Builds an unopened font in the server allocator's memory and returns it with one reference for
// the caller. An unknown kind or a failed allocation gives null.
Font* FontServer::CreateFont(int32_t kind)
{
    Font* font = nullptr;
    void* block = nullptr;
    if (kind == kFontKindBmp) {
        block = mAllocator->Alloc(sizeof(BmpFont), "ZoText/BmpFont", 0);
        font = block ? ::new (block) BmpFont(mAllocator) : nullptr;
    } else if (kind == kFontKindPolygon) {
        block = mAllocator->Alloc(sizeof(PolygonFont), "ZoText/PolygonFont", 0);
        font = block ? ::new (block) PolygonFont(mAllocator) : nullptr;
    } else if (kind == kFontKindOutline) {
        block = mAllocator->Alloc(sizeof(OutlineFont), "ZoText/OutlineFont", 0);
        font = block ? ::new (block) OutlineFont(mAllocator) : nullptr;
    }
    if (!font)
        return nullptr;
    // Without an owner allocator, Font::Release would leave the font in place at count 0 and its
    // block would not be freed.
    font->SetOwnerAllocator(mAllocator);
    font->AddRef();
    return font;
}

uint32_t FontServer::AddFontFile(const char16_t* path, int32_t kind)
{
    if (!path || !*path)
        return 0;
    // The suffix is compared without regard to ASCII case, so "A.BMPFONT" is a bitmap font. A name
    // with neither suffix is tried as an outline font.
    if (kind == 0)
        kind = EndsWithNoCase(path, u".bmpFont")      ? kFontKindBmp
               : EndsWithNoCase(path, u".polygonFont") ? kFontKindPolygon
                                                       : kFontKindOutline;
    Zo::IO::FileStream* stream = OpenFileStream(path);
    if (!stream)
        return 0;
    const uint32_t count = AddFontStream(stream, kind);
    stream->Release();
    return count;
}

uint32_t FontServer::AddFontStream(Zo::IO::IStream* stream, int32_t kind)
{
    if (!stream)
        return 0;
    std::lock_guard lock(mLock);
    // Two references are taken: this one for the length of the call, given back at the end, and
    // the next for entry, given back by its destructor. Each filed face is a copy of entry with a
    // reference of its own.
    stream->AddRef();
    FaceEntry entry;
    entry.mStream = stream;
    stream->AddRef();
    entry.mKind = kind;
    uint32_t count = 0;
    if (kind == kFontKindBmp) {
        BmpFont font(mAllocator);
        // This font exists just to read the description, so decoding the textures would be wasted
        // work. It sits on the stack and has no owner allocator.
        font.SetDecodeTextures(false);
        Zo::IO::IStream* streams[1] = {stream};
        if (font.Open(streams, 1) && font.GetDescription(&entry.mDescription) && RegisterFaceEntry(&entry))
            count = 1;
    } else if (kind == kFontKindPolygon) {
        PolygonFont font(mAllocator);
        font.SetOption(Font::kOptionMetricsOnly, 1);
        if (font.Open(stream) && font.GetDescription(&entry.mDescription) && RegisterFaceEntry(&entry))
            count = 1;
    } else if (kind == kFontKindOutline) {
        // Every face of a collection (at most 32), one for a plain file.
        int32_t faces = 32;
        // The face count is not known until face 0 is open, so the loop starts with the upper
        // bound and then lowers it. A collection of 3 runs i = 0, 1, 2. The first face that cannot
        // be opened or described ends the loop, and the faces filed before it stay.
        for (int32_t i = 0; i < faces; ++i) {
            OutlineFont font(mAllocator);
            font.SetOption(Font::kOptionLayoutTables, 1);
            FaceData* face = FaceData::Create(mAllocator, stream, nullptr, 0, i);
            if (!face)
                break;
            font.SetFaceData(face);
            face->Release();
            const bool described = font.Open(stream, i) && font.GetDescription(&entry.mDescription);
            if (i == 0 && described)
                faces = std::min<int32_t>(std::max<int32_t>(font.GetFaceCount(), 1), 32);
            if (!described)
                break;
            entry.mFaceIndex = uint32_t(i);
            if (RegisterFaceEntry(&entry))
                ++count;
        }
    }
    stream->Release();
    return count;
}

bool FontServer::RegisterFaceEntry(const FaceEntry* entry)
{
    if (!entry)
        return false;
    std::lock_guard lock(mLock);
    const std::u16string key = LowerKey(entry->mDescription.mFamily);
    // Keys stay within 31 units, the same bound AddFamilyAlias and the alias step in GetFont keep.
    if (key.size() >= 32)
        return false;
    // Indexing creates the family when it is new; an empty mName marks that case.
    FontFamily& family = mFamilies[key];
    if (family.mName[0] == 0)
        std::copy(key.begin(), key.end(), family.mName);
    // A face already filed counts as success, so callers add it to their totals although nothing
    // was stored.
    for (const FaceEntry& face : family.mFaces)
        if (DescriptionsEqual(face.mDescription, entry->mDescription))
            return true;
    family.mFaces.push_back(*entry);
    return true;
}

bool FontServer::AddFont(Font* font)
{
    std::lock_guard lock(mLock);
    FaceEntry entry;
    if (!font || !font->GetDescription(&entry.mDescription))
        return false;
    // Without a stream OpenFace cannot open this entry again. The font is served just as it is,
    // when a request matches it and GetFont may use kept instances.
    entry.mStream = static_cast<Zo::IO::IStream*>(nullptr);
    entry.mKind = font->GetKind();
    // This reference belongs to the entry. If the face is a duplicate and is not stored, the
    // entry's destructor gives it back.
    font->AddRef();
    entry.mInstances.push_back(font);
    return RegisterFaceEntry(&entry);
}

uint32_t FontServer::EnumerateFaces(FontDescription* out, uint32_t capacity)
{
    std::lock_guard lock(mLock);
    uint32_t total = 0;
    for (const auto& [name, family] : mFamilies)
        for (const FaceEntry& face : family.mFaces) {
            // The total runs on past the capacity, so a caller can pass null to learn the size and
            // then call again.
            if (out && total < capacity)
                out[total] = face.mDescription;
            ++total;
        }
    return total;
}

uint32_t FontServer::AddFontDirectory(const char16_t* folder, const char16_t* patterns)
{
    std::lock_guard lock(mLock);
    char16_t systemFolder[512];
    if (!folder) {
        if (GetSystemFontsFolder(systemFolder, 512) == 0)
            return 0;
        folder = systemFolder;
    }
    if (!patterns)
        patterns = u"*.tt?,*.otf,*.bmpFont,*.ffs";
    std::u16string base(folder);
    if (base.empty())
        return 0;
    const char16_t last = base.back();
    // A folder ending in a separator or a drive colon is joined as it stands; other folders get a
    // backslash before the file name.
    const bool separated = last == u'\\' || last == u'/' || last == u':';
    uint32_t count = 0;
    std::u16string all(patterns);
    size_t start = 0;
    // Each pattern makes its own search. A file matching two patterns is added twice, and
    // RegisterFaceEntry then finds the second one already filed, but the returned count includes
    // both.
    while (start <= all.size()) {
        size_t comma = all.find(u',', start);
        if (comma == std::u16string::npos)
            comma = all.size();
        const std::u16string pattern = all.substr(start, std::min<size_t>(comma - start, 511));
        start = comma + 1;
        if (pattern.empty())
            continue;
        Zo::IO::EntryList list;
        Zo::IO::DirectoryIterator iterator;
        iterator.ReadRecursive(base.c_str(), list, pattern.c_str(), Zo::IO::DirectoryIterator::kReadFiles, true,
                               false, Zo::IO::DirectoryIterator::kMaxEntriesPerDirectory);
        for (const Zo::IO::DirectoryEntry& file : list) {
            if (file.mType != Zo::IO::kEntryTypeFile)
                continue;
            std::u16string path = base;
            if (!separated)
                path.push_back(u'\\');
            path += file.mName;
            // Longer paths are passed over, not cut, since a cut path would name another file.
            if (path.size() > 511)
                continue;
            count += AddFontFile(path.c_str(), 0);
        }
    }
    return count;
}

uint32_t FontServer::RemoveFamily(const char16_t* name)
{
    if (!name)
        return 0;
    std::lock_guard lock(mLock);
    uint32_t removed = 0;
    for (auto it = mFamilies.begin(); it != mFamilies.end();) {
        if (!EqualNoCase(it->second.mName, name)) {
            ++it;
            continue;
        }
        // Cached glyphs go while the fonts still exist. The cache is given a font's address as its
        // key, and once the font is freed a later font could get the same address.
        if (mCache)
            for (const FaceEntry& face : it->second.mFaces)
                for (Font* font : face.mInstances)
                    mCache->RemoveFontGlyphs(reinterpret_cast<uintptr_t>(font));
        // erase invalidates the iterator and returns the next one, which is why the loop header
        // does not advance it.
        it = mFamilies.erase(it);
        ++removed;
    }
    return removed;
}

bool FontServer::AddFamilyAlias(const char16_t* alias, const char16_t* family)
{
    if (!alias || !family)
        return false;
    std::lock_guard lock(mLock);
    const std::u16string a = LowerKey(alias), f = LowerKey(family);
    if (a.size() < 32 && f.size() < 32)
        mAliases.emplace(a, f);
    return false;
}

// Starts from how well the family fits and takes points off for each difference; higher is better.
// The first requested family gives 1000, the second 998, a family not named 900. With the rest
// equal, a scalable face of weight 400 for a request of 700 under the first name scores 1000 - 10
// - 75 = 915.
int32_t FontServer::ScoreFace(const FontDescription* face, const TextStyle* request)
{
    int32_t score = 900;
    for (uint32_t i = 0; i < TextStyle::kFamilyCount && request->mFamilyNames[i][0]; ++i)
        if (EqualNoCase(face->mFamily, request->mFamilyNames[i])) {
            score = 1000 - 2 * int32_t(i);
            break;
        }
    // The cap keeps the conversion to a 32-bit integer in range, and a value that is not finite
    // costs the full 1000000000. Such a penalty takes the score below zero, where ScanFamilies
    // does not choose a face.
    const auto penalty = [](double value) {
        return std::isfinite(value) ? int32_t(std::fmin(std::trunc(value), 1e9)) : 1000000000;
    };
    // A scalable face costs a flat 10, so a fixed size that matches exactly beats it. A fixed size
    // half a pixel off costs 10 as well, and one 2 pixels off costs 40.
    if (face->mSize == 0.0f)
        score -= 10;
    else
        score -= penalty(20.0 * std::fabs(double(request->mSize) - double(face->mSize)));
    if (face->mStyle != request->mStyle) {
        // Italic and oblique stand in for each other cheaply, at 20 points; upright against
        // slanted costs 100.
        const bool bothSlanted = (face->mStyle == 1 || face->mStyle == 2) && (request->mStyle == 1 || request->mStyle == 2);
        score -= bothSlanted ? 20 : 100;
    }
    score -= penalty(0.25 * std::fabs(double(face->mWeight) - double(request->mWeight)));
    // The added 1 sets a floor of 20 points for any difference: 1.0 against 1.25 costs (0.25 + 1)
    // * 20 = 25.
    if (face->mStretch != request->mStretch)
        score -= penalty((std::fabs(double(face->mStretch) - double(request->mStretch)) + 1.0) * 20.0);
    if (face->mFixedPitch != request->mPitch)
        score -= 150;
    if (face->mSmallCaps != request->mVariant)
        score -= 50;
    if (face->mSmooth != request->mSmooth)
        score -= 5;
    return score;
}

// Opens a new font for the entry and sets it up for the request. The caller gets one reference;
// with keep the entry takes a second one and lists the font in mInstances, where later searches
// find it.
Font* FontServer::OpenFace(FaceEntry* entry, const TextStyle* request, bool keep)
{
    std::lock_guard lock(mLock);
    if (!entry)
        return nullptr;
    Font* font = CreateFont(entry->mKind);
    if (!font)
        return nullptr;
    font->SetOption(Font::kOptionLayoutTables, mLayoutTables ? 1 : 0);
    font->SetOption(Font::kOptionResolution, mResolution);
    bool opened = false;
    if (entry->mKind == kFontKindBmp) {
        auto* bmp = static_cast<BmpFont*>(font);
        // The cache is attached before any texture is loaded, because LoadTexture hands the
        // decoded texture to it.
        if (!bmp->GetTextureListener())
            bmp->SetTextureListener(mCache);
        Zo::IO::IStream* streams[1] = {entry->mStream};
        opened = entry->mStream && bmp->Open(streams, 1);
        // The textures are separate files beside the font file, so they can be found only when the
        // font came from a file with a path.
        if (opened && entry->mStream->GetType() == Zo::IO::FileStream::kType) {
            char16_t path[256] = {};
            static_cast<Zo::IO::FileStream*>(entry->mStream)->GetPath(path, 256);
            std::u16string folder(path);
            // The separator stays in the folder: "/data/a.bmpFont" gives "/data/", and a texture
            // "t0.png" becomes "/data/t0.png". A path without a separator gives an empty folder.
            const size_t cut = folder.find_last_of(u"\\/");
            folder = cut == std::u16string::npos ? std::u16string() : folder.substr(0, cut + 1);
            for (uint32_t i = 0; i < bmp->GetTextureCount(); ++i) {
                BmpFontTexture* texture = bmp->GetTexture(i);
                if (!texture)
                    continue;
                const std::u16string file = folder + texture->mFileName;
                // A texture that cannot be opened is passed over, and the font still counts as
                // open.
                if (Zo::IO::FileStream* image = OpenFileStream(file.c_str())) {
                    bmp->LoadTexture(image, i);
                    image->Release();
                }
            }
        }
    } else if (entry->mKind == kFontKindPolygon) {
        opened = entry->mStream && static_cast<PolygonFont*>(font)->Open(entry->mStream);
    } else if (entry->mKind == kFontKindOutline) {
        auto* outline = static_cast<OutlineFont*>(font);
        outline->SetFaceData(entry->mFaceData);
        opened = entry->mStream && outline->Open(entry->mStream, int32_t(entry->mFaceIndex));
        if (opened) {
            // The first open leaves its face data with the entry, and later fonts of the face, at
            // other sizes say, share it. The entry's own reference keeps it alive after that first
            // font is gone.
            if (!entry->mFaceData && outline->GetFaceData()) {
                entry->mFaceData = outline->GetFaceData();
                entry->mFaceData->AddRef();
            }
            const TextStyle& style = request ? *request : mDefaultRequest;
            outline->SetSize(style.mSize, 0, 0);
            outline->SetSmooth(style.mSmooth);
            if (style.mEffect)
                outline->SetEffect(style.mEffect, style.mEffectParam1, style.mEffectParam2, style.mEffectColor1,
                                   style.mEffectColor2, style.mEffectColor3);
        }
    }
    if (!opened) {
        // This is the font's only reference at this point, so the release destroys it.
        font->Release();
        return nullptr;
    }
    if (keep) {
        font->AddRef();
        entry->mInstances.push_back(font);
    }
    return font;
}

// Adds at most one candidate per family: its best scoring face, provided the family covers the
// character. Coverage is judged for the family as a whole and is unknown until an open instance
// answers. If it is still unknown after scoring, the best face is opened to ask it, which puts the
// costly step last. The limit is checked before each family, so a limit of 1 stops at the first
// family that fits.
void FontServer::ScanFamilies(const std::vector<FontFamily*>& families, const TextStyle& request, char16_t character,
                              int32_t script, uint32_t limit, std::vector<Candidate>& candidates)
{
    for (FontFamily* family : families) {
        if (candidates.size() >= limit)
            break;
        FaceEntry* best = nullptr;
        int32_t bestScore = -1;
        int coverage = -1; // unknown
        for (FaceEntry& face : family->mFaces) {
            if (coverage == 0)
                break;
            if (coverage == -1 && !face.mInstances.empty())
                coverage = face.mInstances[0]->HasGlyph(character, script) ? 1 : 0;
            if (coverage != 0) {
                const int32_t score = ScoreFace(&face.mDescription, &request);
                // The best score starts at -1, so a face with a negative score is not chosen. On a
                // tie the face filed earlier stays.
                if (score > bestScore) {
                    bestScore = score;
                    best = &face;
                }
            }
        }
        if (best && coverage == -1) {
            // HasGlyph answers true in these cases for any font, so opening a face to ask it would
            // be wasted. The two conditions have to stay in step with it.
            if (character < 0x80 || (character == 0xFFFF && script == -1)) {
                coverage = 1;
            } else {
                // Opened with keep, so the work is not lost: the instance stays with the entry and
                // answers the next search directly. The Release below gives back just the
                // reference returned here.
                Font* font = OpenFace(best, &request, true);
                if (!font)
                    continue;
                coverage = font->HasGlyph(character, script) ? 1 : 0;
                font->Release();
            }
        }
        // The same family can come up twice, for example under its own name and under an alias, so
        // a face already listed is not added again.
        if (best && coverage == 1 &&
            std::none_of(candidates.begin(), candidates.end(), [&](const Candidate& c) { return c.mFace == best; }))
            candidates.push_back({best, bestScore});
    }
}

// Returns the best font for the request and fills out with up to capacity fonts, one per candidate
// face. Families named in the request are searched first, then all families if that option is on.
// If both find nothing, some face is still taken. With keep, fonts come from and go into the
// entries' instance lists.
Font* FontServer::GetFont(const TextStyle* request, Font** out, uint32_t capacity, char16_t character, int32_t script,
                          bool keep)
{
    std::lock_guard lock(mLock);
    capacity = std::min<uint32_t>(capacity, 32);
    if (!request)
        request = &mDefaultRequest;
    // Cleared up front, so the early return and candidates that fail to open leave null in their
    // places.
    for (uint32_t i = 0; out && i < capacity; ++i)
        out[i] = nullptr;
    if (!out)
        capacity = 0;

    std::vector<std::u16string> names;
    for (uint32_t i = 0; i < TextStyle::kFamilyCount && request->mFamilyNames[i][0]; ++i) {
        std::u16string name;
        // The length bound ends the copy when a name fills its field without a terminator.
        for (uint32_t k = 0; k < TextStyle::kFamilyLength && request->mFamilyNames[i][k]; ++k)
            name.push_back(FoldUnit(request->mFamilyNames[i][k]));
        names.push_back(std::move(name));
    }
    if (!mAliases.empty())
        for (size_t i = names.size(); i-- > 0;) {
            // Each name is replaced once, so an alias that points to another alias is not followed
            // further.
            const auto alias = mAliases.find(names[i]);
            if (alias != mAliases.end())
                names[i] = alias->second.substr(0, 31);
        }
    std::vector<FontFamily*> families;
    for (const std::u16string& name : names) {
        const auto found = mFamilies.find(name);
        if (found != mFamilies.end())
            families.push_back(&found->second);
    }
    std::vector<Candidate> candidates;
    ScanFamilies(families, *request, character, script, 32, candidates);
    if (candidates.empty() && mSearchAllFamilies) {
        families.clear();
        for (auto& [name, family] : mFamilies)
            families.push_back(&family);
        // The limit of 1 makes this search settle for the first family that covers the character,
        // not the best among all of them.
        ScanFamilies(families, *request, character, script, 1, candidates);
    }
    if (candidates.empty()) {
        // Last resort: the first face of the first family that has one, without asking whether it
        // covers the character. Null is returned here only when no face is filed at all.
        for (auto& [name, family] : mFamilies)
            if (!family.mFaces.empty()) {
                candidates.push_back({&family.mFaces.front(), 0});
                break;
            }
        if (candidates.empty())
            return nullptr;
    }
    // Brings the highest score to the front without sorting the rest: 900, 950, 990 becomes 990,
    // 900, 950. The first name's family is therefore not sure to come first.
    for (size_t j = 1; j < candidates.size(); ++j)
        if (candidates[j].mScore > candidates[0].mScore)
            std::swap(candidates[j], candidates[0]);

    Font* result = nullptr;
    for (size_t k = 0; k < candidates.size(); ++k) {
        FaceEntry* face = candidates[k].mFace;
        Font* font = nullptr;
        // Without keep no kept instance is reused either, so the caller gets a newly opened font
        // that no entry lists.
        if (keep)
            for (Font* instance : face->mInstances) {
                FontDescription description;
                // A kept font is taken for a request of the same look: its effect's parameters and
                // colours too (an outline font draws its effect with them), not its kind alone.
                if (instance->GetDescription(&description) && std::fabs(description.mSize - request->mSize) < 0.05f &&
                    description.mSmooth == request->mSmooth && description.mEffect == request->mEffect &&
                    (request->mEffect == 0 || SameEffect(description, *request))) {
                    font = instance;
                    font->AddRef();
                    break;
                }
            }
        // Past the capacity a face is opened only while there is no result yet. With no out array
        // the candidates are tried in turn until one opens.
        if (!font && (!result || k < capacity))
            font = OpenFace(face, request, keep);
        if (!font)
            continue;
        if (!result)
            result = font;
        // A font that is both the result and in out carries one reference for the two. One that
        // fits neither place is released at once.
        if (k < capacity)
            out[k] = font;
        else if (font != result)
            font->Release();
    }
    return result;
}

// Collects the fonts of GetFont into a set that holds one reference per font. The returned pointer
// gets no extra reference when its font is also in the collected array; the set's reference is
// then what keeps it.
Font* FontServer::GetFontSet(const TextStyle* request, std::set<Font*>* set, uint32_t capacity, char16_t character,
                             int32_t script, bool keep)
{
    capacity = std::min<uint32_t>(capacity, 32);
    Font* fonts[32] = {};
    Font* result = GetFont(request, fonts, capacity, character, script, keep);
    for (uint32_t i = 0; i < capacity; ++i) {
        if (!fonts[i])
            continue;
        // Only a new insertion takes a reference, so a font already in the set is not counted
        // twice. The one from GetFont is given back below in either case.
        if (set && set->insert(fonts[i]).second)
            fonts[i]->AddRef();
        fonts[i]->Release();
    }
    return result;
}

void FontServer::AddEffect(uint32_t id, const uint32_t* words, uint32_t count)
{
    // Removing the old program first keeps ids unique, so the searches by id can stop at the first
    // match.
    RemoveEffect(id);
    GlyphEffect effect;
    effect.mId = id;
    // Programs longer than 40 words are cut to that length, and the stored count follows the cut.
    effect.mCount = std::min<uint32_t>(count, 40);
    if (words)
        std::copy(words, words + effect.mCount, effect.mProgram);
    mEffects.push_back(effect);
}

void FontServer::RemoveEffect(uint32_t id)
{
    const auto found = std::find_if(mEffects.begin(), mEffects.end(), [id](const GlyphEffect& e) { return e.mId == id; });
    if (found != mEffects.end())
        mEffects.erase(found);
}

bool FontServer::GetEffect(uint32_t id, const uint32_t** words, uint32_t* count)
{
    const auto found = std::find_if(mEffects.begin(), mEffects.end(), [id](const GlyphEffect& e) { return e.mId == id; });
    const bool known = found != mEffects.end();
    // The pointer leads into the server's own list, so adding or removing effects can make it
    // stale.
    if (words)
        *words = known ? found->mProgram : nullptr;
    if (count)
        *count = known ? found->mCount : 0;
    return known;
}

FontServer* GetFontServer(bool create)
{
    // A server installed through SetFontServer takes precedence; the built-in one is made only
    // when there is none and create is set.
    if (gCurrentServer || !create)
        return gCurrentServer;
    if (!gOwnedServer) {
        Zo::ICoreAllocator* allocator = ZoText::GetAllocator();
        void* block = allocator->Alloc(sizeof(FontServer), "ZoText/FontServer", 0);
        if (!block)
            return nullptr;
        gOwnedServer = ::new (block) FontServer(nullptr);
        // The typesetter shapes Arabic with the outline fonts' layout tables.
        gOwnedServer->SetOption(FontServer::kOptionLayoutTables, 1);
    }
    gCurrentServer = gOwnedServer;
    // Calling this again on a server already set up does nothing, thanks to its flag.
    gCurrentServer->Init();
    return gCurrentServer;
}

FontServer* SetFontServer(FontServer* server)
{
    FontServer* previous = gCurrentServer;
    // Setting the current server again must end here, or the owned one would be destroyed while it
    // stays current.
    if (previous == server)
        return previous;
    gCurrentServer = server;
    // Replacing the owned server destroys it, so in that case the returned pointer may be compared
    // but not used.
    if (previous && previous == gOwnedServer)
        DestroyOwned();
    return previous;
}

void DestroyFontServer()
{
    if (!gOwnedServer)
        return;
    // A server installed by a caller stays current; the pointer is cleared only when it names the
    // one about to go.
    if (gCurrentServer == gOwnedServer)
        gCurrentServer = nullptr;
    DestroyOwned();
}

uint32_t GetSystemFontsFolder(char16_t* out, uint32_t capacity)
{
    char16_t windows[261] = {};
    const uint32_t length = GetWindowsDirectoryW(windows, 260);
    // GetWindowsDirectoryW returns 0 on failure and the size it needs when the buffer is too
    // small, so a length above 260 means no path was written.
    if (length == 0 || length > 260)
        return 0;
    std::u16string folder(windows, length);
    if (folder.back() != u'\\' && folder.back() != u'/')
        folder.push_back(u'\\');
    folder += u"Fonts\\";
    // The strict comparison leaves room for the terminator. The length is returned even when
    // nothing was copied, so the caller has to check it against the capacity. A Windows folder of
    // 10 units gives 10 + 1 + 6 = 17.
    if (out && folder.size() < capacity)
        std::copy(folder.c_str(), folder.c_str() + folder.size() + 1, out);
    return uint32_t(folder.size());
}

StyleManager* GetStyleManager(bool create)
{
    if (!gCurrentStyleManager && create) {
        // Built on the first call that needs it and kept until the program ends. SetStyleManager
        // just changes the pointer and destroys nothing, so a manager passed in remains the
        // caller's to free.
        static StyleManager manager(nullptr);
        gCurrentStyleManager = &manager;
    }
    return gCurrentStyleManager;
}

StyleManager* SetStyleManager(StyleManager* manager)
{
    StyleManager* previous = gCurrentStyleManager;
    gCurrentStyleManager = manager;
    return previous;
}

} // namespace ZoText
