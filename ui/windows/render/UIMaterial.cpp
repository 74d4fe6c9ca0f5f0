/*
 * Holds the render state of UI windows: a layer, two texture stages and a block of float
 * parameters that a line of material text can fill. When the framework replays a window,
 * BeginRender, DrawRenderable and EndRender pass the work on to the current quad renderer, and do
 * nothing without one. Parse looks up the parameters declared for the named material and writes
 * the text's values into their slots. Materials share a count per layer, which tells which layers
 * are in use, and one default material made on first demand.
 */
#include "ui/windows/render/UIMaterial.h"

#include "ui/windows/render/UIQuadRenderer.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/IPropertyManager.h"
#include "app/kernel/PropertyList.h"
#include "app/script/linescript/Line.h"
#include "Core/AxlKernel/script/LineScriptError.h"
#include "ui/controls/framework/PaintContext.h"
#include "graphics/core/textures/Texture.h"
#include "platform/src/graphics/core/device/target/dx9/DriverLink.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "Core/AxlKernel/text/NumberText.h"
#include "Core/AxlKernel/text/TextEncoding.h"

#include <algorithm>
#include <cstring>

namespace OV::UI {

namespace {

// Interface ids the material answers with itself.
constexpr uint32_t kMaterialIds[] = {0x00838293u, kIID_UIMaterial, 0x6ED3E59Bu, 0xAE9CB0FAu, 0xEE3F516Eu};

// Live materials per layer; the constructor, SetLayer and the destructor keep it in step.
uint32_t gLayerCounts[kUILayerCount] = {};
UIMaterial* gDefaultMaterial = nullptr;

void CountLayer(int32_t layer, int32_t delta)
{
    // A layer out of range is ignored both when it is entered and when it is left, so the counts
    // stay balanced.
    if (layer >= 0 && layer < kUILayerCount)
        gLayerCounts[layer] = uint32_t(int32_t(gLayerCounts[layer]) + delta);
}

uint32_t WidthOfKind(uint32_t kind)
{
    switch (kind) {
    case kUIParamFloat:
    case kUIParamBool: return 1;
    case kUIParamFloat2: return 2;
    case kUIParamFloat3:
    case kUIParamColor3: return 3;
    case kUIParamFloat4:
    case kUIParamColor4: return 4;
    // A width of 0 marks an unknown kind, which Parse drops.
    default: return 0;
    }
}

// The property manager's list of the material: uint32 arrays {first slot, kind}.
bool PropertyParameterSource(uint32_t instance, std::vector<UIMaterialParameter>& out)
{
    IPropertyManager* properties = GetPropertyManager();
    cPropertyList* list = nullptr;
    // False means that there is no list at all; a list without usable entries still returns true,
    // and Parse then does not turn to the default declarations.
    if (!properties || !properties->GetPropertyList(instance, 0, list) || !list)
        return false;
    std::vector<uint32_t> ids;
    list->GetPropertyIds(ids);
    for (uint32_t id : ids) {
        uint32_t count = 0;
        const uint32_t* data = nullptr;
        // The width is left at 0 here, and Parse fills it in from the kind.
        if (cPropertyList::GetArrayUInt32(list, id, count, data) && count == 2 && data)
            out.push_back({id, data[0], 0, data[1]});
    }
    list->Release();
    return true;
}

UIParameterSource gParameterSource = &PropertyParameterSource;

} // namespace

void SetUIParameterSource(UIParameterSource source)
{
    // Null brings back the property manager's source, so the pointer can be called without a
    // check.
    gParameterSource = source ? source : &PropertyParameterSource;
}

uint32_t UIMaterialIdOfName(const std::u16string& name)
{
    // The default material has the fixed id 0; other names are hashed without regard to case.
    if (name == kDefaultUIMaterialName)
        return 0;
    return Zo::StdC::FNV1HashString8NoCase(ConvertToString8FromString16(name).c_str());
}

UIMaterial* UIMaterial::Create()
{
    return new UIMaterial;
}

UIMaterial::UIMaterial()
{
    // A new material counts on layer 0 until SetLayer moves it.
    CountLayer(0, 1);
}

UIMaterial::~UIMaterial()
{
    CountLayer(mLayer, -1);
    for (cTexture*& texture : mTextureObjects)
        if (texture) {
            texture->DropUse();
            texture = nullptr;
        }
}

int32_t UIMaterial::AddRef()
{
    return ++mCount;
}

int32_t UIMaterial::Release()
{
    const int32_t count = --mCount;
    if (count == 0)
        delete this;
    return count;
}

void* UIMaterial::AsInterface(uint32_t id)
{
    // The casts matter because a base class may sit at another address than the whole object. No
    // reference is added for the caller.
    if (id == Zo::AxlWin::kIID_RenderServicesOpen)
        return static_cast<Zo::AxlWin::IRenderServicesOpen*>(this);
    if (id == Zo::AxlWin::kIID_IRenderState)
        return static_cast<Zo::AxlWin::IRenderState*>(this);
    for (uint32_t known : kMaterialIds)
        if (id == known)
            return this;
    return nullptr;
}

UIMaterial* AsUIMaterial(Zo::AxlWin::IRenderState* state)
{
    // The cast back from void is right only because AsInterface answers this id with the
    // UIMaterial pointer itself.
    return state ? static_cast<UIMaterial*>(state->AsInterface(kIID_UIMaterial)) : nullptr;
}

bool UIMaterial::Open()
{
    return GetUIRenderer() != nullptr;
}

void UIMaterial::BeginRender()
{
    if (UIQuadRenderer* renderer = GetUIRenderer())
        renderer->Begin(this);
}

void UIMaterial::DrawRenderable(void* drawer, Zo::COM::IRefCount* renderable)
{
    UIQuadRenderer* renderer = GetUIRenderer();
    if (!renderer || !drawer || !renderable)
        return;
    // The framework's replay hands its paint context and one of its renderables.
    const auto* paint = static_cast<const Zo::AxlWin::PaintContext*>(drawer);
    UISubmitContext context;
    context.mpTransform = paint->GetTransform();
    context.mColor = paint->GetColor();
    context.mClip = paint->GetClipRect();
    // The clip rectangle is in UI units; the projection takes it to clip space.
    if (const Zo::AxlWin::WinTransform* projection = paint->GetProjection()) {
        // Only scale and offset are taken, from the diagonal and from row 3: with 0.0025 and -1, x
        // = 400 goes to 0 in clip space. Without a projection the context keeps its initial
        // values.
        context.mScale[0] = projection->At(0, 0);
        context.mScale[1] = projection->At(1, 1);
        context.mOffset[0] = projection->At(3, 0);
        context.mOffset[1] = projection->At(3, 1);
    }
    renderer->SubmitRenderable(context, static_cast<const Zo::AxlWin::Renderable2D*>(renderable));
}

void UIMaterial::EndRender()
{
    if (UIQuadRenderer* renderer = GetUIRenderer())
        renderer->End();
}

bool UIMaterial::SetLayer(int32_t layer)
{
    // The old layer is counted off before mLayer is overwritten; setting the same layer again
    // leaves the count as it was.
    CountLayer(mLayer, -1);
    CountLayer(layer, 1);
    mLayer = layer;
    return true;
}

void UIMaterial::SetTextureRaster(uint32_t stage, void* raster)
{
    if (stage < 2)
        mTextures[stage] = raster;
}

void UIMaterial::SetTexture(uint32_t stage, cTexture* texture)
{
    // Each stage holds one use of its texture, which the destructor drops; null empties the stage.
    if (stage >= 2 || mTextureObjects[stage] == texture)
        return;
    if (texture)
        texture->AddUse();
    if (mTextureObjects[stage])
        mTextureObjects[stage]->DropUse();
    mTextureObjects[stage] = texture;
}

void* UIMaterial::GetTextureRaster(uint32_t stage) const
{
    if (stage >= 2)
        return nullptr;
    // A texture object takes precedence over a raw raster, which shows again once the object is
    // set to null.
    return mTextureObjects[stage] ? static_cast<void*>(mTextureObjects[stage]->GetRaster()) : mTextures[stage];
}

void UIMaterial::cView::SetMaterial(const char* name)
{
    mOwner.Parse(ConvertToString16(name));
}

void UIMaterial::cView::SetTexture(int32_t slot, cTexture* texture)
{
    // A negative slot is turned away before the cast to unsigned; slots from 2 up are ignored by
    // the material itself.
    if (slot >= 0)
        mOwner.SetTexture(uint32_t(slot), texture);
}

void UIMaterial::SetParameterValue(float value, uint32_t index)
{
    if (index < kUIParameterCount)
        mParameters[index] = value;
}

bool UIMaterial::IsSupported()
{
    // A device without pixel shaders reports version 0.0 (0xFFFF0000): the low word is 0.
    return (tz::graphics::link::PixelShaderVersion() & 0xFFFFu) != 0;
}

float UIMaterial::GetParameterValue(uint32_t index) const
{
    return index < kUIParameterCount ? mParameters[index] : 0.0f;
}

void UIMaterial::SetParameterValues(const float* values, uint32_t first, uint32_t count)
{
    // The test on first comes before the subtraction below, which would otherwise wrap around. A
    // run past the end is cut: four values starting two slots before the end store two.
    if (!values || first >= kUIParameterCount)
        return;
    count = std::min(count, kUIParameterCount - first);
    std::memcpy(mParameters + first, values, count * sizeof(float));
}

bool UIMaterial::GetParameter(uint32_t id, uint32_t& slot, uint32_t& width, uint32_t& kind) const
{
    // The binary search relies on the table being sorted by id, as Parse builds it. On a miss the
    // outputs are left untouched.
    const auto it = std::lower_bound(mParameterTable.begin(), mParameterTable.end(), id,
                                     [](const UIMaterialParameter& p, uint32_t key) { return p.mId < key; });
    if (it == mParameterTable.end() || it->mId != id)
        return false;
    slot = it->mSlot;
    width = it->mWidth;
    kind = it->mKind;
    return true;
}

void UIMaterial::Parse(const std::u16string& text)
{
    // Only the table is emptied; parameter slots that the text does not write keep their values.
    mParameterTable.clear();
    const std::string utf8 = ConvertToString8FromString16(text);
    LineScript::Line line;
    try {
        line.Tokenize(utf8.c_str());
    } catch (const Zo::LineScript::cError&) {
        // Malformed text: what was cut before the fault counts.
    }
    const int32_t count = line.GetArgumentCount();
    // A name alone looks up no declarations, so its parameter table stays empty.
    if (count > 1) {
        std::vector<UIMaterialParameter> declared;
        // A material without declarations of its own uses those of ui_material_default.
        if (!gParameterSource(Zo::StdC::FNV1HashString8NoCase(line.GetArgument(0)), declared))
            gParameterSource(Zo::StdC::FNV1HashString8NoCase("ui_material_default"), declared);
        for (UIMaterialParameter p : declared) {
            p.mWidth = WidthOfKind(p.mKind);
            // The whole parameter must fit the block, so that the writes below need no check of
            // their own.
            if (p.mWidth == 0 || p.mSlot + p.mWidth > kUIParameterCount)
                continue;
            // Inserting at the lower bound keeps the table sorted; of two declarations with the
            // same id the later one wins.
            const auto at = std::lower_bound(mParameterTable.begin(), mParameterTable.end(), p.mId,
                                             [](const UIMaterialParameter& e, uint32_t key) { return e.mId < key; });
            if (at != mParameterTable.end() && at->mId == p.mId)
                *at = p;
            else
                mParameterTable.insert(at, p);
        }
        // Option tokens select a parameter; the values after one fill its slots in order.
        const std::vector<LineScript::Line::Option>& options = line.GetOptions();
        size_t nextOption = 0;
        bool selected = false;
        uint32_t slot = 0, width = 0, kind = 0, written = 0;
        for (int32_t i = 1; i < count; ++i) {
            const char* token = line.GetArgument(i);
            // A token is an option when the line's option list says its values start right after
            // it, whatever its first character is. In "name -p 1 0 0" the option is argument 1 and
            // its values start at 2.
            if (nextOption < options.size() && options[nextOption].mFirstArgument == i + 1) {
                ++nextOption;
                // The hash skips the option's lead character. An option that is not declared
                // leaves nothing selected, and the values after it are skipped.
                selected = GetParameter(Zo::StdC::FNV1HashString8NoCase(token + 1), slot, width, kind);
                written = 0;
                continue;
            }
            if (!selected)
                continue;
            float value;
            if (kind == kUIParamBool) {
                const std::string word(token);
                // The words are matched exactly, so "True" counts as 0.
                value = (word == "true" || word == "1" || word == "on") ? 1.0f : 0.0f;
            } else {
                value = float(Zo::StdC::Atof(token));
            }
            // Values beyond the width start over at the first slot: for a width of 3 at slot 4,
            // four values go to slots 4, 5, 6 and 4 again. The width is never 0 here, as such
            // entries were dropped above.
            mParameters[slot + (written % width)] = value;
            ++written;
        }
    }
    if (count > 0)
        mName = ConvertToString16(line.GetArgument(0));
    else
        mName = text.empty() ? std::u16string(kDefaultUIMaterialName) : text;
    mMaterialId = UIMaterialIdOfName(mName);
}

uint32_t GetUILayerMaterialCount(int32_t layer)
{
    return layer >= 0 && layer < kUILayerCount ? gLayerCounts[layer] : 0;
}

bool IsUILayerUsed(int32_t layer)
{
    return GetUILayerMaterialCount(layer) > 0;
}

UIMaterial* GetDefaultUIMaterial()
{
    // The global keeps one reference of its own, so the material lives on when no window uses it.
    if (!gDefaultMaterial) {
        gDefaultMaterial = UIMaterial::Create();
        gDefaultMaterial->AddRef();
    }
    // The layer is put back to 0 on each call, because windows share this material and a change
    // through one of them would shift the others too.
    gDefaultMaterial->SetLayer(0);
    return gDefaultMaterial;
}

void ReleaseDefaultUIMaterial()
{
    if (!gDefaultMaterial)
        return;
    UIMaterial* material = gDefaultMaterial;
    // The global is cleared before the release, so a later request makes a fresh material, while
    // holders of the old one keep it alive.
    gDefaultMaterial = nullptr;
    material->Release();
}

UIMaterial* NewUIMaterial()
{
    // No reference is added here, so the caller takes the first one.
    return UIMaterial::Create();
}

} // namespace OV::UI
