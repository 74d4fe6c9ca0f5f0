#pragma once
// cBakedTextureSet: the editor's live skins of the creature being edited: one main skin over the
// body and its limbs, one skin of the separate pieces (shown parts with flag bit 7) and one skin
// per detached limb (a root with flag bits 10 and 11), each a cOVEditorSkinPart in the editor's
// model world. Update rebuilds what changed after edits; the material and edge widths travel
// to every skin. The per-limb pairs and the piece list hold a reference on their parts, so a
// part that goes away is never mistaken for a new one at its address.

#include "editor/model/EditorAllocation.h"
#include "editor/parts/IPartSkins.h"
#include "graphics/core/maths/Transform.h"

#include <cstdint>
#include <string>
#include <utility>

class cEditorModel;
namespace Bake {
enum class ePaintFill; // bake/RequestPaints.h
}
class cOVEditorSkinPart;
class cTexture;
class cTextureManager;
struct cPaintBakeJob;
struct ModelHeader;
class IEditorModelWorld;

inline constexpr uint32_t kSkinMeshGroup = 0xEFEB80ECu;
inline constexpr uint32_t kPiecesSkinMesh = 0x0FEB8102u;
inline constexpr uint32_t kMainSkinMesh = 0xCFF37532u;
inline constexpr uint32_t kLimbSkinMeshBase = 0x8FFDF898u;
// The materials of the pieces skin by its two modes.
inline constexpr uint32_t kPiecesMaterialNone = 0xCA9BB36Fu;
inline constexpr uint32_t kPiecesMaterialFirst = 0x154A1133u;
inline constexpr uint32_t kPiecesMaterialSecond = 0x5097CFD3u;
inline constexpr uint32_t kPiecesMaterialBoth = 0xC276B918u;
// The type and group of the baked textures' key.
inline constexpr uint32_t kBakedTextureType = 0x2F4E681Cu;
inline constexpr uint32_t kBakedTextureGroup = 0x40602900u;
// Application properties the bake reads.
inline constexpr uint32_t kBakeKeepPlaceholders = 0x42D842C9u;
inline constexpr uint32_t kBakePropertyOptions = 0x2853E342u;
inline constexpr uint32_t kBakeTextureSize = 0xB8864EACu;
inline constexpr uint32_t kBakeValue = 0x02D89C89u;
inline constexpr uint32_t kBakeDetailOption = 0xDA9BC8A9u;
// The key of the specular texture a dump makes.
inline constexpr uint32_t kSpecularDumpInstance = 0x5E097C66u;
inline constexpr uint32_t kSpecularDumpGroup = 0x40622100u;

// The paint settings of a model's paint request: its model type, the flora and option bytes, the texture size
// and value from the App, the model's three skin colours, effects and seeds (effects still 0
// taken from its type list's defaults by the fill rule), and the kind's fourth effect. The live
// set's own bake fills each zero effect from the list's value at the same index; a creature
// job's paint request fills them in order.
void FillPaintBakeSettings(cPaintBakeJob& request, const cEditorModel& model, uint32_t kindLetter,
                           Bake::ePaintFill fill);
// The painted results (specular exponent, phong, gloss) into the bake parameters (shader data
// 528) of every bake material of the request's skin, the mode following the model kind. The
// materials get the model's whole header (header, when given; else a default one) with its
// type set to kind, as every bake-material call does: an installed parameter update reads more
// of it than its kind.
void WritePaintResults(const cPaintBakeJob& request, uint32_t kind, const ModelHeader* header = nullptr);

class cBakedTextureSet final : public IPartSkins, public cEditorAllocated
{
public:
    cBakedTextureSet();
    cBakedTextureSet(const cBakedTextureSet&) = delete;
    cBakedTextureSet& operator=(const cBakedTextureSet&) = delete;

    int32_t AddRef();
    int32_t Release();

    // Binds the set, takes a fresh texture key, makes the placeholder textures in the model's
    // colour, registers the pieces and main skins under their mesh keys and hands the main skin
    // the three textures.
    void SetUp(void* owner, cEditorModel* model, IEditorModelWorld* world);
    // Unbinds the set, unregisters both skins and drops every per-limb skin.
    void Reset();
    // Registers every skin of the set again as the generated model of its mesh key: another
    // set registered under the same fixed keys and has let them go.
    void ReclaimSkinModels();
    // Builds the skins for use (true), or stops; false when the state does not change.
    bool SetActive(bool active);
    bool IsActive() const { return mbActive; }
    // Rebuilds what changed; the pieces skin is shown and takes its material by the two modes.
    // Clears every part's change flag and the model's removed-part byte, then hands the bake
    // parameters on.
    void Update(bool forceMainSkin, uint8_t piecesMode, uint8_t piecesModeB);
    // While active with a bake job: the job's bake floats (second, first, third) and the model's
    // kind reach every bake material of the main skin, the bake mode following the kind.
    void UpdateBakeParams();

