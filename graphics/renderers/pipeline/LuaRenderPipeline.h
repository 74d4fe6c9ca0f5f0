#pragma once
// One registered Lua render pipeline: the script's table (by registry reference), its sorted
// options, render types, targets with their textures, add-ons, "Custom" table, its own viewer
// while active and the drawing-bracket state of the pass that runs. Handles and layer objects
// hold it through its count; once the script is registered again or the Lua state is
// forgotten it is dead: every operation of a dead record does nothing (it never touches the
// Lua state again), except releasing what it holds outside Lua.
//
// Main thread only.

#include "graphics/renderers/pipeline/IGameRenderPipeline.h"

#include "Core/AxlKernel/messaging/MessageServer.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

struct lua_State;
class cTexture;
class cViewer;

namespace RenderPipeline {

inline constexpr int kNoRef = -2;        // LUA_NOREF
inline constexpr uint32_t kKindColour = 9;
inline constexpr uint32_t kKindDepth = 10;
inline constexpr uint32_t kTargetGroup = 0x40212A00u;
inline constexpr uint32_t kMaxShaderDataVectors = 32;

// 10 for the depth formats a target may name (71, 75, 77, 80, 82, "DF16", "DF24", "INTZ",
// "RAWZ"), else 9.
uint32_t TargetKind(uint32_t format);
// A script number as an integer, truncated; 0 for NaN and for values beyond 64 bits.
int64_t NumberToInteger(double value);
// FNV-1 over the lower-cased name from the offset basis.
uint32_t NameId(const char* name);
// Byte-wise over the shorter length, a prefix first.
bool OptionNameLess(const std::string& a, const std::string& b);

struct cPipelineOption
{
    std::string mName;
    uint32_t mId = 0;
    bool mValue = false;
    bool mFlag = false;
    bool mRebuild = false;
};

struct cPipelineTarget
{
    std::string mName;
    cTexture* mTexture = nullptr; // counted
    uint32_t mFormat = 0;
    uint32_t mKind = kKindColour;
    int32_t mWidth = 0, mHeight = 0; // above 0 pixels, else a right shift of the screen size
    uint32_t mId = 0;
};

struct cPipelineAddOn
{
    std::string mName;
    uint32_t mId = 0;
    uint32_t mInstance = 0;
};

class cLuaRenderPipeline
{
public:
    cLuaRenderPipeline();
    cLuaRenderPipeline(const cLuaRenderPipeline&) = delete;
    cLuaRenderPipeline& operator=(const cLuaRenderPipeline&) = delete;

    int32_t AddRef() { return ++mRefCount; }
    int32_t Release();

    bool IsAlive() const { return mAlive; }
    // Drops what it holds in Lua (when the state still lives), deactivates and marks dead.
    void Retire(bool stateAlive);

    // Lifecycle (handle operations).
    void Activate(cRenderer* renderer, int32_t width, int32_t height);
    void Deactivate();
    bool IsActive() const { return mViewer != nullptr; }
    void RunPass(uint32_t renderType, IViewer* const* viewers, FrameStatistics* statistics);
    void SetOption(uint32_t id, bool value);
    const cPipelineOption* FindOption(uint32_t id) const;
    bool GetAddOn(uint32_t& out, uint32_t id) const;
    void SetCustomFunction(const char* name, tCustomFunction function, void* context);
    void SetCustomLayer(const char* name, IRenderLayer* layer);
    void ClearCustom(const char* name);

    // Register's take-over of an older record of the same name: option values, the "Custom"
    // table and, when old is active, its targets; gives how old was activated and returns
    // whether it was active.
    bool TakeOver(cLuaRenderPipeline& old, cRenderer*& renderer, int32_t& width, int32_t& height);
    // Closes the drawing bracket as endR does (restoring shader data, texture stages and a
    // scissor test the bracket switched on).
    void EndBracket();
    // Switches the scissor test on for the rest of the bracket with that rectangle.
    void EnableScissor(int32_t left, int32_t top, int32_t right, int32_t bottom);
    // The texture of a target index, or null.
    cTexture* TargetTexture(int64_t index) const;
    // The pass viewer's size or the pipeline viewer's (1024 x 768 without one).
    void ViewportSize(int32_t& width, int32_t& height) const;

    int mTableRef = kNoRef;
    std::string mName;
    std::vector<cPipelineOption> mOptions;
    std::vector<uint32_t> mRenderTypes;
    // Ids the pipeline is published under besides its name's (the script's "publishedIds").
    std::vector<uint32_t> mPublishedIds;
    std::vector<cPipelineTarget> mTargets;
    int mTargetsRef = kNoRef;
    int mCustomRef = kNoRef;
    std::vector<cPipelineAddOn> mAddOns;
    bool mExplicitSize = false;
    cViewer* mPassViewer = nullptr;
    cViewer* mViewer = nullptr; // owned
    FrameStatistics* mPassContext = nullptr;
    bool mBegun = false;
    bool mBound = false;
    bool mScissorOn = false; // the bracket switched the scissor test on
    uint32_t mShaderDataUsed = 0;
    float mShaderData[kMaxShaderDataVectors][4] = {};
    uint32_t mTextureStages = 0;
    cRenderer* mRenderer = nullptr; // the renderer of an on-screen activation
    // The layers an on-screen activation took the places of (the UI layer manager's under
    // "ui", say), each given back to its place when the pipeline lets its layers go.
    struct cDisplacedLayer
    {
        uint32_t mType;
        IRenderLayer* mLayer; // referenced
        uint32_t mValue;
        uint32_t mFlags;
    };
    std::vector<cDisplacedLayer> mDisplaced;
    int32_t mActiveWidth = 0, mActiveHeight = 0;

private:
    ~cLuaRenderPipeline();
    lua_State* State() const;
    void Configure(int32_t width, int32_t height, bool registerLayers);
    void PublishOptions(int tableIndex);
    void ReadTargets(int tableIndex);
    void CreateTargetTextures(int32_t width, int32_t height);
    // On screen: the targets follow the back buffer's size, checked before each pass, and are
    // let go before the device resets (a reset needs every default-pool resource gone).
    void FollowBackBufferSize();
    void ListenForResets(bool on);
    class cResetHandler final : public Zo::Messaging::IHandler
    {
    public:
        explicit cResetHandler(cLuaRenderPipeline& owner) : mOwner(owner) {}
        bool HandleMessage(uint32_t id, Zo::Messaging::IMessageRC* message) override;

    private:
        cLuaRenderPipeline& mOwner;
    };
    cResetHandler mResetHandler{*this};
    Zo::Messaging::MessageServer* mResetServer = nullptr;
    bool mReleasedForReset = false;
    void PublishTargetsTable();
    void RegisterLayers();
    void UnregisterLayers();
    void ReleaseTargets();
    void RemoveAddOns();
    void Unref(int& ref);
    void PushCustomTable();
    void BackBufferSize(int32_t& width, int32_t& height) const;

    std::atomic<int32_t> mRefCount{1};
    bool mAlive = true;
};

} // namespace RenderPipeline
