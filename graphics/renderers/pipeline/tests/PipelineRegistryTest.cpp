/*
 * Checks how Lua scripts register pipelines and how the published handles then behave: ids and
 * options, layers and targets, replacement of a running pipeline, add-ons, and the Custom entries
 * a pass can call. A typical test registers a script, activates its handle with the renderer,
 * draws the main pass and reads the outcome from Lua globals, the pipeline's record or the
 * renderer's layer list. Activation comes before drawing, and a handle that must outlive its
 * pipeline's replacement is held with AddRef and Release.
 */
#include "PipelineFixture.h"

#include "graphics/renderers/pipeline/IGameRenderPipeline.h"
#include "graphics/renderers/pipeline/RenderTypes.h"

#include "graphics/core/textures/Texture.h"
#include "platform/src/graphics/core/device/target/dx9/Raster.h"
#include "graphics/core/system/ShaderData.h"

#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>

#include <string>
#include <vector>

using namespace RenderPipeline;

namespace {

// The context is the caller's int, so that variable has to outlive each draw that can reach this
// function.
void CountCall(void* context, uint32_t, uint32_t, IViewer* const*, FrameStatistics*)
{
    ++*static_cast<int*>(context);
}

// Matches the name with its exact case and returns a pointer into the pipeline's own target list,
// or nullptr when there is no such target. Do not keep the pointer across a new registration; the
// texture pointers are copied out for that.
const cPipelineTarget* FindTarget(cLuaRenderPipeline* p, const char* name)
{
    for (const cPipelineTarget& t : p->mTargets)
        if (t.mName == name)
            return &t;
    return nullptr;
}

// Keeps the sequence in which the renderer lists its layers, so comparing the result checks the
// sorting as well as the set of layers.
std::vector<uint32_t> LayerOrders(cRenderer& renderer)
{
    std::vector<uint32_t> orders;
    cRenderer::LayerRecord record;
    for (uint32_t i = 0; renderer.GetLayerRecordAt(i, record); ++i)
        orders.push_back(record.mOrder);
    return orders;
}

} // namespace

TEST_F(PipelineFixture, RegisterNeedsExactlyANameAndATable)
{
    // The three refused calls raise no Lua error, since Run would turn one into a test failure.
    // They are told apart from accepted ones by the count alone.
    Run("Render.Register('one')");
    Run("Render.Register(5, {})");
    Run("Render.Register('three', {}, 1)");
    EXPECT_EQ(RegisteredPipelineCount(), 0u);
    Run("Render.Register('Shown', {})");
    EXPECT_EQ(RegisteredPipelineCount(), 1u);
    // Published under the lower-case FNV-1 id of the name (0x811C9DC5 basis).
    IGameRenderPipeline* handle = Handle("shown");
    ASSERT_NE(handle, nullptr);
    EXPECT_STREQ(handle->GetName(), "Shown");
    EXPECT_FALSE(handle->IsActive());
    EXPECT_FALSE(handle->HasStoredForm());
    EXPECT_FALSE(handle->Write(nullptr));
}

TEST_F(PipelineFixture, PublishedIdsNameThePipelineToo)
{
    // Whole 32-bit numbers are kept; fractions, negatives, values past 32 bits and strings are not.
    Run("Render.Register('test', { publishedIds = { 0xA6CA81CD, 0x38311BDC, 1.5, -1, 4294967296, 'x' } })");
    IGameRenderPipeline* byName = Handle();
    ASSERT_NE(byName, nullptr);
    for (uint32_t id : {0xA6CA81CDu, 0x38311BDCu})
    {
        IGameRenderPipeline* byId = AsGameRenderPipeline(mMaterials->GetPipeline(id));
        ASSERT_NE(byId, nullptr) << std::hex << id;
        EXPECT_STREQ(byId->GetName(), "test");
    }
    // These are the ids a careless conversion would make of the dropped values: 1.5 cut to 1, -1
    // wrapped to 0xFFFFFFFF, and 4294967296 wrapped to 0.
    EXPECT_EQ(mMaterials->GetPipeline(1), nullptr);
    EXPECT_EQ(mMaterials->GetPipeline(0xFFFFFFFFu), nullptr);
    EXPECT_EQ(mMaterials->GetPipeline(0), nullptr);

    // Registering the script again moves the extra ids to the new pipeline.
    Run("Render.Register('test', { publishedIds = { 0xA6CA81CD } })");
    IGameRenderPipeline* again = AsGameRenderPipeline(mMaterials->GetPipeline(0xA6CA81CDu));
    ASSERT_NE(again, nullptr);
    // The extra id and the name have to lead to the same new handle; a stale entry would still
    // return the replaced one.
    EXPECT_EQ(again, Handle());
}

