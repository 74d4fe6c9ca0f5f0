#pragma once
// A window of the UI window layer as its neighbours reach it: its area, size, flags, caption
// text and material, its children, the object that receives its events, mouse capture and
// redraw requests. Windows are counted; the layer owns the windows of a layout.

#include <cstdint>
#include <string>

class cTexture;
namespace Zo {
struct ResourceKey;
}

// A UI material instance taken from the UI layer's pool (one reference, the taker's).
class IUIMaterial
{
public:
    virtual void SetPass(int32_t pass) = 0;
    virtual void SetMaterial(const char* name) = 0;
    virtual void SetTexture(int32_t slot, cTexture* texture) = 0;
    virtual void AddRef() = 0;
    virtual void Release() = 0;

protected:
    ~IUIMaterial() = default;
};

// An image drawable of the window layer: the image (a texture), its size in UI units, its source
// origin and scale in the image, and its drawing flags.
struct sUIImageDrawable
{
    cTexture* mImage = nullptr;
    float mWidth = 0.0f;
    float mHeight = 0.0f;
    float mX = 0.0f;
    float mY = 0.0f;
    float mUScale = 1.0f;
    float mVScale = 1.0f;
    uint32_t mFlags = 14;
};

// The context a window draws into: an image drawable into a rectangle (left, top, right,
// bottom in the window) from a source rectangle of the image (in 0..1).
class IUIDrawContext
{
public:
    virtual void DrawImage(const sUIImageDrawable& drawable, const float destination[4], const float source[4]) = 0;

protected:
    ~IUIDrawContext() = default;
};

// A window's drawing object: the materials of its parts by entry id (null for an unknown id).
class IUIDrawingObject
{
public:
    virtual IUIMaterial* GetEntry(uint32_t id) = 0;

protected:
    ~IUIDrawingObject() = default;
};

// Receives a window's events (the per-frame event, button commands).
class IUIWindowEvents
{
public:
    virtual bool HandleWindowEvent(uint32_t event, uint32_t control) = 0;

protected:
    ~IUIWindowEvents() = default;
};

// Where a window's tooltip stands: mPlacement 0 near the window (above or below it, on the
// screen), 1 centred just below it, 2 near it and then moved by the offset.
struct sUITooltipPlace
{
    float mOffsetX = 0.0f;
    float mOffsetY = 30.0f;
    uint32_t mPlacement = 0;
};

class IUIWindow
{
public:
    virtual int32_t AddRef() = 0;
    virtual int32_t Release() = 0;
    // left, top, right, bottom.
    virtual void GetArea(float area[4]) = 0;
    virtual void SetArea(const float area[4]) = 0;
    virtual void SetSize(float width, float height) = 0;
    virtual void SetFlag(uint32_t flag, bool on) = 0;
    virtual void SetCaption(const std::u16string& text) = 0;
    // The material becomes the window's (it takes a reference).
    virtual void SetMaterial(IUIMaterial* material) = 0;
    virtual void SetEventOwner(IUIWindowEvents* owner) = 0;
    virtual bool AddChild(IUIWindow* child) = 0;
    virtual bool RemoveChild(IUIWindow* child) = 0;
    virtual void RequestRedraw() = 0;

    // Text colour (ARGB) of a text window; shade colour (ARGB) that tints the window's drawing.
    virtual void SetTextColor(uint32_t argb) { (void)argb; }
    // The text colour (ARGB) now set.
    virtual uint32_t GetTextColor() { return 0xFFFFFFFF; }
    virtual void SetShadeColor(uint32_t argb) { (void)argb; }
    // Background fill colour (ARGB; alpha 0: no fill).
    virtual void SetFillColor(uint32_t argb) { (void)argb; }
    // Shows the text as the window's tooltip while the pointer rests on it, placed near the
    // window; a window that has a tooltip already takes the new text (shown at once when its
    // tooltip is up). False when the window takes no tooltip.
    virtual bool AddTooltip(const std::u16string& text) { return (void)text, false; }
    // The same with the tooltip's place (sUITooltipPlace); a window without placed tooltips
    // takes a plain one.
    virtual bool AddPlacedTooltip(const std::u16string& text, const sUITooltipPlace& place)
    {
        return (void)place, AddTooltip(text);
    }
    // Another interface of the window by id (kUIValueDisplayInterface...), null when it has none.
    virtual void* CastInterface(uint32_t id) { return (void)id, nullptr; }
    // Adds a procedure that sees the window's UI messages first; false when the window takes none.
    virtual bool AddWindowProcedure(class IUIWinProc* procedure) { return (void)procedure, false; }
    virtual bool RemoveWindowProcedure(class IUIWinProc* procedure) { return (void)procedure, false; }