    // Starts a paint-and-bake job of the model's textures from the main skin (a running one is
    // cancelled first); false when the set is inactive or the bake queue refuses the job (the
    // queue says why; a missing queue is logged here).
    bool StartBake(cEditorModel* model);
    bool IsBakeRunning() const;
    cPaintBakeJob* GetBakeJob() const { return mpBakeJob; }

    // Remakes the placeholder textures in the model's colour under the texture key, without
    // keeping them.
    void RefreshPlaceholders();
    // The three baked textures (each gains a use; the old ones give theirs back).
    void SetTextures(cTexture* diffuse, cTexture* normal, cTexture* specular);
    // Writes folder/name_00_diffuse.tga (numbered) or folder/name__diffuse.tga, then the normal
    // texture, then the specular one: an 8-bit alpha texture (kSpecularDumpInstance,
    // kSpecularDumpGroup) the texture manager makes in the normal texture's size and fills with
    // its alpha channel (skipped without a manager or when the normal texture is not 32-bit
    // ARGB). Each file is written beside its final name and renamed into place. True when every
    // file written succeeded.
    bool DumpTextures(const std::u16string& folder, const std::u16string& name, bool numbered);
    // The texture manager the dumps use (null: the graphics system's).
    void SetDumpTextureManager(cTextureManager* textures) { mpDumpTextures = textures; }

    // A new skin of the part and its attached limb parts under (meshInstanceId, the skin mesh
    // group), not kept by the set: one reference for the caller; null without a part.
    cOVEditorSkinPart* MakePartSkin(cEditorRigblock* part, uint32_t meshInstanceId);

    // 0 the pieces skin, 1 the main skin, else null.
    cOVEditorSkinPart* GetSkin(int32_t which) const;
    void SetMaterial(uint32_t material);
    // The main and per-limb skins get (a, b), the pieces skin (b, b).
    void SetEdgeWidths(float a, float b);

    // IPartSkins: the first per-limb skin holding the part takes the material.
    void SetMaterialForPart(cEditorRigblock* part, uint32_t material) override;
    // 0 or 1: that skin's ray test; 2: every per-limb skin holding a part, the nearest hit kept.
    bool PickSkins(int32_t kind, const float start[3], const float direction[3], float hit[3], float normal[3],
                   float& distance) override;
    // 0 or 1: that skin's part at the point; 2: the first per-limb skin that names one.
    cEditorRigblock* FindPartInSkins(int32_t kind, const float point[3]) override;

    struct LimbSkin
    {
        cEditorRigblock* mPart = nullptr; // one reference; null: the pair is free
        cOVEditorSkinPart* mSkin = nullptr; // one reference
    };
    const tEditorVector<LimbSkin>& GetLimbSkins() const { return mPartSkins; }
    const tEditorVector<cEditorRigblock*>& GetPieceParts() const { return mPieceParts; }

    void* mpOwner = nullptr;
    cEditorModel* mpModel = nullptr;
    IEditorModelWorld* mpModelWorld = nullptr;
    uint32_t mMaterialId = 0xCA9BB36Fu;
    float mPieceEdgeWidth = 0.028f;
    float mEdgeWidthA = 0.05f;
    float mEdgeWidthB = 0.028f;
    uint32_t mTextureKey[3] = {0, 0, 0};

private:
    void StopJob();
    ~cBakedTextureSet();
    void UpdatePieces(uint8_t piecesMode, uint8_t piecesModeB);
    void ClearPieces();
    void SetPartOfPair(LimbSkin& pair, cEditorRigblock* part);

    int32_t mRefCount = 0;
    cOVEditorSkinPart* mpPiecesSkin = nullptr;
    cOVEditorSkinPart* mpMainSkin = nullptr;
    tEditorVector<Transform> mPieceTransforms;
    tEditorVector<cEditorRigblock*> mPieceParts; // one reference each
    tEditorVector<LimbSkin> mPartSkins;
    cPaintBakeJob* mpBakeJob = nullptr; // one reference
    cTexture* mpDiffuse = nullptr;      // one use each
    cTexture* mpNormal = nullptr;
    cTexture* mpSpecular = nullptr;
    bool mbActive = false;
    cTextureManager* mpDumpTextures = nullptr;
};