TEST_F(PipelineFixture, DefaultOptionsAreReadByShapeAndSortedByteWise)
{
    // An entry is either a plain boolean or a table whose elements are, in order, the value,
    // whether a change rebuilds, and a flag. The string e and the number c fit neither shape and
    // are left out, while d is listed because it is a table.
    Run("calls = 0\n"
        "Render.Register('test', { defaultOptions = { ab = {true}, a = {false, true}, a_ = true, B = {true, false, "
        "true}, e = 'skipped', c = 7, d = {1, 2} }, onRegisterOrChange = function() calls = calls + 1 return {} "
        "end })");
    IGameRenderPipeline* handle = Handle();
    ASSERT_NE(handle, nullptr);
    std::vector<std::string> names;
    std::vector<uint32_t> ids;
    handle->ListOptions(names, ids);
    // Byte order puts 'B' (0x42) before 'a' (0x61), and '_' (0x5F) before 'b' (0x62), so "a_"
    // precedes "ab". A sort that ignores case would give another list.
    EXPECT_EQ(names, (std::vector<std::string>{"B", "a", "a_", "ab", "d"}));
    ASSERT_EQ(ids.size(), 5u);
    // The two lists run in parallel: index 1 is "a" in the names, so it must be the id of "a"
    // here.
    EXPECT_EQ(ids[1], NameId("a"));
    EXPECT_TRUE(handle->GetOption(NameId("ab")));     // {true}: true, no rebuild
    EXPECT_FALSE(handle->GetOption(NameId("a")));     // {false, true}: a rebuild option, false
    EXPECT_TRUE(handle->GetOption(NameId("a_")));
    EXPECT_FALSE(handle->GetOptionFlag(NameId("e")));
    EXPECT_FALSE(handle->GetOption(NameId("e")));
    EXPECT_TRUE(handle->GetOptionFlag(NameId("B")));  // third element
    EXPECT_FALSE(handle->GetOption(NameId("d")));     // non-booleans stay false
    EXPECT_FALSE(handle->GetOption(NameId("missing")));

    handle->Activate(&mRenderer, 0, 0);
    // By now onRegisterOrChange has run exactly once. This is the baseline for the rebuild checks
    // below, where each rebuild adds one.
    EXPECT_EQ(Global("calls"), 1);
    handle->SetOption(NameId("ab"), false); // not a rebuild option: the options table only
    EXPECT_EQ(Global("calls"), 1);
    EXPECT_FALSE(handle->GetOption(NameId("ab")));
    handle->SetOption(NameId("a"), true); // a rebuild option
    EXPECT_EQ(Global("calls"), 2);
    // Neither a repeated value nor an unknown option may rebuild, so the count stays at 2.
    handle->SetOption(NameId("a"), true); // the same value again
    handle->SetOption(NameId("nothing"), true);
    EXPECT_EQ(Global("calls"), 2);
}

TEST_F(PipelineFixture, OptionsTableFollowsSetOption)
{
    Run("pipe = { defaultOptions = { fog = false }, onRegisterOrChange = function() return {} end }\n"
        "Render.Register('test', pipe)");
    IGameRenderPipeline* handle = Handle();
    handle->Activate(&mRenderer, 0, 0);
    // The "and 1 or 0" turns the boolean into a number, because Global gives -12345 for anything
    // else.
    Run("before = pipe.options.fog and 1 or 0");
    // The option is addressed by a hashed id that ignores case, yet the change has to land under
    // the script's own spelling, "fog".
    handle->SetOption(NameId("FOG"), true);
    Run("after = pipe.options.fog and 1 or 0");
    EXPECT_EQ(Global("before"), 0);
    EXPECT_EQ(Global("after"), 1);
}

