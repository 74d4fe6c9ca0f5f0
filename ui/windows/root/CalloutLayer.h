#pragma once
// cCalloutLayer: the game UI window layer as the callout manager reaches it (ICalloutLayer).
// A callout box is a layout loaded on the editor's layer (kLayerGeneric) and shown, its windows
// and the windows it points at are framework windows behind views of this layer (one view a
// window, so the manager may compare them), the arrow turns through the window transform, the
// pointer and the input go through the window manager, and a highlight effect tints the shade
// colour of the windows it is put on with its four values (the colour they had comes back when
// the effect goes). Main thread only.

#include "ui/windows/ICalloutLayer.h"

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace Zo::AxlWin {

class IWindow;
class UILayoutManager;
class WindowManager;
class cCalloutWindowView;

class cCalloutLayer final : public ICalloutLayer
{
public:
    // The colour a plain highlight starts from (r, g, b, a), and the one of a text highlight.
    static constexpr float kPlainHighlight[4] = {1.0f, 0.85f, 0.3f, 1.0f};
    static constexpr float kTextHighlight[4] = {0.6f, 0.9f, 1.0f, 1.0f};

    // windows: the window manager whose main window, pointer and input the layer uses (null:
    // the program's at each call). Boxes load through the program's layout manager.
    explicit cCalloutLayer(WindowManager* windows = nullptr) : mpWindows(windows) {}
    ~cCalloutLayer();
    cCalloutLayer(const cCalloutLayer&) = delete;
    cCalloutLayer& operator=(const cCalloutLayer&) = delete;

    ICalloutBox* CreateCalloutBox(ICalloutBoxOwner* owner) override;
    IUIWindow* GetMainWindow() override;
    // Both rules search every descendant of root by control id (the second breadth first).
    IUIWindow* FindDescendant(IUIWindow* root, uint32_t controlId, bool secondRule) override;
    void SetRotation(IUIWindow* window, float radians) override;
    IUIWindow* GetCapture() override;
    void SetCapture(IUIWindow* window) override;
    void ReleaseCapture(IUIWindow* window) override;
    IUIWindow* FindWindowAt(float x, float y) override;
    void ResendInput(const sUIMessage& message) override;
    IUIInterpolator* CreateInterpolator(const char* allocationTag, float easeIn, float easeOut,
                                        float duration) override;
    IUIHighlightEffect* CreateHighlightEffect(const std::u16string* text) override;
    void GetDescendants(IUIWindow* window, std::vector<IUIWindow*>& descendants) override;
    IUIHighlightEffect* GetWindowEffect(IUIWindow* window) override;
    void SetWindowEffect(IUIWindow* window, IUIHighlightEffect* effect) override;
    IUIHighlightEffect* GetEffectProperty(IUIWindow* window, uint32_t propertyId) override;
    void SetEffectProperty(IUIWindow* window, uint32_t propertyId, IUIHighlightEffect* effect) override;
    // The windows' shade colours come back and the views go.
    void DropWindows() override;

    // The layer's view of a framework window (null for none); the layer keeps it.
    IUIWindow* ViewOf(IWindow* window);
    // The framework window behind a view of this layer, or null.
    static IWindow* WindowOf(IUIWindow* view);
    // Drops what the layer keeps for the windows (a box's, when it closes).
    void Forget(const std::vector<IWindow*>& windows);
    // Paints the window with its effect's values now (the effect calls it when they change).
    void ApplyEffect(IUIHighlightEffect* effect);

    // The window manager the layer works with (the program's when none was given).
    WindowManager* Windows() const;

private:
    struct sTint
    {
        IUIHighlightEffect* mpEffect = nullptr; // one reference
        uint32_t mShadeBefore = 0xFFFFFFFFu;
    };

    WindowManager* mpWindows;
    std::map<IWindow*, cCalloutWindowView*> mViews;
    std::map<IWindow*, sTint> mTints;
    std::map<std::pair<IWindow*, uint32_t>, IUIHighlightEffect*> mProperties;
};

// The shade colour (ARGB) of four values from 0 to 1 (r, g, b, a), each rounded to 0..255.
uint32_t HighlightShade(const float values[4]);
// The ease-in/ease-out curve at t (0..1) with the fractions of the time spent speeding up and
// slowing down: constant acceleration over the first, constant speed between, constant
// deceleration over the last.
float EaseInOut(float t, float easeIn, float easeOut);

} // namespace Zo::AxlWin
