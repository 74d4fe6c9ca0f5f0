#pragma once
// cEditorResourceStore: the save services' databases, record caches, key names and type names
// on the program's resource manager, App databases and property manager, the writers of the
// model record, the skin record, the creation's metadata and the thumbnails, and fresh model
// keys; and the mode's two baked texture sets: the live one of the edited model and the fresh
// one a save makes of its copy. Exports, sharing, renderer and screen keep the answers of absent
// neighbours; an owner that has them derives from this store.

#include "editor/mode/IEditorSaveServices.h"

#include "Core/AxlKernel/time/RandomLCG.h"

#include <vector>

class cBakedTextureSet;
class cExportPartMeshes;
class cMeshData;

class cEditorResourceStore : public IEditorSaveServices
{
public:
    cEditorResourceStore() = default;
    cEditorResourceStore(const cEditorResourceStore&) = delete;
    cEditorResourceStore& operator=(const cEditorResourceStore&) = delete;

    // The save's bake requests go to the editor's block-data manager (false without one, or
    // when it refused the request).
    bool QueueBake(const Zo::ResourceKey& key, const EditorBakeRequest& request) override;

    // Whether the key passes the filter: fields of -1 match anything, and the group is compared
    // under the mask word.
    static bool Matches(const EditorKeyFilter& filter, const Zo::ResourceKey& key);

    IDatabase* DatabaseForGroup(uint32_t group) override;
    // The database holding the key, or the record it is stored under (the type's aliases).
    IDatabase* FindDatabase(const Zo::ResourceKey& key) override;
    bool IsRegisteredDatabase(IDatabase* database) override;
    std::u16string GetFolder(IDatabase* database) override;
    void PurgeCaches(const EditorKeyFilter& filter) override;
    void FindKeys(const EditorKeyFilter& filter, std::vector<Zo::ResourceKey>& out) override;
    // A key the database does not hold as it stands is deleted as the key it is stored under
    // (a model kind's record under the binary model type).
    bool DeleteRecord(IDatabase* database, const Zo::ResourceKey& key) override;
    void DropPropertyList(const Zo::ResourceKey& key) override;
    void DropCachedRecord(const Zo::ResourceKey& key) override;
    void SetFileName(const Zo::ResourceKey& key, const std::u16string& name) override;
    std::u16string GetTypeName(uint32_t type) override;
    // Through the property manager's lists.
    bool ReadKeyProperty(const Zo::ResourceKey& list, uint32_t property, Zo::ResourceKey& out) override;
    // A fresh list written through the resource manager (the property lists' factory).
    bool WriteKeyValueList(const Zo::ResourceKey& list, uint32_t keysProperty, const std::vector<Zo::ResourceKey>& keys,
                           uint32_t valuesProperty, const std::vector<float>& values, IDatabase* database) override;
    void FlushDatabases() override;
    // The snapshot's model data record, written under the key (the binary model type for a
    // save) through the model file factory, then offered to the record caches; false when the
    // snapshot holds no record, there is no database, or either step fails.
    bool WriteModelRecord(const cEditorModelSnapshot& model, const Zo::ResourceKey& key, IDatabase* database) override;
    // A new creation's asset metadata record (or, to update, the stored one with the new texts)
    // written under its key and offered to the caches; false as for the model record.
    bool WriteMetadata(const EditorCreationMetadata& metadata, IDatabase* database) override;
    // The skin record built from the snapshot's model data record (its parts set up, centred
    // and reduced to part records), written under the key and offered to the caches; false when
    // the snapshot holds no record, there is no database, the build or either step fails.
    bool WriteSkinRecord(const cEditorModelSnapshot& model, const Zo::ResourceKey& key, IDatabase* database) override;
    bool ReadMetadata(const Zo::ResourceKey& key, EditorCreationMetadata& out) override;
    // A key of the type in the group whose instance (not 0, not -1) no record the resource
    // manager knows uses in the group (compared as the save's old records are); false without
    // a resource manager or when 64 tries find none free.
    bool NewModelKey(uint32_t type, uint32_t group, Zo::ResourceKey& out) override;
    // The instances come from a generator seeded from the time-stamp counter at the first key;
    // a seed given here replaces that.
    void SeedKeys(uint32_t seed)
    {
        mKeySource.Seed(seed);
        mbKeysSeeded = true;
    }
    // The texture's pixels as a PNG record (opaque, 24-bit) under the key; false without pixels
    // or when the record cannot be written.
    bool WriteThumbnail(uint32_t texture, const Zo::ResourceKey& key, IDatabase* database) override;
    // The thumbnail library of the program (the editor host starts it), when there is one.
    bool HasThumbnailService() override;
    // The library's folder of pictures of the kind (a creation's own key type), or empty.
    std::u16string GetUserFolderForType(uint32_t type) override;
    // The creation (its model in the model file form of its kind, and its metadata record) in
    // the texture's picture, saved by the library into the kind's folder; logs the file.
    void ExportCreationCard(const cEditorModelSnapshot& model, const Zo::ResourceKey& key, uint32_t texture,
                            IDatabase* database) override;
    // The time-lapse atlas as an animated GIF in the Pictures folder, its last frame held.
    bool WriteGif(int32_t tileSize, const std::string& name, const std::vector<int32_t>& order, int32_t frameCount,
                  float frameDelay) override;
    // The time-lapse atlas's pixels as ReadTexturePixels gives them; false without the atlas.
    virtual bool ReadAtlasPixels(uint32_t& width, uint32_t& height, std::vector<uint8_t>& pixels)
    {
        (void)width, (void)height, (void)pixels;
        return false;
    }
    // The pixels of a thumbnail's render texture: width by height, blue, green, red and alpha
    // bytes; false while the texture has none (without a renderer: always).
    virtual bool ReadTexturePixels(uint32_t texture, uint32_t& width, uint32_t& height, std::vector<uint8_t>& pixels)
    {
        (void)texture, (void)width, (void)height, (void)pixels;
        return false;
    }