TEST_F(PipelineFixture, LayersFollowTheRenderTableAndTheJobLayersSortLast)
{
    Run("local f = function() end\n"
        "Render.Register('test', { onRegisterOrChange = function() return { main = 21 } end, render = { "
        "postRenderJob = f, ui = f, Main = f, nosuch = f, preRenderJob = f, main = f, clearBuffer = f } })");
    Handle()->Activate(&mRenderer, 0, 0);
    // The entries "Main" and "nosuch" add no layer. What remains is clearBuffer at 0, main at 16
    // and ui at 33, followed by the two job layers, although the script lists postRenderJob first.
    EXPECT_EQ(LayerOrders(mRenderer), (std::vector<uint32_t>{0, 16, 33, kPreRenderJob, kPostRenderJob}));
    EXPECT_TRUE(Handle()->IsActive());
    Handle()->Deactivate();
    EXPECT_TRUE(LayerOrders(mRenderer).empty());
    EXPECT_FALSE(Handle()->IsActive());
}

TEST_F(PipelineFixture, TargetsTakeTheirKindAndSizeFromTheDescription)
{
    // A lone format takes the size of the back buffer. A negative size halves it that many times,
    // so -1 gives 1280 / 2 by 720 / 2, or 640 x 360. One positive number is used for both sides,
    // and two are width and height.
    RegisterPass("{ full = 21, d24 = 75, intz = 'INTZ', half = {21, -1}, square = {21, 512}, wide = {21, 512, 256} }",
                 "");
    Handle()->Activate(&mRenderer, 0, 0);
    cLuaRenderPipeline* p = Record();
    struct
    {
        const char* mName;
        // Kind 9 is expected for the colour format 21, kind 10 for the depth formats 75 and
        // 'INTZ'.
        uint32_t mKind, mWidth, mHeight;
    } const kCases[] = {{"full", 9, 1280, 720},   {"d24", 10, 1280, 720},   {"intz", 10, 1280, 720},
                        {"half", 9, 640, 360},    {"square", 9, 512, 512}, {"wide", 9, 512, 256}};
    for (const auto& c : kCases)
    {
        const cPipelineTarget* t = FindTarget(p, c.mName);
        ASSERT_NE(t, nullptr) << c.mName;
        EXPECT_EQ(t->mKind, c.mKind) << c.mName;
        ASSERT_NE(t->mTexture, nullptr) << c.mName;
        EXPECT_EQ(t->mTexture->GetRaster()->width, c.mWidth) << c.mName;
        EXPECT_EQ(t->mTexture->GetRaster()->height, c.mHeight) << c.mName;
    }
    EXPECT_EQ(FindTarget(p, "intz")->mFormat, 0x5A544E49u); // "INTZ" little-endian
}

TEST_F(PipelineFixture, TargetsTableMapsNamesToIndicesAndTheBackBuffer)
{
    // Target indices start at 0, unlike Lua's own arrays, and -1 stands for the back buffer, the
    // same value that beginR(-1) takes.
    RegisterPass("{ only = 21 }", "first = t.only back = t.backbuffer");
    Handle()->Activate(&mRenderer, 0, 0);
    DrawMain();
    EXPECT_EQ(Global("first"), 0);
    EXPECT_EQ(Global("back"), -1);
}

