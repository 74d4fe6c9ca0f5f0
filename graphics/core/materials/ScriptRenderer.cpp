/*
 * Loads and runs a scripted render pipeline: layers of passes, each pass a list of commands, with
 * render targets and passes switched by small condition programs. Read builds the script,
 * Initialize creates the targets, joins the owner and starts the plugins, DrawLayer plays one
 * layer, and Shutdown takes it all down again. Changing a switch re-runs the conditions, which
 * creates or drops targets and enables or disables passes. Services, textures, materials and
 * plugins come from one shared environment, which has to be filled in before they are needed.
 */
#include "graphics/core/materials/ScriptRenderer.h"

#include "graphics/core/materials/CompiledShader.h"
#include "graphics/core/materials/MaterialManager.h"
#include "graphics/core/materials/MaterialStreams.h"
#include "graphics/core/textures/Texture.h"
#include "graphics/core/textures/TextureManager.h"
#include "graphics/world/IViewer.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "compat/d3d9/d3d9.h"
#include "platform/src/graphics/core/device/target/dx9/DriverLink.h"
#include "platform/src/graphics/core/device/target/dx9/Raster.h"
#include "platform/src/graphics/core/device/target/dx9/RasterCopy.h"
#include "platform/src/graphics/core/device/target/dx9/tzgdrvgraph.h"

#include <algorithm>
#include <cstring>

