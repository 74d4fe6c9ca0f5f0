/*
 * Lets a test run the real hub against renderers that only record, and then read back what the hub
 * asked of them. MakeHub passes the recording makers to cGameGraphics::Create, and the objects
 * they hand out write into the fixture's one log, so creations, calls and deletions appear as a
 * single ordered sequence. Settings and draw data are mostly kept in public fields instead, which
 * a test reads, or fills in to steer an answer. SetUp publishes the global services before a test
 * makes the hub, and TearDown destroys the hub before it withdraws them.
 */
#pragma once
// Test tools of the game graphics hub: recording renderers and support objects (each logs its
// calls and its deletion into one shared log), recording makers that log each creation with
// its tag, and a fixture with a started effects manager, a model world manager, a material
// manager and a message server published as the App's services.

// The effects fixture first: its names are Plexa's (FrameStatistics among them).
#include "effects/world/tests/support/EffectsWorldFixture.h"

#include "graphics/objects/hub/GameGraphics.h"
#include "graphics/objects/hub/GameRendererMakers.h"
#include "graphics/objects/hub/HubScreenDraw.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/DirectPropertyList.h"
#include "graphics/core/materials/MaterialManager.h"
#include "graphics/core/materials/ScriptRenderer.h"
#include "graphics/core/system/ShaderData.h"
#include "graphics/core/materials/tests/MaterialRecordBytes.h"
#include "graphics/renderers/IGameRenderers.h"
#include "graphics/renderers/models/ModelRenderer.h"
#include "graphics/renderers/models/OccluderManager.h"
#include "graphics/world/models/ModelWorldManager.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "Core/AxlKernel/messaging/MessageServer.h"

#include <cstdio>
#include <string>
#include <vector>