TEST_F(PipelineFixture, RegisteringAnActivePipelineAgainKeepsUnchangedTargetsAndCustom)
{
    int calls = 0;
    RegisterPass("{ keep = 21, resized = {21, -1} }", "Render.beginR(-1) Custom.probe() Render.endR()");
    IGameRenderPipeline* before = Handle();
    // The extra reference keeps the old handle alive after it is replaced. Without it the new
    // handle could be allocated at the same address, and comparing the two would prove nothing.
    before->AddRef();
    before->Activate(&mRenderer, 0, 0);
    // The probe is set on the first registration only. The second one builds a fresh table without
    // a Custom entry, so a call counted later shows that the entries were carried over.
    before->SetCustomFunction("probe", &CountCall, &calls);
    cTexture* kept = FindTarget(Record(), "keep")->mTexture;
    cTexture* resized = FindTarget(Record(), "resized")->mTexture;
    ASSERT_NE(kept, nullptr);

    Run("Custom = nil");
    RegisterPass("{ keep = 21, resized = {21, -2}, added = 21 }", "Render.beginR(-1) Custom.probe() Render.endR()");
    IGameRenderPipeline* after = Handle();
    ASSERT_NE(after, before);
    EXPECT_TRUE(after->IsActive());
    cLuaRenderPipeline* p = Record();
    EXPECT_EQ(FindTarget(p, "keep")->mTexture, kept);
    (void)resized; // the texture manager remakes the raster of that key at the new size
    // Size -2 halves twice: 1280 / 4 = 320.
    EXPECT_EQ(FindTarget(p, "resized")->mTexture->GetRaster()->width, 320u);
    ASSERT_NE(FindTarget(p, "added")->mTexture, nullptr);
    EXPECT_EQ(LayerOrders(mRenderer), (std::vector<uint32_t>{16}));
    DrawMain(); // "Custom" came over with its probe
    EXPECT_EQ(calls, 1);
    before->Release();
}

TEST_F(PipelineFixture, AHandleOfAReplacedPipelineActsOnNothing)
{
    RegisterPass("{ a = 21 }", "drawn = (drawn or 0) + 1");
    IGameRenderPipeline* old = Handle();
    // Holds the old handle through both the replacement and the change of Lua state; the matching
    // Release is at the end of the test.
    old->AddRef();
    old->Activate(&mRenderer, 0, 0);
    DrawMain();
    EXPECT_EQ(Global("drawn"), 1);

    // This body adds 10 where the first adds 1, so the total tells which pass ran: 1 after the old
    // handle's draw does nothing, then 11 after the new pipeline draws.
    RegisterPass("{ a = 21 }", "drawn = (drawn or 0) + 10");
    EXPECT_FALSE(old->IsActive());
    IViewer* viewers[4] = {&mPassViewer, nullptr, nullptr, nullptr};
    old->Render(0, 16, viewers, nullptr); // draws nothing
    EXPECT_EQ(Global("drawn"), 1);
    // None of these calls may touch the pipeline that now owns the name; the old handle stays
    // inactive even after Activate.
    old->SetOption(NameId("x"), true);
    old->Activate(&mRenderer, 0, 0);
    EXPECT_FALSE(old->IsActive());
    old->Deactivate();
    EXPECT_TRUE(Handle()->IsActive()); // the old handle's deactivation does not reach the new one
    DrawMain();
    EXPECT_EQ(Global("drawn"), 11);

    // A new Lua state forgets every pipeline: the handles stay safe.
    IGameRenderPipeline* current = Handle();
    current->AddRef();
    lua_State* other = luaL_newstate();
    luaL_openlibs(other);
    // Moving the library to another state empties its registry and takes the active pipeline's
    // layers off the renderer.
    RegisterRenderLuaLibrary(other);
    EXPECT_EQ(RegisteredPipelineCount(), 0u);
    EXPECT_FALSE(current->IsActive());
    current->Render(0, 16, viewers, nullptr);
    EXPECT_TRUE(LayerOrders(mRenderer).empty());
    ForgetRenderLuaState(other);
    lua_close(other);
    // Makes L the library's state again, after the other one was forgotten and closed, before
    // TearDown runs.
    RegisterRenderLuaLibrary(L);
    current->Release();
    old->Release();
}

