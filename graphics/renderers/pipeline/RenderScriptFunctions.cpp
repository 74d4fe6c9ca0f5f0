// The drawing functions of the "Render" table and "RUtil"'s "color": each reads the current
// pipeline and returns at once, with nothing changed, on a wrong argument count or type, a
// missing pipeline or the wrong bracket state.

#include "graphics/renderers/pipeline/LuaRenderPipeline.h"
#include "graphics/renderers/pipeline/RenderLuaLibrary.h"

#include "Core/AxlKernel/resources/ResourceKey.h"
#include "bake/IBlockDataManager.h"
#include "graphics/core/materials/CompiledShader.h"
#include "graphics/core/materials/MaterialManager.h"
#include "graphics/core/maths/UnitByte.h"
#include "graphics/core/renderer/RenderLayer.h"
#include "graphics/core/renderer/draw/ScreenQuads.h"
#include "graphics/core/system/ShaderData.h"
#include "graphics/core/textures/Texture.h"
#include "graphics/core/textures/TextureManager.h"
#include "graphics/world/Viewer.h"
#include "lua/LuaBindings.h"

#include "compat/d3d9/d3d9.h"
#include "platform/src/graphics/core/device/target/dx9/Raster.h"
#include "platform/src/graphics/core/device/target/dx9/RasterCopy.h"
#include "platform/src/graphics/core/device/target/dx9/tzgdrvgraph.h"

#include <lauxlib.h>
#include <lua.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace RenderPipeline {

