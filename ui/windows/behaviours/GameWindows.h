#pragma once
// Game windows and drawables of layouts: the progress bar (a drawable or a fill cut to the
// progress), the gradient progress bar (an image row or a blended colour bar in one of three
// directions, with a marker), the text window under the game's class id, and the drawable
// that stretches an image to any width by keeping its ends and tiling its middle.
//
// Main thread only.

#include "ui/controls/framework/IDrawable.h"
#include "ui/controls/framework/SerializationTypes.h"
#include "ui/controls/framework/Window.h"
#include "ui/controls/framework/WinRect.h"
#include "ui/controls/text/WinText.h"

#include <cstdint>

namespace Zo {
class IClassFactory;
}
namespace Zo::AxlWin {
class DrawContext2D;
class Image;
} // namespace Zo::AxlWin

namespace OV::UI {

inline constexpr uint32_t kCID_ProgressBarWin = 0x010EDE03u;
inline constexpr uint32_t kCID_ProgressBarGradientWin = 0x015CBBD6u;
inline constexpr uint32_t kCID_VariableWidthDrawable = 0x0109C69Du;
inline constexpr uint32_t kCID_UITextWin = 0x039A721Cu;
inline constexpr uint32_t kIID_UIProgress = 0x010EDF11u;

enum : uint32_t
{
    kPropGradientStartColor = 0x015CBE07u,
    kPropGradientEndColor = 0x015CBE08u,
    kPropGradientMarkerColor = 0x015CBE09u,
    kPropGradientImage = 0x015CBE06u,
    kPropGradientMode = 0x015CBE0Au,
    kPropVariableImage = 0xEEC1D000u,
    kPropVariableColor = 0xEEC1D001u,
};

// A progress in percent.
class IUIProgress
{
public:
    virtual float GetProgress() = 0;
    // Ignored outside 0 to 100 or when equal.
    virtual void SetProgress(float percent) = 0;

protected:
    ~IUIProgress() = default;
};

// The per-channel blend of two ARGB colours at t (0 the first, 1 the second), each channel
// trunc((b - a) t + a).
uint32_t BlendColor(uint32_t a, uint32_t b, float t);

class cOVUIProgressBarWin : public Zo::AxlWin::Window, public IUIProgress
{
public:
    struct Fields
    {
        cOVUIProgressBarWin* mpOwner = nullptr;
    };
    static const Zo::AxlWin::TypeRecord& Record();

    cOVUIProgressBarWin() { mP.mpOwner = this; }
    void* AsInterface(uint32_t id) override;
    void GetClassDescriptor(Zo::AxlWin::ClassValueRef& out) override;
    uint32_t GetClassID() override { return kCID_ProgressBarWin; }
    const char* GetDebugTypeName() const override { return "cOVUIProgressBarWin"; }
    bool Paint(Zo::AxlWin::PaintContext* context) override;
    // The bar into the draw context (the drawable is painted through the paint context).
    virtual void PaintBar(Zo::AxlWin::DrawContext2D& dc, Zo::AxlWin::PaintContext* context);

    float GetProgress() override { return mPercent; }
    void SetProgress(float percent) override;

private:
    Fields mP;

protected:
    float mPercent = 100.0f;
};

class cOVUIProgressBarGradientWin final : public cOVUIProgressBarWin
{
public:
    struct Fields
    {
        cOVUIProgressBarGradientWin* mpOwner = nullptr;
        uint32_t mStartColor = 0xFFFF0000u;
        uint32_t mEndColor = 0xFF00FF00u;
        uint32_t mMarkerColor = 0xFFFFFFFFu;
        Zo::AxlWin::Image* mpImage = nullptr;
        uint32_t mMode = 1;
    };
    static const Zo::AxlWin::TypeRecord& Record();

    cOVUIProgressBarGradientWin() { mG.mpOwner = this; }
    ~cOVUIProgressBarGradientWin() override;
    void GetClassDescriptor(Zo::AxlWin::ClassValueRef& out) override;
    uint32_t GetClassID() override { return kCID_ProgressBarGradientWin; }
    const char* GetDebugTypeName() const override { return "cOVUIProgressBarGradientWin"; }
    void PaintBar(Zo::AxlWin::DrawContext2D& dc, Zo::AxlWin::PaintContext* context) override;

    Fields& GetFields() { return mG; }
    // Counted swap.
    void SetImage(Zo::AxlWin::Image* image);

private:
    Fields mG;
};

class cOVUIVariableWidthDrawable final : public Zo::AxlWin::IDrawable, public Zo::AxlWin::ISerializable
{
public:
    struct Fields
    {
        Zo::AxlWin::Image* mpImage = nullptr;
        uint32_t mColor = 0xFFFFFFFFu; // 0: none
    };
    static const Zo::AxlWin::TypeRecord& Record();

    cOVUIVariableWidthDrawable() = default;
    ~cOVUIVariableWidthDrawable() override;
    int32_t AddRef() override { return mCount.Increment(); }
    int32_t Release() override;
    void* AsInterface(uint32_t id) override;
    void GetClassDescriptor(Zo::AxlWin::ClassValueRef& out) override;
    uint32_t GetClassID() override { return kCID_VariableWidthDrawable; }

    void Paint(Zo::AxlWin::PaintContext* context, const Zo::AxlWin::WinRect& area,
               const Zo::AxlWin::DrawState& state) override;
    void PaintInto(Zo::AxlWin::DrawContext2D& dc, const Zo::AxlWin::WinRect& area);
    bool HitTest(const Zo::AxlWin::WinRect&, const int32_t[2], const Zo::AxlWin::DrawState&) override { return true; }
    bool GetDimensions(float size[2], uint32_t state, uint32_t ignored) override;
    bool GetAttribute(uint32_t, uint32_t&) override { return false; }

    Fields& GetFields() { return mF; }
    void SetImage(Zo::AxlWin::Image* image);

private:
    Fields mF;
    Zo::AxlWin::tRefCount<false> mCount;
};

// The framework's text window under the game's class id.
class cOVUITextWin final : public Zo::AxlWin::WinText
{
public:
    static const Zo::AxlWin::TypeRecord& Record();

    void GetClassDescriptor(Zo::AxlWin::ClassValueRef& out) override;
    uint32_t GetClassID() override { return kCID_UITextWin; }
    const char* GetDebugTypeName() const override { return "cOVUITextWin"; }
    // The base block of the record.
    void DescribeBase(Zo::AxlWin::ClassValueRef& out) { WinText::GetClassDescriptor(out); }

    struct Fields
    {
        cOVUITextWin* mpOwner = nullptr;
    };

private:
    Fields mT{this};
};

Zo::IClassFactory* ProgressBarWinFactory();
Zo::IClassFactory* ProgressBarGradientWinFactory();
Zo::IClassFactory* VariableWidthDrawableFactory();
Zo::IClassFactory* UITextWinFactory();

} // namespace OV::UI
