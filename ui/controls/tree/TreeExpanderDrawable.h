#pragma once
// TreeExpanderDrawable: the tree view's expander box, 9 x 9: a soft shadow, a face shaded
// toward its bottom-right corner (lighter blue when highlighted, darker when pressed), a
// light border and a plus for a collapsed node or a minus for an expanded one (the checked
// bit 0x8). No properties of its own; plain counts.

#include <cstdint>

#include "ui/controls/framework/IDrawable.h"
#include "ui/controls/framework/SerializationTypes.h"
#include "ui/controls/framework/WinObjects.h"

namespace Zo::AxlWin {

class DrawContext2D;

inline constexpr uint32_t kCID_TreeExpanderDrawable = 0xF02C7C44u;

class TreeExpanderDrawable final : public IDrawable, public ISerializable
{
public:
    static const TypeRecord& Record();

    int32_t AddRef() override { return mCount.Increment(); }
    int32_t Release() override;
    void* AsInterface(uint32_t id) override;
    void GetClassDescriptor(ClassValueRef& out) override;
    uint32_t GetClassID() override { return kCID_TreeExpanderDrawable; }

    void Paint(PaintContext* context, const WinRect& area, const DrawState& state) override;
    bool HitTest(const WinRect&, const int32_t[2], const DrawState&) override { return true; }
    bool GetDimensions(float size[2], uint32_t, uint32_t) override
    {
        size[0] = size[1] = 9.0f;
        return true;
    }
    bool GetAttribute(uint32_t, uint32_t&) override { return false; }

    void PaintInto(DrawContext2D& dc, const WinRect& area, const DrawState& state);

private:
    tRefCount<false> mCount;
};

bool RegisterTreeExpanderDrawable();

} // namespace Zo::AxlWin
