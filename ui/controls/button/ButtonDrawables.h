#pragma once
// The faces of buttons: ButtonDrawableStandard draws one of four cells of its image side by
// side (disabled, normal, highlighted, pressed), or a code-drawn bevel without an image;
// ButtonDrawableRadio one of six cells (normal, highlighted, pressed, then the same checked).
// The look is the low three bits of the visual state; 0x8 marks checked. Plain counts.

#include <cstdint>

#include "ui/controls/framework/IDrawable.h"
#include "ui/controls/framework/SerializationTypes.h"
#include "ui/controls/framework/WinObjects.h"

namespace Zo::AxlWin {

class DrawContext2D;
class Image;

inline constexpr uint32_t kIID_IButtonDrawable = 0x2F02135Cu;
inline constexpr uint32_t kCID_ButtonDrawableStandard = 0xAF3A9E26u;
inline constexpr uint32_t kCID_ButtonDrawableRadio = 0x2F3ADC5Du;
// The class id both report from GetClassID (their serialized record).
inline constexpr uint32_t kCID_ButtonDrawable = 0x4F03465Eu;

struct ButtonDrawableFields
{
    bool mNineSlice = false;
    Image* mpImage = nullptr;
};

class ButtonDrawable : public IDrawable, public ISerializable
{
public:
    static const TypeRecord& Record();
    ~ButtonDrawable() override;

    int32_t AddRef() override { return mCount.Increment(); }
    int32_t Release() override;
    void* AsInterface(uint32_t id) override;
    void GetClassDescriptor(ClassValueRef& out) override;
    uint32_t GetClassID() override { return kCID_ButtonDrawable; }

    void Paint(PaintContext* context, const WinRect& area, const DrawState& state) override;
    void PaintInto(DrawContext2D& dc, const WinRect& area, const DrawState& state);
    bool HitTest(const WinRect&, const int32_t[2], const DrawState&) override { return true; }
    // (image width x cell width, image height); false without an image.
    bool GetDimensions(float size[2], uint32_t state, uint32_t ignored) override;
    bool GetAttribute(uint32_t, uint32_t&) override { return false; }
    // The image cell of the look in image units; false without an image.
    bool GetImageRect(uint32_t look, WinRect& source) const;

    // IButtonDrawable
    IDrawable* GetDrawable() { return this; }
    // Counted; the nine-slice flag is stored also when the image is unchanged.
    void SetImage(Image* image, bool nineSlice);
    Image* GetImage() const { return mF.mpImage; }
    bool IsNineSlice() const { return mF.mNineSlice; }

protected:
    explicit ButtonDrawable(bool radio) : mbRadio(radio) {}

private:
    ButtonDrawableFields mF;
    bool mbRadio;
    tRefCount<false> mCount;
};

class ButtonDrawableStandard final : public ButtonDrawable
{
public:
    ButtonDrawableStandard() : ButtonDrawable(false) {}
};

class ButtonDrawableRadio final : public ButtonDrawable
{
public:
    ButtonDrawableRadio() : ButtonDrawable(true) {}
};

// The code-drawn bevel of a standard button without an image.
void DrawButtonBevel(DrawContext2D& dc, const WinRect& area, uint32_t state);

// The factories (RegisterControlClasses registers them).
bool RegisterButtonDrawableStandard();
bool RegisterButtonDrawableRadio();

} // namespace Zo::AxlWin