    // ---- the baked texture sets
    cBakedTextureSet* GetBakeSet(EditorBakeSet set) const { return mpBakeSets[Index(set)]; }
    bool HasBakeSet(EditorBakeSet set) override { return GetBakeSet(set) != nullptr; }
    IPartSkins* GetPartSkins(EditorBakeSet set) override;
    // A new set; one made before is reset and let go first.
    void MakeLiveBakeSet() override { MakeBakeSet(EditorBakeSet::kLive); }
    void MakePendingBakeSet() override { MakeBakeSet(EditorBakeSet::kPending); }
    void ResetBakeSet(EditorBakeSet set) override;
    void ReleaseLiveBakeSet() override { ReleaseBakeSet(EditorBakeSet::kLive); }
    void ReleasePendingBakeSet() override { ReleaseBakeSet(EditorBakeSet::kPending); }
    // Binds the set to the model and the world with the default skin material.
    void StartBake(EditorBakeSet set, cEditorModel* model, IEditorModelWorld* world) override;
    // The main and per-limb skins' edge widths (first, second), the pieces skin's (second).
    void SetBakeParameters(EditorBakeSet set, float first, float second) override;
    // Complete: the set's skins are built and it is live.
    bool IsComplete(EditorBakeSet set) override;
    void SetComplete(EditorBakeSet set, bool complete) override;
    bool IsBaking(EditorBakeSet set) override;
    bool HasLastBakeFinished(EditorBakeSet set) override;
    // A new paint-and-bake job of the model (a running one cancelled first); false when none
    // started: no such set, the set is not complete, or the bake queue refused the job.
    bool BakeModel(EditorBakeSet set, cEditorModel* model) override;
    // The running job's bake floats reach the main skin's materials.
    void ApplyBakeResult(EditorBakeSet set) override;
    void CancelBake(EditorBakeSet set) override;
    void InvalidateBakeSet(EditorBakeSet set) override;
    // The skin result: the main skin's part records; consistent when its mesh exists with one
    // weight record per mesh position.
    bool HasSkinResult(EditorBakeSet set) override;
    bool IsSkinResultConsistent(EditorBakeSet set) override;
    Skinner::cCreatureSkin* GetSkinResult(EditorBakeSet set) override;
    // The three textures as folder/name_00_diffuse.tga and its two neighbours.
    bool WriteTextures(EditorBakeSet set, const std::u16string& folder, const std::u16string& name) override;
    // The XML model export into folder/file.xsf, .xmf (and .blocks): of the live set's creature
    // skin when withSkin and it holds a consistent result, else of the model's parts as boxes;
    // logs the skeleton file's name.
    bool ExportXsf(cEditorModel* model, bool withSkin, const std::u16string& folder, const std::u16string& file) override;
    // The COLLADA export into folder/file.dae with its materials' images: of the live set's
    // creature skin when withSkin and it holds a consistent result, else of the model's parts
    // (each a joint); logs the document's name.
    bool ExportCollada(cEditorModel* model, bool withSkin, const std::u16string& folder,
                       const std::u16string& file) override;
    // The baked creature export: one-bone skeleton, the baked model as one submesh and the
    // three baked maps as TGA files.
    bool ExportBakedTextures(cEditorModel* model, const std::u16string& folder, const std::u16string& file,
                             const Zo::ResourceKey& key) override;
    // Rebuilds every skin (the main one forced) and runs the skinner's three build steps on the
    // main skin.
    void RebuildSkin(EditorBakeSet set) override;
    void UpdateBakeSet(EditorBakeSet set, uint8_t highlightB, uint8_t highlightA) override;

protected:
    ~cEditorResourceStore();

private:
    static size_t Index(EditorBakeSet set) { return set == EditorBakeSet::kLive ? 0 : 1; }
    void MakeBakeSet(EditorBakeSet set);
    void ReleaseBakeSet(EditorBakeSet set);
    // The first mesh of each part record of the live set's skin (null for a part without one).
    std::vector<const cMeshData*> RecordMeshes(cExportPartMeshes& meshes);
    cBakedTextureSet* mpBakeSets[2] = {nullptr, nullptr}; // live, pending; one reference each

    Zo::StdC::RandomLCG mKeySource;
    bool mbKeysSeeded = false;
};
