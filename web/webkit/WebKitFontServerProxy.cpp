/*
 * Passes the web engine's text requests on to a text-library font server and the web text glue,
 * narrowing codes and null arguments on the way. The constructor settles which server is used, and
 * the font methods then work through mServer, returning null, 0 or false when there is none. The
 * character and boundary methods need no server. Effect ids go through mEffects, whose callbacks
 * reach the same server, so the effects have to end before the server does.
 */
#include "web/webkit/WebKitFontServerProxy.h"

#include "web/webkit/WebKitFontProxy.h"
#include "web/webkit/WebKitFontStyleProxy.h"
#include "web/webkit/WebKitGlyphCacheProxy.h"
#include "web/webkit/WebKitTextBoundaries.h"

#include "Core/AxlKernel/io/MemoryStream.h"
#include "text/TextEngine.h"

#include <limits>
#include <new>

using namespace ZoWebKit;

namespace {

// The engine holds the glue's iterators as its own opaque type.
ZoWebText::TextIterator* Glue(WebTextIterator* it) { return reinterpret_cast<ZoWebText::TextIterator*>(it); }

// Kinds 1 to 4 pass unchanged; anything else, such as 5 or -1, becomes 0.
int32_t FontKind(int32_t kind) { return kind >= 1 && kind <= 4 ? kind : 0; }

} // namespace

cWebKitFontServerProxy::cWebKitFontServerProxy(ZoText::IFontServer* server) : mServer(server)
{
    if (mServer == nullptr)
    {
        ZoText::ITextEngine* engine = ZoText::GetTextEngine();
        mServer = engine ? engine->CreateFontServer() : nullptr;
        if (mServer)
        {
            // The engine decides whether its new server becomes the library's current one.
            ZoText::SetAllocator(Zo::GetDefaultCoreAllocator());
            // The cache is looked up only here, so the glyph-cache proxy must exist before this
            // one is made. With no current proxy the new server gets a null cache.
            cWebKitGlyphCacheProxy* cache = cWebKitGlyphCacheProxy::Current();
            mServer->SetGlyphCache(cache ? cache->Cache() : nullptr);
            mOwnsServer = true;
        }
    }
    // The callbacks capture the server pointer by value and not this proxy. Without a server,
    // adding an effect reports false and removing one does nothing.
    ZoText::IFontServer* fonts = mServer;
    mEffects.emplace(
        [fonts](uint32_t id, const std::vector<uint32_t>& program) {
            if (fonts)
                fonts->AddEffect(id, program.data(), uint32_t(program.size()));
            return fonts != nullptr;
        },
        [fonts](uint32_t id) {
            if (fonts)
                fonts->RemoveEffect(id);
        });
}

cWebKitFontServerProxy::~cWebKitFontServerProxy()
{
    // The effects' callbacks still call into the server, so they are ended by hand here; left to
    // the member's own destruction they would run after the Release below.
    mEffects.reset();
    if (mOwnsServer)
    {
        mServer->Shutdown();
        mServer->Release();
    }
}

IWebFont* cWebKitFontServerProxy::CreateFont(int32_t kind)
{
    // Create takes over the reference returned by the server, so nothing is released here, and a
    // null font simply comes back as a null proxy.
    return mServer ? cWebKitFontProxy::Create(mServer->CreateFont(FontKind(kind))) : nullptr;
}

uint32_t cWebKitFontServerProxy::FamilyCount() const { return ZoText::TextStyle::kFamilyCount; }

uint32_t cWebKitFontServerProxy::FamilyLength() const { return ZoText::TextStyle::kFamilyLength; }

IWebFont* cWebKitFontServerProxy::GetFont(IWebFontStyle* style, uint32_t capacity, const WebTextEffectDescription*,
                                          char16_t character, int32_t script, bool keep)
{
    // The cast gives null both for a null style and for a style object of another class, and
    // either one ends the request.
    auto* request = dynamic_cast<cWebKitFontStyleProxy*>(style);
    if (mServer == nullptr || request == nullptr)
        return nullptr;
    // ScriptCode turns codes outside 0 to 53 into -1, so 60 asks for any script.
    return cWebKitFontProxy::Create(
        mServer->GetFont(&request->Style(), nullptr, capacity, character, ScriptCode(script), keep));
}

uint32_t cWebKitFontServerProxy::FontDescriptions(WebFontDescription* out, uint32_t count)
{
    if (mServer == nullptr)
        return 0;
    // Without room for results the call only counts, which lets a caller size its array before
    // asking again.
    if (count == 0 || out == nullptr)
        return mServer->EnumerateFaces(nullptr, 0);
    // The size is kept in a variable because the engine's allocator wants the same number back in
    // Free.
    const size_t bytes = size_t(count) * sizeof(ZoText::FontDescription);
    void* block = mEngineAllocator ? mEngineAllocator->Allocate(bytes, 0, "Util: Font Description Array")
                                   : ::operator new(bytes, std::nothrow);
    if (block == nullptr)
        return 0;
    auto* faces = static_cast<ZoText::FontDescription*>(block);
    // The block is raw memory from either source, so each description is constructed before the
    // server writes to it.
    for (uint32_t i = 0; i < count; ++i)
        ::new (faces + i) ZoText::FontDescription();
    const uint32_t total = mServer->EnumerateFaces(faces, count);
    // Only the descriptions the server wrote are copied.
    for (uint32_t i = 0; i < count && i < total; ++i)
        out[i] = ToWebFontDescription(faces[i]);
    // The block must go back to the source it came from, chosen by the same test as above.
    if (mEngineAllocator)
        mEngineAllocator->Free(block, bytes);
    else
        ::operator delete(block);
    // This is the server's count, which may exceed what was copied: a total of 12 with count 8
    // fills out[0] to out[7] and returns 12.
    return total;
}

