#pragma once
// A render pipeline described by data: render targets, numbered layers of passes, each pass a
// list of commands (bind a target or texture, clear, call a named callback, draw a model world
// or a screen quad, set a material or shader data, copy a raster, label the pass), and named
// boolean switches whose values decide, through postfix condition programs, which targets
// exist and which passes run. The pipeline is a render layer: an owner (the renderer or a
// layer group) draws it for each of its layer numbers. Plug-ins named by its bindings attach
// through the shader-callback registry.
//
// Stored form (big-endian): version (5 written, 4 and 5 read), name, bindings (plug-in id,
// at most 8 argument strings), switches (name, id, default byte), targets (name, instance,
// raster flags, format, width, height, alias, condition bytes), layers (number, passes:
// condition bytes, commands: type and its fields). Strings and byte vectors longer than what
// is left are refused, as are aliases outside the target list or naming the target itself and
// set-material or draw-quad commands whose material is not loaded.

#include "graphics/core/materials/IRenderPipeline.h"
#include "graphics/core/renderer/RenderLayer.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

class cTexture;
class cTextureManager;

namespace Materials {

class cMaterialManager;
struct cMaterial;

inline constexpr uint32_t kScriptRendererVersion = 5;
inline constexpr uint32_t kTargetGroup = 0x40212A00u;
inline constexpr uint32_t kMaxBindingArguments = 8;
inline constexpr uint32_t kMaxShaderDataValues = 8;
inline constexpr uint32_t kShaderDataMaterial = 600;

// Evaluates a postfix condition over the switch values: bytes below 0x80 push a switch (false
// past the switches), 0x80 AND, 0x81 OR, 0x82 NOT, 0x83 true, 0x84 false, 0x85 and up nothing.
// An empty program is true; an empty stack, or AND and OR with fewer than two values, false.
bool EvaluateCondition(const std::vector<uint8_t>& program, const std::vector<bool>& switches);

// A target's size: above 0 as it is; 0 or below, the base shifted right by its negation.
int32_t ScaledTargetSize(int32_t size, uint32_t base);

// The pipeline's own viewer, as the model world will provide it.
class IPipelineViewer
{
public:
    virtual ~IPipelineViewer() = default;
    virtual void CopyFrom(IViewer* viewer) = 0;
    virtual void SetColorTarget(cTexture* texture, bool setViewport, uint32_t slot) = 0;
    virtual void SetDepthTarget(cTexture* texture) = 0;
    // The raster format of the depth target, 0 without one.
    virtual uint32_t GetDepthFormat() = 0;
    virtual void SetClearColor(const float rgba[4]) = 0;
    virtual void Clear(uint32_t flags) = 0;
    virtual void SetRenderPass(int32_t pass, int32_t flag) = 0;
    virtual void SetCamera(const float matrix[16], float fieldOfView, float nearClip, float farClip) = 0;
    virtual bool BeginUpdate() = 0;
    virtual void EndUpdate() = 0;
    virtual IViewer* AsViewer() = 0;
};

// What the pipeline's commands reach beyond the graphics core.
class IPipelineServices
{
public:
    virtual ~IPipelineServices() = default;
    virtual IPipelineViewer* CreateViewer() = 0;
    // The world's layer drawer of model world id.
    virtual void DrawModels(uint32_t worldId, uint32_t value, uint32_t order, IViewer* const* viewers,
                            FrameStatistics* statistics) = 0;
    // A screen quad with the material.
    virtual void DrawQuad(cTexture* texture, cMaterial* material, const uint32_t values[4], const float first[2],
                          const float second[2], FrameStatistics* statistics) = 0;
};

// The holder of a pipeline's layers.
class IPipelineOwner
{
public:
    virtual int32_t AddRef() = 0;
    virtual int32_t Release() = 0;
    virtual void SetLayer(IRenderLayer* layer, uint32_t order, uint32_t value) = 0;
    virtual bool RemoveLayer(uint32_t order) = 0;

protected:
    virtual ~IPipelineOwner() = default;
};

// The plug-ins (add-ons) bindings attach, shared by data pipelines and Lua pipelines: create
// (out handle, pipeline, arguments, count) → attached; destroy (handle, pipeline).
class cScriptRenderer;
using tPluginCreate = bool (*)(uint32_t* handle, IRenderPipeline* pipeline, const std::string* arguments,
                               uint32_t count);
using tPluginDestroy = void (*)(uint32_t handle, IRenderPipeline* pipeline);
// Hands an attached plug-in (handle) the data its user keeps for it (the address of a record
// the plug-in reads each frame); optional.
using tPluginSetData = void (*)(uint32_t handle, IRenderPipeline* pipeline, void* data);

class cShaderCallbackRegistry
{
public:
    void Register(uint32_t id, tPluginCreate create, tPluginDestroy destroy, tPluginSetData setData = nullptr);
    tPluginCreate FindCreate(uint32_t id) const;
    tPluginDestroy FindDestroy(uint32_t id) const;
    tPluginSetData FindSetData(uint32_t id) const;
    void PipelineStarted(IRenderPipeline*) {}
    void PipelineStopped(IRenderPipeline*) {}

private:
    struct cPlugin
    {
        tPluginCreate mCreate = nullptr;
        tPluginDestroy mDestroy = nullptr;
        tPluginSetData mSetData = nullptr;
    };
    std::map<uint32_t, cPlugin> mPlugins;
};

// Process-wide neighbours of every pipeline (null: their commands do nothing).
struct cScriptRendererEnvironment
{
    cMaterialManager* mMaterials = nullptr;
    cTextureManager* mTextures = nullptr;
    IPipelineServices* mServices = nullptr;
    cShaderCallbackRegistry* mRegistry = nullptr;
    uint32_t mBackBufferWidth = 0, mBackBufferHeight = 0;
};
cScriptRendererEnvironment& ScriptRendererEnvironment();

class cScriptRenderer final : public IRenderLayer, public IRenderPipeline
{
public:
    using tCallback = void (*)(void* context, uint32_t argument1, int32_t argument2, IViewer* const* viewers,
                               FrameStatistics* statistics);