namespace {

// The last two constants are limits. kStages bounds the stage argument of Texture, whose stages
// are recorded as bits of one mask, and kMaxColourTargets bounds how many colour targets one
// BeginR can bind.
constexpr uint32_t kTextureType = 0x2F4E681Cu;
constexpr uint32_t kMaterialShaderData = 600;
constexpr uint32_t kStages = 16;
constexpr uint32_t kMaxColourTargets = 4;

// Gives the pipeline only when its bracket is both begun and bound. BeginR sets mBegun first and
// mBound last, so a bracket whose targets were refused is begun but not drawable, and the
// functions that start here do nothing in it.
cLuaRenderPipeline* Drawing(lua_State* L)
{
    cLuaRenderPipeline* p = CurrentPipeline(L);
    return p && p->mBegun && p->mBound ? p : nullptr;
}

// Tests the stored type rather than calling lua_isnumber, which also accepts text that reads as a
// number. TextureArgument depends on the difference: a number is a target index there, and text is
// a resource key.
bool IsNumber(lua_State* L, int i)
{
    return lua_type(L, i) == LUA_TNUMBER;
}

int64_t Integer(lua_State* L, int i)
{
    return NumberToInteger(lua_tonumber(L, i));
}

// Light userdata carries its value in the pointer bits, so both forms give the same kind of
// integer. Other types give 0, which is why the callers check the type before they use the result.
uintptr_t IntegerOrPointer(lua_State* L, int i)
{
    if (IsNumber(L, i))
        return uintptr_t(Integer(L, i));
    if (lua_type(L, i) == LUA_TLIGHTUSERDATA)
        return reinterpret_cast<uintptr_t>(lua_touserdata(L, i));
    return 0;
}

// A texture argument: a target index or a resource-key text.
cTexture* TextureArgument(lua_State* L, int i, const cLuaRenderPipeline& p)
{
    if (IsNumber(L, i))
        return p.TargetTexture(Integer(L, i));
    size_t length = 0;
    // lua_tolstring is reached for real strings only, because it would turn a number on the stack
    // into text in place.
    const char* text = lua_type(L, i) == LUA_TSTRING ? lua_tolstring(L, i, &length) : nullptr;
    cTextureManager* textures = ServiceTextures();
    if (!text || length == 0 || !textures)
        return nullptr;
    std::u16string wide(text, text + length);
    Zo::ResourceKey key{};
    if (!ResourceKeyFromString(key, wide.c_str(), kTextureType, kTargetGroup))
        return nullptr;
    return textures->GetTexture(key.mInstance, key.mGroup, cTextureManager::kLoadNow);
}

// The inverse of Color: the lowest byte is the first component and the factor is 1/255. For
// example 0xFF000080 gives about 0.502, 0, 0 and 1.
void UnpackColour(uintptr_t packed, float out[4])
{
    for (int i = 0; i < 4; ++i)
        out[i] = float((packed >> (8 * i)) & 0xFF) * 0.003921569f;
}

// Opens a bracket on the targets given by index: up to four colour targets in slot order, then
// optionally one depth target as the last argument. An index of -1, allowed only as the first
// argument, stands for the targets of the pass itself. With target 2 a depth target, beginR(0, 1,
// 2) binds 0 and 1 to colour slots 0 and 1, and 2 as depth.
int BeginR(lua_State* L)
{
    cLuaRenderPipeline* p = CurrentPipeline(L);
    if (!p || p->mBegun)
        return 0;
    // Set before the arguments are checked, so any return below leaves the bracket begun but not
    // bound. Until that state is ended, another beginR and copyTexture are refused as well.
    p->mBegun = true;
    cViewer* viewer = p->mViewer;
    if (!viewer)
        return 0;
    // The copy has to come before the loop, which then replaces targets on the pipeline's own
    // viewer. The pass viewer is only read.
    if (p->mPassViewer)
        viewer->CopyFrom(*p->mPassViewer, false, false);
    const int n = lua_gettop(L);
    uint32_t colour = 0;
    for (int i = 1; i <= n; ++i)
    {
        if (!IsNumber(L, i))
            return 0;
        const int64_t index = Integer(L, i);
        // The size is cast to a signed type so that the comparison stays signed. An unsigned one
        // would turn a negative index into a huge number.
        if (index < -1 || index >= int64_t(p->mTargets.size()))
            return 0;
        if (index == -1)
        {
            if (i != 1)
                return 0;
            // The pass viewer's own targets; the back buffer with the automatic depth-stencil
            // surface where it has none (the Flash masks need a stencil, which the pipeline's
            // sampled depth target lacks).
            tz::graphics::DriverData& driver = tz::graphics::Driver();
            if (!p->mPassViewer || !p->mPassViewer->GetColorTarget())
                viewer->SetColorTarget(&driver.backBuffer);
            if (!p->mPassViewer || !p->mPassViewer->GetDepthTarget())
                viewer->SetDepthTarget(driver.present.EnableAutoDepthStencil ? &driver.depthBuffer : nullptr);
            if (!p->mPassViewer)
                viewer->SetViewport(0, 0, int32_t(driver.backBuffer.width), int32_t(driver.backBuffer.height));
            // The pass's target takes colour slot 0, so a colour target named after it goes to
            // slot 1.
            ++colour;
            continue;
        }
        const cPipelineTarget& target = p->mTargets[size_t(index)];
        if (target.mKind == kKindDepth)
        {
            // Depth is accepted only as the last argument, which also limits a bracket to one
            // named depth target.
            if (i != n || !target.mTexture)
                return 0;
            if (cTextureManager* textures = ServiceTextures())
                textures->LoadTextureNamed(target.mTexture, target.mName.c_str());
            viewer->SetDepthTarget(target.mTexture->GetRaster());
            continue;
        }
        if (colour >= kMaxColourTargets || !target.mTexture)
            return 0;
        viewer->SetRenderTargetTexture(target.mTexture, colour == 0, colour);
        ++colour;
    }
    // Reached with no arguments or with a depth target alone. A bracket needs at least one colour
    // target.
    if (colour == 0)
        return 0;
    // The bracket's targets are bound now: what draws inside it (the UI, the effects) draws
    // into them, not into whatever target the last bracket left bound.
    if (!viewer->BeginUpdate())
        return 0;
    viewer->EndUpdate();
    // Per-bracket state starts afresh: no texture stage is recorded as used, and ShaderData hands
    // out its vectors from the first one again.
    p->mTextureStages = 0;
    PushShaderDataScope("LuaRenderer");
    p->mShaderDataUsed = 0;
    // Last on purpose: Drawing refuses the bracket until the targets are bound and the shader data
    // scope is open.
    p->mBound = true;
    return 0;
}

// Makes no check of the bracket state itself, so EndBracket is also called for a bracket that was
// begun but never bound.
int EndR(lua_State* L)
{
    if (cLuaRenderPipeline* p = CurrentPipeline(L))
        p->EndBracket();
    return 0;
}

// Collects the clear flags from the fields "color", "s" and "z" of one table, then clears once.
// Each field is popped as soon as it has been read, except that "color" stays on top of the stack
// until its value has been unpacked.
int Clear(lua_State* L)
{
    cLuaRenderPipeline* p = Drawing(L);
    if (!p || lua_gettop(L) != 1 || !lua_istable(L, 1))
        return 0;
    uint32_t flags = 0;
    // A packed colour, or true for the background colour of the viewer the pass draws for
    // (the camera's: black when the pass has none).
    lua_getfield(L, 1, "color");
    const bool hasColour = !lua_isnil(L, -1);
    const bool passColour = lua_type(L, -1) == LUA_TBOOLEAN && lua_toboolean(L, -1);
    // A colour of false lands here too: it is not nil, yet it is neither true nor a packed colour,
    // so the whole call is dropped and depth and stencil stay uncleared.
    if (hasColour && !passColour && lua_type(L, -1) != LUA_TLIGHTUSERDATA)
    {
        lua_pop(L, 1);
        return 0;
    }
    float colour[4] = {0, 0, 0, 1};
    if (passColour && p->mPassViewer)
        std::copy_n(p->mPassViewer->GetClearColor(), 4, colour);
    else if (hasColour && !passColour)
        UnpackColour(reinterpret_cast<uintptr_t>(lua_touserdata(L, -1)), colour);
    // "fallback", a packed colour, stands in for the pass's background when no camera gave one
    // (no pass viewer, or its colour all 0).
    if (passColour && (!p->mPassViewer || std::all_of(colour, colour + 4, [](float c) { return c == 0.0f; })))
    {
        lua_getfield(L, 1, "fallback");
        if (lua_type(L, -1) == LUA_TLIGHTUSERDATA)
            UnpackColour(reinterpret_cast<uintptr_t>(lua_touserdata(L, -1)), colour);
        lua_pop(L, 1);
    }
    if (hasColour)
        flags |= IViewer::kClearColour;
    lua_pop(L, 1);
    lua_getfield(L, 1, "s");
    // Only the presence of the field counts here and for "z". Its value is not read, so s = false
    // still clears the stencil.
    if (!lua_isnil(L, -1))
        flags |= IViewer::kClearStencil;
    lua_pop(L, 1);
    lua_getfield(L, 1, "z");
    if (!lua_isnil(L, -1))
    {
        flags |= IViewer::kClearDepth;
        tz::graphics::Raster* depth = p->mViewer->GetDepthTarget();
        // D24S8 keeps depth and stencil in one surface, so a depth clear takes the stencil along
        // even when the script gave no "s".
        if (depth && depth->format == D3DFMT_D24S8)
            flags |= IViewer::kClearStencil;
    }
    lua_pop(L, 1);
    // Must precede ClearTargets, which is given only flags. Without a colour field the viewer
    // keeps the clear colour it had.
    if (hasColour)
        p->mViewer->SetClearColor(colour[0], colour[1], colour[2], colour[3]);
    p->mViewer->ClearTargets(flags);
    return 0;
}

// Takes x, y, width and height, and passes on left, top, right and bottom.
int Scissor(lua_State* L)
{
    cLuaRenderPipeline* p = Drawing(L);
    if (!p || lua_gettop(L) != 4)
        return 0;
    double v[4];
    for (int i = 0; i < 4; ++i)
    {
        if (!IsNumber(L, i + 1))
            return 0;
        v[i] = lua_tonumber(L, i + 1);
    }
    // Converting a double that does not fit an int32_t is undefined in C++, so values outside
    // about two thousand million either way become 0. NaN fails both comparisons and becomes 0
    // too.
    auto truncate = [](double x) { return x > -2.0e9 && x < 2.0e9 ? int32_t(x) : 0; };
    // The far edges are added as doubles and truncated afterwards. With x = 10.6 and width = 5.6
    // the right edge is 16, where truncating first would give 15.
    p->EnableScissor(truncate(v[0]), truncate(v[1]), truncate(v[0] + v[2]), truncate(v[1] + v[3]));
    return 0;
}

// Draws one world layer, named by a light userdata handle, with optional flags as a number or
// light userdata. Without the second argument the flags are 0.
int DrawModels(lua_State* L)
{
    cLuaRenderPipeline* p = Drawing(L);
    const int n = lua_gettop(L);
    if (!p || n < 1 || n > 2 || lua_type(L, 1) != LUA_TLIGHTUSERDATA)
        return 0;
    if (n == 2 && !IsNumber(L, 2) && lua_type(L, 2) != LUA_TLIGHTUSERDATA)
        return 0;
    IRenderLayer* layer = ServiceWorldLayer(reinterpret_cast<uintptr_t>(lua_touserdata(L, 1)));
    if (!layer)
        return 0;
    // The layer gets the bracket's own viewer, the one BeginR gave its targets, so its output
    // lands in the bracket's targets.
    IViewer* viewers[4] = {p->mViewer, nullptr, nullptr, nullptr};
    layer->Render(n == 2 ? uint32_t(IntegerOrPointer(L, 2)) : 0u, 41, viewers, p->mPassContext);
    return 0;
}

// Binds a texture to a stage and sets that stage's sampler states. The options table is read
// completely before the device is touched, so a field of the wrong type changes nothing.
int Texture(lua_State* L)
{
    cLuaRenderPipeline* p = Drawing(L);
    const int n = lua_gettop(L);
    if (!p || n < 2 || n > 3 || !IsNumber(L, 1) || (!IsNumber(L, 2) && lua_type(L, 2) != LUA_TSTRING))
        return 0;
    if (n == 3 && !lua_istable(L, 3))
        return 0;
    const int64_t stage = Integer(L, 1);
    if (stage < 0 || stage >= int64_t(kStages))
        return 0;
    bool clamp = false, gamma = false;
    // 2 is D3DTEXF_LINEAR, the default for a filter the script leaves out.
    uint32_t filters[3] = {2, 2, 2}; // min, mag, mip
    if (n == 3)
    {
        struct cField
        {
            const char* mName;
            bool mBoolean;
        };
        // The order matters, because the loop picks its action by index. "filter" comes before the
        // three single filters so that they can override it: filter = 1 with mipFilter = 0 gives
        // 1, 1, 0.
        static const cField kFields[] = {{"clamp", true},      {"gammaCorrect", true}, {"filter", false},
                                         {"minFilter", false}, {"magFilter", false},   {"mipFilter", false}};
        for (int f = 0; f < 6; ++f)
        {
            lua_getfield(L, 3, kFields[f].mName);
            const int type = lua_type(L, -1);
            if (type == LUA_TNIL)
            {
                lua_pop(L, 1);
                continue;
            }
            if (type != (kFields[f].mBoolean ? LUA_TBOOLEAN : LUA_TNUMBER))
            {
                lua_pop(L, 1);
                return 0;
            }
            if (f == 0)
                clamp = lua_toboolean(L, -1) != 0;
            else if (f == 1)
                gamma = lua_toboolean(L, -1) != 0;
            else if (f == 2)
                filters[0] = filters[1] = filters[2] = uint32_t(Integer(L, -1));
            else
                filters[f - 3] = uint32_t(Integer(L, -1));
            lua_pop(L, 1);
        }
    }
    cTexture* texture = TextureArgument(L, 2, *p);
    if (!texture)
        return 0;
    const uint32_t s = uint32_t(stage);
    tz::graphics::SetTexture(s, texture->GetRaster());
    // In Direct3D 9 terms 3 is D3DTADDRESS_CLAMP and 1 is D3DTADDRESS_WRAP.
    const uint32_t address = clamp ? 3 : 1;
    Materials::SetSamplerStateNow(s, D3DSAMP_ADDRESSU, address);
    Materials::SetSamplerStateNow(s, D3DSAMP_ADDRESSV, address);
    Materials::SetSamplerStateNow(s, D3DSAMP_MINFILTER, filters[0]);
    Materials::SetSamplerStateNow(s, D3DSAMP_MAGFILTER, filters[1]);
    Materials::SetSamplerStateNow(s, D3DSAMP_MIPFILTER, filters[2]);
    Materials::SetSamplerStateNow(s, D3DSAMP_SRGBTEXTURE, gamma ? 1 : 0);
    // Records the stage in the mask that BeginR zeroes. The range check above keeps the shift
    // below 16.
    p->mTextureStages |= 1u << s;
    return 0;
}

// Puts a material into the shader data slot kMaterialShaderData; nothing is drawn here. The
// material is given by name, which NameId turns into an id, or directly by id as a number or light
// userdata.
int OverrideMaterial(lua_State* L)
{
    cLuaRenderPipeline* p = Drawing(L);
    Materials::cMaterialManager* materials = ServiceMaterials();
    if (!p || lua_gettop(L) != 1 || !materials)
        return 0;
    uint32_t id = 0;
    if (lua_type(L, 1) == LUA_TSTRING)
        id = NameId(lua_tostring(L, 1));
    else if (IsNumber(L, 1) || lua_type(L, 1) == LUA_TLIGHTUSERDATA)
        id = uint32_t(IntegerOrPointer(L, 1));
    else
        return 0;
    // An id that is not loaded leaves the current override in place rather than replacing it with
    // an empty one.
    if (!materials->IsMaterialLoaded(id))
        return 0;
    SetShaderData(kMaterialShaderData, materials->GetMaterial(id), false);
    return 0;
}

int RenderType(lua_State* L)
{
    cLuaRenderPipeline* p = Drawing(L);
    if (!p || lua_gettop(L) != 1 || !IsNumber(L, 1))
        return 0;
    p->mViewer->SetRenderPass(int32_t(Integer(L, 1)), 0);
    return 0;
}

// Draws a tinted screen rectangle from texture, x, y, width, height, packed colour and material
// name. The arguments are resolved even in a bracket that failed to bind, because mBound is tested
// only just before drawing.
int DrawRectangle(lua_State* L, bool pixels)
{
    cLuaRenderPipeline* p = CurrentPipeline(L);
    if (!p || !p->mBegun || lua_gettop(L) != 7)
        return 0;
    for (int i = 2; i <= 5; ++i)
        if (!IsNumber(L, i))
            return 0;
    if (lua_type(L, 6) != LUA_TLIGHTUSERDATA || lua_type(L, 7) != LUA_TSTRING)
        return 0;
    Materials::cMaterialManager* materials = ServiceMaterials();
    Materials::cMaterial* material = materials ? materials->GetMaterial(NameId(lua_tostring(L, 7))) : nullptr;
    // A texture that is not found is passed on as null. Only a missing material stops the draw.
    cTexture* texture = TextureArgument(L, 1, *p);
    float colour[4];
    UnpackColour(reinterpret_cast<uintptr_t>(lua_touserdata(L, 6)), colour);
    float x = float(lua_tonumber(L, 2)), y = float(lua_tonumber(L, 3));
    float w = float(lua_tonumber(L, 4)), h = float(lua_tonumber(L, 5));
    if (pixels)
    {
        int32_t width = 0, height = 0;
        p->ViewportSize(width, height);
        // A viewport side that is not positive counts as 1, so the divisions below cannot divide
        // by zero.
        const float W = width > 0 ? float(width) : 1.0f, H = height > 0 ? float(height) : 1.0f;
        const float px = x, py = y, pw = w, ph = h;
        // Pixels count down from the top left while clip space runs up from -1 to 1, so the corner
        // becomes the lower left one and y also loses the height. In an 800 by 600 viewport, the
        // rectangle 200, 150, 400, 300 gets corner -0.5, -0.5 and size 1, 1.
        x = 2.0f * px / W - 1.0f;
        w = 2.0f * pw / W;
        h = 2.0f * ph / H;
        y = 1.0f - 2.0f * py / H - 2.0f * ph / H;
    }
    if (!p->mBound || !material)
        return 0;
    if (p->mViewer->BeginUpdate())
    {
        const float corner[2] = {x, y}, size[2] = {w, h};
        Materials::DrawScreenRect(texture, material, colour, corner, size, nullptr);
        p->mViewer->EndUpdate();
    }
    return 0;
}

int DrawRect(lua_State* L)
{
    return DrawRectangle(L, false);
}

int DrawPixelRect(lua_State* L)
{
    return DrawRectangle(L, true);
}

// Takes a shader data id followed by whole vectors of four numbers, so nine arguments mean two
// vectors. It stores them in the pipeline's array and publishes the address of the first one under
// the id.
int ShaderData(lua_State* L)
{
    cLuaRenderPipeline* p = CurrentPipeline(L);
    const int n = lua_gettop(L);
    if (!p || n < 1 || (n - 1) % 4 != 0)
        return 0;
    for (int i = 1; i <= n; ++i)
        if (!IsNumber(L, i))
            return 0;
    const uint32_t k = uint32_t(n - 1) / 4;
    if (!p->mBegun || p->mShaderDataUsed + k > kMaxShaderDataVectors || !p->mBound)
        return 0;
    // Only ids the table registers, whose payload fits the vectors left from the chosen one.
    const int64_t id = Integer(L, 1);
    if (id < 0 || id >= int64_t(kShaderDataPayloadIds))
        return 0;
    const uint32_t size = GetShaderDataPayloadSize(uint32_t(id));
    // The payload size is in bytes and a vector takes 16. It is measured against all the vectors
    // left, not against those given: with three left, a payload of up to 48 bytes passes. A full
    // array fails here as well, so the address taken below stays inside it.
    if (size == 0 || size > (kMaxShaderDataVectors - p->mShaderDataUsed) * 16)
        return 0;
    float (*first)[4] = &p->mShaderData[p->mShaderDataUsed];
    for (uint32_t v = 0; v < k; ++v)
        for (int c = 0; c < 4; ++c)
            first[v][c] = float(lua_tonumber(L, 2 + int(v) * 4 + c));
    // Moves past the vectors just written, so a later call in the same bracket does not overwrite
    // them.
    p->mShaderDataUsed += k;
    SetShaderData(uint32_t(id), first, k > 0);
    return 0;
}

tz::graphics::Raster* PassColourTarget(cLuaRenderPipeline& p)
{
    tz::graphics::Raster* target = p.mPassViewer ? p.mPassViewer->GetColorTarget() : nullptr;
    return target ? target : &tz::graphics::Driver().backBuffer;
}

// Copies the first argument onto the second, and only outside a bracket. Each is a target index, a
// resource key text or -1 for the pass's colour target. Giving -1 for both copies nothing.
int CopyTexture(lua_State* L)
{
    cLuaRenderPipeline* p = CurrentPipeline(L);
    if (!p || p->mBegun || lua_gettop(L) != 2)
        return 0;
    tz::graphics::Raster* rasters[2] = {};
    bool back[2] = {};
    for (int i = 0; i < 2; ++i)
    {
        const int type = lua_type(L, i + 1);
        if (type != LUA_TNUMBER && type != LUA_TSTRING)
            return 0;
        // Has to be tested before TextureArgument, which would look up -1 as a target index.
        if (type == LUA_TNUMBER && Integer(L, i + 1) == -1)
        {
            back[i] = true;
            continue;
        }
        cTexture* texture = TextureArgument(L, i + 1, *p);
        rasters[i] = texture ? texture->GetRaster() : nullptr;
        if (!rasters[i])
            return 0;
    }
    tz::graphics::Raster* source = rasters[0];
    tz::graphics::Raster* destination = rasters[1];
    // The back buffer is the pass viewer's colour target (the device's back buffer when the
    // viewer has none), not whatever target the last bracket left bound.
    if (back[0] && !back[1])
        tz::graphics::CopyRenderTarget(PassColourTarget(*p), destination);
    else if (!back[0] && back[1])
        tz::graphics::CopyRenderTarget(source, PassColourTarget(*p));
    else if (!back[0] && !back[1])
    {
        const bool sourceTarget = source->Kind() == tz::graphics::kRasterRenderTexture;
        const bool destinationTarget = destination->Kind() == tz::graphics::kRasterRenderTexture;
        // Two render textures go through CopyRenderTarget. A plain destination takes a raster
        // copy, and only when width, height and format all match. A plain source with a render
        // texture as destination copies nothing.
        if (sourceTarget && destinationTarget)
            tz::graphics::CopyRenderTarget(source, destination);
        else if (!destinationTarget && source->width == destination->width && source->height == destination->height &&
                 source->format == destination->format)
            tz::graphics::CopyRaster(source, destination);
    }
    return 0;
}

int SetGlobalState(lua_State* L)
{
    cLuaRenderPipeline* p = Drawing(L);
    if (!p || lua_gettop(L) != 2 || !IsNumber(L, 1) || !IsNumber(L, 2))
        return 0;
    // Only states of the cache's render-state table.
    const int64_t state = Integer(L, 1);
    // Compared at 64 bits before the cast, so a number above the 32-bit range is refused instead
    // of wrapping round to a valid state.
    if (state < int64_t(tz::graphics::kFirstRenderState) || state >= int64_t(tz::graphics::kRenderStateCount))
        return 0;
    tz::graphics::SetRenderState(uint32_t(state), uint32_t(Integer(L, 2)));
    return 0;
}

// Stands behind beginStats and endStats. Calling a missing field raises an error in Lua, so the
// names have to exist even though they do nothing.
int Nothing(lua_State*)
{
    return 0;
}

// Needs only a begun bracket, not a bound one. Outside a bracket it returns no values, which a
// script sees as nil.
int ScreenSize(lua_State* L)
{
    cLuaRenderPipeline* p = CurrentPipeline(L);
    if (!p || !p->mBegun)
        return 0;
    int32_t width = 0, height = 0;
    p->ViewportSize(width, height);
    lua_pushinteger(L, width);
    lua_pushinteger(L, height);
    return 2;
}

// Returns the last bake id as text such as 0x0000001f. The text is formatted again only when the
// id changes, and an id of 0 keeps the text from before. Ten characters and the terminator fit the
// buffer.
int LastBake(lua_State* L)
{
    if (!CurrentPipeline(L))
        return 0;
    static char text[16] = "";
    static uint32_t formatted = 0;
    IBlockDataManager* blocks = ServiceBlockData();
    const uint32_t id = blocks ? blocks->GetLastBakeId() : 0;
    if (id != 0 && id != formatted)
    {
        std::snprintf(text, sizeof text, "0x%08x", id);
        formatted = id;
    }
    lua_pushstring(L, text);
    return 1;
}

// Packs four unit values into one light userdata, the first in the lowest byte, as UnpackColour
// expects. The pointer is only a carrier for these 32 bits and must not be dereferenced. No
// pipeline is needed, so a script can build colours at load time.
int Color(lua_State* L)
{
    if (lua_gettop(L) != 4)
        return 0;
    uintptr_t packed = 0;
    for (int i = 0; i < 4; ++i)
    {
        if (!IsNumber(L, i + 1))
            return 0;
        packed |= uintptr_t(Zo::Maths::UnitToByte(lua_tonumber(L, i + 1), Zo::Maths::eByteRounding::kHalfUp)) << (8 * i);
    }
    lua_pushlightuserdata(L, reinterpret_cast<void*>(packed));
    return 1;
}

} // namespace