TEST_F(PipelineFixture, APassLeftBegunIsClosedAndAFailingPassKeepsTheStack)
{
    RegisterPass("{ a = 21 }", "Render.beginR(-1)");
    Handle()->Activate(&mRenderer, 0, 0);
    // Measured outside a pass, as the depth to which each draw has to return, whether its bracket
    // was left open or its script failed.
    const int32_t depth = GetShaderDataScopeDepth();
    DrawMain();
    EXPECT_FALSE(Record()->mBegun);
    EXPECT_EQ(GetShaderDataScopeDepth(), depth);

    RegisterPass("{ a = 21 }", "Render.beginR(-1) error('broken pass')", "failing");
    Handle("failing")->Activate(&mRenderer, 0, 0);
    const int top = lua_gettop(L);
    // A single value left behind per failing frame would raise the top by 100, far beyond the 20
    // free stack slots that Lua guarantees to C code.
    for (int frame = 0; frame < 100; ++frame)
        DrawMain("failing");
    EXPECT_EQ(lua_gettop(L), top);
    EXPECT_FALSE(Record("failing")->mBegun);
    EXPECT_EQ(GetShaderDataScopeDepth(), depth);
}

namespace {

// The add-on callbacks take no context pointer, so they count in these globals. Each test that
// uses them sets both to 0 first.
int gInstalls = 0, gRemoves = 0;
// Counts the attempt but leaves the instance unset; after a refusal the pipeline must not list the
// add-on.
bool InstallRefused(uint32_t*, Materials::IRenderPipeline*, const std::string*, uint32_t)
{
    ++gInstalls;
    return false;
}
// Hands out instance 77 only when the arguments arrive as exactly "x" and "y" and the pipeline is
// a game pipeline, otherwise 1. One number therefore checks the whole call.
bool InstallWithArguments(uint32_t* instance, Materials::IRenderPipeline* pipeline, const std::string* arguments,
                          uint32_t count)
{
    ++gInstalls;
    *instance = count == 2 && arguments[0] == "x" && arguments[1] == "y" && AsGameRenderPipeline(pipeline) ? 77 : 1;
    return true;
}
void Remove(uint32_t instance, Materials::IRenderPipeline*)
{
    // Adds the instance instead of 1, so a sum of 77 means that this very instance was removed,
    // and only once.
    gRemoves += int(instance);
}

} // namespace

TEST_F(PipelineFixture, AddOnsInstallWhileAPipelineRunsAndAreRemovedOnDeactivation)
{
    gInstalls = gRemoves = 0;
    mAddOns.Register(NameId("refused"), &InstallRefused, &Remove);
    mAddOns.Register(NameId("Lights"), &InstallWithArguments, &Remove);
    Run("Render.AddOn('Lights', 'x', 'y')"); // no pipeline is current
    EXPECT_EQ(gInstalls, 0);
    // Of the five calls only two reach an install function: 'refused' and the first 'lights',
    // which matches "Lights" regardless of case. The number 5 is not accepted as an argument,
    // 'unknown' is not registered, and 'StatsAddOn' is accepted without an entry in mAddOns.
    Run("Render.Register('test', { onRegisterOrChange = function() Render.AddOn('refused') Render.AddOn('lights', "
        "'x', 'y') Render.AddOn('lights', 5) Render.AddOn('unknown') Render.AddOn('StatsAddOn') return {} end })");
    IGameRenderPipeline* handle = Handle();
    handle->Activate(&mRenderer, 0, 0);
    EXPECT_EQ(gInstalls, 2);
    uint32_t instance = 0;
    EXPECT_FALSE(handle->GetAddOn(instance, NameId("refused")));
    ASSERT_TRUE(handle->GetAddOn(instance, NameId("LIGHTS")));
    EXPECT_EQ(instance, 77u);
    EXPECT_TRUE(handle->GetAddOn(instance, NameId("StatsAddOn")));
    handle->Deactivate();
    EXPECT_EQ(gRemoves, 77);
    EXPECT_FALSE(handle->GetAddOn(instance, NameId("lights")));
}

