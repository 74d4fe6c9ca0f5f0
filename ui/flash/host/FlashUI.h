#pragma once
// cFlashUI: the one object through which the game talks to the Flash kit. It takes the kit's
// container movie, loads and unloads screen movies into it, and keeps the table of callbacks
// through which the movies call the game.
//
// A callback is found by the 32-bit FNV-1 hash of its lower-cased name, so names that differ
// only in letter case are one callback; registering a name again replaces the handler and
// function; names nobody registered are ignored. A handler may unregister itself (or others)
// while it is being served. Main thread only.
//
// Input: keys and characters reach the container only while the window is active and a text
// field of a movie has the focus (the movie's "TextInputFocus" callback sets it); mouse buttons
// and motion always reach it, as a left-button event at the point. Without a container every
// input answers false. Mouse points come in the UI's units, those of the window layer's main
// window (SetUIArea); they are turned into the display's pixels by the display's size over the
// area's, so a click lands where the fitted stage draws at any window size, also when the
// display kept its size because the device could not be reset. Without the window layer's area
// the units are the display size Init was given.

#include "compat/flashkit/KitFontMap.h"
#include "compat/flashkit/KitLoader.h"
#include "compat/flashkit/MovieStore.h"
#include "Core/AxlKernel/messaging/MessageServer.h"
#include "app/script/modes/ICharacterInput.h"
#include "ui/flash/IGameUI.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

// A callback: (the handler given at registration, the name the movie used, the arguments,
// their count). A callback that answers the movie calls SetCallbackResult before it returns.
using FlashCallbackFunction = void (*)(void* handler, const char* name, const FlashValue* arguments, uint32_t count);

// An entry of a screen's static callback table.
struct FlashCallbackEntry
{
    FlashCallbackFunction mFunction;
    const char* mName;
};

class ResourceManager;
class IFlashTextureSource;
class cFlashLog;
class cFlashFileOpener;
class cFlashImageLoader;
class cFlashTranslator;
class cFlashGlyphs;
class cSwfFactory;
namespace FlashKit {
class cRenderConfig;
class cKitTexture;
class IKitRenderer;
class IRenderer;
class cDisplayWalk;
class cStockRenderer;
} // namespace FlashKit
class cFlashRendererD3D9;
class IDirect3DStateBlock9;

// Takes the characters typed while the application has focus.
using IFlashCharInput = ICharacterInput;

// The list of text-input listeners the host joins while a movie's text field has the focus.
class IFlashTextInputListeners
{
public:
    virtual void AddTextInputListener(IFlashCharInput* listener) = 0;
    virtual void RemoveTextInputListener(IFlashCharInput* listener) = 0;

protected:
    ~IFlashTextInputListeners() = default;
};

// What the start of the kit needs: the kit with its container, the kit system, the resource
// manager the movies come from, the textures and renderer of the images, the language of the
// fonts and the back buffer's size. The settings (the render-configuration switch, unpacked
// movies first, the game's renderer) are App properties read by Start.
struct cFlashStart
{
    FlashKit::cMovieStore* mpKit = nullptr;
    FlashKit::cKitSystem* mpSystem = nullptr;
    ResourceManager* mpResources = nullptr;
    // Where the device-lost and device-reset messages arrive (may be null).
    Zo::Messaging::MessageServer* mpMessages = nullptr;
    // Where the host joins while a movie's text field has the focus (may be null).
    IFlashTextInputListeners* mpTextListeners = nullptr;
    IFlashTextureSource* mpTextures = nullptr;
    FlashKit::IKitRenderer* mpRenderer = nullptr;
    // True: Start makes the renderer itself (the game's when the App property asks for it, else
    // the kit's stock one) and mpRenderer is not read.
    bool mMakeRenderer = false;
    std::u16string mLanguage = u"en";
    int32_t mWidth = 0;
    int32_t mHeight = 0;
};