namespace HubTest {

using Log = std::vector<std::string>;

// The hash ignores case, so "Highlight" and "highlight" give the same id.
inline uint32_t NameId(const char* name)
{
    return Zo::StdC::FNV1HashString8NoCase(name);
}

// A stored pipeline with the toon binding and the switches (name, default).
inline MaterialTest::cBytes StoredPipeline(std::initializer_list<std::pair<const char*, bool>> switches)
{
    MaterialTest::cBytes b;
    b.U32(5).Text("game");
    b.U32(1).U32(NameId("ToonShading")).U32(0);
    // The count must match the entries that follow, as the reader has no other way to know where
    // the switches end. Each entry is its name, the id of that name and one byte for the default:
    // {"Highlight", false} writes the text, NameId("Highlight") and 0.
    b.U32(uint32_t(switches.size()));
    for (const auto& [name, on] : switches)
        b.Text(name).U32(NameId(name)).U8(on ? 1 : 0);
    b.U32(0); // targets
    b.U32(0); // layers
    return b;
}

// Reads the stored pipeline and hands it to the material manager under id.
inline Materials::cScriptRenderer* AddStoredPipeline(Materials::cMaterialManager& materials, uint32_t id,
                                                     std::initializer_list<std::pair<const char*, bool>> switches)
{
    // The new pipeline starts with a reference held here. Release gives it up once the manager has
    // been handed the pipeline, and the pointer returned is fetched from the manager, so callers
    // must not release it.
    auto* pipeline = new Materials::cScriptRenderer();
    MaterialTest::cByteStream in(StoredPipeline(switches).mBytes);
    const bool read = pipeline->Read(in.Get());
    materials.SetPipeline(id, pipeline);
    pipeline->Release();
    // A failed read still leaves the pipeline stored under id; only the null result tells the
    // caller. The cast also gives null if the manager returns another kind of pipeline.
    return read ? dynamic_cast<Materials::cScriptRenderer*>(materials.GetPipeline(id)) : nullptr;
}

// Builds the log line shared by the render stages: name, flags, spare and then "v" or "-" for a
// viewer array given or null. Flags 3 and spare 0 with viewers give "lights global 3 0 v". The
// viewers in the array are not looked at.
inline std::string Pass(const char* what, uint32_t flags, int32_t spare, IViewer* const* viewers)
{
    return std::string(what) + " " + std::to_string(flags) + " " + std::to_string(spare) + (viewers ? " v" : " -");
}

// Held by value inside each recorder, so its destructor writes the "delete" line when the owner is
// destroyed. It keeps a reference to the log, which must therefore outlive every recorder.
struct cLogged
{
    cLogged(Log& log, std::string name) : mLog(log), mName(std::move(name)) {}
    ~cLogged() { mLog.push_back("delete " + mName); }
    Log& mLog;
    std::string mName;
};

// One recording object per interface of the renderers the hub owns.
template <class Interface>
class tRecordingPass final : public Interface
{
public:
    tRecordingPass(Log& log, const char* name) : mLogged(log, name) {}
    void Render(uint32_t flags, int32_t spare, IViewer* const* viewers, FrameStatistics*) override
    {
        // The name given at construction tells the users of this template apart, as in "decal
        // renderer render 1 0 v" and "aura renderer render 1 0 v".
        mLogged.mLog.push_back(Pass((mLogged.mName + " render").c_str(), flags, spare, viewers));
    }
    cLogged mLogged;
};

class cRecordingLights final : public ILightRenderer
{
public:
    cRecordingLights(Log& log, const char* name) : mLogged(log, name) {}
    void RenderGlobalShadows(uint32_t f, int32_t s, IViewer* const* v, FrameStatistics*) override
    {
        mLogged.mLog.push_back(Pass("lights shadows", f, s, v));
    }
    void RenderGlobalLights(uint32_t f, int32_t s, IViewer* const* v, FrameStatistics*) override
    {
        mLogged.mLog.push_back(Pass("lights global", f, s, v));
    }
    void RenderLocalLights(uint32_t f, int32_t s, IViewer* const* v, FrameStatistics*) override
    {
        mLogged.mLog.push_back(Pass("lights local", f, s, v));
    }
    void AssignParallelSlot(const char* name, int32_t index) override
    {
        mLogged.mLog.push_back(std::string("lights slot ") + name + " " + std::to_string(index));
    }
    void SetShadowRenderers(IShadowRenderer* global, IShadowRenderer* spot) override
    {
        // Each suffix appears only for a renderer that was passed, so a missing global one leaves
        // "lights shadow renderers spot".
        mLogged.mLog.push_back(std::string("lights shadow renderers") + (global ? " global" : "") + (spot ? " spot" : ""));
    }
    // The per-frame settings are kept, not logged.
    void SetShadowFlags(uint32_t flags) override { mShadowFlags = flags; }
    void SetShadowMode(int32_t mode) override { mShadowMode = mode; }
    // Null is stored as an empty string, which stays distinct from the initial "unset": a test can
    // tell a cleared texture from a setter that was never called.
    void SetCloudShadowTexture(const char* name) override { mCloudTexture = name ? name : ""; }
    // An index outside 0 to kGlobalLights - 1 returns false and leaves out as it was;
    // SetGlobalLight ignores such an index. A test can also fill mLights itself to choose what the
    // hub reads.
    bool GetGlobalLight(int32_t index, cGlobalLightState& out) const override
    {
        if (index < 0 || index >= kGlobalLights)
            return false;
        out = mLights[index];
        return true;
    }
    void SetGlobalLight(int32_t index, const cGlobalLightState& light) override
    {
        if (index >= 0 && index < kGlobalLights)
            mLights[index] = light;
    }
    // The light renderer behind the face, when a test gives one.
    LightRenderer* GetLightRenderer() override { return mRenderer; }
    cLogged mLogged;
    cGlobalLightState mLights[kGlobalLights];
    LightRenderer* mRenderer = nullptr;
    uint32_t mShadowFlags = 0xFFFFFFFF;
    int32_t mShadowMode = -1;
    std::string mCloudTexture = "unset";
};

// The water renderer keeps the last brush and parameters of each layer.
class cRecordingWater final : public IWaterRenderer
{
public:
    cRecordingWater(Log& log, const char* name) : mLogged(log, name) {}
    void Render(uint32_t flags, int32_t spare, IViewer* const* viewers, FrameStatistics*) override
    {
        mLogged.mLog.push_back(Pass("water renderer render", flags, spare, viewers));
    }
    void SetLayerBrush(int32_t layer, const char* name) override { mBrush[layer] = name ? name : ""; }
    void SetLayerParams(int32_t layer, const cWaterLayerParams& params) override { mParams[layer] = params; }
    // The planes are whatever the test has put into mPlanes; the hub's water queries see them
    // through this count and GetWaterPlane.
    uint32_t GetWaterPlaneCount() const override { return uint32_t(mPlanes.size()); }
    // An index past the end gives null. The pointer leads into the vector, so it holds only until
    // a plane is added or the list is cleared.
    const cWaterPlane* GetWaterPlane(uint32_t index) const override
    {
        return index < mPlanes.size() ? &mPlanes[index] : nullptr;
    }
    cLogged mLogged;
    std::vector<cWaterPlane> mPlanes;
    std::string mBrush[kLayers];
    cWaterLayerParams mParams[kLayers];
};

// The grass renderer logs what it is asked to make, move and release (each patch is named by
// its serial, from 1).
class cRecordingGrass final : public IGrassRenderer
{
public:
    cRecordingGrass(Log& log, const char* name) : mLogged(log, name) {}
    void Render(uint32_t flags, int32_t spare, IViewer* const* viewers, FrameStatistics*) override
    {
        mLogged.mLog.push_back(Pass("grass renderer render", flags, spare, viewers));
    }
    // %g drops trailing zeros while the heading always has four decimals: position (1, 2.5, 0)
    // with heading pi / 2 reads "1 2.5 0 1.5708". Expected log lines must be written in that form.
    static std::string Place(const float p[3], float heading)
    {
        char text[96];
        std::snprintf(text, sizeof text, "%g %g %g %.4f", p[0], p[1], p[2], heading);
        return text;
    }
    // The patch handle is just the serial cast to a pointer. It must never be dereferenced, and it
    // is never null because the serial is raised before use.
    void* CreateGrass(const float position[3], float heading, const OV::cGrassData&) override
    {
        mLogged.mLog.push_back("grass make " + std::to_string(++mSerial) + " " + Place(position, heading));
        return reinterpret_cast<void*>(uintptr_t(mSerial));
    }
    // Casting the handle back gives the serial again, so "grass move 1" refers to the patch of
    // "grass make 1". Serials are not reused after a release. The grass data is not logged here or
    // in CreateGrass.
    void MoveGrass(void* patch, const float position[3], float heading, const OV::cGrassData&) override
    {
        mLogged.mLog.push_back("grass move " + std::to_string(uintptr_t(patch)) + " " + Place(position, heading));
    }
    void ReleaseGrass(void* patch) override
    {
        mLogged.mLog.push_back("grass release " + std::to_string(uintptr_t(patch)));
    }
    cLogged mLogged;
    uintptr_t mSerial = 0;
};

// Serves as both the global and the spot shadow renderer; the name at the head of its lines says
// which one was addressed.
class cRecordingShadows final : public IShadowRenderer
{
public:
    cRecordingShadows(Log& log, const char* name) : mLogged(log, name) {}
    void SetTargets(cTexture* depth, tz::graphics::Raster*, cTexture* colour, uint32_t format, ModelRenderer* models,
                    cModelWorld* world) override
    {
        // Present arguments are named and absent ones left out, with the format always written:
        // depth, models and world with format 0 give "spot shadow renderer targets depth 0 models
        // world". The raster is not recorded.
        mLogged.mLog.push_back(mLogged.mName + " targets" + (depth ? " depth" : "") + (colour ? " colour" : "") + " " +
                               std::to_string(format) + (models ? " models" : "") + (world ? " world" : ""));
    }
    void SetCasterFilter(void*) override {}
    // Keeps only the latest point; the counter shows whether the hub set it once, repeatedly or
    // not at all.
    void SetFocus(const float point[3]) override
    {
        std::copy(point, point + 3, mFocus);
        ++mFocusCalls;
    }
    cLogged mLogged;
    float mFocus[3] = {};
    int32_t mFocusCalls = 0;
};

// The four stages go to the log, while player, markers, alpha and visibility are kept as the state
// they would have at drawing time.
class cRecordingMiniMap final : public IMiniMapRenderer
{
public:
    cRecordingMiniMap(Log& log, const char* name) : mLogged(log, name) {}
    void SetData(uint32_t f, int32_t s, IViewer* const* v, FrameStatistics*) override
    {
        mLogged.mLog.push_back(Pass("minimap data", f, s, v));
    }
    void Build(uint32_t f, int32_t s, IViewer* const* v, FrameStatistics*) override
    {
        mLogged.mLog.push_back(Pass("minimap build", f, s, v));
    }
    void RenderFloor(uint32_t f, int32_t s, IViewer* const* v, FrameStatistics*) override
    {
        mLogged.mLog.push_back(Pass("minimap floor", f, s, v));
    }
    void RenderMarkers(uint32_t f, int32_t s, IViewer* const* v, FrameStatistics*) override
    {
        mLogged.mLog.push_back(Pass("minimap markers", f, s, v));
    }
    // The per-frame settings are kept, not logged.
    struct cMarker
    {
        float mPosition[3];
        bool mFacing;
        uint32_t mColour;
        int32_t mArguments[3];
    };
    void SetAlpha(float alpha) override { mAlpha = alpha; }
    void SetShown(bool shown) override { mShown = shown; }
    void ClearMarkers() override { mMarkers.clear(); }
    void SetPlayer(const cGameObject* player) override { mPlayer = player; }
    // The position is copied, since the caller's array need not outlive the call. Of the facing
    // only its presence is kept, so a test can check that a marker has a direction but not which
    // one.
    void AddMarker(const float position[3], const float* facing, uint32_t colour, int32_t a, int32_t b,
                   int32_t c) override
    {
        mMarkers.push_back({{position[0], position[1], position[2]}, facing != nullptr, colour, {a, b, c}});
    }
    // Answers false and leaves both outputs untouched until a test sets mHasView; mCentre and
    // mSize then supply the view.
    bool GetView(float centre[3], float& size) const override
    {
        if (!mHasView)
            return false;
        std::copy(mCentre, mCentre + 3, centre);
        size = mSize;
        return true;
    }
    cLogged mLogged;
    float mAlpha = -1.0f;
    bool mShown = false;
    const cGameObject* mPlayer = nullptr;
    std::vector<cMarker> mMarkers;
    bool mHasView = false;
    float mCentre[3] = {};
    float mSize = 0.0f;
};

class cRecordingGamma final : public IGammaRamp
{
public:
    cRecordingGamma(Log& log, const char* name) : mLogged(log, name) {}
    void Apply(uint32_t flags) override { mLogged.mLog.push_back("gamma " + std::to_string(flags)); }
    cLogged mLogged;
};

class cRecordingDecals final : public IDecalManager
{
public:
    explicit cRecordingDecals(Log& log) : mLog(log) {}
    int32_t AddRef() override { return ++mRefs; }
    // Counts and logs but never deletes, because this object is a member of the makers and not
    // made with new. Its end therefore shows as "decal manager release" and not as a "delete"
    // line.
    int32_t Release() override
    {
        mLog.push_back("decal manager release");
        return --mRefs;
    }
    void UpdateFrame() override {}
    void Startup() override { mLog.push_back("decal manager startup"); }
    void Shutdown() override { mLog.push_back("decal manager shutdown"); }
    Log& mLog;
    // Starts at 1 for the reference that MakeDecalManager hands out, so one Release without an
    // AddRef brings it to 0.
    int32_t mRefs = 1;
};

class cRecordingWeb final : public IWebLayer
{
public:
    cRecordingWeb(Log& log, const char* name) : mLogged(log, name) {}
    void Start() override { mLogged.mLog.push_back("web start"); }
    void Update() override { mLogged.mLog.push_back("web update"); }
    void Stop() override { mLogged.mLog.push_back("web stop"); }
    void Shutdown() override { mLogged.mLog.push_back("web shutdown"); }
    // There is no view behind the recorder, so the hub gets null and has to run without a web
    // render layer.
    IRenderLayer* GetView() override { return nullptr; }
    cLogged mLogged;
};

class cRecordingCheats final : public IRendererCheats
{
public:
    cRecordingCheats(Log& log, const char* name) : mLogged(log, name) {}
    void SetCurrentRenderers(ModelRenderer* models, ILightRenderer* lights) override
    {
        // Shows which renderers were current at the call: "cheats current models lights" with
        // both, plain "cheats current" with neither.
        mLogged.mLog.push_back(std::string("cheats current") + (models ? " models" : "") + (lights ? " lights" : ""));
    }
    void Unregister() override { mLogged.mLog.push_back("cheats unregister lr mr"); }
    cLogged mLogged;
};

class cRecordingListener final : public IStatTrackingListener
{
public:
    cRecordingListener(Log& log, const char* name) : mLogged(log, name) {}
    // The id is written in decimal, so a test that knows it as a hexadecimal constant has to
    // compare against std::to_string of it.
    void SetPipelineId(uint32_t id) override { mLogged.mLog.push_back("listener pipeline " + std::to_string(id)); }
    cLogged mLogged;
};

// Adds no calls of its own to the log; only its making and its deletion can be seen there.
class cRecordingPaint final : public IPaintEffects
{
public:
    cRecordingPaint(Log& log, const char* name) : mLogged(log, name) {}
    cLogged mLogged;
};

// The real model renderer and occluder manager, their deletion logged.
class cLoggedModelRenderer final : public ModelRenderer
{
public:
    // The logging member belongs to the derived class and is destroyed before the ModelRenderer
    // base, so the "delete" line precedes whatever the base does on its way out.
    explicit cLoggedModelRenderer(Log& log) : ModelRenderer(nullptr), mLogged(log, "model renderer") {}
    cLogged mLogged;
};

// The stages' immediate draws, each with the custom parameters (shader data 518) current when
// it was asked for.
class cRecordingScreenDraw final : public IHubScreenDraw
{
public:
    struct cDraw
    {
        uint32_t mMaterial = 0;
        uint32_t mTexture = 0;
        float mColour[4] = {};
        float mOrigin[2] = {};
        float mSize[2] = {};
        float mVertices[20] = {};
        float mParams[8] = {};
    };
    void DrawScreenQuad(uint32_t materialId, const float colour[4], const float origin[2], const float size[2]) override
    {
        // The last argument is the number of floats to copy from the shader block. The highlight
        // block has four and the arrow record eight; asking for eight here would read past the end
        // of the smaller one.
        cDraw& d = Add(materialId, 0, 4); // the highlight block
        std::copy(colour, colour + 4, d.mColour);
        std::copy(origin, origin + 2, d.mOrigin);
        std::copy(size, size + 2, d.mSize);
    }
    void DrawArrowQuad(uint32_t materialId, uint32_t textureId, const float vertices[20]) override
    {
        std::copy(vertices, vertices + 20, Add(materialId, textureId, 8).mVertices); // the arrow record
    }
    // The parameters are copied at the moment of the draw because the stages take the block away
    // again afterwards. Without a current block mParams stays all 0. The returned reference is
    // good only until the next Add, which may move the vector's contents.
    cDraw& Add(uint32_t material, uint32_t texture, int32_t params)
    {
        cDraw& d = mDraws.emplace_back();
        d.mMaterial = material;
        d.mTexture = texture;
        if (const auto* values = static_cast<const float*>(GetShaderData(kShaderDataIDCustomParams)))
            std::copy(values, values + params, d.mParams);
        return d;
    }
    std::vector<cDraw> mDraws;
};

// Every maker logs "make <tag>" and returns a recording object (none when mNull lists the tag).
class cRecordingMakers final : public cGameRendererMakers
{
public:
    explicit cRecordingMakers(Log& log) : mLog(log) {}
    // Logs before it looks at mNull, so a refused tag still leaves its "make" line. The comparison
    // is exact and sensitive to case.
    bool Made(const char* tag)
    {
        mLog.push_back(std::string("make ") + tag);
        for (const std::string& skipped : mNull)
            if (skipped == tag)
                return false;
        return true;
    }
    IStatTrackingListener* MakeStatTrackingListener(const char* tag) override
    {
        // The object is created only when Made agrees, so a refused part never produces a "delete"
        // line. The makers below follow the same pattern unless noted, and keep no pointer to what
        // they hand out.
        return Made(tag) ? new cRecordingListener(mLog, "listener") : nullptr;
    }
    IPaintEffects* MakePaintEffects(const char* tag) override
    {
        return Made(tag) ? new cRecordingPaint(mLog, "paint effects") : nullptr;
    }
    ModelRenderer* MakeModelRenderer(const char* tag) override
    {
        return Made(tag) ? new cLoggedModelRenderer(mLog) : nullptr;
    }
    ILightRenderer* MakeLightRenderer(const char* tag) override
    {
        return Made(tag) ? new cRecordingLights(mLog, "light renderer") : nullptr;
    }
    IShadowRenderer* MakeGlobalShadowRenderer(const char* tag) override
    {
        return Made(tag) ? new cRecordingShadows(mLog, "global shadow renderer") : nullptr;
    }
    IShadowRenderer* MakeSpotShadowRenderer(const char* tag) override
    {
        return Made(tag) ? new cRecordingShadows(mLog, "spot shadow renderer") : nullptr;
    }
    IWaterRenderer* MakeWaterRenderer(const char* tag) override
    {
        return Made(tag) ? new cRecordingWater(mLog, "water renderer") : nullptr;
    }
    IGrassRenderer* MakeGrassRenderer(const char* tag) override
    {
        return Made(tag) ? new cRecordingGrass(mLog, "grass renderer") : nullptr;
    }
    IDecalRenderer* MakeDecalRenderer(const char* tag) override
    {
        return Made(tag) ? new tRecordingPass<IDecalRenderer>(mLog, "decal renderer") : nullptr;
    }
    IMiniMapRenderer* MakeMiniMapRenderer(const char* tag) override
    {
        return Made(tag) ? new cRecordingMiniMap(mLog, "minimap renderer") : nullptr;
    }
    IAuraRenderer* MakeAuraRenderer(const char* tag) override
    {
        return Made(tag) ? new tRecordingPass<IAuraRenderer>(mLog, "aura renderer") : nullptr;
    }
    IGammaRamp* MakeGammaRamp(const char* tag) override
    {
        return Made(tag) ? new cRecordingGamma(mLog, "gamma ramp") : nullptr;
    }
    IDecalManager* MakeDecalManager(const char* tag, IDecalRenderer* decals) override
    {
        // Does not go through Made, so listing this tag in mNull has no effect. The suffix records
        // whether a decal renderer was passed in, which shows that the hub had made one by then.
        mLog.push_back(std::string("make ") + tag + (decals ? " with decal renderer" : ""));
        return &mDecals;
    }
    OccluderManager* MakeOccluderManager(const char* tag) override
    {
        // A plain OccluderManager: its making is logged, its deletion is not.
        return Made(tag) ? new OccluderManager(nullptr) : nullptr;
    }
    IWebLayer* MakeWebLayer(const char* tag) override
    {
        return Made(tag) ? new cRecordingWeb(mLog, "web layer") : nullptr;
    }
    IRendererCheats* MakeRendererCheats(const char* tag) override
    {
        return Made(tag) ? new cRecordingCheats(mLog, "cheats") : nullptr;
    }