// An add-on known only by its id is named by the id in hexadecimal ("0x12" is the id 0x12, not
// the name "0x12"); a text that is not a whole "0x" number of at most eight digits is a name.
TEST_F(PipelineFixture, AnAddOnMayBeNamedByItsId)
{
    gInstalls = gRemoves = 0;
    mAddOns.Register(0xB7B7055Au, &InstallWithArguments, &Remove);
    mAddOns.Register(NameId("0x12"), &InstallWithArguments, &Remove);
    // Only the first call installs. The next three are treated as names, having nine digits, a 'G'
    // and no digits at all, and no add-on has those names. The last is read as the id 0x12, so it
    // misses the add-on registered under the hash of the text "0x12".
    Run("Render.Register('test', { onRegisterOrChange = function() Render.AddOn('0xB7B7055A', 'a') "
        "Render.AddOn('0x1B7B7055A', 'a') Render.AddOn('0xB7B7055G', 'a') Render.AddOn('0x', 'a') "
        "Render.AddOn('0x12', 'a') return {} end })");
    IGameRenderPipeline* handle = Handle();
    handle->Activate(&mRenderer, 0, 0);
    EXPECT_EQ(gInstalls, 1);
    uint32_t instance = 0;
    EXPECT_TRUE(handle->GetAddOn(instance, 0xB7B7055Au));
    EXPECT_FALSE(handle->GetAddOn(instance, NameId("0xB7B7055A")));
    handle->Deactivate();
}

TEST_F(PipelineFixture, CustomClosuresTakeFlagsAndLayerOnlyWhileBound)
{
    struct cSeen
    {
        uint32_t mFlags = 0, mLayer = 0;
        int mCalls = 0;
        IViewer* mViewer = nullptr;
    } seen;
    // Of six calls, two count: the plain one and f(3, 16) inside the bracket. The first and last
    // are outside it, three arguments are too many, and 'x' is not a number. Had f(1, 2, 3) run,
    // the flags seen would be 1 instead of 3.
    RegisterPass("{ a = 21 }", "Custom.f() Render.beginR(-1) Custom.f() Custom.f(3, 16) Custom.f(1, 2, 3) "
                               "Custom.f('x') Render.endR() Custom.f()");
    IGameRenderPipeline* handle = Handle();
    handle->Activate(&mRenderer, 0, 0);
    handle->SetCustomFunction(
        "f",
        [](void* context, uint32_t flags, uint32_t layer, IViewer* const* viewers, FrameStatistics*) {
            // The lambda captures nothing so that it converts to a plain function pointer; its
            // state comes in through the context.
            auto* s = static_cast<cSeen*>(context);
            ++s->mCalls;
            s->mFlags = flags;
            s->mLayer = layer;
            s->mViewer = viewers[0];
        },
        &seen);
    DrawMain();
    EXPECT_EQ(seen.mCalls, 2);
    EXPECT_EQ(seen.mFlags, 3u);
    EXPECT_EQ(seen.mLayer, 16u);
    EXPECT_EQ(seen.mViewer, Record()->mViewer);
    handle->ClearCustom("f");
    DrawMain(); // Custom.f is nil now: the pass fails and is reported
    EXPECT_EQ(seen.mCalls, 2);
}

TEST_F(PipelineFixture, CustomEntriesAreRemovedWithoutRegardToCase)
{
    // The pass counts the entries itself, as the Custom table is what scripts see.
    RegisterPass("{}", "n = 0 for k in pairs(Custom) do n = n + 1 end");
    IGameRenderPipeline* handle = Handle();
    handle->Activate(&mRenderer, 0, 0);
    auto none = [](void*, uint32_t, uint32_t, IViewer* const*, FrameStatistics*) {};
    handle->SetCustomFunction("renderLocalLights", none, nullptr);
    // Adding does not fold case: this spelling becomes a second entry beside the first, which
    // makes three with renderGlobalLights.
    handle->SetCustomFunction("RENDERLOCALLIGHTS", none, nullptr);
    handle->SetCustomFunction("renderGlobalLights", none, nullptr);
    DrawMain();
    EXPECT_EQ(Global("n"), 3.0);
    // Both spellings of the one name go; the other name stays.
    handle->ClearCustom("RenderLocalLights");
    DrawMain();
    EXPECT_EQ(Global("n"), 1.0);
    // A longer name that merely starts with an entry's name removes nothing.
    handle->ClearCustom("renderlocallightsX");
    DrawMain();
    EXPECT_EQ(Global("n"), 1.0);
}