namespace Materials {

using namespace MaterialStreams;

namespace {

constexpr uint32_t kVersionWithSrgb = 5;
constexpr uint32_t kOldestVersion = 4;
constexpr uint32_t kRasterFlagsDepth = 10;
constexpr uint32_t kDepthStencilFormat = 75;
constexpr uint32_t kAddressWrap = 1, kAddressClamp = 3, kFilterLinear = 2;

// Hashes in lower case, so names that differ only in case reach the same callback.
uint32_t NameHash(const char* name)
{
    return Zo::StdC::FNV1HashString8(name, Zo::StdC::kFNV1OffsetBasis, Zo::StdC::kFNV1CaseLower);
}

bool ReadBytes(Zo::IO::IStream* stream, std::vector<uint8_t>& bytes)
{
    std::string text;
    if (!ReadText(stream, text))
        return false;
    bytes.assign(text.begin(), text.end());
    return true;
}

bool WriteBytes(Zo::IO::IStream* stream, const std::vector<uint8_t>& bytes)
{
    return WriteText(stream, std::string(bytes.begin(), bytes.end()));
}

// Signed values are stored as their 32-bit pattern, so the word 0xFFFFFFFF comes back as -1, the
// value a target uses for no alias.
bool ReadI32(Zo::IO::IStream* stream, int32_t& value)
{
    uint32_t word = 0;
    if (!ReadU32(stream, word))
        return false;
    value = int32_t(word);
    return true;
}

bool ReadFlag(Zo::IO::IStream* stream, uint8_t& value)
{
    return ReadU8(stream, value);
}

bool ReadKey(Zo::IO::IStream* stream, uint32_t (&key)[4])
{
    for (uint32_t& word : key)
        if (!ReadU32(stream, word))
            return false;
    return true;
}

bool WriteKey(Zo::IO::IStream* stream, const uint32_t (&key)[4])
{
    for (uint32_t word : key)
        if (!WriteU32(stream, word))
            return false;
    return true;
}

// The material of a command: read as its id, which must name a loaded material.
bool ReadMaterial(Zo::IO::IStream* stream, cScriptRenderer::cCommand& command)
{
    if (!ReadU32(stream, command.mMaterialId))
        return false;
    // The command keeps a pointer to the material, so materials must be loaded before the script
    // is; one unknown id makes the whole Read fail.
    cMaterialManager* materials = ScriptRendererEnvironment().mMaterials;
    if (!materials || !materials->IsMaterialLoaded(command.mMaterialId))
        return false;
    command.mMaterial = materials->GetMaterial(command.mMaterialId);
    return true;
}

// Reads the type and then just the fields that type uses; the rest of the command keeps its
// defaults. WriteCommand must store the same fields in the same order, since no command carries a
// length that would let a reader skip it.
bool ReadCommand(Zo::IO::IStream* stream, cScriptRenderer::cCommand& c, uint32_t version)
{
    if (!ReadU32(stream, c.mType))
        return false;
    switch (c.mType)
    {
    case 0:
        return ReadU32(stream, c.mWords[0]) && ReadU32(stream, c.mWords[1]) && ReadFlag(stream, c.mFlags[0]);
    case 1:
        // Records older than version 5 have no sRGB byte, so it is read only from that version on;
        // reading it from a version 4 record would swallow the first byte of the next command.
        return ReadU32(stream, c.mWords[0]) && ReadU32(stream, c.mWords[1]) && ReadFlag(stream, c.mFlags[0]) &&
               ReadU32(stream, c.mFilters[0]) && ReadU32(stream, c.mFilters[1]) && ReadU32(stream, c.mFilters[2]) &&
               (version < kVersionWithSrgb || ReadFlag(stream, c.mSrgb));
    case 2:
        return ReadFlag(stream, c.mFlags[0]) && ReadFlag(stream, c.mFlags[1]) && ReadU32(stream, c.mValues[0]) &&
               ReadU32(stream, c.mValues[1]) && ReadU32(stream, c.mValues[2]) && ReadU32(stream, c.mValues[3]);
    case 3:
        return ReadText(stream, c.mText) && ReadU32(stream, c.mWords[0]) && ReadU32(stream, c.mWords[1]) &&
               ReadU32(stream, c.mWords[2]);
    case 4:
        return ReadU32(stream, c.mWords[0]) && ReadU32(stream, c.mWords[1]);
    case 5:
        return ReadMaterial(stream, c);
    case 6:
    case 8:
        return ReadU32(stream, c.mWords[0]);
    case 7:
        // Floats travel as their bit patterns through the 32-bit reader, which gives them the same
        // byte order as the integers.
        for (float& f : c.mFloats)
        {
            uint32_t bits = 0;
            if (!ReadU32(stream, bits))
                return false;
            std::memcpy(&f, &bits, sizeof f);
        }
        return ReadKey(stream, c.mKeys[0]) && ReadMaterial(stream, c) && ReadU32(stream, c.mValues[0]) &&
               ReadU32(stream, c.mValues[1]) && ReadU32(stream, c.mValues[2]) && ReadU32(stream, c.mValues[3]);
    case 9:
        // The count is in groups of four words, and it is checked before the loop because the loop
        // writes 4 * count entries of mValues: a count of 3 fills entries 0 to 11.
        if (!ReadU32(stream, c.mWords[0]) || !ReadI32(stream, c.mCount) || c.mCount < 0 ||
            c.mCount > int32_t(kMaxShaderDataValues))
            return false;
        for (int32_t i = 0; i < 4 * c.mCount; ++i)
            if (!ReadU32(stream, c.mValues[i]))
                return false;
        return true;
    case 10:
        return ReadKey(stream, c.mKeys[0]) && ReadKey(stream, c.mKeys[1]);
    case 11:
        return ReadText(stream, c.mText);
    // Any other type is taken to have no fields, so the next command is expected right after the
    // type word.
    default:
        return true;
    }
}

// The counterpart of ReadCommand. It always writes the sRGB byte, because Write stamps the record
// with the current version, and it stores a material by id, since the pointer means nothing
// outside this run.
bool WriteCommand(Zo::IO::IStream* stream, const cScriptRenderer::cCommand& c)
{
    if (!WriteU32(stream, c.mType))
        return false;
    switch (c.mType)
    {
    case 0:
        return WriteU32(stream, c.mWords[0]) && WriteU32(stream, c.mWords[1]) && WriteU8(stream, c.mFlags[0]);
    case 1:
        return WriteU32(stream, c.mWords[0]) && WriteU32(stream, c.mWords[1]) && WriteU8(stream, c.mFlags[0]) &&
               WriteU32(stream, c.mFilters[0]) && WriteU32(stream, c.mFilters[1]) &&
               WriteU32(stream, c.mFilters[2]) && WriteU8(stream, c.mSrgb);
    case 2:
        return WriteU8(stream, c.mFlags[0]) && WriteU8(stream, c.mFlags[1]) && WriteU32(stream, c.mValues[0]) &&
               WriteU32(stream, c.mValues[1]) && WriteU32(stream, c.mValues[2]) && WriteU32(stream, c.mValues[3]);
    case 3:
        return WriteText(stream, c.mText) && WriteU32(stream, c.mWords[0]) && WriteU32(stream, c.mWords[1]) &&
               WriteU32(stream, c.mWords[2]);
    case 4:
        return WriteU32(stream, c.mWords[0]) && WriteU32(stream, c.mWords[1]);
    case 5:
        return WriteU32(stream, c.mMaterialId);
    case 6:
    case 8:
        return WriteU32(stream, c.mWords[0]);
    case 7:
        for (float f : c.mFloats)
        {
            uint32_t bits = 0;
            std::memcpy(&bits, &f, sizeof bits);
            if (!WriteU32(stream, bits))
                return false;
        }
        return WriteKey(stream, c.mKeys[0]) && WriteU32(stream, c.mMaterialId) && WriteU32(stream, c.mValues[0]) &&
               WriteU32(stream, c.mValues[1]) && WriteU32(stream, c.mValues[2]) && WriteU32(stream, c.mValues[3]);
    case 9:
        if (!WriteU32(stream, c.mWords[0]) || !WriteU32(stream, uint32_t(c.mCount)))
            return false;
        for (int32_t i = 0; i < 4 * c.mCount; ++i)
            if (!WriteU32(stream, c.mValues[i]))
                return false;
        return true;
    case 10:
        return WriteKey(stream, c.mKeys[0]) && WriteKey(stream, c.mKeys[1]);
    case 11:
        return WriteText(stream, c.mText);
    default:
        return true;
    }
}

// The shader-data values a draw sets, put back when it ends.
class cShaderDataScope
{
public:
    // Restores every saved pointer when the draw ends. This matters because Set may have published
    // addresses inside the draw's own stack frame or inside script commands.
    ~cShaderDataScope()
    {
        for (auto it = mSaved.rbegin(); it != mSaved.rend(); ++it)
            Put(it->first, it->second);
    }
    void Set(uint32_t id, const void* data)
    {
        // An id past the table is ignored, which keeps a script's number from writing outside the
        // pointer array.
        if (id >= tz::graphics::link::kShaderDataIds)
            return;
        // Only the first Set of an id saves the old pointer. If a layer sets id 9 twice, the
        // second call would otherwise save the layer's own first value and put that back at the
        // end.
        if (std::none_of(mSaved.begin(), mSaved.end(), [&](const auto& s) { return s.first == id; }))
            mSaved.emplace_back(id, tz::graphics::link::ShaderDataPointers()[id]);
        Put(id, data);
    }

private:
    // Changing the pointer is not enough: the id's pending bit and the changed mask tell the
    // driver layer that there is something to pick up. Id 515, for example, is bit 3 of word 16,
    // as 515 = 16 * 32 + 3.
    static void Put(uint32_t id, const void* data)
    {
        tz::graphics::link::ShaderDataPointers()[id] = data;
        tz::graphics::link::ShaderDataPending()[id >> 5] |= 1u << (id & 31);
        tz::graphics::link::ChangedMask() |= tz::graphics::kChangedShaderData;
    }
    // The ids touched so far, each with the pointer it had before the draw.
    std::vector<std::pair<uint32_t, const void*>> mSaved;
};

// The scope of the layer being drawn, null outside a draw. Commands 5 and 9 publish their data
// through it. It is one plain global, so layers must not be drawn from two threads at once.
cShaderDataScope* gScope = nullptr;

// Looks a texture up by a key stored as four words, of which the first three are used and the
// third goes first. A zero third word means no texture, which the copy command reads as the
// current colour target.
cTexture* TextureOfKey(const uint32_t (&key)[4])
{
    cTextureManager* textures = ScriptRendererEnvironment().mTextures;
    if (!textures || key[2] == 0)
        return nullptr;
    return textures->GetTexture(Zo::ResourceKey{key[2], key[0], key[1]}, 0);
}

} // namespace

// A positive size is taken as it is; zero or a negative one is a number of halvings of base. With
// a base of 1280, 0 gives 1280, -1 gives 640 and -2 gives 320.
int32_t ScaledTargetSize(int32_t size, uint32_t base)
{
    if (size > 0)
        return size;
    // Negated in 64 bits because the lowest 32-bit value has no positive counterpart. A shift of
    // 32 or more is undefined for a 32-bit value, so it is answered with 0 below.
    const uint32_t shift = uint32_t(-int64_t(size));
    return shift >= 32 ? 0 : int32_t(base >> shift);
}

// Runs a condition as a postfix program on a stack of booleans. Bytes below 0x80 push the switch
// at that index, 0x80 is and, 0x81 or, 0x82 not, 0x83 true and 0x84 false. With switches {true,
// false}, the program 0, 1, 0x82, 0x80 pushes true and false, turns the false into true, and ends
// with true.
bool EvaluateCondition(const std::vector<uint8_t>& program, const std::vector<bool>& switches)
{
    // No program means no condition, so the target or pass is always on.
    if (program.empty())
        return true;
    std::vector<bool> stack;
    for (uint8_t op : program)
    {
        // The byte is a position in the switch list, not a switch id; one past the list counts as
        // off.
        if (op < 0x80)
            stack.push_back(op < switches.size() && switches[op]);
        else if (op == 0x80 || op == 0x81)
        {
            // An operator short of operands ends the program as false, so a malformed condition
            // turns its target or pass off.
            if (stack.size() < 2)
                return false;
            const bool b = stack.back();
            stack.pop_back();
            const bool a = stack.back();
            stack.back() = op == 0x80 ? (a && b) : (a || b);
        }
        else if (op == 0x82)
        {
            if (!stack.empty())
                stack.back() = !stack.back();
        }
        else if (op == 0x83)
            stack.push_back(true);
        else if (op == 0x84)
            stack.push_back(false);
    }
    // The last value pushed is the answer; anything left beneath it is ignored.
    return !stack.empty() && stack.back();
}

// Made on first use and shared by all renderers. Its members are plain pointers that may be null,
// so the code here tests them before use.
cScriptRendererEnvironment& ScriptRendererEnvironment()
{
    static cScriptRendererEnvironment environment;
    return environment;
}

// Registering an id again replaces all three of its functions.
void cShaderCallbackRegistry::Register(uint32_t id, tPluginCreate create, tPluginDestroy destroy,
                                       tPluginSetData setData)
{
    mPlugins[id] = {create, destroy, setData};
}

tPluginCreate cShaderCallbackRegistry::FindCreate(uint32_t id) const
{
    auto it = mPlugins.find(id);
    return it == mPlugins.end() ? nullptr : it->second.mCreate;
}

tPluginDestroy cShaderCallbackRegistry::FindDestroy(uint32_t id) const
{
    auto it = mPlugins.find(id);
    return it == mPlugins.end() ? nullptr : it->second.mDestroy;
}

tPluginSetData cShaderCallbackRegistry::FindSetData(uint32_t id) const
{
    auto it = mPlugins.find(id);
    return it == mPlugins.end() ? nullptr : it->second.mSetData;
}

cScriptRenderer::cScriptRenderer()
{
    // The viewer is created only here, so a renderer built before the services are set never gets
    // one, and the commands that draw through it do nothing.
    if (IPipelineServices* services = ScriptRendererEnvironment().mServices)
        mViewer = services->CreateViewer();
}

cScriptRenderer::~cScriptRenderer()
{
    // Shutdown returns at once when the renderer is not initialized, so the targets are released
    // separately afterwards. The viewer goes last, after the plugins have been detached.
    Shutdown();
    ReleaseTargets();
    delete mViewer;
}

int32_t cScriptRenderer::AddRef()
{
    return ++mRefCount;
}

int32_t cScriptRenderer::Release()
{
    const int32_t count = --mRefCount;
    if (count == 0)
        delete this;
    return count;
}

// Loads a script of any version from the oldest supported to the current one. Everything is parsed
// into locals and moved in at the end, so a bad record leaves the present script, its targets and
// its switch values as they were.
bool cScriptRenderer::Read(Zo::IO::IStream* stream)
{
    uint32_t version = 0;
    if (!ReadU32(stream, version) || version < kOldestVersion || version > kScriptRendererVersion)
        return false;
    std::string name;
    std::vector<cBinding> bindings;
    std::vector<cSwitch> switches;
    std::vector<cTarget> targets;
    std::vector<cLayer> layers;
    if (!ReadText(stream, name))
        return false;
    uint32_t count = 0;
    // Each list count is tested against the smallest size of its items before resizing. A binding
    // is at least its plugin id and its argument count, 4 + 4 bytes.
    if (!ReadU32(stream, count) || !Fits(stream, count, 8))
        return false;
    bindings.resize(count);
    for (cBinding& b : bindings)
    {
        // The argument count is limited before the loop because the arguments go into an array of
        // fixed size.
        if (!ReadU32(stream, b.mPlugin) || !ReadU32(stream, b.mArgumentCount) ||
            b.mArgumentCount > kMaxBindingArguments)
            return false;
        for (uint32_t i = 0; i < b.mArgumentCount; ++i)
            if (!ReadText(stream, b.mArguments[i]))
                return false;
    }
    // The smallest switch has an empty name: 4 bytes of text length, 4 of id and 1 of default.
    if (!ReadU32(stream, count) || !Fits(stream, count, 9))
        return false;
    switches.resize(count);
    for (cSwitch& s : switches)
        if (!ReadText(stream, s.mName) || !ReadU32(stream, s.mId) || !ReadU8(stream, s.mDefault))
            return false;
    // The smallest target is 32 bytes: two empty length-prefixed fields, 4 + 4, and six words
    // between them.
    if (!ReadU32(stream, count) || !Fits(stream, count, 32))
        return false;
    targets.resize(count);
    for (cTarget& t : targets)
        if (!ReadText(stream, t.mName) || !ReadU32(stream, t.mInstance) || !ReadU32(stream, t.mRasterFlags) ||
            !ReadU32(stream, t.mFormat) || !ReadI32(stream, t.mWidth) || !ReadI32(stream, t.mHeight) ||
            !ReadI32(stream, t.mAlias) || !ReadBytes(stream, t.mCondition))
            return false;
    // An alias names another target of the list, or -1.
    for (size_t i = 0; i < targets.size(); ++i)
        if (targets[i].mAlias < -1 || targets[i].mAlias >= int32_t(targets.size()) ||
            targets[i].mAlias == int32_t(i))
            return false;
    if (!ReadU32(stream, count) || !Fits(stream, count, 8))
        return false;
    for (uint32_t l = 0; l < count; ++l)
    {
        cLayer layer;
        uint32_t passes = 0;
        if (!ReadI32(stream, layer.mNumber) || !ReadU32(stream, passes) || !Fits(stream, passes, 8))
            return false;
        layer.mPasses.resize(passes);
        for (cPass& pass : layer.mPasses)
        {
            // The layer number is copied into each pass, since a pass does not store it itself.
            pass.mLayer = uint32_t(layer.mNumber);
            uint32_t commands = 0;
            if (!ReadBytes(stream, pass.mCondition) || !ReadU32(stream, commands) || !Fits(stream, commands, 4))
                return false;
            pass.mCommands.resize(commands);
            for (cCommand& command : pass.mCommands)
                if (!ReadCommand(stream, command, version))
                    return false;
        }
        // A number read twice keeps the later passes.
        auto at = std::lower_bound(layers.begin(), layers.end(), layer.mNumber,
                                   [](const cLayer& a, int32_t n) { return a.mNumber < n; });
        // Inserting at the lower bound keeps the layers sorted and their numbers unique, whatever
        // order they were stored in. DrawLayer depends on this for its binary search.
        if (at != layers.end() && at->mNumber == layer.mNumber)
            at->mPasses = std::move(layer.mPasses);
        else
            layers.insert(at, std::move(layer));
    }

    // Must come before the new target list replaces the old one, as the old entries are what hold
    // the textures.
    ReleaseTargets();
    mName = std::move(name);
    mBindings = std::move(bindings);
    mSwitches = std::move(switches);
    mTargets = std::move(targets);
    mLayers = std::move(layers);
    // The values start from the stored defaults, one for each switch and in the same order; code
    // elsewhere uses one index for both vectors. Reevaluate then needs them in place to work out
    // the conditions.
    mSwitchValues.assign(mSwitches.size(), false);
    for (size_t i = 0; i < mSwitches.size(); ++i)
        mSwitchValues[i] = mSwitches[i].mDefault != 0;
    Reevaluate();
    return true;
}

// Writes the same layout Read expects, always as the current version, so loading an older script
// and writing it upgrades it. The stored switches are the defaults, not the values set at run
// time.
bool cScriptRenderer::Write(Zo::IO::IStream* stream)
{
    if (!WriteU32(stream, kScriptRendererVersion) || !WriteText(stream, mName) ||
        !WriteU32(stream, uint32_t(mBindings.size())))
        return false;
    for (const cBinding& b : mBindings)
    {
        if (!WriteU32(stream, b.mPlugin) || !WriteU32(stream, b.mArgumentCount))
            return false;
        for (uint32_t i = 0; i < b.mArgumentCount && i < kMaxBindingArguments; ++i)
            if (!WriteText(stream, b.mArguments[i]))
                return false;
    }
    if (!WriteU32(stream, uint32_t(mSwitches.size())))
        return false;
    for (const cSwitch& s : mSwitches)
        if (!WriteText(stream, s.mName) || !WriteU32(stream, s.mId) || !WriteU8(stream, s.mDefault))
            return false;
    if (!WriteU32(stream, uint32_t(mTargets.size())))
        return false;
    for (const cTarget& t : mTargets)
        if (!WriteText(stream, t.mName) || !WriteU32(stream, t.mInstance) || !WriteU32(stream, t.mRasterFlags) ||
            !WriteU32(stream, t.mFormat) || !WriteU32(stream, uint32_t(t.mWidth)) ||
            !WriteU32(stream, uint32_t(t.mHeight)) || !WriteU32(stream, uint32_t(t.mAlias)) ||
            !WriteBytes(stream, t.mCondition))
            return false;
    if (!WriteU32(stream, uint32_t(mLayers.size())))
        return false;
    for (const cLayer& layer : mLayers)
    {
        if (!WriteU32(stream, uint32_t(layer.mNumber)) || !WriteU32(stream, uint32_t(layer.mPasses.size())))
            return false;
        for (const cPass& pass : layer.mPasses)
        {
            if (!WriteBytes(stream, pass.mCondition) || !WriteU32(stream, uint32_t(pass.mCommands.size())))
                return false;
            for (const cCommand& command : pass.mCommands)
                if (!WriteCommand(stream, command))
                    return false;
        }
    }
    return true;
}

// Brings targets and passes in line with the switch values. Before Initialize only the passes are
// updated, as the target size is not known until then.
void cScriptRenderer::Reevaluate()
{
    if (mInitialized)
        UpdateTargets();
    for (cLayer& layer : mLayers)
        for (cPass& pass : layer.mPasses)
            pass.mEnabled = EvaluateCondition(pass.mCondition, mSwitchValues) ? 1 : 0;
}

// Makes the textures match the conditions: an alias takes over the texture of the target it names,
// a target whose condition is off drops its own, and one that is on gets a texture if it has none.
// An existing texture is kept, so repeated calls do not create it again.
void cScriptRenderer::UpdateTargets()
{
    const cScriptRendererEnvironment& env = ScriptRendererEnvironment();
    uint32_t baseWidth = uint32_t(mTargetWidth), baseHeight = uint32_t(mTargetHeight);
    // Both sizes must be positive to be used; otherwise both come from the back buffer, so the two
    // are never mixed.
    if (mTargetWidth <= 0 || mTargetHeight <= 0)
    {
        baseWidth = env.mBackBufferWidth;
        baseHeight = env.mBackBufferHeight;
    }
    for (cTarget& target : mTargets)
    {
        if (target.mAlias >= 0)
        {
            TexturePtrAssign(target.mTexture, mTargets[size_t(target.mAlias)].mTexture);
            continue;
        }
        if (!EvaluateCondition(target.mCondition, mSwitchValues))
        {
            TexturePtrAssign(target.mTexture, nullptr);
            continue;
        }
        if (target.mTexture || !env.mTextures)
            continue;
        // Sizes are worked out here because they depend on the base: a width of -1 on a 1920 wide
        // base makes a 960 wide texture.
        cTexture* texture = env.mTextures->CreateTexture(
            target.mInstance, kTargetGroup, uint32_t(ScaledTargetSize(target.mWidth, baseWidth)),
            uint32_t(ScaledTargetSize(target.mHeight, baseHeight)), 1, target.mRasterFlags, target.mFormat, 0);
        TexturePtrAssign(target.mTexture, texture);
        if (texture)
            env.mTextures->LoadTextureNamed(texture, target.mName.c_str());
    }
}

void cScriptRenderer::ReleaseTargets()
{
    for (cTarget& target : mTargets)
        TexturePtrAssign(target.mTexture, nullptr);
}

// Registers this renderer for each of its layer numbers and then takes a reference. The layers are
// set even when the owner is unchanged, but the reference is taken only for a different one.
void cScriptRenderer::HoldOwner(IPipelineOwner* owner)
{
    if (!owner)
        return;
    for (const cLayer& layer : mLayers)
        owner->SetLayer(this, uint32_t(layer.mNumber), 0);
    if (owner != mOwner)
    {
        // The new owner is referenced before the old one is let go, so that mOwner always names
        // something this renderer holds.
        owner->AddRef();
        if (mOwner)
            mOwner->Release();
        mOwner = owner;
    }
}

void cScriptRenderer::ReleaseOwner()
{
    if (!mOwner)
        return;
    for (const cLayer& layer : mLayers)
        mOwner->RemoveLayer(uint32_t(layer.mNumber));
    // The member is cleared before the reference is given up, so anything the owner calls back
    // while going away finds no owner here.
    IPipelineOwner* owner = mOwner;
    mOwner = nullptr;
    owner->Release();
}

// Starts each binding's plugin. A plugin that is not registered is passed over and the others
// still start.
void cScriptRenderer::AttachPlugins()
{
    cShaderCallbackRegistry* registry = ScriptRendererEnvironment().mRegistry;
    for (cBinding& b : mBindings)
    {
        tPluginCreate create = registry ? registry->FindCreate(b.mPlugin) : nullptr;
        if (!create)
            continue;
        b.mActive = create(&b.mHandle, this, b.mArguments, b.mArgumentCount) ? 1 : 0;
        // A failed create may have written the handle, so it is cleared; only active bindings are
        // destroyed later.
        if (!b.mActive)
            b.mHandle = 0;
    }
}

void cScriptRenderer::DetachPlugins()
{
    cShaderCallbackRegistry* registry = ScriptRendererEnvironment().mRegistry;
    for (cBinding& b : mBindings)
    {
        if (!b.mActive)
            continue;
        if (tPluginDestroy destroy = registry ? registry->FindDestroy(b.mPlugin) : nullptr)
            destroy(b.mHandle, this);
        // The binding is reset even when no destroy function was found, so a second call does
        // nothing.
        b.mHandle = 0;
        b.mActive = 0;
    }
}

// Starts the pipeline. The targets are made and the owner is joined before the plugins start,
// since a plugin's create function receives this renderer and may look at them. A second call is
// ignored, even with another size, until Shutdown.
void cScriptRenderer::Initialize(IPipelineOwner* owner, int32_t width, int32_t height)
{
    if (mInitialized)
        return;
    mTargetWidth = width;
    mTargetHeight = height;
    UpdateTargets();
    HoldOwner(owner);
    AttachPlugins();
    mInitialized = 1;
    // The registry hears only of pipelines that have an owner; Shutdown applies the same test, so
    // starts and stops pair up.
    if (owner)
        if (cShaderCallbackRegistry* registry = ScriptRendererEnvironment().mRegistry)
            registry->PipelineStarted(this);
}

void cScriptRenderer::Shutdown()
{
    if (!mInitialized)
        return;
    // The stop is announced first, while the owner is still attached, because the test needs
    // mOwner.
    if (mOwner)
        if (cShaderCallbackRegistry* registry = ScriptRendererEnvironment().mRegistry)
            registry->PipelineStopped(this);
    mInitialized = 0;
    DetachPlugins();
    ReleaseOwner();
    ReleaseTargets();
    // Callbacks do not outlive a shutdown and must be registered again before the next run.
    mCallbacks.clear();
}

void cScriptRenderer::RegisterCallback(const char* name, tCallback function, void* context)
{
    if (!name)
        return;
    const uint32_t hash = NameHash(name);
    // Stored by hash, so a second registration under the same name replaces the first.
    mCallbacks[hash] = cCallback{name, hash, function, context};
}

// Removal goes by name alone: the function and context are ignored, and whatever is registered
// under the name is dropped.
void cScriptRenderer::UnregisterCallback(const char* name, tCallback, void*)
{
    if (name)
        mCallbacks.erase(NameHash(name));
}

void cScriptRenderer::RegisterCallbackObject(const char* name, IRenderLayer* layer)
{
    // The object travels as the context pointer and ForwardCallback turns it back into a layer, so
    // objects and plain functions share one table. The renderer takes no reference, so the layer
    // must stay alive until it is unregistered.
    RegisterCallback(name, &cScriptRenderer::ForwardCallback, layer);
}

void cScriptRenderer::UnregisterCallbackObject(const char* name, IRenderLayer* layer)
{
    UnregisterCallback(name, &cScriptRenderer::ForwardCallback, layer);
}

void cScriptRenderer::ForwardCallback(void* context, uint32_t argument1, int32_t argument2,
                                      IViewer* const* viewers, FrameStatistics* statistics)
{
    if (context)
        static_cast<IRenderLayer*>(context)->Render(argument1, uint32_t(argument2), viewers, statistics);
}

// Hands the running state over to a newly loaded version of the pipeline and returns the one to
// use from then on. Callbacks and switch values always move across; textures, owner and the
// initialized state follow only if this renderer was running. Another kind of pipeline, or this
// one itself, is returned untouched.
IRenderPipeline* cScriptRenderer::Merge(IRenderPipeline* newerPipeline)
{
    auto* newer = dynamic_cast<cScriptRenderer*>(newerPipeline);
    if (!newer || newer == this)
        return newerPipeline;
    const bool wasInitialized = mInitialized != 0;
    // The old plugins end before the new ones begin, so the two sets never run side by side. The
    // later Shutdown finds no active bindings and skips them.
    if (wasInitialized)
        DetachPlugins();
    for (const auto& [hash, callback] : mCallbacks)
        newer->mCallbacks[hash] = callback;
    for (size_t i = 0; i < mSwitches.size(); ++i)
        for (size_t j = 0; j < newer->mSwitches.size(); ++j)
            if (newer->mSwitches[j].mId == mSwitches[i].mId)
                newer->mSwitchValues[j] = mSwitchValues[i];
    // Sets the new passes from the switch values just copied, which is needed even when nothing
    // was running.
    newer->Reevaluate();
    if (!wasInitialized)
        return newer;
    newer->mTargetWidth = mTargetWidth;
    newer->mTargetHeight = mTargetHeight;
    for (cTarget& target : newer->mTargets)
    {
        // Aliases are left out, since UpdateTargets points them at their target's texture
        // afterwards.
        if (target.mAlias != -1)
            continue;
        for (cTarget& old : mTargets)
            if (old.mInstance == target.mInstance && old.mTexture && old.mAlias == -1 &&
                old.mRasterFlags == target.mRasterFlags && old.mFormat == target.mFormat &&
                old.mWidth == target.mWidth && old.mHeight == target.mHeight)
            {
                // A target with the same instance, flags, format and stored size takes over the
                // old texture, and with it the contents. UpdateTargets below then finds it present
                // and creates only the missing ones, or drops it if the new condition is off.
                TexturePtrAssign(target.mTexture, old.mTexture);
                if (cTextureManager* textures = ScriptRendererEnvironment().mTextures)
                    textures->LoadTextureNamed(target.mTexture, target.mName.c_str());
                break;
            }
    }
    IPipelineOwner* owner = mOwner;
    // Shutdown gives up this renderer's reference on the owner, so an extra one carries the owner
    // across until the new renderer holds its own.
    if (owner)
        owner->AddRef();
    Shutdown();
    // From here on these are the steps of Initialize, run after Shutdown so that the old layers
    // are removed before the new ones are set under the same numbers.
    newer->UpdateTargets();
    newer->HoldOwner(owner);
    newer->AttachPlugins();
    newer->mInitialized = 1;
    if (owner)
    {
        if (cShaderCallbackRegistry* registry = ScriptRendererEnvironment().mRegistry)
            registry->PipelineStarted(newer);
        owner->Release();
    }
    return newer;
}

// An id the script does not know reads as false, the same as a switch that is off.
bool cScriptRenderer::GetSwitch(uint32_t id) const
{
    for (size_t i = 0; i < mSwitches.size(); ++i)
        if (mSwitches[i].mId == id)
            return mSwitchValues[i];
    return false;
}

void cScriptRenderer::SetSwitch(uint32_t id, bool value)
{
    // Only a real change re-runs the conditions, so setting the same value every frame costs just
    // the search. An unknown id is ignored.
    for (size_t i = 0; i < mSwitches.size(); ++i)
        if (mSwitches[i].mId == id && mSwitchValues[i] != value)
        {
            mSwitchValues[i] = value;
            Reevaluate();
            return;
        }
}

void cScriptRenderer::GetSwitchList(std::vector<std::string>& names, std::vector<uint32_t>& ids) const
{
    for (const cSwitch& s : mSwitches)
    {
        names.push_back(s.mName);
        ids.push_back(s.mId);
    }
}

// Answers for any listed binding, active or not; FindNamedObject accepts only one whose plugin is
// running.
bool cScriptRenderer::GetBindingHandle(uint32_t& handle, uint32_t plugin) const
{
    for (const cBinding& b : mBindings)
        if (b.mPlugin == plugin)
        {
            handle = b.mHandle;
            return true;
        }
    return false;
}

bool cScriptRenderer::FindNamedObject(uint32_t& handle, uint32_t id) const
{
    for (const cBinding& b : mBindings)
        if (b.mPlugin == id && b.mActive)
        {
            handle = b.mHandle;
            return true;
        }
    return false;
}

// Passes data to a running plugin. It is false when the plugin is not active or registered no
// function for data.
bool cScriptRenderer::SetNamedObjectData(uint32_t id, void* data)
{
    uint32_t handle = 0;
    if (!FindNamedObject(handle, id))
        return false;
    cShaderCallbackRegistry* registry = ScriptRendererEnvironment().mRegistry;
    tPluginSetData setData = registry ? registry->FindSetData(id) : nullptr;
    if (!setData)
        return false;
    setData(handle, this, data);
    return true;
}

// Stores a camera that replaces the caller's in every pass: position in 0 to 2, orientation x, y,
// z, w in 3 to 6, then field of view, near and far. It applies only while the field of view is
// above zero, which is how ClearCamera switches it off.
void cScriptRenderer::SetCamera(const float position[3], const float orientation[4], float fieldOfView,
                                float nearClip, float farClip)
{
    std::copy(position, position + 3, mCamera);
    std::copy(orientation, orientation + 4, mCamera + 3);
    mCamera[7] = fieldOfView;
    mCamera[8] = nearClip;
    mCamera[9] = farClip;
}

void cScriptRenderer::ClearCamera()
{
    std::fill(std::begin(mCamera), std::end(mCamera), 0.0f);
}

// Null both for an index past the list and for a target that has no texture at present, so callers
// need one test for either case.
cTexture* cScriptRenderer::TargetTexture(uint32_t index) const
{
    return index < mTargets.size() ? mTargets[index].mTexture : nullptr;
}

void cScriptRenderer::Render(uint32_t flags, uint32_t order, IViewer* const* viewers, FrameStatistics* statistics)
{
    DrawLayer(flags, order, viewers, statistics);
}

// Plays the layer whose number equals order, and does nothing if the script has none. Each enabled
// pass sets up the viewer afresh, runs its commands in order and then undoes them in reverse.
// Shader data set on the way lasts for the whole layer.
void cScriptRenderer::DrawLayer(uint32_t, uint32_t order, IViewer* const* viewers, FrameStatistics* statistics)
{
    auto layer = std::lower_bound(mLayers.begin(), mLayers.end(), int32_t(order),
                                  [](const cLayer& a, int32_t n) { return a.mNumber < n; });
    if (layer == mLayers.end() || layer->mNumber != int32_t(order))
        return;
    cShaderDataScope scope;
    // A command can call out to code that draws another layer, so the enclosing scope is
    // remembered and put back instead of being set to null.
    cShaderDataScope* outer = gScope;
    gScope = &scope;
    float size[4] = {};
    if (mTargetWidth > 0 && mTargetHeight > 0)
    {
        size[0] = float(mTargetWidth);
        size[1] = float(mTargetHeight);
        size[2] = 1.0f / size[0];
        size[3] = 1.0f / size[1];
        // Publishes width, height and their reciprocals; 1280 by 720 gives 1280, 720, 1/1280 and
        // 1/720. The array is on the stack, which works because scope restores the old pointer as
        // this function returns.
        scope.Set(kShaderDataScreen, size);
    }
    for (const cPass& pass : layer->mPasses)
    {
        if (!pass.mEnabled)
            continue;
        if (mViewer)
        {
            // Copying the caller's viewer for each pass drops the targets and clear colour an
            // earlier pass set on it.
            mViewer->CopyFrom(viewers ? viewers[0] : nullptr);
            if (mCamera[7] > 0.0f)
            {
                // The orientation's rotation with the position in row 3 (row vectors).
                const float x = mCamera[3], y = mCamera[4], z = mCamera[5], w = mCamera[6];
                const float m[16] = {1 - 2 * (y * y + z * z), 2 * (x * y + z * w), 2 * (x * z - y * w), 0,
                                     2 * (x * y - z * w), 1 - 2 * (x * x + z * z), 2 * (y * z + x * w), 0,
                                     2 * (x * z + y * w), 2 * (y * z - x * w), 1 - 2 * (x * x + y * y), 0,
                                     mCamera[0], mCamera[1], mCamera[2], 1};
                mViewer->SetCamera(m, mCamera[7], mCamera[8], mCamera[9]);
            }
        }
        for (const cCommand& command : pass.mCommands)
            RunCommand(command, order, viewers, statistics);
        // Reverse order, so that commands touching the same state unwind like a stack.
        for (auto it = pass.mCommands.rbegin(); it != pass.mCommands.rend(); ++it)
            UndoCommand(*it);
    }
    gScope = outer;
}

// Carries out one command. One whose target, viewer or service is absent is skipped, so the rest
// of the pass still runs.
void cScriptRenderer::RunCommand(const cCommand& c, uint32_t order, IViewer* const* viewers,
                                 FrameStatistics* statistics)
{
    cScriptRendererEnvironment& env = ScriptRendererEnvironment();
    switch (c.mType)
    {
    case 0:
        if (c.mWords[0] >= mTargets.size() || !mViewer)
            break;
        // The raster flags decide the role: a target with exactly the depth flags becomes the
        // depth buffer, any other goes to the colour slot in the second word.
        if (mTargets[c.mWords[0]].mRasterFlags == kRasterFlagsDepth)
        {
            if (cTexture* depth = TargetTexture(c.mWords[0]))
                mViewer->SetDepthTarget(depth);
        }
        else
            mViewer->SetColorTarget(TargetTexture(c.mWords[0]), c.mFlags[0] != 0, c.mWords[1]);
        break;
    case 1:
    {
        cTexture* texture = TargetTexture(c.mWords[0]);
        const uint32_t sampler = c.mWords[1];
        // A target that is switched off has no texture, so the sampler is left alone; UndoCommand
        // makes the same test.
        if (!texture || sampler >= tz::graphics::kStageCount)
            break;
        tz::graphics::SetTexture(sampler, texture->GetRaster());
        const uint32_t address = c.mFlags[0] ? kAddressClamp : kAddressWrap;
        SetSamplerStateNow(sampler, D3DSAMP_ADDRESSU, address);
        SetSamplerStateNow(sampler, D3DSAMP_ADDRESSV, address);
        SetSamplerStateNow(sampler, D3DSAMP_MINFILTER, c.mFilters[0]);
        SetSamplerStateNow(sampler, D3DSAMP_MAGFILTER, c.mFilters[1]);
        SetSamplerStateNow(sampler, D3DSAMP_MIPFILTER, c.mFilters[2]);
        SetSamplerStateNow(sampler, D3DSAMP_SRGBTEXTURE, c.mSrgb);
        break;
    }
    case 2:
    {
        if (!mViewer)
            break;
        uint32_t flags = 0;
        if (c.mFlags[1])
        {
            float colour[4];
            // The colour was read as four raw words holding float bits, so it is copied bytewise,
            // not converted.
            std::memcpy(colour, c.mValues, sizeof colour);
            mViewer->SetClearColor(colour);
            flags |= IViewer::kClearColour;
        }
        if (c.mFlags[0])
        {
            flags |= IViewer::kClearDepth;
            // The stencil is cleared along with depth only when the depth format is the one
            // expected to carry it.
            if (mViewer->GetDepthFormat() == kDepthStencilFormat)
                flags |= IViewer::kClearStencil;
        }
        if (flags)
            mViewer->Clear(flags);
        break;
    }
    case 3:
    {
        // Found by the stored hash, not by the text beside it, so that word must equal NameHash of
        // the registered name.
        auto it = mCallbacks.find(c.mWords[0]);
        if (it != mCallbacks.end() && it->second.mFunction)
        {
            // The callee gets this renderer's viewer first, with the targets set so far, and the
            // caller's other three unchanged.
            IViewer* draw[4] = {mViewer ? mViewer->AsViewer() : nullptr, viewers ? viewers[1] : nullptr,
                                viewers ? viewers[2] : nullptr, viewers ? viewers[3] : nullptr};
            it->second.mFunction(it->second.mContext, c.mWords[1], int32_t(c.mWords[2]), draw, statistics);
        }
        break;
    }
    case 4:
        if (env.mServices)
        {
            IViewer* draw[4] = {mViewer ? mViewer->AsViewer() : nullptr, viewers ? viewers[1] : nullptr,
                                viewers ? viewers[2] : nullptr, viewers ? viewers[3] : nullptr};
            env.mServices->DrawModels(c.mWords[0], c.mWords[1], order, draw, statistics);
        }
        break;
    case 5:
        if (gScope)
            gScope->Set(kShaderDataMaterial, c.mMaterial);
        break;
    case 6:
        if (mViewer)
            mViewer->SetRenderPass(int32_t(c.mWords[0]), 0);
        break;
    case 7:
        // BeginUpdate comes last in the test so that it runs only when the quad can be drawn, and
        // EndUpdate follows only if it succeeded.
        if (mViewer && env.mServices && mViewer->BeginUpdate())
        {
            env.mServices->DrawQuad(TextureOfKey(c.mKeys[0]), c.mMaterial, c.mValues, c.mFloats, c.mFloats + 2,
                                    statistics);
            mViewer->EndUpdate();
        }
        break;
    case 8:
        tz::graphics::RendererFeatureMask() |= c.mWords[0];
        break;
    case 9:
        if (gScope)
            gScope->Set(c.mWords[0] & 0xFFFFu, c.mValues);
        break;
    case 10:
    {
        cTexture* sourceTexture = TextureOfKey(c.mKeys[0]);
        cTexture* destinationTexture = TextureOfKey(c.mKeys[1]);
        tz::graphics::Raster* source = sourceTexture ? sourceTexture->GetRaster() : nullptr;
        tz::graphics::Raster* destination = destinationTexture ? destinationTexture->GetRaster() : nullptr;
        // A missing side stands for the current colour target: no source copies from it, no
        // destination copies to it, and with neither nothing happens.
        if (!source && destination)
            tz::graphics::CopyColourTargetToRaster(destination);
        else if (source && !destination)
            tz::graphics::CopyRasterToColourTarget(source);
        else if (source && destination)
        {
            // Two render textures go through the render-target copy, and any source can be copied
            // to a destination of another kind. A plain source with a render texture as
            // destination matches neither branch and is not copied.
            if (source->Kind() == tz::graphics::kRasterRenderTexture &&
                destination->Kind() == tz::graphics::kRasterRenderTexture)
                tz::graphics::CopyRenderTarget(source, destination);
            else if (destination->Kind() != tz::graphics::kRasterRenderTexture)
                tz::graphics::CopyRaster(source, destination);
        }
        break;
    }
    case 11:
        mPassLabel = c.mText;
        break;
    default:
        break;
    }
}

// Takes back the device state and label a command left behind. Types not listed here leave nothing
// to undo, or leave shader data that the layer's scope restores.
void cScriptRenderer::UndoCommand(const cCommand& c)
{
    switch (c.mType)
    {
    case 0:
        if (IDirect3DDevice9* device = tz::graphics::link::Device())
        {
            // Slots above 0 can be emptied with null, but Direct3D 9 does not accept null for slot
            // 0, so that one gets the back buffer again.
            if (c.mWords[1] > 0)
                device->SetRenderTarget(c.mWords[1], nullptr);
            else if (IDirect3DSurface9* back = tz::graphics::Driver().backBuffer.Surface())
                device->SetRenderTarget(0, back);
        }
        break;
    case 1:
    {
        const uint32_t sampler = c.mWords[1];
        // The same test as in RunCommand, so a sampler that command never touched is not reset.
        if (!TargetTexture(c.mWords[0]) || sampler >= tz::graphics::kStageCount)
            break;
        // The texture is unbound so that a later pass can render into it without it still being
        // sampled.
        tz::graphics::SetTexture(sampler, nullptr);
        SetSamplerStateNow(sampler, D3DSAMP_ADDRESSU, kAddressWrap);
        SetSamplerStateNow(sampler, D3DSAMP_ADDRESSV, kAddressWrap);
        SetSamplerStateNow(sampler, D3DSAMP_MINFILTER, kFilterLinear);
        SetSamplerStateNow(sampler, D3DSAMP_MAGFILTER, kFilterLinear);
        SetSamplerStateNow(sampler, D3DSAMP_MIPFILTER, kFilterLinear);
        SetSamplerStateNow(sampler, D3DSAMP_SRGBTEXTURE, 0);
        break;
    }
    case 8:
        // Limits the feature bits to the pass whose command set them.
        tz::graphics::RendererFeatureMask() &= ~c.mWords[0];
        break;
    case 11:
        mPassLabel.clear();
        break;
    default:
        break;
    }
}

} // namespace Materials
