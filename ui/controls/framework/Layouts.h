#pragma once
// Layouts: window procedures that place their window inside its parent each time the
// window's real area is computed (ComputeArea). SimpleLayout anchors edges to the parent's
// right and bottom edges; ProportionalLayout adds fractions of the parent's size to each edge.
// A result narrower or shorter than nothing is held at zero size; a window without a parent
// is left as it is.

#include <cstdint>

#include "ui/controls/framework/WinProcBase.h"

namespace Zo::AxlWin {

inline constexpr uint32_t kCID_SimpleLayout = 0x2F418D72u;
inline constexpr uint32_t kCID_ProportionalLayout = 0xAF3DF411u;
inline constexpr uint32_t kPropLayoutParameters = 0x0F3D0000u;

// Anchor bits of SimpleLayout.
enum : uint8_t
{
    kAnchorTop = 0x1,
    kAnchorBottom = 0x2,
    kAnchorLeft = 0x4,
    kAnchorRight = 0x8,
};

class LayoutBase : public WinProcBase, public ILayout
{
public:
    int32_t AddRef() override { return WinProcBase::AddRef(); }
    int32_t Release() override { return WinProcBase::Release(); }
    void* AsInterface(uint32_t id) override;
    uint32_t GetEventMask() override { return kMaskLayout | kMaskProperty; }
    bool OnComputeArea(IWindow* window, WinRect* area) override;
    IWinProc* GetProcedure() override { return this; }
};

struct SimpleLayoutFields
{
    uint8_t mAnchors = kAnchorTop | kAnchorLeft;
};

class SimpleLayout final : public LayoutBase
{
public:
    static const TypeRecord& Record();

    void GetClassDescriptor(ClassValueRef& out) override;
    uint32_t GetClassID() override { return kCID_SimpleLayout; }
    void ApplyLayout(const WinRect& parentArea, WinRect& area) override;
    bool RemoveLayout(const WinRect& parentArea, WinRect& area) override;

    uint8_t GetParameters() const { return mF.mAnchors; }
    void SetParameters(uint8_t anchors) { mF.mAnchors = anchors; }

private:
    SimpleLayoutFields mF;
};

struct ProportionalLayoutFields
{
    float mProportions[4] = {0.0f, 0.0f, 0.0f, 0.0f}; // left, top, right, bottom
};

class ProportionalLayout final : public LayoutBase
{
public:
    static const TypeRecord& Record();

    void GetClassDescriptor(ClassValueRef& out) override;
    uint32_t GetClassID() override { return kCID_ProportionalLayout; }
    void ApplyLayout(const WinRect& parentArea, WinRect& area) override;
    bool RemoveLayout(const WinRect& parentArea, WinRect& area) override;

    // Left, top, right, bottom.
    void GetParameters(float out[4]) const;
    void SetParameters(const float proportions[4]);

private:
    ProportionalLayoutFields mF;
};

bool RegisterSimpleLayout();
bool RegisterProportionalLayout();

} // namespace Zo::AxlWin
