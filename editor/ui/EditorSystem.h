#pragma once
// cEditorSystem: the base of the editor host. It creates, publishes and owns the editor-wide
// objects (page list, hint manager, swatch manager, effect player, tuning record, paint system,
// callout manager), loads the part settings, runs the clipboard in system mode, registers the
// window texture factory, uses the App's creature animation manager, model resource factory
// and block-data manager where the App has them, sets up the editor's three model worlds with
// their lighting and pass masks and its effects world, ticks what needs ticking, and at
// shutdown unpublishes and releases everything in a fixed order. Neighbours that do not exist yet come through sEditorSystemNeighbours; a
// missing one is skipped with one log line. Reference counted (count starts at 0); main thread
// only.

#include "Core/AxlKernel/messaging/MessageServer.h"
#include "app/shell/IEditorHost.h"
#include "editor/ui/EditorUISounds.h"

#include <cstdint>
#include <string>

class cCalloutManager;
class cEditorCatalogList;
class IBlockDataManager;
class cEditorEffectPlayer;
class cSwatchManager;
class HintManager;
class cImportExport;
class IResourceFactory;
namespace Skinner {
class PaintSystem;
}
namespace Axl {
class ISharedLibraryHostCallback;
}

// The editor's model worlds, lighting sets and effects worlds as the editor host sets them up.
class IEditorSystemWorlds
{
public:
    // The layer index of a model group (a new group gets the next free one; 64 or more: none).
    virtual int32_t GetTagBit(uint32_t groupId) = 0;
    virtual bool CreateLightingSet(uint32_t id) = 0;
    virtual bool CreateModelWorld(uint32_t id) = 0;
    virtual void RemoveModelWorld(uint32_t id) = 0;
    virtual void SetPassLighting(uint32_t worldId, int32_t pass, uint32_t lightingSetId, bool flag) = 0;
    virtual void SetPassTagMasks(uint32_t worldId, int32_t pass, uint64_t include, uint64_t exclude) = 0;
    virtual bool CreateEffectsWorld(uint32_t id, int32_t state) = 0;
    virtual void RemoveEffectsWorld(uint32_t id) = 0;

protected:
    ~IEditorSystemWorlds() = default;
};

// The creature animation manager and the block-data manager as the host drives them when it
// makes them itself. The App runs its own creature animation manager (published in the UI
// service table) and block-data manager (the neighbour table): when they are there the host
// uses those and makes none.
class IEditorHostedService
{
public:
    virtual bool Init(bool flag) = 0;
    virtual void Update(uint32_t elapsedMs) = 0;
    virtual void PrepareShutdown() {}
    virtual void Shutdown() = 0;
    virtual int32_t Release() = 0;
    // The block-data manager the service is, which the host publishes while it runs (null for
    // other services).
    virtual IBlockDataManager* GetBlockDataService() { return nullptr; }
    // What the service has loaded, appended to the host's "started" line (", ..."; empty: nothing).
    virtual std::string DescribeStart() const { return {}; }

protected:
    ~IEditorHostedService() = default;
};

class IEditorUIAnimator;

struct sEditorSystemNeighbours
{
    IEditorSystemWorlds* mpWorlds = nullptr;
    IEditorHostedService* (*mMakeAnimationManager)() = nullptr;
    IEditorHostedService* (*mMakeBlockDataManager)() = nullptr;
    // The plug-in command handler ("EditorTest", "PlayAudio", "GetDirectory").
    Axl::ISharedLibraryHostCallback* mpPluginHandler = nullptr;
    void (*mRegisterBakeShaderConstants)() = nullptr;
    // The editor UI animator, made started; its destroyer stops and frees it.
    IEditorUIAnimator* (*mMakeUIAnimator)() = nullptr;
    void (*mDestroyUIAnimator)(IEditorUIAnimator* animator) = nullptr;
    // A new content-sharing client, started; null when it could not start.
    void* (*mMakeSharingClient)() = nullptr;
    void (*mReleaseSharingClient)(void* client) = nullptr;
};

class cEditorSystem : public Zo::Messaging::IHandler, public IEditorHost
{
public:
    static constexpr uint32_t kMainWorld = 0x00E4C6E4u;
    static constexpr uint32_t kSecondWorld = 0x021B37D6u;
    static constexpr uint32_t kThirdWorld = 0x05557B15u;
    static constexpr uint32_t kPropertyDemo = 0x6DD5A65Cu;
    static constexpr int32_t kGroupCount = 21;
    static const uint32_t kGroups[kGroupCount];

    explicit cEditorSystem(const sEditorSystemNeighbours& neighbours = {}) : mNeighbours(neighbours) {}
    cEditorSystem(const cEditorSystem&) = delete;
    cEditorSystem& operator=(const cEditorSystem&) = delete;

    bool HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC* message) override;
    int32_t AddRef() override { return ++mRefCount; }
    int32_t Release() override;

    bool Create() override;
    bool Initialize() override;
    bool PreShutdown() override;
    bool Shutdown() override;
    void Update(uint32_t elapsedMs) override;

    HintManager* GetHintManagerObject() const { return mpHintManager; }
    Skinner::PaintSystem* GetPaintSystemObject() const { return mpPaintSystem; }

protected:
    ~cEditorSystem() override;

    // Filled by a subclass that listens to messages; removed at shutdown.
    Zo::Messaging::MessageServer* mpRegistrationServer = nullptr;
    const uint32_t* mpRegistrationIds = nullptr;
    uint32_t mRegistrationCount = 0;

private:
    void SetUpWorlds();
    void RemoveRegistration();
    // Unpublishes and frees the page list this host made; false when it made none.
    bool DropPageList();

    int32_t mRefCount = 0;
    sEditorSystemNeighbours mNeighbours;
    IEditorHostedService* mpCreatureAnimManager = nullptr;
    cSwatchManager* mpSwatchManager = nullptr;
    cEditorEffectPlayer* mpEffectPlayer = nullptr;
    IEditorHostedService* mpBlockDataManager = nullptr;
    Skinner::PaintSystem* mpPaintSystem = nullptr;
    cImportExport* mpThumbnails = nullptr;
    HintManager* mpHintManager = nullptr;
    cCalloutManager* mpCalloutManager = nullptr;
    void* mpSharingClient = nullptr;
    // The page list this host published (null when one was published before).
    cEditorCatalogList* mpPageList = nullptr;
    // The App's block-data manager, published in the editor's table while the editor is up.
    IBlockDataManager* mpAppBlockData = nullptr;
    // The block-data manager this host made, published for the editor and the front end.
    IBlockDataManager* mpOwnBlockData = nullptr;
    bool mbCreated = false;
    bool mbFilledLayouts = false;
    // The UI sounds the host gives the editor UI when nothing else did.
    cEditorUISounds mUISounds;
    bool mbFilledSounds = false;
    bool mbFilledBlocks = false;
    bool mbClipboardStarted = false;
    // The window texture factory this host registered (one reference held until shutdown).
    IResourceFactory* mpWindowTextures = nullptr;
};