uint32_t cWebKitFontServerProxy::AddFontDirectory(const char16_t* folder, const char16_t* patterns)
{
    return mServer ? mServer->AddFontDirectory(folder, patterns) : 0;
}

bool cWebKitFontServerProxy::AddFamilyAlias(const char16_t* alias, const char16_t* family)
{
    return mServer && alias && family && mServer->AddFamilyAlias(alias, family);
}

uint32_t cWebKitFontServerProxy::AddFontData(const void* bytes, size_t length, int32_t kind)
{
    // The stream takes a 32-bit length, so a larger one is refused rather than cut: 4294967297
    // would otherwise become 1.
    if (mServer == nullptr || bytes == nullptr || length == 0 || length > std::numeric_limits<uint32_t>::max())
        return 0;
    // The server keeps the stream; it holds a copy of the bytes.
    auto* stream = new (std::nothrow) Zo::IO::MemoryStream(const_cast<void*>(bytes), uint32_t(length), false);
    if (stream == nullptr)
        return 0;
    // This reference holds the stream through the call, and the Release below gives it up whether
    // or not the stream had data to offer.
    stream->AddRef();
    const uint32_t faces = stream->GetData() ? mServer->AddFontStream(stream, FontKind(kind)) : 0;
    stream->Release();
    return faces;
}

IWebFontStyle* cWebKitFontServerProxy::CreateFontStyle() { return cWebKitFontStyleProxy::Create(); }

uint32_t cWebKitFontServerProxy::MarkClass(char16_t c)
{
    // Characters outside this range, such as 'A' (0x0041), get class 0 without a lookup.
    return c >= 0x0300 && c <= 0x2FFF ? ZoWebText::CombiningClass(c) : 0;
}

char16_t cWebKitFontServerProxy::MapCharacter(char16_t c) { return ZoWebText::MirrorChar(c); }

uint32_t cWebKitFontServerProxy::Category(char16_t c)
{
    const uint32_t category = ZoWebText::CharCategory(c);
    // Values outside 1 to 29 are reported as 0, so the engine gets no category beyond that range.
    return category >= 1 && category <= 29 ? category : 0;
}

uint32_t cWebKitFontServerProxy::DirectionClass(char16_t c)
{
    const uint32_t cls = ZoWebText::BidiClass(c);
    return cls >= 1 && cls <= 18 ? cls : 0;
}

WebTextIterator* cWebKitFontServerProxy::StartIterator(int32_t kind, const char16_t* text, uint32_t length)
{
    return reinterpret_cast<WebTextIterator*>(ZoWebText::StartTextIterator(kind, text, length));
}

// A null iterator answers -1 in all the position methods, so a failed StartIterator needs no
// separate check before them.
int32_t cWebKitFontServerProxy::IteratorFirst(WebTextIterator* it) { return it ? ZoWebText::First(Glue(it)) : -1; }
int32_t cWebKitFontServerProxy::IteratorNext(WebTextIterator* it) { return it ? ZoWebText::Next(Glue(it)) : -1; }
int32_t cWebKitFontServerProxy::IteratorCurrent(WebTextIterator* it) { return it ? ZoWebText::Current(Glue(it)) : -1; }

int32_t cWebKitFontServerProxy::IteratorFollowing(WebTextIterator* it, int32_t position)
{
    return it ? ZoWebText::Following(Glue(it), position) : -1;
}

int32_t cWebKitFontServerProxy::IteratorPreceding(WebTextIterator* it, int32_t position)
{
    return it ? ZoWebText::Preceding(Glue(it), position) : -1;
}

bool cWebKitFontServerProxy::IteratorIsBoundary(WebTextIterator* it, int32_t position)
{
    // With no iterator, no position counts as a boundary.
    return it && ZoWebText::IsBoundary(Glue(it), position);
}

int32_t cWebKitFontServerProxy::WordBoundary(const char16_t* text, uint32_t length, int32_t position, bool forward)
{
    return ZoWebText::WordBoundaryNextTo(text, length, position, forward);
}

void cWebKitFontServerProxy::WordRange(const char16_t* text, uint32_t length, int32_t position, int32_t& start,
                                       int32_t& end)
{
    ZoWebText::WordRange(text, length, position, start, end);
}

uint32_t cWebKitFontServerProxy::EffectId(const WebTextEffectDescription& effect)
{
    // mEffects is filled by the constructor with or without a server, so it can be dereferenced
    // here at any time before the destructor.
    return mEffects->EffectId({effect.xOffset, effect.yOffset, effect.sizeStep, effect.firstColour, effect.secondColour});
}
