/*
 * Runs render pipelines whose passes are written in Lua. Configure publishes the options, calls
 * the script's onRegisterOrChange, turns the returned table into target textures and puts a layer
 * into the renderer for each render type. The renderer then draws those layers, and RunPass calls
 * the matching function of the script's "render" table with the targets. Tables of the script are
 * held as registry references, and State() yields the Lua state only while the pipeline is alive,
 * so a retired pipeline touches no Lua. The viewer doubles as the mark of an active pipeline.
 */
#include "graphics/renderers/pipeline/LuaRenderPipeline.h"

#include "graphics/renderers/pipeline/RenderLuaLibrary.h"
#include "graphics/renderers/pipeline/RenderPipelineHandle.h"
#include "graphics/renderers/pipeline/RenderTypes.h"

#include "graphics/core/materials/CompiledShader.h"
#include "graphics/core/materials/ScriptRenderer.h"
#include "graphics/core/renderer/Renderer.h"
#include "graphics/core/renderer/device/GraphicsDevice.h"
#include "graphics/core/system/ShaderData.h"
#include "graphics/core/textures/Texture.h"
#include "graphics/core/textures/TextureManager.h"
#include "graphics/world/Viewer.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "app/kernel/AppServiceTables.h"
#include "compat/d3d9/d3d9.h"
#include "platform/src/graphics/core/device/target/dx9/tzgdrvgraph.h"
#include "Core/AxlKernel/memory/RefCountTemplate.h"

#include <lauxlib.h>
#include <lua.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