    // The shade colour (ARGB) now set.
    virtual uint32_t GetShadeColor() { return 0xFFFFFFFF; }
    // The window's rectangle on the screen (left, top, right, bottom) and its setters; a window
    // that knows no parent answers its own area.
    virtual void GetScreenArea(float area[4]) { GetArea(area); }
    virtual void SetScreenArea(const float area[4]) { SetArea(area); }
    // Moves the window to a screen point, keeping its size.
    virtual void SetScreenPosition(float x, float y)
    {
        float area[4];
        GetScreenArea(area);
        const float moved[4] = {x, y, x + area[2] - area[0], y + area[3] - area[1]};
        SetScreenArea(moved);
    }
    // Sizes the window on the screen, keeping its top left corner.
    virtual void SetScreenSize(float width, float height)
    {
        float area[4];
        GetScreenArea(area);
        const float sized[4] = {area[0], area[1], area[0] + width, area[1] + height};
        SetScreenArea(sized);
    }
    // Moves the window within its parent, keeping its size.
    virtual void SetPositionInParent(float x, float y)
    {
        float area[4];
        GetArea(area);
        const float moved[4] = {x, y, x + area[2] - area[0], y + area[3] - area[1]};
        SetArea(moved);
    }
    // Puts the window in front of its parent's other children.
    virtual void BringToFront() {}
    // Puts the window behind its parent's other children.
    virtual void SendToBack() {}
    // A text window sizes itself to its caption (mode 0: one line); false for other windows.
    virtual bool FitToText(int32_t mode) { return (void)mode, false; }
    // True when the window draws through an image drawable; SetDrawableImage gives it the image
    // (null: none).
    virtual bool HasImageDrawable() { return false; }
    virtual void SetDrawableImage(cTexture* image) { (void)image; }
    // The picture of the key (its instance and group; a picture is always a PNG image) loaded at
    // the window's size as its image; false when the picture or the window's drawable is not
    // there.
    virtual bool SetImageFromKey(const Zo::ResourceKey& key) { return (void)key, false; }
    // The window's control id, its parent, and a descendant by control id (searched through
    // all of them); null when there is none.
    virtual uint32_t GetControlID() { return 0; }
    virtual IUIWindow* GetParent() { return nullptr; }
    // Takes the window out of its parent (through the parent's view by default); nothing for a
    // window without a parent. The caller's reference stays.
    virtual void RemoveFromParent()
    {
        if (IUIWindow* parent = GetParent())
            parent->RemoveChild(this);
    }
    virtual IUIWindow* FindChild(uint32_t controlId) { return (void)controlId, nullptr; }
    // The caption now shown (a text edit's text).
    virtual std::u16string GetCaptionText() { return {}; }
    // Enables or disables the window's input.
    virtual void SetEnabled(bool enabled) { (void)enabled; }
    // The window flags SetFlag sets (1: visible).
    virtual uint32_t GetWindowFlags() { return 0; }
    // The eight state entries of the window's drawable: false (out untouched) for a window
    // without a drawable; the setter changes nothing there.
    static constexpr int kDrawableStateCount = 8;
    virtual bool GetDrawableStates(uint32_t states[kDrawableStateCount]) { return (void)states, false; }
    virtual void SetDrawableStates(const uint32_t states[kDrawableStateCount]) { (void)states; }
    // The setting of the window's text drawable; nothing for a window without one.
    virtual void SetTextDrawableSetting(int32_t value) { (void)value; }

protected:
    ~IUIWindow() = default;
};

// Shows or hides a window (its visible flag); nothing for no window.
inline void ShowUIWindow(IUIWindow* window, bool shown)
{
    if (window)
        window->SetFlag(1, shown);
}

// Takes a window out of its parent; nothing for no window or a window without a parent. The
// caller's reference stays.
inline void RemoveUIWindowFromParent(IUIWindow* window)
{
    if (window)
        window->RemoveFromParent();
}

// A UI message as the window manager delivers it to a window's procedures.
inline constexpr uint32_t kUIMessageHoverChange = 10;

struct sUIMessage
{
    IUIWindow* mpWindow = nullptr;
    uint32_t mType = 0;
    IUIWindow* mpSender = nullptr;
    uint32_t mControl = 0;
    int32_t mValue = 0;
    uint32_t mKey = 0;
    uint32_t mModifiers = 0;
    uint32_t mButton = 0;
    float mX = 0.0f;
    float mY = 0.0f;
};

// A window procedure: true when it consumed the message.
class IUIWinProc
{
public:
    virtual bool HandleUIMessage(IUIWindow* window, const sUIMessage& message) = 0;

protected:
    ~IUIWinProc() = default;
};

// The text-edit interface of a text edit window: the caret (and the other end of the
// selection) by character index, and a refresh of its drawing.
inline constexpr uint32_t kUITextEditInterface = 0xCF428691u;

class IUITextEdit
{
public:
    virtual void SetSelection(int32_t caret, int32_t anchor) = 0;

protected:
    ~IUITextEdit() = default;
};

// The value display of a window (shows a value from 0 to 100).
inline constexpr uint32_t kUIValueDisplayInterface = 0x010EDF11u;

class IUIValueDisplay
{
public:
    virtual void SetDisplayValue(float value) = 0;

protected:
    ~IUIValueDisplay() = default;
};