// Publishes the functions to scripts. A script calls beginR, then the state and draw functions,
// then endR, with copyTexture between brackets. The Lua names are what scripts depend on, so
// renaming one breaks them.
void RegisterRenderScriptFunctions(lua_State* L)
{
    static const cLuaNamespaceEntry kRender[] = {
        {"beginR", &BeginR},
        {"endR", &EndR},
        {"clear", &Clear},
        {"scissor", &Scissor},
        {"drawModels", &DrawModels},
        {"texture", &Texture},
        {"overrideMaterial", &OverrideMaterial},
        {"renderType", &RenderType},
        {"drawRect", &DrawRect},
        {"drawPixelRect", &DrawPixelRect},
        {"shaderData", &ShaderData},
        {"copyTexture", &CopyTexture},
        {"setGlobalState", &SetGlobalState},
        {"beginStats", &Nothing},
        {"endStats", &Nothing},
        {"screenSize", &ScreenSize},
        {"lastBake", &LastBake},
    };
    RegisterLuaNamespace(L, "Render", kRender, uint32_t(std::size(kRender)));
    static const cLuaNamespaceEntry kUtil[] = {{"color", &Color}};
    RegisterLuaNamespace(L, "RUtil", kUtil, 1);
}

} // namespace RenderPipeline