namespace RenderPipeline {

namespace {

constexpr uint32_t kScissorTestState = 174;
constexpr uint32_t kAddressWrap = 1, kFilterLinear = 2;
constexpr uint32_t kStages = 16;

// The boxed layer of a "Custom" layer closure: the closure keeps its reference.
struct cLayerBox
{
    IRenderLayer* mLayer;
};
// Plain data without a finaliser: the context is borrowed, so it has to stay valid for as long as
// the closure can be called.
struct cFunctionBox
{
    tCustomFunction mFunction;
    void* mContext;
};
const char* const kLayerBoxMeta = "RenderPipeline.LayerBox";

int ReleaseLayerBox(lua_State* L)
{
    auto* box = static_cast<cLayerBox*>(lua_touserdata(L, 1));
    if (box && box->mLayer)
    {
        box->mLayer->Release();
        // Cleared so that a second call on the same box releases nothing.
        box->mLayer = nullptr;
    }
    return 0;
}

// Reads the closure's (flags, layer): numbers as integers, light userdata as addresses; false
// for more than two arguments or another type.
bool ReadCustomArguments(lua_State* L, uint32_t& flags, uint32_t& layer)
{
    const int n = lua_gettop(L);
    if (n > 2)
        return false;
    // Omitted arguments keep these defaults: a call with only 3 gives flags 3 and layer
    // kNoRenderType. An explicit nil is another type and makes the whole call do nothing.
    uint32_t values[2] = {0, kNoRenderType};
    for (int i = 1; i <= n; ++i)
    {
        // lua_type is asked rather than lua_isnumber, which would also accept strings such as "3".
        if (lua_type(L, i) == LUA_TNUMBER)
            values[i - 1] = uint32_t(NumberToInteger(lua_tonumber(L, i)));
        else if (lua_type(L, i) == LUA_TLIGHTUSERDATA)
            values[i - 1] = uint32_t(reinterpret_cast<uintptr_t>(lua_touserdata(L, i)));
        else
            return false;
    }
    flags = values[0];
    layer = values[1];
    return true;
}

// Gives the pipeline whose pass is running, and only while its bracket is both begun and bound;
// elsewhere a "Custom" entry draws nothing.
cLuaRenderPipeline* DrawingPipeline(lua_State* L)
{
    cLuaRenderPipeline* p = CurrentPipeline(L);
    return p && p->mBegun && p->mBound ? p : nullptr;
}

int CallCustomFunction(lua_State* L)
{
    uint32_t flags = 0, layer = 0;
    if (!ReadCustomArguments(L, flags, layer))
        return 0;
    cLuaRenderPipeline* p = DrawingPipeline(L);
    auto* box = static_cast<cFunctionBox*>(lua_touserdata(L, lua_upvalueindex(1)));
    if (!p || !box || !box->mFunction)
        return 0;
    // The viewer and context come from the pipeline now drawing, which need not be the one that
    // stored the entry. Only the first of the four viewer places is filled.
    IViewer* viewers[4] = {p->mViewer, nullptr, nullptr, nullptr};
    box->mFunction(box->mContext, flags, layer, viewers, p->mPassContext);
    return 0;
}

int CallCustomLayer(lua_State* L)
{
    uint32_t flags = 0, layer = 0;
    if (!ReadCustomArguments(L, flags, layer))
        return 0;
    cLuaRenderPipeline* p = DrawingPipeline(L);
    auto* box = static_cast<cLayerBox*>(lua_touserdata(L, lua_upvalueindex(1)));
    if (!p || !box || !box->mLayer)
        return 0;
    IViewer* viewers[4] = {p->mViewer, nullptr, nullptr, nullptr};
    box->mLayer->Render(flags, layer, viewers, p->mPassContext);
    return 0;
}

// A render state set at once: requested in the state cache and sent unless the shadow holds it.
void SetRenderStateNow(uint32_t state, uint32_t value)
{
    tz::graphics::DriverData& d = tz::graphics::Driver();
    // The state indexes the shadow array below, so numbers outside the known range must stop here.
    if (state < tz::graphics::kFirstRenderState || state >= tz::graphics::kRenderStateCount)
        return;
    tz::graphics::SetRenderState(state, value);
    if (d.shadow.renderStates[state] == value)
        return;
    if (d.device)
        d.device->SetRenderState(D3DRENDERSTATETYPE(state), value);
    d.shadow.renderStates[state] = value;
}

// The layer object the renderer draws for each of a pipeline's render types.
class cPipelineLayer final : public Zo::tCounted<IRenderLayer>
{
public:
    // The layer starts with one reference for its creator and keeps the pipeline alive for as long
    // as the renderer holds the layer.
    explicit cPipelineLayer(cLuaRenderPipeline* pipeline) : tCounted(1), mPipeline(pipeline) { mPipeline->AddRef(); }
    void Render(uint32_t, uint32_t order, IViewer* const* viewers, FrameStatistics* statistics) override
    {
        // RegisterLayers uses the render type as the layer's order, so the order says which pass
        // to run.
        mPipeline->RunPass(order, viewers, statistics);
    }
    const cLuaRenderPipeline* GetPipeline() const { return mPipeline; }

private:
    ~cPipelineLayer() override { mPipeline->Release(); }
    cLuaRenderPipeline* mPipeline;
};

// Keeps a pipeline alive across script code that may register it again.
struct cHold
{
    explicit cHold(cLuaRenderPipeline* p) : mP(p) { mP->AddRef(); }
    ~cHold() { mP->Release(); }
    cHold(const cHold&) = delete;
    cHold& operator=(const cHold&) = delete;
    cLuaRenderPipeline* mP;
};

} // namespace

// Depth formats are listed one by one; any other value, including a four-character code not named
// here, counts as colour.
uint32_t TargetKind(uint32_t format)
{
    switch (format)
    {
    case D3DFMT_D32:
    case D3DFMT_D24S8:
    case D3DFMT_D24X8:
    case D3DFMT_D16:
    case D3DFMT_D32F_LOCKABLE:
    case D3DFMT_DF16:
    case D3DFMT_DF24:
    case D3DFMT_INTZ:
    case D3DFMT_RAWZ:
        return kKindDepth;
    default:
        return kKindColour;
    }
}

int64_t NumberToInteger(double value)
{
    // NaN fails both comparisons and gives 0, as do values too large for the cast, whose result
    // would be undefined. Others are cut towards zero: -1.7 gives -1.
    return value > -9.2e18 && value < 9.2e18 ? int64_t(value) : 0;
}

uint32_t NameId(const char* name)
{
    return Zo::StdC::FNV1HashString8(name, Zo::StdC::kFNV1OffsetBasis, Zo::StdC::kFNV1CaseLower);
}

bool OptionNameLess(const std::string& a, const std::string& b)
{
    // The common length is compared byte by byte and a tie goes to the shorter name: "fog" sorts
    // before "fogFar", and capitals before small letters.
    const size_t n = std::min(a.size(), b.size());
    const int c = std::memcmp(a.data(), b.data(), n);
    if (c != 0)
        return c < 0;
    return a.size() < b.size();
}

cLuaRenderPipeline::cLuaRenderPipeline() = default;

cLuaRenderPipeline::~cLuaRenderPipeline()
{
    // The message server holds a pointer to a handler that is a member of this object, so it must
    // let go before the object does.
    ListenForResets(false);
    ReleaseTargets();
    for (const cDisplacedLayer& displaced : mDisplaced)
        displaced.mLayer->Release();
    if (mViewer)
    {
        mViewer->Shutdown();
        delete mViewer;
    }
}

int32_t cLuaRenderPipeline::Release()
{
    // The count is copied to a local because no member may be read after the delete.
    const int32_t n = --mRefCount;
    if (n == 0)
        delete this;
    return n;
}

// The gate for Lua access in this class: once mAlive is false, code that asks for the state gets
// null and leaves the registry alone.
lua_State* cLuaRenderPipeline::State() const
{
    return mAlive ? RenderLuaState() : nullptr;
}

void cLuaRenderPipeline::Unref(int& ref)
{
    if (lua_State* L = State(); L && ref != kNoRef)
        luaL_unref(L, LUA_REGISTRYINDEX, ref);
    // The reference is forgotten even when the state is gone, so a repeated call does nothing.
    ref = kNoRef;
}

void cLuaRenderPipeline::Retire(bool stateAlive)
{
    if (!mAlive)
        return;
    if (!stateAlive)
    {
        // Nothing of the old state is touched again; its references die with it.
        mAlive = false;
        mTableRef = mTargetsRef = mCustomRef = kNoRef;
    }
    // With a living state mAlive stays true up to the end, because Deactivate and Unref still need
    // State() to give back registry references.
    Deactivate();
    Unref(mTargetsRef);
    Unref(mCustomRef);
    Unref(mTableRef);
    // Deactivate returns early for a pipeline without a viewer, so textures are dropped here as
    // well.
    ReleaseTargets();
    mAlive = false;
}

void cLuaRenderPipeline::BackBufferSize(int32_t& width, int32_t& height) const
{
    width = height = 0;
    if (mRenderer)
    {
        width = int32_t(mRenderer->GetBackBufferSize()[0]);
        height = int32_t(mRenderer->GetBackBufferSize()[1]);
    }
}

void cLuaRenderPipeline::Activate(cRenderer* renderer, int32_t width, int32_t height)
{
    // An active pipeline ignores the call, even with another size; it has to be deactivated first.
    if (!mAlive || mViewer)
        return;
    auto* viewer = new cViewer;
    if (!viewer->Initialize(false))
    {
        delete viewer;
        return;
    }
    mViewer = viewer;
    if (!renderer)
    {
        // Off screen the size is fixed by the caller: no layers are registered, and neither
        // back-buffer changes nor device resets are followed.
        mExplicitSize = true;
        mActiveWidth = width;
        mActiveHeight = height;
        Configure(width, height, false);
        return;
    }
    mRenderer = renderer;
    // The size is remembered so that FollowBackBufferSize can notice a later change.
    BackBufferSize(mActiveWidth, mActiveHeight);
    Configure(mActiveWidth, mActiveHeight, true);
    ListenForResets(true);
}

void cLuaRenderPipeline::Deactivate()
{
    if (!mViewer)
        return;
    // A pass may deactivate its own pipeline (through a "Custom" function): its bracket closes
    // first, so that nothing draws through the viewer that goes.
    EndBracket();
    ListenForResets(false);
    // Add-ons are removed while the viewer, targets and layers still stand, since their destroy
    // functions receive a handle to this pipeline.
    RemoveAddOns();
    // Needs mRenderer and mExplicitSize as they were during activity, so both are reset only
    // further down.
    if (!mExplicitSize)
        UnregisterLayers();
    ReleaseTargets();
    Unref(mTargetsRef);
    mExplicitSize = false;
    mRenderer = nullptr;
    mViewer->Shutdown();
    delete mViewer;
    mViewer = nullptr;
}

void cLuaRenderPipeline::PublishOptions(int tableIndex)
{
    // Callers must have a live state and pass an absolute index: the new table pushed here would
    // shift a relative one.
    lua_State* L = State();
    lua_newtable(L);
    for (const cPipelineOption& option : mOptions)
    {
        lua_pushboolean(L, option.mValue ? 1 : 0);
        lua_setfield(L, -2, option.mName.c_str());
    }
    lua_setfield(L, tableIndex, "options");
}

void cLuaRenderPipeline::Configure(int32_t width, int32_t height, bool registerLayers)
{
    lua_State* L = State();
    if (!L)
        return;
    // The script may register the pipeline again, which can drop the last outside reference while
    // this function is still running.
    cHold hold(this);
    const int top = lua_gettop(L);
    lua_rawgeti(L, LUA_REGISTRYINDEX, mTableRef);
    if (!lua_istable(L, -1))
    {
        lua_settop(L, top);
        return;
    }
    const int table = lua_gettop(L);
    // Published before the callback, so that the script can choose its targets by the current
    // options.
    PublishOptions(table);
    lua_getfield(L, table, "onRegisterOrChange");
    bool called = false;
    if (lua_isfunction(L, -1))
    {
        lua_pushnil(L);
        // Library functions called by the script find their pipeline through this setting. The
        // outer one is put back because configuring can happen inside another pipeline's pass.
        cLuaRenderPipeline* outer = CurrentPipeline(L);
        SetCurrentPipeline(L, this);
        called = ProtectedCall(L, 1, 1);
        SetCurrentPipeline(L, outer);
    }
    if (!mAlive)
    {
        // The script registered this pipeline again while it ran.
        lua_settop(L, top);
        return;
    }
    // If the call fails or returns something other than a table, the previous targets stay and no
    // layers are registered.
    if (called && lua_istable(L, -1))
    {
        ReadTargets(lua_gettop(L));
        CreateTargetTextures(width, height);
        PublishTargetsTable();
        if (registerLayers)
            RegisterLayers();
    }
    // Drops the callback's result so that the pipeline table is on top again for the "Custom"
    // field.
    lua_settop(L, table);
    PushCustomTable();
    lua_setfield(L, table, "Custom");
    lua_settop(L, top);
}

void cLuaRenderPipeline::PushCustomTable()
{
    lua_State* L = State();
    // Made on first use and then kept, so entries can be stored before the pipeline is ever
    // activated. Exactly one value is left on the stack.
    if (mCustomRef == kNoRef)
    {
        lua_newtable(L);
        mCustomRef = luaL_ref(L, LUA_REGISTRYINDEX);
    }
    lua_rawgeti(L, LUA_REGISTRYINDEX, mCustomRef);
}

void cLuaRenderPipeline::ReadTargets(int tableIndex)
{
    lua_State* L = State();
    std::vector<cPipelineTarget> fresh;
    lua_pushnil(L);
    while (lua_next(L, tableIndex) != 0)
    {
        // The key is converted on a copy, so that lua_next keeps its place.
        lua_pushvalue(L, -2);
        const char* name = lua_type(L, -1) == LUA_TSTRING || lua_type(L, -1) == LUA_TNUMBER ? lua_tostring(L, -1)
                                                                                           : nullptr;
        cPipelineTarget target;
        bool valid = name != nullptr;
        if (valid)
            target.mName = name;
        lua_pop(L, 1);
        // Takes a number or a string of exactly four characters, first character in the lowest
        // byte: "INTZ" gives 0x5A544E49.
        auto readFormat = [&](int index, uint32_t& out) {
            if (lua_type(L, index) == LUA_TNUMBER)
            {
                out = uint32_t(NumberToInteger(lua_tonumber(L, index)));
                return true;
            }
            size_t length = 0;
            const char* code = lua_type(L, index) == LUA_TSTRING ? lua_tolstring(L, index, &length) : nullptr;
            if (!code || length != 4)
                return false;
            out = uint32_t(uint8_t(code[0])) | uint32_t(uint8_t(code[1])) << 8 | uint32_t(uint8_t(code[2])) << 16 |
                  uint32_t(uint8_t(code[3])) << 24;
            return true;
        };
        // The long form is {format, width, height}. A missing width reads 0, and a missing height
        // repeats the width, so {"INTZ", -1} has -1 for both.
        if (valid && lua_istable(L, -1))
        {
            lua_rawgeti(L, -1, 1);
            valid = readFormat(lua_gettop(L), target.mFormat);
            lua_pop(L, 1);
            lua_rawgeti(L, -1, 2);
            target.mWidth = lua_type(L, -1) == LUA_TNUMBER ? int32_t(NumberToInteger(lua_tonumber(L, -1))) : 0;
            lua_pop(L, 1);
            lua_rawgeti(L, -1, 3);
            target.mHeight =
                lua_type(L, -1) == LUA_TNUMBER ? int32_t(NumberToInteger(lua_tonumber(L, -1))) : target.mWidth;
            lua_pop(L, 1);
        }
        else if (valid)
            valid = readFormat(lua_gettop(L), target.mFormat);
        // Removes the value but leaves the key, which lua_next needs for the next step, also when
        // the entry is then skipped.
        lua_pop(L, 1);
        if (!valid)
            continue;
        target.mId = NameId(target.mName.c_str());
        target.mKind = TargetKind(target.mFormat);
        // A target with the same name, kind and size specification takes over the existing
        // texture, so a rebuild does not create it again.
        for (cPipelineTarget& old : mTargets)
            if (old.mName == target.mName && old.mKind == target.mKind && old.mWidth == target.mWidth &&
                old.mHeight == target.mHeight)
            {
                TexturePtrCopy(target.mTexture, old.mTexture);
                break;
            }
        fresh.push_back(std::move(target));
    }
    mTargets.swap(fresh);
    // After the swap fresh holds the former targets; their texture references are dropped only now
    // that the new list has its own.
    for (cPipelineTarget& old : fresh)
        TexturePtrAssign(old.mTexture, nullptr);
}

void cLuaRenderPipeline::CreateTargetTextures(int32_t width, int32_t height)
{
    cTextureManager* textures = ServiceTextures();
    if (!textures)
        return;
    // A positive size is in pixels. Zero or less halves the screen size that many times: with a
    // screen of 1280, 0 gives 1280 and -2 gives 320. Shifts of 31 or more and an empty screen give
    // 0.
    auto pixels = [](int32_t spec, int32_t screen) -> uint32_t {
        if (spec > 0)
            return uint32_t(spec);
        const int32_t shift = -spec;
        return shift >= 31 || screen <= 0 ? 0u : uint32_t(screen) >> shift;
    };
    for (cPipelineTarget& target : mTargets)
    {
        if (target.mTexture)
            continue;
        const uint32_t w = pixels(target.mWidth, width), h = pixels(target.mHeight, height);
        // A target without a size stays in the list without a texture, so the indices of the
        // others do not move.
        if (w == 0 || h == 0)
            continue;
        TexturePtrAssign(target.mTexture,
                         textures->CreateTexture(target.mId, kTargetGroup, w, h, 1, target.mKind, target.mFormat, 0));
    }
    // Goes over all textures, including those taken from an earlier list and not only the ones
    // just created.
    for (cPipelineTarget& target : mTargets)
        if (target.mTexture)
            textures->LoadTextureNamed(target.mTexture, target.mName.c_str());
}

void cLuaRenderPipeline::PublishTargetsTable()
{
    lua_State* L = State();
    lua_newtable(L);
    for (size_t i = 0; i < mTargets.size(); ++i)
    {
        // Scripts address targets by their place in mTargets, counted from 0. The names are needed
        // because lua_next gives no fixed order.
        lua_pushinteger(L, lua_Integer(i));
        lua_setfield(L, -2, mTargets[i].mName.c_str());
    }
    // Set last, so a target of the same name cannot hide it; TargetTexture answers -1 with null.
    lua_pushinteger(L, -1);
    lua_setfield(L, -2, "backbuffer");
    // The former table's reference is given back first, or every rebuild would leave one behind in
    // the registry.
    Unref(mTargetsRef);
    mTargetsRef = luaL_ref(L, LUA_REGISTRYINDEX);
}

void cLuaRenderPipeline::RegisterLayers()
{
    if (!mRenderer)
        return;
    for (uint32_t type : mRenderTypes)
    {
        // A layer of another owner in the place is kept to be given back.
        cRenderer::LayerRecord record;
        for (uint32_t i = 0; mRenderer->GetLayerRecordAt(i, record); ++i)
            if (record.mOrder == type)
            {
                // Only foreign layers are remembered, with value and flags. A layer of this or
                // another Lua pipeline is simply replaced.
                if (record.mLayer && !dynamic_cast<cPipelineLayer*>(record.mLayer))
                {
                    record.mLayer->AddRef();
                    mDisplaced.push_back({type, record.mLayer, record.mValue, record.mFlags});
                }
                break;
            }
        auto* layer = new cPipelineLayer(this);
        mRenderer->SetLayer(layer, type, type);
        // Drops the creator's reference, leaving the layer to the renderer.
        layer->Release();
    }
}

void cLuaRenderPipeline::UnregisterLayers()
{
    if (!mRenderer)
        return;
    for (uint32_t type : mRenderTypes)
    {
        auto* own = dynamic_cast<cPipelineLayer*>(mRenderer->GetLayer(type));
        if (!own || own->GetPipeline() != this)
            continue; // taken over since: left to its new owner
        mRenderer->RemoveLayer(type);
        for (const cDisplacedLayer& displaced : mDisplaced)
            if (displaced.mType == type)
            {
                mRenderer->SetLayer(displaced.mLayer, type, displaced.mValue);
                // All flags are cleared before the recorded ones are set, so the returned layer
                // has exactly the flags it had before.
                mRenderer->ClearLayerFlags(type, ~0u);
                mRenderer->SetLayerFlags(type, displaced.mFlags);
            }
    }
    // Releases the references taken in RegisterLayers, also for layers that were not put back
    // because someone else now holds the place.
    for (const cDisplacedLayer& displaced : mDisplaced)
        displaced.mLayer->Release();
    mDisplaced.clear();
}

void cLuaRenderPipeline::ReleaseTargets()
{
    // Only the textures go; names, formats and size specifications stay, so CreateTargetTextures
    // can make them again without running the script.
    for (cPipelineTarget& target : mTargets)
        TexturePtrAssign(target.mTexture, nullptr);
}

void cLuaRenderPipeline::RemoveAddOns()
{
    Materials::cShaderCallbackRegistry* registry = ServiceAddOns();
    std::vector<cPipelineAddOn> addOns;
    // The list is emptied before any destroy function runs, so a call back into this pipeline
    // finds no add-ons and cannot disturb the loop.
    addOns.swap(mAddOns);
    for (const cPipelineAddOn& addOn : addOns)
    {
        Materials::tPluginDestroy remove = registry ? registry->FindDestroy(addOn.mId) : nullptr;
        if (!remove)
            continue;
        auto* handle = new cRenderPipelineHandle(this);
        remove(addOn.mInstance, handle);
        handle->Release();
    }
}

void cLuaRenderPipeline::FollowBackBufferSize()
{
    if (!mViewer || mExplicitSize || !mRenderer)
        return;
    int32_t width = 0, height = 0;
    BackBufferSize(width, height);
    // A reset can leave the size as it was, say 1280 x 720 before and after, yet the textures were
    // released; the flag forces them to be made again.
    if (width == mActiveWidth && height == mActiveHeight && !mReleasedForReset)
        return;
    mReleasedForReset = false;
    // The screen changed size (a resized window resets the device): the targets sized from
    // the screen are made again at the new size.
    mActiveWidth = width;
    mActiveHeight = height;
    ReleaseTargets();
    CreateTargetTextures(width, height);
}

bool cLuaRenderPipeline::cResetHandler::HandleMessage(uint32_t id, Zo::Messaging::IMessageRC*)
{
    if (id == kMsgDeviceBeforeReset && mOwner.mViewer && !mOwner.mExplicitSize)
    {
        // Direct3D 9 refuses to reset a device while default-pool resources such as render targets
        // exist. The bracket closes first so that its stages no longer hold the textures, which
        // return with the next pass.
        mOwner.EndBracket();
        mOwner.ReleaseTargets();
        mOwner.mReleasedForReset = true;
    }
    return false;
}

void cLuaRenderPipeline::ListenForResets(bool on)
{
    // mResetServer doubles as the listening flag, so asking for the present state does nothing.
    if (on == (mResetServer != nullptr))
        return;
    if (on)
    {
        // The chosen server is remembered, and the handler is later removed from that same one
        // whatever GetMessageManager returns by then. Without a server the pipeline is simply not
        // listening.
        mResetServer = ::GetMessageManager() ? ::GetMessageManager() : Zo::Messaging::GetMessageServer();
        if (mResetServer)
            mResetServer->AddHandler(&mResetHandler, kMsgDeviceBeforeReset);
        return;
    }
    mResetServer->RemoveHandler(&mResetHandler, kMsgDeviceBeforeReset, Zo::Messaging::kPriorityAny);
    mResetServer = nullptr;
}

void cLuaRenderPipeline::RunPass(uint32_t renderType, IViewer* const* viewers, FrameStatistics* statistics)
{
    lua_State* L = State();
    const char* name = RenderTypeName(renderType);
    if (!L || !name)
        return;
    cHold hold(this);
    // Comes before the script runs, so that the pass never draws into targets released for a reset
    // or sized for an older screen.
    FollowBackBufferSize();
    const int top = lua_gettop(L);
    lua_rawgeti(L, LUA_REGISTRYINDEX, mTableRef);
    if (lua_istable(L, -1))
    {
        lua_getfield(L, -1, "render");
        if (lua_istable(L, -1))
        {
            lua_getfield(L, -1, name);
            if (lua_isfunction(L, -1))
            {
                // Passes may nest (a "Custom" function drawing another pipeline): the outer
                // pass's pipeline and viewers come back afterwards.
                cLuaRenderPipeline* outer = CurrentPipeline(L);
                cViewer* outerViewer = mPassViewer;
                FrameStatistics* outerContext = mPassContext;
                SetCurrentPipeline(L, this);
                // A viewer that is not a cViewer counts as none. Like the statistics, it is valid
                // only for this pass.
                mPassViewer = viewers ? dynamic_cast<cViewer*>(viewers[0]) : nullptr;
                mPassContext = statistics;
                // The script function receives three arguments: the targets table, nil and the
                // table shared through the library.
                lua_rawgeti(L, LUA_REGISTRYINDEX, mTargetsRef);
                lua_pushnil(L);
                lua_rawgeti(L, LUA_REGISTRYINDEX, SharedTableRef());
                ProtectedCall(L, 3, 0);
                // Closes a bracket the script left open, also after an error, before the outer
                // pass gets its state back.
                EndBracket();
                mPassViewer = outerViewer;
                mPassContext = outerContext;
                SetCurrentPipeline(L, outer);
            }
        }
    }
    lua_settop(L, top);
}

void cLuaRenderPipeline::EndBracket()
{
    // Makes repeated calls harmless: Deactivate, the reset handler and RunPass may each close the
    // same bracket.
    if (!mBegun)
        return;
    if (mBound)
        PopShaderDataScope("LuaRenderer");
    mBegun = mBound = false;
    for (uint32_t stage = 0; stage < kStages; ++stage)
    {
        // The mask has one bit for each stage the pass used: 0x5 resets stages 0 and 2 and leaves
        // the rest alone.
        if (!(mTextureStages & (1u << stage)))
            continue;
        tz::graphics::SetTexture(stage, nullptr);
        Materials::SetSamplerStateNow(stage, D3DSAMP_ADDRESSU, kAddressWrap);
        Materials::SetSamplerStateNow(stage, D3DSAMP_ADDRESSV, kAddressWrap);
        Materials::SetSamplerStateNow(stage, D3DSAMP_MAGFILTER, kFilterLinear);
        Materials::SetSamplerStateNow(stage, D3DSAMP_MINFILTER, kFilterLinear);
        Materials::SetSamplerStateNow(stage, D3DSAMP_MIPFILTER, kFilterLinear);
        Materials::SetSamplerStateNow(stage, D3DSAMP_SRGBTEXTURE, 0);
    }
    mTextureStages = 0;
    if (mScissorOn)
    {
        SetRenderStateNow(kScissorTestState, 0);
        mScissorOn = false;
    }
}

void cLuaRenderPipeline::EnableScissor(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    SetRenderStateNow(kScissorTestState, 1);
    // Lets EndBracket switch the test off again, so that clipping does not leak into later
    // drawing.
    mScissorOn = true;
    if (IDirect3DDevice9* device = tz::graphics::Driver().device)
    {
        const RECT rect{left, top, right, bottom};
        device->SetScissorRect(&rect);
    }
}

void cLuaRenderPipeline::SetOption(uint32_t id, bool value)
{
    auto it = std::find_if(mOptions.begin(), mOptions.end(), [id](const cPipelineOption& o) { return o.mId == id; });
    if (it == mOptions.end() || it->mValue == value || !mAlive)
        return;
    // Stored even while inactive; the next activation publishes it through Configure.
    it->mValue = value;
    if (!IsActive())
        return;
    if (it->mRebuild)
    {
        // A rebuild keeps the viewer. Add-ons and layers go before the script runs again, and
        // putting displaced layers back lets RegisterLayers record them afresh.
        RemoveAddOns();
        if (!mExplicitSize)
        {
            UnregisterLayers();
            BackBufferSize(mActiveWidth, mActiveHeight);
        }
        Configure(mActiveWidth, mActiveHeight, !mExplicitSize);
        return;
    }
    // Other options only need a new "options" table; a script that kept the old table still sees
    // the old values.
    if (lua_State* L = State())
    {
        const int top = lua_gettop(L);
        lua_rawgeti(L, LUA_REGISTRYINDEX, mTableRef);
        if (lua_istable(L, -1))
            PublishOptions(lua_gettop(L));
        lua_settop(L, top);
    }
}

const cPipelineOption* cLuaRenderPipeline::FindOption(uint32_t id) const
{
    // The pointer leads into mOptions and holds only until that list changes.
    for (const cPipelineOption& option : mOptions)
        if (option.mId == id)
            return &option;
    return nullptr;
}

bool cLuaRenderPipeline::GetAddOn(uint32_t& out, uint32_t id) const
{
    // When the add-on is absent, out is left untouched.
    for (const cPipelineAddOn& addOn : mAddOns)
        if (addOn.mId == id)
        {
            out = addOn.mInstance;
            return true;
        }
    return false;
}

void cLuaRenderPipeline::SetCustomFunction(const char* name, tCustomFunction function, void* context)
{
    lua_State* L = State();
    if (!L || !name)
        return;
    const int top = lua_gettop(L);
    PushCustomTable();
    // Lua owns the box and frees it together with the closure. Storing under a name already in use
    // replaces that entry.
    auto* box = static_cast<cFunctionBox*>(lua_newuserdata(L, sizeof(cFunctionBox)));
    box->mFunction = function;
    box->mContext = context;
    lua_pushcclosure(L, &CallCustomFunction, 1);
    lua_setfield(L, -2, name);
    lua_settop(L, top);
}

void cLuaRenderPipeline::SetCustomLayer(const char* name, IRenderLayer* layer)
{
    lua_State* L = State();
    if (!L || !name)
        return;
    const int top = lua_gettop(L);
    PushCustomTable();
    auto* box = static_cast<cLayerBox*>(lua_newuserdata(L, sizeof(cLayerBox)));
    // Filled before the metatable is attached: the memory arrives uninitialised, and a collection
    // must never run the finaliser on a stray pointer.
    box->mLayer = layer;
    if (layer)
        layer->AddRef();
    // True only the first time in a Lua state; the metatable is on the stack either way.
    if (luaL_newmetatable(L, kLayerBoxMeta))
    {
        lua_pushcfunction(L, &ReleaseLayerBox);
        lua_setfield(L, -2, "__gc");
    }
    lua_setmetatable(L, -2);
    lua_pushcclosure(L, &CallCustomLayer, 1);
    lua_setfield(L, -2, name);
    lua_settop(L, top);
}

void cLuaRenderPipeline::ClearCustom(const char* name)
{
    lua_State* L = State();
    if (!L || !name)
        return;
    const int top = lua_gettop(L);
    PushCustomTable();
    const int custom = lua_gettop(L);
    // Names are taken without regard to case ("RenderLocalLights" removes
    // "renderLocalLights"): every key that matches goes.
    std::vector<std::string> matches;
    lua_pushnil(L);
    while (lua_next(L, custom) != 0) {
        // The type is checked first because lua_tostring would turn a number key into a string in
        // place and confuse lua_next.
        if (lua_type(L, -2) == LUA_TSTRING) {
            const char* key = lua_tostring(L, -2);
            const char* a = key;
            const char* b = name;
            while (*a && *b && std::tolower(static_cast<unsigned char>(*a)) == std::tolower(static_cast<unsigned char>(*b)))
                ++a, ++b;
            // Both names must end together, so "render" does not remove "renderLocalLights".
            if (*a == 0 && *b == 0)
                matches.emplace_back(key);
        }
        lua_pop(L, 1);
    }
    for (const std::string& key : matches) {
        lua_pushnil(L);
        lua_setfield(L, custom, key.c_str());
    }
    lua_settop(L, top);
}

bool cLuaRenderPipeline::TakeOver(cLuaRenderPipeline& old, cRenderer*& renderer, int32_t& width, int32_t& height)
{
    // Values carry over by exact name; options the old script did not have keep their new
    // defaults. Must run before the old pipeline is retired, which clears what is read here.
    for (const cPipelineOption& before : old.mOptions)
        for (cPipelineOption& option : mOptions)
            if (option.mName == before.mName)
                option.mValue = before.mValue;
    lua_State* L = State();
    if (L && old.State() && old.mCustomRef != kNoRef)
    {
        // The "Custom" entries survive a new registration of the script.
        lua_rawgeti(L, LUA_REGISTRYINDEX, old.mCustomRef);
        // Both pipelines now refer to the same table through references of their own, so retiring
        // the old one does not lose the entries.
        mCustomRef = luaL_ref(L, LUA_REGISTRYINDEX);
    }
    const bool wasActive = old.IsActive();
    // The outputs fit Activate as they are: a null renderer asks for off screen at the given size.
    renderer = old.mExplicitSize ? nullptr : old.mRenderer;
    width = old.mActiveWidth;
    height = old.mActiveHeight;
    // Handing over the targets lets ReadTargets reuse matching textures when the new pipeline is
    // configured.
    if (wasActive)
        mTargets.swap(old.mTargets);
    return wasActive;
}

cTexture* cLuaRenderPipeline::TargetTexture(int64_t index) const
{
    // Any index outside the list gives null, and so does a target whose texture could not be made.
    return index >= 0 && uint64_t(index) < mTargets.size() ? mTargets[size_t(index)].mTexture : nullptr;
}

void cLuaRenderPipeline::ViewportSize(int32_t& width, int32_t& height) const
{
    width = 1024;
    height = 768;
    if (!mViewer)
        return;
    int32_t rect[4] = {};
    mViewer->GetViewportRect(rect);
    // The rectangle holds edges, so one from 100 to 740 is 640 wide; 1024 x 768 is only the answer
    // without a viewer.
    width = rect[2] - rect[0];
    height = rect[3] - rect[1];
}

} // namespace RenderPipeline
