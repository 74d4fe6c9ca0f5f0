#pragma once
// What the editor mode's saving, export and time-lapse need of their neighbours: the save
// databases and record caches of the resource manager, the record writers, the baked texture
// sets of the paint mode and of a save, the skin rebuild, the exchange-file exports and the bake
// queue, content sharing's keys and picture cards, the thumbnail renderer and the editor screen.
// Every operation has the answer of a neighbour that is absent (nothing done, false or empty), so
// an owner implements the part it brings. The mode holds the services without counting them.

#include "Core/AxlKernel/resources/ResourceKey.h"

#include <cstdint>
#include <string>
#include <vector>

class IDatabase;
class IEditorModelWorld;
class IPartSkins;
class cEditorModel;
class cEditorModelSnapshot;
namespace Skinner {
class cCreatureSkin;
}

// A key filter: -1 (0xFFFFFFFF) in a field matches anything; mMask is the group mask word.
struct EditorKeyFilter
{
    uint32_t mInstance = 0xFFFFFFFFu;
    uint32_t mType = 0xFFFFFFFFu;
    uint32_t mGroup = 0xFFFFFFFFu;
    uint32_t mMask = 0xFFFFFFFFu;
};

// The metadata of a stored creation.
struct EditorCreationMetadata
{
    Zo::ResourceKey mKey;
    std::u16string mName;
    std::u16string mDescription;
    std::u16string mTag;
    Zo::ResourceKey mParentKey;
    uint32_t mUserIdFlag = 0;
    // Set: the stored record of the key keeps everything but its name, description and tags.
    bool mbUpdateStored = false;
};

// A bake request of the block-data bake queue.
struct EditorBakeRequest
{
    uint32_t mRequestId = 0;
    uint16_t mFieldA = 0;
    uint16_t mFieldB = 0;
    uint32_t mWord = 0;
};

// A thumbnail render request as the mode fills it.
struct EditorThumbnailRequest
{
    int32_t mSize = 0;
    uint32_t mCameraSettings = 0;
    uint32_t mDoneMessage = 0;
    uint32_t mTexture = 0; // the render texture's instance
    float mCentre[3] = {0, 0, 0};
    float mFieldOfView = 0;
    std::vector<float> mPartBoxes; // six floats a part
    int32_t mLightingKind = 6;
    float mVector[2] = {0, 0};
    float mFloats[3] = {0, 0, 0};
    // The render layers the viewer draws and leaves out.
    std::vector<uint32_t> mIncludeLayers;
    std::vector<uint32_t> mExcludeLayers;
    // The same layers as bits of the model manager's layer table (ids without a bit left out).
    uint64_t mIncludeMask = 0;
    uint64_t mExcludeMask = 0;
};

// One face group of a mesh of a model's geometry: its two counters.
struct EditorFaceGroupCounts
{
    uint32_t mFirst = 0;
    uint32_t mSecond = 0;
};

// The two baked texture sets of the mode.
enum class EditorBakeSet : int32_t
{
    kLive,
    kPending,
};

class IEditorSaveServices
{
public:
    // ---- databases and caches
    virtual IDatabase* DatabaseForGroup(uint32_t group) { (void)group; return nullptr; }
    virtual IDatabase* FindDatabase(const Zo::ResourceKey& key) { (void)key; return nullptr; }
    virtual bool IsRegisteredDatabase(IDatabase* database) { (void)database; return false; }
    virtual std::u16string GetFolder(IDatabase* database) { (void)database; return {}; }
    virtual void PurgeCaches(const EditorKeyFilter& filter) { (void)filter; }
    virtual void FindKeys(const EditorKeyFilter& filter, std::vector<Zo::ResourceKey>& out) { (void)filter, (void)out; }
    virtual bool DeleteRecord(IDatabase* database, const Zo::ResourceKey& key)
    {
        (void)database, (void)key;
        return false;
    }
    virtual void DropPropertyList(const Zo::ResourceKey& key) { (void)key; }
    virtual void DropCachedRecord(const Zo::ResourceKey& key) { (void)key; }
    virtual void SetFileName(const Zo::ResourceKey& key, const std::u16string& name) { (void)key, (void)name; }
    virtual void FlushDatabases() {}
    // The name of a resource type ("bem", "png"); empty when it has none.
    virtual std::u16string GetTypeName(uint32_t type) { (void)type; return {}; }
    // The key property of the property list stored under the key; false without the list or
    // the property.
    virtual bool ReadKeyProperty(const Zo::ResourceKey& list, uint32_t property, Zo::ResourceKey& out)
    {
        (void)list, (void)property, (void)out;
        return false;
    }
    // The face groups of every mesh of the model's geometry; false when there is no geometry
    // of the key to read.
    virtual bool ReadGeometryFaceGroups(const Zo::ResourceKey& model,
                                        std::vector<std::vector<EditorFaceGroupCounts>>& out)
    {
        (void)model, (void)out;
        return false;
    }
    // A property list under the key holding the keys as a key array and the values as a float
    // array, written into the database; false when nothing was written.
    virtual bool WriteKeyValueList(const Zo::ResourceKey& list, uint32_t keysProperty,
                                   const std::vector<Zo::ResourceKey>& keys, uint32_t valuesProperty,
                                   const std::vector<float>& values, IDatabase* database)
    {
        (void)list, (void)keysProperty, (void)keys, (void)valuesProperty, (void)values, (void)database;
        return false;
    }