    Log& mLog;
    // Tags whose makers shall return null. A tag has to be in here before the hub asks for that
    // part, so a test fills the list before MakeHub.
    std::vector<std::string> mNull;
    // Declared after mLog because it binds to that reference while the members are initialised.
    // The hub receives its address, so the makers must outlive the hub.
    cRecordingDecals mDecals{mLog};
};

// A started effects manager (PlexaTest's) with a model world manager, a material manager and
// a message server as the App's services; the hub is made by each test.
class HubFixture : public PlexaTest::EffectsFixture
{
protected:
    // The base comes first because it provides mManager, which is published next. The hub is not
    // made here, so a test or a derived fixture can still adjust the makers or other settings.
    void SetUp() override
    {
        EffectsFixture::SetUp();
        SetEffectsManager(mManager);
        mModels = new cModelWorldManager;
        // The fixture's own reference, given back by the Release in TearDown.
        mModels->AddRef();
        SetModelManager(static_cast<IGraphicsManager*>(mModels));
        mMaterials = new Materials::cMaterialManager();
        SetMaterialManager(mMaterials);
        // The server that was set before is remembered so that TearDown can put it back; clearing
        // it instead would change the state seen by later tests.
        mPreviousServer = Zo::Messaging::SetMessageServer(&mServer);
    }
    void TearDown() override
    {
        // The hub has to go while all services are still published. After it each service is
        // withdrawn before it is released, in the reverse order of SetUp, so no global pointer
        // ever names a freed manager.
        DestroyHub();
        Zo::Messaging::SetMessageServer(mPreviousServer);
        SetMaterialManager(nullptr);
        mMaterials->Release();
        SetModelManager(nullptr);
        mModels->Shutdown();
        mModels->Release();
        SetEffectsManager(nullptr);
        EffectsFixture::TearDown();
    }
    // Call it once per hub: a second call without DestroyHub in between would overwrite the only
    // pointer to the first one.
    cGameGraphics& MakeHub()
    {
        mHub = cGameGraphics::Create(&mMakers);
        return *mHub;
    }
    void DestroyHub()
    {
        // Makes repeated calls harmless, so a test or a derived TearDown may destroy the hub
        // early, for instance to read its "delete" lines, before the fixture's own call.
        if (!mHub)
            return;
        cGameGraphics::Destroy(mHub);
        mHub = nullptr;
    }
    // Declared before the makers that refer to it, so it is built first and destroyed last.
    Log mLog;
    cRecordingMakers mMakers{mLog};
    cGameGraphics* mHub = nullptr;
    cModelWorldManager* mModels = nullptr;
    Materials::cMaterialManager* mMaterials = nullptr;
    Zo::Messaging::MessageServer mServer;
    Zo::Messaging::MessageServer* mPreviousServer = nullptr;
};

} // namespace HubTest
