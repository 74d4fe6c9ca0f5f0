#pragma once
// UIMaterial: the render state every window is drawn with. It names a UI shader material
// (its id is the FNV-1 of the lower-case name; 0 for "ui_material_default"), carries 16 float
// shader parameters, two optional texture overrides and a UI layer (0-14 are drawn, one pass
// each). The window framework begins it, hands it each renderable of a window and ends it;
// the material forwards to the one UI quad renderer. The program-wide layer counters say
// which layers have materials at all.
//
// The shared default material is also the framework's render-services object. Materials are
// counted; neighbours take fresh ones through their IUIMaterial view.
//
// Main thread only.

#include "ui/controls/framework/IRenderState.h"
#include "ui/controls/framework/Renderable2D.h"
#include "ui/windows/IUIWindow.h"

#include <cstdint>
#include <string>
#include <vector>

namespace OV::UI {

inline constexpr int32_t kUILayerCount = 15;
inline constexpr uint32_t kUIParameterCount = 16;
inline constexpr const char16_t* kDefaultUIMaterialName = u"ui_material_default";
inline constexpr uint32_t kIID_UIMaterial = 0x05234B49u;

// A parameter the material's property list declares.
struct UIMaterialParameter
{
    uint32_t mId;
    uint32_t mSlot;
    uint32_t mWidth;
    uint32_t mKind;
};

// Parameter kinds of the material property lists.
enum : uint32_t
{
    kUIParamFloat = 0,
    kUIParamBool = 1,
    kUIParamFloat2 = 2,
    kUIParamFloat3 = 3,
    kUIParamFloat4 = 4,
    kUIParamColor3 = 5,
    kUIParamColor4 = 6,
};

// Where a material's declarations come from: the property list of the instance (FNV-1
// lower-case of the material's name) as {id, first slot, kind} entries; false when there is
// none.
// The program's source reads the property manager: each uint32 array property of two
// elements {first slot, kind} declares a parameter under the property's id.
using UIParameterSource = bool (*)(uint32_t instance, std::vector<UIMaterialParameter>& out);
void SetUIParameterSource(UIParameterSource source);

class UIMaterial final : public Zo::AxlWin::IRenderState, public Zo::AxlWin::IRenderServicesOpen
{
public:
    // A fresh material on layer 0 (counted there), count 0.
    static UIMaterial* Create();

    int32_t AddRef() override;
    int32_t Release() override;
    // 0x00838293 (the render-services view), 0x05234B49, 0x6ED3E59B, 0xAE9CB0FA, 0xEE3F516E,
    // and the render-state id.
    void* AsInterface(uint32_t id) override;

    // IRenderState: forwarded to the quad renderer with this material as the begun one.
    void BeginRender() override;
    void DrawRenderable(void* drawer, Zo::COM::IRefCount* renderable) override;
    void EndRender() override;
    bool UsesHalfPixelOffset() override { return true; }
    // The render-services view.
    bool Open() override;
    void Close() override {}

    // The neighbours' view (pass = layer, the material text, texture overrides by texture);
    // its references are the material's.
    IUIMaterial* GetNeighbourView() { return &mView; }
    // Stage 0 or 1: a texture of the texture manager drawn instead of the queued texture (a
    // use is held; null: none).
    void SetTexture(uint32_t stage, cTexture* texture);

    // Moves the material's count to the layer (counts exist for 0-14); true.
    bool SetLayer(int32_t layer);
    int32_t GetLayer() const { return mLayer; }
    // Stage 0 or 1: the raster drawn instead of the queued texture (null: none).
    void SetTextureRaster(uint32_t stage, void* raster);
    // The override of a stage now (a texture's current raster, else the raster given).
    void* GetTextureRaster(uint32_t stage) const;

    // The material text: a command line (name, then "-parameter value..." options).
    void Parse(const std::u16string& text);
    bool GetParameter(uint32_t id, uint32_t& slot, uint32_t& width, uint32_t& kind) const;
    const std::vector<UIMaterialParameter>& GetParameters() const { return mParameterTable; }

    void SetParameterValue(float value, uint32_t index);
    float GetParameterValue(uint32_t index) const;
    // The floats from first on; whatever would pass index 15 is cut off.
    void SetParameterValues(const float* values, uint32_t first, uint32_t count);
    float* GetParameterPointer(uint32_t index) { return index < kUIParameterCount ? &mParameters[index] : nullptr; }
    const float* GetParameters16() const { return mParameters; }

    // Whether the device can run the UI shader: its pixel-shader version (the device
    // information record's, as the driver reads it) is above 0.0.
    static bool IsSupported();

    const std::u16string& GetName() const { return mName; }
    uint32_t GetMaterialId() const { return mMaterialId; }
    int32_t RefCount() const { return mCount; }

private:
    class cView final : public IUIMaterial
    {
    public:
        explicit cView(UIMaterial& owner) : mOwner(owner) {}
        void SetPass(int32_t pass) override { mOwner.SetLayer(pass); }
        void SetMaterial(const char* name) override;
        void SetTexture(int32_t slot, cTexture* texture) override;
        void AddRef() override { mOwner.AddRef(); }
        void Release() override { mOwner.Release(); }

    private:
        UIMaterial& mOwner;
    };

    UIMaterial();
    ~UIMaterial() override;

    int32_t mCount = 0;
    std::vector<UIMaterialParameter> mParameterTable;
    std::u16string mName = kDefaultUIMaterialName;
    uint32_t mMaterialId = 0;
    int32_t mLayer = 0;
    void* mTextures[2] = {};
    cTexture* mTextureObjects[2] = {};
    float mParameters[kUIParameterCount] = {};
    cView mView{*this};
};

// Program-wide UI drawing state.
// The number of materials on a layer (0 outside 0-14).
uint32_t GetUILayerMaterialCount(int32_t layer);
bool IsUILayerUsed(int32_t layer);
// The shared default material (created on first use, moved to layer 0); no reference is
// handed out.
UIMaterial* GetDefaultUIMaterial();
// Lets the shared default material go (UI shutdown).
void ReleaseDefaultUIMaterial();
// A fresh material (count 0) on layer 0.
UIMaterial* NewUIMaterial();
// The material id of a name: 0 for "ui_material_default", else FNV-1 of the lower-case name.
uint32_t UIMaterialIdOfName(const std::u16string& name);

// The UI material of a render state, or null.
UIMaterial* AsUIMaterial(Zo::AxlWin::IRenderState* state);

} // namespace OV::UI