    // ---- record writers (each writes into the database and offers the record to the caches)
    virtual bool WriteModelRecord(const cEditorModelSnapshot& model, const Zo::ResourceKey& key, IDatabase* database)
    {
        (void)model, (void)key, (void)database;
        return false;
    }
    // The skin record built from the model resource.
    virtual bool WriteSkinRecord(const cEditorModelSnapshot& model, const Zo::ResourceKey& key, IDatabase* database)
    {
        (void)model, (void)key, (void)database;
        return false;
    }
    virtual bool WriteMetadata(const EditorCreationMetadata& metadata, IDatabase* database)
    {
        (void)metadata, (void)database;
        return false;
    }
    // The stored metadata of a key; false when there is none.
    virtual bool ReadMetadata(const Zo::ResourceKey& key, EditorCreationMetadata& out)
    {
        (void)key, (void)out;
        return false;
    }
    // The pixels of a thumbnail texture as a PNG record; false without pixels or on failure.
    virtual bool WriteThumbnail(uint32_t texture, const Zo::ResourceKey& key, IDatabase* database)
    {
        (void)texture, (void)key, (void)database;
        return false;
    }

    // ---- baked texture sets
    virtual bool HasBakeSet(EditorBakeSet set) { (void)set; return false; }
    // The set's skins as placing and picking cast rays against them (not counted), or null.
    virtual IPartSkins* GetPartSkins(EditorBakeSet set)
    {
        (void)set;
        return nullptr;
    }
    virtual void MakeLiveBakeSet() {}
    virtual void MakePendingBakeSet() {}
    // Stops the set's work and unbinds it from its model.
    virtual void ResetBakeSet(EditorBakeSet set) { (void)set; }
    // Reset and release the set.
    virtual void ReleaseLiveBakeSet() {}
    virtual void ReleasePendingBakeSet() {}
    // Binds the set to the model, its skins living in the world.
    virtual void StartBake(EditorBakeSet set, cEditorModel* model, IEditorModelWorld* world)
    {
        (void)set, (void)model, (void)world;
    }
    virtual void SetBakeParameters(EditorBakeSet set, float first, float second)
    {
        (void)set, (void)first, (void)second;
    }
    virtual bool IsComplete(EditorBakeSet set) { (void)set; return false; }
    virtual void SetComplete(EditorBakeSet set, bool complete) { (void)set, (void)complete; }
    virtual bool IsBaking(EditorBakeSet set) { (void)set; return false; }
    virtual bool HasLastBakeFinished(EditorBakeSet set) { (void)set; return false; }
    // Starts the set's paint of the model; false when it did not start.
    virtual bool BakeModel(EditorBakeSet set, cEditorModel* model) { (void)set, (void)model; return false; }
    virtual void ApplyBakeResult(EditorBakeSet set) { (void)set; }
    // Cancels the set's bake job through the paint system.
    virtual void CancelBake(EditorBakeSet set) { (void)set; }
    // Marks the set for a refresh from the model's colour (its placeholder textures are made again).
    virtual void InvalidateBakeSet(EditorBakeSet set) { (void)set; }
    // The set's second skin result, and whether it holds one vertex record per mesh vertex.
    virtual bool HasSkinResult(EditorBakeSet set) { (void)set; return false; }
    virtual bool IsSkinResultConsistent(EditorBakeSet set) { (void)set; return false; }
    // That skin result itself (null without one).
    virtual Skinner::cCreatureSkin* GetSkinResult(EditorBakeSet set) { (void)set; return nullptr; }
    virtual bool WriteTextures(EditorBakeSet set, const std::u16string& folder, const std::u16string& name)
    {
        (void)set, (void)folder, (void)name;
        return false;
    }
    // Rebuilds the set and runs the three skin rebuild steps on its result.
    virtual void RebuildSkin(EditorBakeSet set) { (void)set; }
    // The frame's rebuild of what changed in the set's skins (the main skin once its build is
    // overdue), with the highlight flags B and A as the pieces skin's two modes.
    virtual void UpdateBakeSet(EditorBakeSet set, uint8_t highlightB, uint8_t highlightA)
    {
        (void)set, (void)highlightB, (void)highlightA;
    }

