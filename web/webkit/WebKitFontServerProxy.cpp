#include "web/webkit/WebKitFontServerProxy.h"

#include "web/webkit/WebKitTextBoundaries.h"

using ZoWebKit::WebTextIterator;

namespace {

// The engine holds the glue's iterators as its own opaque type.
ZoWebText::TextIterator* Glue(WebTextIterator* it) { return reinterpret_cast<ZoWebText::TextIterator*>(it); }

} // namespace

cWebKitFontServerProxy::cWebKitFontServerProxy(cWebKitTextEffects::Register registerEffect,
                                               cWebKitTextEffects::Unregister unregisterEffect)
    : mEffects(std::move(registerEffect), std::move(unregisterEffect))
{
}

uint32_t cWebKitFontServerProxy::MarkClass(char16_t c)
{
    return c >= 0x0300 && c <= 0x2FFF ? ZoWebText::CombiningClass(c) : 0;
}

char16_t cWebKitFontServerProxy::MapCharacter(char16_t c) { return ZoWebText::MirrorChar(c); }

uint32_t cWebKitFontServerProxy::Category(char16_t c)
{
    const uint32_t category = ZoWebText::CharCategory(c);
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

uint32_t cWebKitFontServerProxy::EffectId(const ZoWebKit::WebTextEffectDescription& effect)
{
    return mEffects.EffectId({effect.xOffset, effect.yOffset, effect.sizeStep, effect.firstColour, effect.secondColour});
}
