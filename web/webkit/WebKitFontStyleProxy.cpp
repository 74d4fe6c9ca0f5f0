/*
 * Writes the web engine's font request straight into a text-library style, which the font server
 * proxy later reads through Style().
 */
#include "web/webkit/WebKitFontStyleProxy.h"

#include "Core/AxlKernel/memory/CoreAllocatorNew.h"
#include "text/TextEngine.h"

cWebKitFontStyleProxy* cWebKitFontStyleProxy::Create()
{
    Zo::ICoreAllocator* allocator = ZoText::GetAllocator();
    auto* style = Zo::NewObjectWithCoreAllocator<ZoText::TextStyle>(allocator, "TextWrapper: TextStyle");
    if (style == nullptr)
        return nullptr;
    auto* proxy = Zo::NewObjectWithCoreAllocator<cWebKitFontStyleProxy>(allocator, "TextWrapper: FontStyleProxy", style);
    // No proxy exists to own the style, so it is freed here.
    if (proxy == nullptr)
        Zo::DeleteObjectWithCoreAllocator(style);
    return proxy;
}

char16_t* cWebKitFontStyleProxy::Family(uint32_t index)
{
    // The engine writes the name into this slot itself; an index past the last slot gives null.
    return index < ZoText::TextStyle::kFamilyCount ? mStyle->mFamilyNames[index] : nullptr;
}

void cWebKitFontStyleProxy::SetSize(float size) { mStyle->mSize = size; }

// A kind of 3 becomes 0.
void cWebKitFontStyleProxy::SetStyle(int32_t style) { mStyle->mStyle = style == 1 || style == 2 ? style : 0; }

void cWebKitFontStyleProxy::SetWeight(float weight) { mStyle->mWeight = weight; }

void cWebKitFontStyleProxy::SetSmallCaps(int32_t value) { mStyle->mVariant = value == 1 ? 1 : 0; }

void cWebKitFontStyleProxy::SetFixedPitch(int32_t value) { mStyle->mPitch = value == 1 ? 1 : 0; }

void cWebKitFontStyleProxy::Destroy()
{
    // The style goes first, since mStyle cannot be read once the proxy is freed.
    Zo::DeleteObjectWithCoreAllocator(mStyle);
    mStyle = nullptr;
    Zo::DeleteObjectWithCoreAllocator(this);
}