    // ---- exports and the bake queue
    // Moves the model's parts by its centring offset.
    virtual void CentreParts(cEditorModel* model) { (void)model; }
    // The exports write into the folder under the file name (already safe for a path).
    virtual bool ExportXsf(cEditorModel* model, bool withSkin, const std::u16string& folder, const std::u16string& file)
    {
        (void)model, (void)withSkin, (void)folder, (void)file;
        return false;
    }
    virtual bool ExportCollada(cEditorModel* model, bool withSkin, const std::u16string& folder,
                               const std::u16string& file)
    {
        (void)model, (void)withSkin, (void)folder, (void)file;
        return false;
    }
    virtual bool ExportBakedTextures(cEditorModel* model, const std::u16string& folder, const std::u16string& file,
                                     const Zo::ResourceKey& key)
    {
        (void)model, (void)folder, (void)file, (void)key;
        return false;
    }
    virtual bool QueueBake(const Zo::ResourceKey& key, const EditorBakeRequest& request)
    {
        (void)key, (void)request;
        return false;
    }

    // ---- content sharing
    // A fresh key of the kind in the group; false when the service is missing.
    virtual bool NewModelKey(uint32_t type, uint32_t group, Zo::ResourceKey& out)
    {
        (void)type, (void)group, (void)out;
        return false;
    }
    virtual bool HasThumbnailService() { return false; }
    virtual void ForgetKey(const Zo::ResourceKey& key) { (void)key; }
    virtual void RefreshEntry(const Zo::ResourceKey& key) { (void)key; }
    // The saved creation (its model under key, the creation's own key) as a picture carrying it,
    // made from the texture's pixels, in its kind's folder of the thumbnail library.
    virtual void ExportCreationCard(const cEditorModelSnapshot& model, const Zo::ResourceKey& key, uint32_t texture,
                                    IDatabase* database)
    {
        (void)model, (void)key, (void)texture, (void)database;
    }
    virtual std::u16string GetUserFolderForType(uint32_t type) { (void)type; return {}; }

    // ---- thumbnails and the time-lapse atlas
    // Queues a request; false when no renderer takes it.
    virtual bool QueueThumbnail(const EditorThumbnailRequest& request) { (void)request; return false; }
    // Frames the part boxes in the atlas and renders the viewer into the tile; false when the
    // render was not queued (no completion message follows then).
    virtual bool RenderGifTile(const std::vector<float>& partBoxes, const float centre[3], float distance,
                               uint32_t tile, const std::vector<uint32_t>& layers, uint32_t doneMessage)
    {
        (void)partBoxes, (void)centre, (void)distance, (void)tile, (void)layers, (void)doneMessage;
        return false;
    }
    // Writes the atlas as an animated GIF (order: the tile order, or empty for atlas order).
    virtual bool WriteGif(int32_t tileSize, const std::string& name, const std::vector<int32_t>& order,
                          int32_t frameCount, float frameDelay)
    {
        (void)tileSize, (void)name, (void)order, (void)frameCount, (void)frameDelay;
        return false;
    }
    // Creates the render texture (instance, group) of a thumbnail of the size.
    virtual bool CreateRenderTexture(uint32_t instance, uint32_t group, int32_t size)
    {
        (void)instance, (void)group, (void)size;
        return false;
    }
    virtual void ReleaseRenderTexture(uint32_t instance) { (void)instance; }

    // ---- the editor screen and its hints
    virtual bool HasScreen() { return false; }
    virtual bool IsScreenEnabled() { return true; }
    virtual void SetScreenEnabled(bool on) { (void)on; }
    virtual void ShowStatus(const std::u16string& text) { (void)text; }
    virtual void OpenExportDialog() {}
    virtual void SetUndoButton(bool enabled) { (void)enabled; }
    virtual void SetRedoButton(bool enabled) { (void)enabled; }
    // The name panel's tag text (empty without the panel).
    virtual std::u16string GetTagText() { return {}; }
    virtual void SetTagText(const std::u16string& text) { (void)text; }
    // The name panel's model name text (nothing without the panel).
    virtual void SetNameText(const std::u16string& text) { (void)text; }
    // The callout manager: whether there is one, and the first-use callout of a usage category
    // shown in place of the callout shown now (false when there is no such callout).
    virtual bool HasCalloutManager() { return false; }
    virtual bool ShowFirstUseCallout(int32_t category) { (void)category; return false; }
    // The hint manager's refresh.
    virtual void RefreshHints(int32_t a, int32_t b) { (void)a, (void)b; }
    // The hint manager's state (0 to 2 follow the screen), and dismissing the shown hint.
    virtual int32_t GetHintState() { return 3; }
    virtual void SetHintState(int32_t state) { (void)state; }
    virtual void DismissHint() {}
    virtual void PlayEditorEffect(uint32_t effect) { (void)effect; }
    // Asks the renderer for another frame.
    virtual void RequestFrame() {}

protected:
    ~IEditorSaveServices() = default;
};