    struct cTarget
    {
        std::string mName;
        uint32_t mInstance = 0xFFFFFFFFu;
        uint32_t mRasterFlags = 9;
        uint32_t mFormat = 0xFFFFFFFFu;
        int32_t mWidth = 0;
        int32_t mHeight = 0;
        int32_t mAlias = -1;
        std::vector<uint8_t> mCondition;
        cTexture* mTexture = nullptr; // held
    };
    struct cCommand
    {
        uint32_t mType = 0xFFFFFFFFu;
        std::string mText;      // 3 name, 11 label
        uint32_t mWords[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
        uint8_t mFlags[2] = {};
        uint32_t mFilters[3] = {};
        uint8_t mSrgb = 0;
        float mFloats[4] = {};
        uint32_t mValues[4 * kMaxShaderDataValues] = {};
        int32_t mCount = 0;
        uint32_t mKeys[2][4] = {};         // 7: the texture key; 10: source and destination
        cMaterial* mMaterial = nullptr;    // 5 and 7
        uint32_t mMaterialId = 0xFFFFFFFFu;
    };
    struct cPass
    {
        uint32_t mLayer = 0;
        std::vector<cCommand> mCommands;
        std::vector<uint8_t> mCondition;
        uint8_t mEnabled = 1;
    };
    struct cLayer
    {
        int32_t mNumber = 0;
        std::vector<cPass> mPasses;
    };
    struct cBinding
    {
        uint32_t mPlugin = 0;
        uint32_t mArgumentCount = 0;
        std::string mArguments[kMaxBindingArguments];
        uint32_t mHandle = 0;
        uint8_t mActive = 0;
    };
    struct cSwitch
    {
        std::string mName;
        uint32_t mId = 0;
        uint8_t mDefault = 0;
    };
    struct cCallback
    {
        std::string mName;
        uint32_t mHash = 0;
        tCallback mFunction = nullptr;
        void* mContext = nullptr;
    };