TEST_F(PipelineFixture, APassThatDeactivatesOrReplacesItsOwnPipelineDrawsNothingMore)
{
    // The stop entry deactivates the pipeline in the middle of its bracket. The calls after it
    // must do nothing and raise no error, and screenSize returns nothing, which leaves "after"
    // nil.
    RegisterPass("{ a = 21 }", "Render.beginR(t.a) Custom.stop() Render.clear({ z = true }) Render.texture(0, t.a) "
                               "Render.shaderData(700) after = Render.screenSize() Render.endR()");
    IGameRenderPipeline* handle = Handle();
    handle->Activate(&mRenderer, 0, 0);
    handle->SetCustomFunction(
        "stop", [](void* context, uint32_t, uint32_t, IViewer* const*, FrameStatistics*) {
            static_cast<IGameRenderPipeline*>(context)->Deactivate();
        },
        handle);
    const int32_t depth = GetShaderDataScopeDepth();
    DrawMain();
    EXPECT_FALSE(handle->IsActive());
    EXPECT_FALSE(Record()->mBegun);
    EXPECT_EQ(GetShaderDataScopeDepth(), depth);
    EXPECT_TRUE(GlobalIsNil("after")); // the bracket closed with the viewer

    // Registering the running pipeline again from its own pass.
    RegisterPass("{ a = 21 }", "Render.beginR(-1) Render.Register('test', {}) Render.clear({}) Render.endR() "
                               "done = 1");
    // The first half left "test" inactive, and registering over an inactive pipeline does not
    // activate it.
    Handle()->Activate(&mRenderer, 0, 0);
    IViewer* viewers[4] = {&mPassViewer, nullptr, nullptr, nullptr};
    Handle()->Render(0, 16, viewers, nullptr);
    // The rest of the old pass still runs to its end, even though its pipeline was replaced
    // halfway through.
    EXPECT_EQ(Global("done"), 1);
    EXPECT_EQ(GetShaderDataScopeDepth(), depth);
    EXPECT_TRUE(Handle()->IsActive()); // the new registration took over the active one
    EXPECT_EQ(CurrentPipeline(L), nullptr);
}

namespace {

// A layer that lives on the test's stack: AddRef and Release only count, and reaching 0 deletes
// nothing.
class cCountedLayer final : public IRenderLayer
{
public:
    int32_t AddRef() override { return ++mRefs; }
    int32_t Release() override { return --mRefs; }
    void Render(uint32_t flags, uint32_t order, IViewer* const*, FrameStatistics*) override
    {
        // Packs both numbers into one: flags 2 with layer 7 gives 207, flags 0 with layer 41 gives
        // 41.
        mSeen.push_back(flags * 100 + order);
    }
    // Starts at 1 for the test's own reference, so 2 means that one other holder exists.
    int32_t mRefs = 1;
    std::vector<uint32_t> mSeen;
};

} // namespace

TEST_F(PipelineFixture, ACustomLayerClosureHoldsItsLayerUntilCollected)
{
    cCountedLayer layer;
    RegisterPass("{ a = 21 }", "Render.beginR(-1) Custom.draw() Custom.draw(2, 7) Render.endR()");
    IGameRenderPipeline* handle = Handle();
    handle->Activate(&mRenderer, 0, 0);
    handle->SetCustomLayer("draw", &layer);
    EXPECT_EQ(layer.mRefs, 2);
    DrawMain();
    EXPECT_EQ(layer.mSeen, (std::vector<uint32_t>{41, 207})); // flags 0 and layer 41 by default
    handle->ClearCustom("draw");
    // ClearCustom only takes the closure out of the table. Its reference to the layer is dropped
    // when Lua collects it, so a full collection is forced before the count is checked.
    lua_gc(L, LUA_GCCOLLECT, 0);
    EXPECT_EQ(layer.mRefs, 1);
}
