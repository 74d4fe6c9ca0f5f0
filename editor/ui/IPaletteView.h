#pragma once
// What the palette's category strip and page counter use of a part palette on screen: its
// categories (name, icon image, id), its current page and page count, turning pages, and one
// content page per category that the strip shows between the category buttons. Reference
// counted; main thread only.

#include "Core/AxlKernel/resources/ResourceKey.h"

#include <cstdint>
#include <string>

namespace Zo::AxlWin {
class IWindow;
}

struct sPaletteCategoryView
{
    std::u16string mName;
    bool mHasName = false;
    Zo::ResourceKey mIcon; // instance 0: no icon
    uint32_t mId = 0;
};

class IPaletteCategoryPage
{
public:
    virtual int32_t AddRef() = 0;
    virtual int32_t Release() = 0;
    virtual void Init(const sPaletteCategoryView& category, Zo::AxlWin::IWindow* content, uint32_t option) = 0;
    virtual void Show(bool shown) = 0;
    virtual void Update(float percent) = 0;
    virtual void Shutdown() = 0;

protected:
    ~IPaletteCategoryPage() = default;
};

class IPaletteView
{
public:
    virtual int32_t AddRef() = 0;
    virtual int32_t Release() = 0;
    virtual int32_t GetCategoryCount() const = 0;
    virtual sPaletteCategoryView GetCategory(int32_t index) const = 0;
    virtual int32_t GetCurrentPage() const = 0;
    virtual int32_t GetPageCount() const = 0;
    // +1 the next page, -1 the previous one.
    virtual void TurnPage(int32_t direction) = 0;
    // A new content page with one reference for the caller.
    virtual IPaletteCategoryPage* CreateCategoryPage() = 0;

protected:
    ~IPaletteView() = default;
};