class cFlashUI final : public IFlashUI,
                       public FlashKit::ICallbackSink,
                       public IFlashCharInput,
                       public Zo::Messaging::IHandler
{
public:
    // Sent by the graphics device before it is reset (lost) and after (reset).
    static constexpr uint32_t kMsgDeviceLost = 0x044EDD9A;
    static constexpr uint32_t kMsgDeviceReset = 0x044EDD9C;
    // Device lost: the renderer gives back its device resources; reset: the container's view
    // and the display take the size of the device's back buffer now (as Init sets them up)
    // and the renderer binds again. True for these two, false for other messages.
    bool HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC* message) override;
    // The callback id of "TextInputFocus".
    static constexpr uint32_t kTextInputFocusId = 0xBA21E54C;

    // The one instance (the latest constructed), null when there is none.
    static cFlashUI* Get();
    // Fills the window layer's main-window area (left, top, right, bottom in the UI's units, the
    // units every mouse point arrives in); false while there is none.
    using UIAreaFunction = bool (*)(float area[4]);
    // The window layer's area, asked at each mouse event since a resize may change it. Handed in
    // by the program, which has both layers; null (the default), a false answer or an area
    // without a positive finite width and height takes the display size at Init as the UI's
    // units.
    static void SetUIArea(UIAreaFunction area);

    cFlashUI();
    ~cFlashUI();
    cFlashUI(const cFlashUI&) = delete;
    cFlashUI& operator=(const cFlashUI&) = delete;

    // Takes the kit's container and becomes the receiver of the movies' calls; false when the
    // kit has no container. The container view is advanced by 0 seconds, gets a transparent
    // background, the viewport of the back buffer's size at the origin, exact-fit scaling and
    // top-left alignment, and advances from then on.
    bool Init(FlashKit::cMovieStore& kit, int32_t viewportWidth = 0, int32_t viewportHeight = 0);
    // Releases the container and leaves the kit.
    void Shutdown();
    // The display the movies are drawn on, in pixels (0 x 0 before Init or Start).
    void GetDisplaySize(int32_t& width, int32_t& height) const
    {
        width = mBackBufferWidth;
        height = mBackBufferHeight;
    }

    // App properties: the game's renderer instead of the kit's, the render configuration's
    // switch, unpacked movies first, and the renderer's seven draw switches in their order.
    static constexpr uint32_t kPropertyGameRenderer = 0x0AB1AC8E;
    static constexpr uint32_t kPropertyRenderConfigFlag = 0xA059C090;
    static constexpr uint32_t kPropertyPreferUnpacked = 0x1103C237;
    static constexpr uint32_t kDrawSwitchProperties[7] = {0xA059C090, 0x992BF11C, 0x04ED92E2, 0xF5CD480F,
                                                          0x43C35A9B, 0x3A52DC6B, 0xC99215F6};
    // The renderer the container is drawn through (null before Init).
    FlashKit::IRenderer* GetDrawRenderer() const { return mpDrawRenderer; }
    // The game's renderer when Init chose it.
    cFlashRendererD3D9* GetGameRenderer() const { return mpGameRenderer.get(); }
    // The render configuration while started; its flag 16 follows the App property each frame.
    const FlashKit::cRenderConfig* GetRenderConfig() const { return mpRenderConfig.get(); }
    // The state block that saves and restores the device's states around the UI's drawing
    // (null without a device, and while the device is lost).
    IDirect3DStateBlock9* GetStateBlock() const { return mpStateBlock; }

    // Starts the kit: registers the movie factory, starts the system, attaches the states to
    // the loader (log, image creator, parameters, file opener, image loader, translator, font
    // map, font library, external interface, render configuration, in this order), fills the
    // font library from the language's font movie and loads the container movie through the
    // file opener (its shapes, exports and text-field images join the kit's container, and
    // the kit reads the screen movies it has no fixture for through the same opener). False
    // without a renderer (the states attached so far stay), when the container cannot be read
    // or when it has no root variable "gContainer" (GetStartProblem says which).
    bool Start(const cFlashStart& start);
    // Stops what Start made: the container released, the states detached in their order, the
    // system stopped, and the movie factory unregistered when the one registered for "gfx"
    // is this host's. True.
    bool Stop();
    // The loader while started; the calls it was asked, up to the last Stop.
    FlashKit::cLoader* GetLoader() const { return mpLoader.get(); }
    // The image loader while started (null otherwise); Render prunes its cache.
    cFlashImageLoader* GetImageLoader() const { return mpImageLoader.get(); }
    const std::vector<std::string>& GetStoppedLoaderCalls() const { return mStoppedLoaderCalls; }
    // Why the last Start answered false ("no renderer", "the container ... cannot be loaded
    // (...)"); empty after one that succeeded.
    const std::string& GetStartProblem() const { return mStartProblem; }
    // The container movie the last Start asked for: "Container.swf" when unpacked movies are
    // preferred, else "Container.gfx".
    const char* GetContainerFile() const { return mPreferUnpacked ? "Container.swf" : "Container.gfx"; }
    const FlashKit::cFontMap& GetFontMap() const { return mFontMap; }
    // The fonts of the language's font movie (empty when it has none).
    const FlashKit::cFontLibrary& GetFontLibrary() const { return mFontLibrary; }

    // Registers onLoaded for the handler under "<movieName>.OnLoadComplete", then asks the
    // container to load the file under that name at the depth. False when the container
    // refused (no such movie, no container).
    bool LoadMovie(const char* file, const char* movieName, double depth, FlashCallbackFunction onLoaded, void* handler);
    // Drops the load-complete callback and asks the container to unload the movie (also one
    // that was never loaded).
    void UnloadMovie(const char* movieName) override;

    void RegisterCallback(void* handler, const char* name, FlashCallbackFunction function);
    void RegisterCallbacks(void* handler, const FlashCallbackEntry* entries, uint32_t count);
    // True when the name was registered.
    bool UnregisterCallback(const char* name) override;
    void UnregisterCallbacks(const FlashCallbackEntry* entries, uint32_t count);
    bool IsRegistered(const char* name) const;
    size_t CallbackCount() const { return mCallbacks.size(); }

    // A movie's call: the registered function of the name, else nothing.
    void DispatchCallback(const char* name, const FlashValue* arguments, uint32_t count);
    // The value the movie receives as the result of the callback being served.
    void SetCallbackResult(const FlashValue& value);

    // Empty array and object values of the container; false (out undefined) when the kit
    // could not make one.
    bool CreateArray(FlashValue& out);
    bool CreateObject(FlashValue& out);
    // An object of the script class made by the container's view with the arguments.
    bool CreateObject(FlashValue& out, const char* className, const FlashValue* arguments, uint32_t count);
    FlashValue* GetContainer() { return &mContainer; }

    // Binds the image of the container's exported image resource of that name to the game
    // texture (instance, group) through the image loader; false when there is no such image
    // resource or no such texture.
    bool ReplaceImage(const char* exportName, uint32_t instance, uint32_t group);
    // Touches the container's resources, one walk for each of the kind masks kResourceWalks.
    static constexpr uint32_t kResourceWalks[7] = {0x8000, 1, 2, 4, 8, 16, 32};
    bool VisitResources();
    // The entities under a point: the top-most of all visible shapes, then the top-most of
    // those taking button events. True when the second search found one.
    struct cObjectsAt
    {
        float mX = 0.0f;
        float mY = 0.0f;
        FlashValue mAny;
        FlashValue mButton;
        uint32_t mWords[2] = {};
    };
    bool FindObjectsAt(cObjectsAt& record);

    // The callback id of a name.
    static uint32_t CallbackId(const char* name);

    // The front end's view (IFlashUI): input events go to the input slots; callbacks get their
    // arguments as texts (numbers in their shortest form, booleans "true" and "false", other
    // kinds empty); a movie loaded here is invoked by its name on the script object its
    // load-complete call delivered. A second registration of a name replaces the first (the
    // answer is false then).
    bool OnInput(const cInputEvent& event) override;
    bool RegisterCallback(void* target, const char* fullName, FlashCallback fn) override;
    bool Invoke(const char* movie, const char* method, const std::vector<std::u16string>& arguments) override;
    bool LoadMovie(const char* file, const char* instance, int32_t depth, FlashCallback onLoaded,
                   void* target) override;
    bool InvokeForNumbers(const char* movie, const char* method, const std::vector<const char*>& members,
                          std::vector<double>& values) override;
    void SetMovieVisible(const char* instance, bool visible) override;
    void SetCallbackResult(bool value) override;
    void PlaceMovie3D(const char* instance, const float position[3], const float rotation[3], float scale) override;
    bool GetCallbackArray(size_t index, std::vector<std::u16string>& elements) override;
    void SetCallbackResultText(const std::u16string& value) override;
    // A value as the front end's callbacks see it.
    static std::u16string ValueText(const FlashValue& value);

    // Once a frame: gives the renderer the seven draw switches of the App properties and the
    // render configuration its switch; then, with a container, records the device's states,
    // makes the device's render target 0 (with its depth-stencil surface) the renderer's
    // display target, advances the container by the render time passed since the last frame
    // (0 the first time) when advancing is on, displays it (the container's and its movies'
    // display lists drawn through the chosen renderer), lets the image loader prune its cache
    // and gives the device its states back. now is the render time in seconds.
    void Render(float now);
    // The same at the renderer's current time.
    void Render();
    // The container's flags (bit 0 advance, bit 1 display) and scalar; each false without a
    // container.
    bool EnableAdvance();
    bool DisableAdvance();
    bool SetContainerScalar(float value);
    bool IsAdvancing() const;
    // The point against the bounds of the container's content.
    bool HitTest(float x, float y) const;
    // The container's local-to-screen transform is the identity.
    bool LocalToScreen(float point[2]) const;
    // Each output may be null.
    bool GetViewport(int32_t* left, int32_t* top, int32_t* width, int32_t* height) const;

    // Where the host adds itself while a text field has the focus (may be null).
    void SetTextInputListeners(IFlashTextInputListeners* listeners) { mpTextListeners = listeners; }
    bool HasTextFocus() const { return mTextFocus; }
    void SetActive(bool active) { mActive = active; }
    bool IsActive() const { return mActive; }

    // Window input; true when the container took it.
    bool OnKeyDown(uint32_t keyCode, uint32_t modifiers);
    bool OnKeyUp(uint32_t keyCode, uint32_t modifiers);
    bool OnChar(uint32_t character) override;
    bool OnMouseDown(uint32_t button, float x, float y, uint32_t modifiers);
    bool OnMouseUp(uint32_t button, float x, float y, uint32_t modifiers);
    bool OnMouseMove(uint32_t button, float x, float y, uint32_t modifiers);
    // Wheel input is not given to the UI.
    bool OnMouseWheel(int32_t delta, float x, float y, uint32_t modifiers);

    // The kit's key code of a window key code (0: the kit does not take the key) and the kit's
    // modifier bits of the window's.
    static uint32_t TranslateKeyCode(uint32_t keyCode);
    static uint32_t TranslateModifiers(uint32_t modifiers);

