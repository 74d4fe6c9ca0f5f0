#pragma once
// WebLayer: one web view inside the game frame. It makes the view (800 x 600, centred on the
// back buffer), places it, shows and hides it, hands it keyboard and mouse input while it is
// visible, and switches the current pipeline's "DrawWebView" option so that the pipeline's
// "renderWebView" stage draws it. While visible its character listener is on the mode
// manager's text-input list. One instance (GetWebLayer), made by the game graphics hub; main
// thread only. Without a view every operation does nothing and input answers false.

#include "app/script/modes/ICharacterInput.h"
#include "graphics/renderers/IGameRenderers.h"

#include <cstdint>

class cWebView;

class WebLayer final : public IWebLayer
{
public:
    static constexpr int32_t kDefaultWidth = 800;
    static constexpr int32_t kDefaultHeight = 600;
    // FNV-1 (lower case) of "DrawWebView".
    static constexpr uint32_t kOptionDrawWebView = 0xCC0F61ECu;
    // The mode whose pipeline is the front end's, and the two pipelines' name ids.
    static constexpr uint32_t kFrontEndModeId = 0x06BA9AB9u;
    static constexpr uint32_t kFrontEndPipelineId = 0xA6CA81CDu;
    static constexpr uint32_t kGamePipelineId = 0x38311BDCu;
    static constexpr uint32_t kVisible = 1u;

    WebLayer();
    ~WebLayer() override;
    WebLayer(const WebLayer&) = delete;
    WebLayer& operator=(const WebLayer&) = delete;

    // Input. OnInput hands a character to the view whenever one exists; the others only while
    // visible. Mouse positions are back-buffer pixels.
    void OnInput(uint32_t character);
    bool OnKey(uint32_t key, uint32_t modifiers);
    bool OnKeyEvent(uint32_t key, uint32_t modifiers);
    bool OnMouseButton(uint32_t button, float x, float y, uint32_t modifiers);
    bool OnMouseButton2(uint32_t button, float x, float y, uint32_t modifiers);
    // True (and the view gets the move) only for a point inside the view's rectangle.
    bool OnMouseMove(float x, float y, uint32_t modifiers);
    bool OnMouseWheel(int32_t delta, float x, float y, uint32_t modifiers);

    // Makes the view (a view already made stays).
    void Create();
    void Destroy();
    void SetRect(int32_t x, int32_t y, int32_t width, int32_t height);
    // Centred on the back buffer, moved by (dx, dy).
    void SetCentred(int32_t width, int32_t height, int32_t dx, int32_t dy);
    void Show(bool visible);
    bool IsVisible() const { return (mFlags & kVisible) != 0; }
    cWebView* GetWebView() const { return mView; }
    // The listener the mode manager holds while the layer is visible.
    ICharacterInput* Listener() { return &mListener; }

    // The hub's face: Start makes the view, Stop hides it, Shutdown removes it.
    void Start() override { Create(); }
    void Update() override;
    void Stop() override { Show(false); }
    void Shutdown() override { Destroy(); }
    IRenderLayer* GetView() override;

private:
    class cListener final : public ICharacterInput
    {
    public:
        explicit cListener(WebLayer& layer) : mLayer(layer) {}
        bool OnChar(uint32_t character) override;

    private:
        WebLayer& mLayer;
    };

    cListener mListener{*this};
    cWebView* mView = nullptr;
    uint32_t mFlags = 0;
    float mX = 0.0f, mY = 0.0f;
};

// The one web layer, or null.
WebLayer* GetWebLayer();