    cScriptRenderer();

    int32_t AddRef() override;
    int32_t Release() override;

    // IRenderLayer: DrawLayer.
    void Render(uint32_t flags, uint32_t order, IViewer* const* viewers, FrameStatistics* statistics) override;
    void DrawLayer(uint32_t flags, uint32_t order, IViewer* const* viewers, FrameStatistics* statistics);

    void Initialize(IPipelineOwner* owner, int32_t width, int32_t height);
    void Shutdown();
    bool IsInitialized() const { return mInitialized != 0; }

    void RegisterCallback(const char* name, tCallback function, void* context);
    void UnregisterCallback(const char* name, tCallback function, void* context);
    void RegisterCallbackObject(const char* name, IRenderLayer* layer);
    void UnregisterCallbackObject(const char* name, IRenderLayer* layer);
    static void ForwardCallback(void* context, uint32_t argument1, int32_t argument2, IViewer* const* viewers,
                                FrameStatistics* statistics);

    // IRenderPipeline: keeps newer in this one's place (see Merge); newer is returned.
    IRenderPipeline* Merge(IRenderPipeline* newer) override;
    bool Write(Zo::IO::IStream* stream) override;
    // False at the first failed field; the pipeline is then left as it was.
    bool Read(Zo::IO::IStream* stream);

    bool GetSwitch(uint32_t id) const;
    void SetSwitch(uint32_t id, bool value);
    void GetSwitchList(std::vector<std::string>& names, std::vector<uint32_t>& ids) const;
    bool GetBindingHandle(uint32_t& handle, uint32_t plugin) const;
    // Stages by id, as the game drives them: whether the switch is on (false for an unknown
    // id), and switching it (passes are rebuilt only when the value changes).
    bool IsStageEnabled(uint32_t id) const { return GetSwitch(id); }
    void SetStageEnabled(uint32_t id, bool on) { SetSwitch(id, on); }
    // The handle of the attached plug-in bound under id; false when none is attached.
    bool FindNamedObject(uint32_t& handle, uint32_t id) const;
    // Hands data to the attached plug-in bound under id (through its registered set-data
    // function); false when none is attached or it takes no data.
    bool SetNamedObjectData(uint32_t id, void* data);
    const char* GetPassLabel() const { return mPassLabel.c_str(); }
    void SetCamera(const float position[3], const float orientation[4], float fieldOfView, float nearClip,
                   float farClip);
    void ClearCamera();

    const std::string& GetName() const { return mName; }
    const std::vector<cTarget>& GetTargets() const { return mTargets; }
    const std::vector<cLayer>& GetLayers() const { return mLayers; }
    const std::map<uint32_t, cCallback>& GetCallbacks() const { return mCallbacks; }
    IPipelineOwner* GetOwner() const { return mOwner; }

private:
    ~cScriptRenderer() override;
    void Reevaluate();
    void UpdateTargets();
    void HoldOwner(IPipelineOwner* owner);
    void ReleaseOwner();
    void AttachPlugins();
    void DetachPlugins();
    void ReleaseTargets();
    void RunCommand(const cCommand& command, uint32_t order, IViewer* const* viewers, FrameStatistics* statistics);
    void UndoCommand(const cCommand& command);
    cTexture* TargetTexture(uint32_t index) const;

    std::atomic<int32_t> mRefCount{1};
    std::string mName = "unknown";
    std::vector<cTarget> mTargets;
    std::vector<cLayer> mLayers;
    std::vector<cBinding> mBindings;
    std::vector<cSwitch> mSwitches;
    std::map<uint32_t, cCallback> mCallbacks;
    int32_t mTargetWidth = 0, mTargetHeight = 0;
    uint8_t mInitialized = 0;
    IPipelineOwner* mOwner = nullptr;
    std::vector<bool> mSwitchValues;
    std::string mPassLabel;
    IPipelineViewer* mViewer = nullptr; // owned
    float mCamera[10] = {};             // position, orientation, field of view, near, far
};

} // namespace Materials