private:
    void OnMovieCall(const char* name, const FlashValue* arguments, uint32_t count) override;
    void ChooseRenderer();
    // The display size, and the container's viewport at the origin of that size with exact-fit
    // scaling and top-left alignment.
    void FitStage(int32_t width, int32_t height);
    void DrawContainer();
    void PassRenderOptions();
    FlashKit::cKitTexture* MakeDisplayTarget();
    void MakeStateBlock();
    void DropStateBlock();
    bool HasContainer() const { return mpKit && mContainer.IsObject(); }
    bool SendKey(uint32_t type, uint32_t keyCode, uint32_t modifiers);
    bool SendMouse(uint32_t type, float x, float y);
    // A mouse point in the UI's units made a pixel of the display.
    void ToDisplay(float& x, float& y) const;
    void SetTextFocus(bool focus);
    static void TextCallback(void* context, const char* name, const FlashValue* arguments, uint32_t count);
    static void MovieLoaded(void* context, const char* name, const FlashValue* arguments, uint32_t count);

    struct cTextEntry
    {
        FlashCallback mFunction = nullptr;
        void* mTarget = nullptr;
    };
    // A movie loaded through the front end's view: its clip and script object once loaded.
    struct cFrontEndMovie
    {
        cFlashUI* mpUI = nullptr;
        std::string mName;
        FlashCallback mOnLoaded = nullptr;
        void* mTarget = nullptr;
        FlashValue mClip;
        FlashValue mObject;
    };
    // The kit's start-up.
    std::unique_ptr<FlashKit::cLoader> mpLoader;
    std::unique_ptr<cFlashLog> mpLog;
    std::unique_ptr<cFlashFileOpener> mpFileOpener;
    std::unique_ptr<cFlashImageLoader> mpImageLoader;
    std::unique_ptr<cFlashTranslator> mpTranslator;
    std::unique_ptr<cFlashGlyphs> mpGlyphs;
    std::unique_ptr<FlashKit::cRenderConfig> mpRenderConfig;
    IDirect3DStateBlock9* mpStateBlock = nullptr;
    FlashKit::cFontMap mFontMap;
    FlashKit::cFontLibrary mFontLibrary;
    std::vector<std::string> mStoppedLoaderCalls;
    std::string mStartProblem;
    bool mPreferUnpacked = false;
    FlashKit::cKitSystem* mpSystem = nullptr;
    ResourceManager* mpResources = nullptr;
    Zo::Messaging::MessageServer* mpMessages = nullptr;
    FlashKit::IKitRenderer* mpRenderer = nullptr;
    // The renderer the container is drawn through: the game's or the kit's, as Init chose.
    std::unique_ptr<cFlashRendererD3D9> mpGameRenderer;
    std::unique_ptr<FlashKit::cStockRenderer> mpStockRenderer;
    FlashKit::IRenderer* mpDrawRenderer = nullptr;
    std::unique_ptr<FlashKit::cDisplayWalk> mpWalk;
    // Where the device messages reach the game's renderer when Start gave no message server.
    Zo::Messaging::MessageServer* mpDeviceMessages = nullptr;
    bool mFirstFrameLogged = false;
    int32_t mBackBufferWidth = 0;
    int32_t mBackBufferHeight = 0;
    // The size of the UI's units the mouse arrives in without the window layer's area: the
    // display's at Init.
    int32_t mInputWidth = 0;
    int32_t mInputHeight = 0;
    cSwfFactory* mpFactory = nullptr;
    std::unordered_map<uint32_t, cTextEntry> mTextCallbacks;
    std::unordered_map<uint32_t, std::unique_ptr<cFrontEndMovie>> mMovies;
    const FlashValue* mpCallArguments = nullptr;
    uint32_t mCallCount = 0;

    struct cEntry
    {
        FlashCallbackFunction mFunction = nullptr;
        void* mHandler = nullptr;
    };
    std::unordered_map<uint32_t, cEntry> mCallbacks;
    FlashKit::cMovieStore* mpKit = nullptr;
    FlashValue mContainer;
    IFlashTextInputListeners* mpTextListeners = nullptr;
    // The container record: bit 0 advance each frame, bit 1 display each frame.
    static constexpr uint32_t kAdvanceFlag = 1;
    static constexpr uint32_t kDisplayFlag = 2;
    uint32_t mContainerFlags = 0;
    float mContainerScalar = 0.0f;
    float mLastRenderTime = 0.0f;
    bool mRendered = false;
    bool mActive = true;
    bool mTextFocus = false;
};
