/*
 * Keeps the editor's skins in step with the model and starts the paint job that bakes their
 * textures. SetUp binds model and world, makes the texture key and placeholder textures and
 * registers the two fixed skins; SetActive(true) then builds them, and StartBake works only while
 * the set is active. Update sorts the shown parts into pieces, main skin and detached limbs,
 * rebuilds where something changed and passes the job's results to the bake materials. Skins,
 * parts, textures and the job are all counted, so each pointer swap here pairs a gain with a
 * release. Reset undoes the binding, and the destructor gives back what is still held.
 */
#include "editor/parts/BakedTextureSet.h"

#include "editor/model/EditorModel.h"
#include "editor/model/EditorSkinPart.h"
#include "editor/parts/BakeMaterialSetup.h"
#include "editor/parts/EditorRigblock.h"
#include "editor/parts/RigblockCollections.h"

#include "app/kernel/AppLog.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/DirectPropertyList.h"
#include "app/kernel/IPropertyManager.h"
#include "app/kernel/PropertyList.h"
#include "app/kernel/assets/AssetLookups.h"
#include "bake/BakeRequest.h"
#include "bake/IBlockDataManager.h"
#include "bake/RequestPaints.h"
#include "editor/model/EditorSingletons.h"
#include "editor/model/ModelDataConversion.h"
#include "editor/model/files/ModelKinds.h"
#include "skinner/SkinnerInterface.h"

#include "Core/AxlKernel/text/TextEncoding.h"
#include "app/resources/ResourceKeyGenerator.h"
#include "editor/parts/bake/BakedTextureRequest.h"
#include "graphics/core/system/RasterDump.h"
#include "graphics/core/system/services/GraphicsSystem.h"
#include "graphics/core/textures/Texture.h"
#include "graphics/core/textures/TextureManager.h"
#include "graphics/core/textures/TextureUtilities.h"
#include "platform/src/graphics/core/device/target/dx9/Raster.h"

#include <cstddef>
#include <cstdio>
#include <vector>

#include <algorithm>

#include <cstring>

namespace {

// The skin comes back with one reference, which the caller must release.
cOVEditorSkinPart* NewSkin()
{
    auto* skin = new cOVEditorSkinPart;
    skin->AddRef();
    return skin;
}

// Compares exactly, with no tolerance, so the smallest movement counts as a change. Position and
// rotation are compared as bytes, which makes 0.0 and -0.0 different there.
bool SameTransform(const Transform& stored, const cEditorRigblock* part)
{
    return stored.mScale == part->mScale && std::memcmp(stored.mPosition, part->mPosition, sizeof stored.mPosition) == 0 &&
           std::memcmp(stored.mRotation.m, part->mOrientation.m, sizeof stored.mRotation.m) == 0;
}

uint32_t PiecesMaterial(uint8_t piecesMode, uint8_t piecesModeB)
{
    if (piecesMode && piecesModeB)
        return kPiecesMaterialBoth;
    if (piecesMode)
        return kPiecesMaterialFirst;
    if (piecesModeB)
        return kPiecesMaterialSecond;
    return kPiecesMaterialNone;
}

constexpr uint32_t kFormatA8R8G8B8 = 21;
constexpr uint32_t kFormatA8 = 28;

// The new use is taken before the old one is dropped, so assigning the texture a slot already
// holds cannot let its count reach zero in between. Null empties the slot.
void AssignTexture(cTexture*& slot, cTexture* texture)
{
    if (texture)
        texture->AddUse();
    if (slot)
        slot->DropUse();
    slot = texture;
}

std::string DumpPath(const std::u16string& folder, const std::u16string& name, bool numbered, const char* kind)
{
    return ConvertToString8FromString16(folder) + "/" + ConvertToString8FromString16(name) + (numbered ? "_00_" : "__") +
           kind + ".tga";
}

// Writes through a file beside the final name, renamed into place once whole.
template <class Write>
bool WriteInPlace(const std::string& path, Write write)
{
    // The final name is touched only by the rename, so a write that fails halfway leaves an
    // earlier file there as it was. Both failure paths remove the partial file.
    const std::string temporary = path + ".part";
    if (!write(temporary.c_str())) {
        std::remove(temporary.c_str());
        return false;
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

} // namespace

cBakedTextureSet::cBakedTextureSet() : mpPiecesSkin(NewSkin()), mpMainSkin(NewSkin())
{
    mpPiecesSkin->mbInflate = true;
}

cBakedTextureSet::~cBakedTextureSet()
{
    // The job was given the main skin, so it is stopped before the skins are released.
    StopJob();
    SetTextures(nullptr, nullptr, nullptr);
    ClearPieces();
    for (LimbSkin& pair : mPartSkins) {
        SetPartOfPair(pair, nullptr);
        pair.mSkin->Release();
    }
    mpPiecesSkin->Release();
    mpMainSkin->Release();
}

int32_t cBakedTextureSet::AddRef()
{
    return ++mRefCount;
}

// The count starts at 0, so the first holder has to call AddRef. Releasing at 1 deletes the set
// and returns 0; releasing at 2 returns 1. The object must not be used after a 0.
int32_t cBakedTextureSet::Release()
{
    if (mRefCount <= 1) {
        delete this;
        return 0;
    }
    return --mRefCount;
}

void cBakedTextureSet::SetUp(void* owner, cEditorModel* model, IEditorModelWorld* world)
{
    mpOwner = owner;
    mpModel = model;
    mpModelWorld = world;
    if (auto* keys = static_cast<ResourceKeyGenerator*>(GetResourceKeyGenerator())) {
        Zo::ResourceKey key;
        // The group is passed byte by byte, second highest byte first: 0x40602900 goes in as 0x60,
        // 0x40, 0x29, 0x00. Without a key generator the earlier key stays in use.
        keys->MakeKeyInGroup(key, kBakedTextureType, uint8_t(kBakedTextureGroup >> 16), uint8_t(kBakedTextureGroup >> 24),
                             uint8_t(kBakedTextureGroup >> 8), uint8_t(kBakedTextureGroup));
        mTextureKey[0] = key.mInstance;
        mTextureKey[1] = key.mType;
        mTextureKey[2] = key.mGroup;
    }
    SetTextures(nullptr, nullptr, nullptr);
    cTexture* made[3] = {nullptr, nullptr, nullptr};
    const ModelColor colour = model ? model->GetEffectiveColor() : ModelColor{};
    const float tint[3] = {colour.r, colour.g, colour.b};
    RequestBakedTextures(mTextureKey[0], mTextureKey[2], made[0], made[1], made[2], tint);
    // The set takes its uses here, and the main skin is given these three members further down, so
    // this has to come before SetSkinTextures.
    SetTextures(made[0], made[1], made[2]);
    mpPiecesSkin->RegisterSkin(kPiecesSkinMesh, kSkinMeshGroup, true);
    mpMainSkin->RegisterSkin(kMainSkinMesh, kSkinMeshGroup, true);
    mpMainSkin->SetSkinTextures(mpDiffuse, mpNormal, mpSpecular);
}

void cBakedTextureSet::Reset()
{
    // Deactivating comes first, so that a running job is stopped before the skins it works from
    // are unregistered. The two fixed skins, the textures and the texture key stay with the set.
    SetActive(false);
    mpModel = nullptr;
    mpModelWorld = nullptr;
    mpPiecesSkin->UnregisterSkin();
    mpMainSkin->UnregisterSkin();
    while (!mPartSkins.empty()) {
        LimbSkin& pair = mPartSkins.back();
        pair.mSkin->UnregisterSkin();
        SetPartOfPair(pair, nullptr);
        pair.mSkin->Release();
        mPartSkins.pop_back();
    }
    ClearPieces();
}

void cBakedTextureSet::ReclaimSkinModels()
{
    mpPiecesSkin->ReclaimSkinModel();
    mpMainSkin->ReclaimSkinModel();
    for (LimbSkin& pair : mPartSkins)
        pair.mSkin->ReclaimSkinModel();
}

bool cBakedTextureSet::SetActive(bool active)
{
    if (active == mbActive)
        return false;
    if (active) {
        // mbActive is still false during this call, so the UpdateBakeParams at the end of Update
        // does nothing yet. The forced build is followed at once by the main skin's three skinner
        // steps, in order, and then its part objects are collected.
        Update(true, 0, 0);
        mpMainSkin->RunSkinnerStepA();
        mpMainSkin->RunSkinnerStepB();
        mpMainSkin->RunSkinnerStepC();
        mpMainSkin->CollectPartObjects(mpModelWorld);
        if (IPaintSystem* paint = PaintSystemSlot())
            paint->DropResult();
    } else {
        StopJob();
        if (IPaintSystem* paint = PaintSystemSlot())
            paint->DropResult();
    }
    mbActive = active;
    return true;
}

// A running job is cancelled through the paint system, or by its own flag when there is none; a
// finished one is only released. Clearing the pointer makes a second call harmless and
// IsBakeRunning false.
void cBakedTextureSet::StopJob()
{
    if (!mpBakeJob)
        return;
    if (mpBakeJob->IsRunning()) {
        if (IPaintSystem* paint = PaintSystemSlot())
            paint->CancelJob(mpBakeJob);
        else
            mpBakeJob->mbCancelled = true;
    }
    mpBakeJob->Release();
    mpBakeJob = nullptr;
}

bool cBakedTextureSet::IsBakeRunning() const
{
    return mpBakeJob && mpBakeJob->IsRunning();
}

void FillPaintBakeSettings(cPaintBakeJob& request, const cEditorModel& model, uint32_t kindLetter,
                           Bake::ePaintFill fill)
{
    cPaintBakeJob* job = &request;
    cDirectPropertyList& app = AppPropertyList();
    const uint32_t kind = model.mKey.mType;
    job->mModelType = model.mModelType;
    // Two different types are at work: the kind from the model's key decides the options here,
    // while mModelType goes to the job and selects the type list below.
    job->mbNotFlora = kind != ModelKind::kFlora && kindLetter != 'k';
    const bool propertyOptions = kind == ModelKind::kCell ? false : app.GetBool(kBakePropertyOptions);
    job->mbPropertyOptionA = propertyOptions;
    job->mbPropertyOptionB = propertyOptions;
    // The size never falls below 64: a property of 16 gives 64, one of 512 stays 512.
    job->mTextureSize = std::max<uint32_t>(64, app.GetUInt32(kBakeTextureSize));
    if (app.HasProperty(kBakeValue))
        job->mValue = int32_t(app.GetUInt32(kBakeValue));
    // A missing property counts as on; only one that is present and false turns the option off.
    job->mbDetailOption = !app.HasProperty(kBakeDetailOption) || app.GetBool(kBakeDetailOption);
    uint32_t words[3] = {};
    for (int i = 0; i < 3; ++i) {
        const ModelColor colour = model.GetSkinColor(i);
        job->mColors[i][0] = colour.r;
        job->mColors[i][1] = colour.g;
        job->mColors[i][2] = colour.b;
        words[i] = model.GetSkinEffect(i);
        job->mEffectSeeds[i] = model.GetSkinEffectSeed(i);
    }
    const int32_t typeList = MapModelTypeId(model.mModelType);
    cPropertyList* list = nullptr;
    IPropertyManager* properties = GetPropertyManager();
    if (!properties || typeList == -1 ||
        !properties->GetPropertyList(uint32_t(typeList), kModelTypeConfigurationGroup, list))
        list = nullptr;
    const Bake::sRequestPaints paints = Bake::MakeRequestPaints(kindLetter, words, 3, list, fill);
    if (list)
        list->Release();
    // The job has four effect slots: the three skin effects in order, then the further one chosen
    // for the kind.
    std::copy(paints.mIds, paints.mIds + 3, job->mSkinEffects);
    job->mSkinEffects[3] = paints.mFurther;
}

bool cBakedTextureSet::StartBake(cEditorModel* model)
{
    if (!mbActive || !model)
        return false;
    // The old job goes before the new one is set up, so a refusal by the queue leaves the set with
    // no job at all rather than the earlier one.
    StopJob();
    cDirectPropertyList& app = AppPropertyList();
    if (!app.GetBool(kBakeKeepPlaceholders))
        RefreshPlaceholders();
    auto* job = new cPaintBakeJob;
    // This reference belongs to the set. It is given back if the queue refuses the job, otherwise
    // it moves into mpBakeJob and lasts until StopJob.
    job->AddRef();
    job->mpMainSkin = mpMainSkin;
    std::copy(mTextureKey, mTextureKey + 3, job->mTextureKey);
    FillPaintBakeSettings(*job, *model, Bake::KindLetterOfType(model->mKey.mType), Bake::ePaintFill::kSameIndex);
    IBlockDataManager* blocks = GetBlockDataManager();
    if (!blocks)
        AppLog("editor: the paint of the model's textures 0x%08x!0x%08x cannot start: no bake queue runs",
               mTextureKey[2], mTextureKey[0]);
    if (!blocks || !blocks->QueueBakeJob(job)) {
        job->Release();
        return false;
    }
    mpBakeJob = job;
    return true;
}

// The part and transform lists run in parallel by index, so they are emptied together.
void cBakedTextureSet::ClearPieces()
{
    for (cEditorRigblock* part : mPieceParts)
        part->Release();
    mPieceParts.clear();
    mPieceTransforms.clear();
}

// The new part gains its reference before the old one loses its own, which keeps a part alive when
// it is set again on the same pair. A null part marks the pair as free.
void cBakedTextureSet::SetPartOfPair(LimbSkin& pair, cEditorRigblock* part)
{
    if (part)
        part->AddRef();
    if (pair.mPart)
        pair.mPart->Release();
    pair.mPart = part;
}

void cBakedTextureSet::UpdatePieces(uint8_t piecesMode, uint8_t piecesModeB)
{
    if (!mpModel || !mpModelWorld)
        return;
    tEditorVector<cEditorRigblock*> pieces;
    for (cEditorRigblock* part : mpModel->GetRigblocks())
        if (part && part->IsShown() && part->HasFlag(cEditorRigblock::kFlagBody))
            pieces.push_back(part);
    // The pieces must match in number, order and transform. The same parts in another order, or a
    // single moved one, rebuild the whole skin; otherwise only visibility and material are set
    // below.
    bool unchanged = pieces.size() == mPieceParts.size();
    for (size_t i = 0; unchanged && i < pieces.size(); ++i)
        unchanged = pieces[i] == mPieceParts[i] && SameTransform(mPieceTransforms[i], pieces[i]);
    if (!unchanged) {
        ClearPieces();
        for (cEditorRigblock* part : pieces) {
            part->AddRef();
            mPieceParts.push_back(part);
            // The transform is kept as a copy, since the part itself changes under later edits and
            // the next call needs the old values to compare with.
            Transform transform;
            transform.SetPosition(part->mPosition);
            transform.SetScale(part->mScale);
            transform.SetRotation(part->mOrientation);
            mPieceTransforms.push_back(transform);
        }
        mpPiecesSkin->BuildFromParts(pieces, false);
        mpPiecesSkin->CreateSkinInstance(mpModelWorld);
    }
    mpPiecesSkin->SetSkinVisible(piecesMode != 0 || piecesModeB != 0);
    mpPiecesSkin->SetSkinMaterial(PiecesMaterial(piecesMode, piecesModeB));
}

void cBakedTextureSet::Update(bool forceMainSkin, uint8_t piecesMode, uint8_t piecesModeB)
{
    UpdatePieces(piecesMode, piecesModeB);
    if (!mpModel) {
        UpdateBakeParams();
        return;
    }
    tEditorVector<cEditorRigblock*> mainParts;
    tEditorVector<bool> used(mPartSkins.size(), false);
    bool rebuild = false;
    // A copy: building skins does not change the list, but a part's references may.
    const tEditorVector<cEditorRigblock*> parts = mpModel->GetRigblocks();
    for (cEditorRigblock* part : parts) {
        if (!part || !part->IsShown())
            continue;
        // Parts that pass this test, by themselves or through an ancestor, belong to the main skin
        // and never get a limb pair. One with its own-skin and changed flags both set forces the
        // main skin to be rebuilt.
        if (part->SelfOrAncestorHasFlags()) {
            mainParts.push_back(part);
            if (part->HasFlag(cEditorRigblock::kFlagOwnSkin) && part->HasFlag(cEditorRigblock::kFlagChanged))
                rebuild = true;
            continue;
        }
        // Only a root part with both the segment and the own-skin flag gets a limb skin of its
        // own; its attached parts are collected into that skin further down.
        if (part->GetParent() || !part->HasFlag(cEditorRigblock::kFlagSegment) ||
            !part->HasFlag(cEditorRigblock::kFlagOwnSkin))
            continue;
        // Both indices start at the list size, meaning none found. The pair that already holds the
        // part wins, then the last free pair, then a new one. With pairs A, free, B, free, part B
        // takes index 2, a new part C takes index 3, and a further new part D takes index 1.
        size_t index = mPartSkins.size();
        size_t lastFree = mPartSkins.size();
        for (size_t i = 0; i < mPartSkins.size(); ++i) {
            if (mPartSkins[i].mPart == part) {
                index = i;
                break;
            }
            if (!mPartSkins[i].mPart)
                lastFree = i;
        }
        if (index == mPartSkins.size())
            index = lastFree;
        if (index == mPartSkins.size()) {
            LimbSkin pair;
            pair.mSkin = NewSkin();
            pair.mSkin->SetSkinMaterial(mMaterialId);
            pair.mSkin->SetSkinFloats(mEdgeWidthA, mEdgeWidthB);
            // The mesh key follows the pair's place in the list: the third pair gets 0x8FFDF898 +
            // 2 = 0x8FFDF89A. A freed pair is reused with its key, not removed, so places do not
            // shift while the set is bound.
            pair.mSkin->RegisterSkin(kLimbSkinMeshBase + uint32_t(index), kSkinMeshGroup, true);
            pair.mSkin->CreateSkinInstance(mpModelWorld);
            pair.mSkin->SetSkinVisible(false);
            mPartSkins.push_back(pair);
            // The used list must grow with the pair list, because both are indexed by the same
            // number.
            used.push_back(false);
        }
        // The reference is taken only after a possible push_back, which may move the pairs in
        // memory.
        LimbSkin& pair = mPartSkins[index];
        if (pair.mPart != part) {
            SetPartOfPair(pair, part);
            pair.mSkin->SetSkinVisible(true);
        }
        used[index] = true;
        // The list begins with the root; the call adds its attached parts and reports whether any
        // of them changed.
        tEditorVector<cEditorRigblock*> limb{part};
        const bool changed = CollectVisibleFlag10And11Parts(part, limb);
        if (changed || pair.mSkin->IsSkinOverdue())
            pair.mSkin->BuildFromParts(limb, false);
    }
    if (rebuild)
        mpMainSkin->RestartSkinTimer();
    // The main skin is built when its timer has run out, a special part was removed, the caller
    // insists or a main part changed. The model's header goes to the skin again after each such
    // build.
    if (mpMainSkin->IsSkinOverdue() || mpModel->mbSpecialRigblockRemoved || forceMainSkin || rebuild) {
        mpMainSkin->BuildFromParts(mainParts, forceMainSkin);
        mpMainSkin->CreateSkinInstance(mpModelWorld);
        ModelHeader header;
        if (mpModel->GetHeader(header))
            mpMainSkin->SetModelHeader(header);
    }
    // Pairs whose part was not met in this pass let it go and hide their skin. The skin stays
    // registered, ready for the next detached limb.
    for (size_t i = 0; i < mPartSkins.size(); ++i)
        if (mPartSkins[i].mPart && !used[i]) {
            SetPartOfPair(mPartSkins[i], nullptr);
            mPartSkins[i].mSkin->SetSkinVisible(false);
        }
    // The flags are cleared only now, because the loop above decides on rebuilds by them. Hidden
    // parts are cleared too.
    for (cEditorRigblock* part : parts)
        if (part)
            part->SetFlag(cEditorRigblock::kFlagChanged, false);
    mpModel->mbSpecialRigblockRemoved = 0;
    UpdateBakeParams();
}

void cBakedTextureSet::UpdateBakeParams()
{
    if (!mbActive || !mpBakeJob || !mpMainSkin || !mpModel)
        return;
    ModelHeader header;
    const bool haveHeader = mpModel->GetHeader(header);
    WritePaintResults(*mpBakeJob, mpModel->mKey.mType, haveHeader ? &header : nullptr);
}

void WritePaintResults(const cPaintBakeJob& request, uint32_t kind, const ModelHeader* header)
{
    if (!request.mpMainSkin)
        return;
    // The update reads the kind from the header's first field; an override reads the rest.
    ModelHeader whole = header ? *header : ModelHeader();
    // The kind is written into a copy, so the caller's header stays unchanged.
    whole.mModelType = kind;
    const float* floats = request.mBakeFloats;
    for (cMaterialInfo* material : request.mpMainSkin->GetBakeMaterials())
        SetBakeMaterialParams(material, &whole, floats[1], floats[0], floats[2], true);
}

// The skin goes into the part's own world, not the set's, and starts with the plain pieces
// material instead of mMaterialId. The set's current edge widths do apply.
cOVEditorSkinPart* cBakedTextureSet::MakePartSkin(cEditorRigblock* part, uint32_t meshInstanceId)
{
    if (!part)
        return nullptr;
    cOVEditorSkinPart* skin = NewSkin();
    skin->SetSkinMaterial(kPiecesMaterialNone);
    skin->RegisterSkin(meshInstanceId, kSkinMeshGroup, false);
    skin->SetSkinFloats(mEdgeWidthA, mEdgeWidthB);
    tEditorVector<cEditorRigblock*> limb{part};
    CollectVisibleFlag10And11Parts(part, limb);
    skin->BuildFromParts(limb, false);
    skin->CreateSkinInstance(part->mpModelWorld);
    return skin;
}

cOVEditorSkinPart* cBakedTextureSet::GetSkin(int32_t which) const
{
    return which == 0 ? mpPiecesSkin : which == 1 ? mpMainSkin : nullptr;
}

// The value is stored as well, because limb skins made later by Update start with it. The pieces
// skin keeps it only until the next UpdatePieces, which chooses its material by the two modes.
void cBakedTextureSet::SetMaterial(uint32_t material)
{
    mMaterialId = material;
    mpPiecesSkin->SetSkinMaterial(material);
    mpMainSkin->SetSkinMaterial(material);
    for (LimbSkin& pair : mPartSkins)
        pair.mSkin->SetSkinMaterial(material);
}

void cBakedTextureSet::SetEdgeWidths(float a, float b)
{
    mEdgeWidthA = a;
    mPieceEdgeWidth = b;
    mEdgeWidthB = b;
    mpPiecesSkin->SetSkinFloats(b, b);
    mpMainSkin->SetSkinFloats(a, b);
    for (LimbSkin& pair : mPartSkins)
        pair.mSkin->SetSkinFloats(a, b);
}

void cBakedTextureSet::SetMaterialForPart(cEditorRigblock* part, uint32_t material)
{
    for (LimbSkin& pair : mPartSkins) {
        // A freed pair's skin is hidden but may still list the parts of its last build, so it is
        // passed over. The material set here is not recorded, and a later SetMaterial replaces it.
        if (!pair.mPart)
            continue;
        for (cEditorRigblock* listed : pair.mSkin->GetParts())
            if (listed == part) {
                pair.mSkin->SetSkinMaterial(material);
                return;
            }
    }
}

// hit, normal and distance are written only when the result is true; a miss or an unknown kind
// leaves them as the caller had them.
bool cBakedTextureSet::PickSkins(int32_t kind, const float start[3], const float direction[3], float hit[3],
                                 float normal[3], float& distance)
{
    auto cast = [&](const cOVEditorSkinPart* skin, SkinRay& ray) {
        if (!skin)
            return false; // not set up yet
        std::copy(start, start + 3, ray.mStart);
        std::copy(direction, direction + 3, ray.mDirection);
        return skin->RaySkin(ray);
    };
    auto report = [&](const SkinRay& ray) {
        std::copy(ray.mHit, ray.mHit + 3, hit);
        std::copy(ray.mNormal, ray.mNormal + 3, normal);
        distance = ray.mDistance;
    };
    if (kind == 0 || kind == 1) {
        SkinRay ray;
        if (!cast(GetSkin(kind), ray))
            return false;
        report(ray);
        return true;
    }
    if (kind != 2)
        return false;
    bool found = false;
    SkinRay best;
    for (const LimbSkin& pair : mPartSkins) {
        SkinRay ray;
        if (!pair.mPart || !cast(pair.mSkin, ray))
            continue;
        // The comparison is strict, so of two equally near hits the earlier pair wins. Distances
        // of 3, 2 and 2 report the second.
        if (!found || ray.mDistance < best.mDistance) {
            best = ray;
            found = true;
        }
    }
    if (found)
        report(best);
    return found;
}

cEditorRigblock* cBakedTextureSet::FindPartInSkins(int32_t kind, const float point[3])
{
    if (kind == 0 || kind == 1) {
        const cOVEditorSkinPart* skin = GetSkin(kind);
        return skin ? skin->FindPartAtSkinPoint(point) : nullptr;
    }
    if (kind != 2)
        return nullptr;
    // The first skin in list order that names a part ends the search; distances are not compared.
    for (LimbSkin& pair : mPartSkins)
        if (cEditorRigblock* found = pair.mSkin ? pair.mSkin->FindPartAtSkinPoint(point) : nullptr)
            return found;
    return nullptr;
}

// The texture pointers that come back are dropped on purpose: the request runs under the set's
// existing key, and the set goes on holding the textures assigned in SetUp.
void cBakedTextureSet::RefreshPlaceholders()
{
    cTexture* made[3] = {nullptr, nullptr, nullptr};
    const ModelColor colour = mpModel ? mpModel->GetEffectiveColor() : ModelColor{};
    const float tint[3] = {colour.r, colour.g, colour.b};
    RequestBakedTextures(mTextureKey[0], mTextureKey[2], made[0], made[1], made[2], tint);
}

void cBakedTextureSet::SetTextures(cTexture* diffuse, cTexture* normal, cTexture* specular)
{
    AssignTexture(mpDiffuse, diffuse);
    AssignTexture(mpNormal, normal);
    AssignTexture(mpSpecular, specular);
}

bool cBakedTextureSet::DumpTextures(const std::u16string& folder, const std::u16string& name, bool numbered)
{
    bool ok = true;
    for (auto [texture, kind] : {std::pair{mpDiffuse, "diffuse"}, std::pair{mpNormal, "normal"}}) {
        tz::graphics::Raster* raster = texture ? texture->GetRaster() : nullptr;
        // The write stands before ok in the condition, so a failed diffuse map does not keep the
        // normal map from being written, yet the failure still shows in the result. A missing
        // texture or raster counts as a failure.
        ok = raster && WriteInPlace(DumpPath(folder, name, numbered, kind),
                                    [raster](const char* path) { return GraphicsCore::DumpRaster(path, raster); }) &&
             ok;
    }
    // The specular map is the normal texture's alpha channel, in a texture of its own.
    cGraphicsSystem* system = mpDumpTextures ? nullptr : GetGraphicsSystem();
    cTextureManager* textures = mpDumpTextures ? mpDumpTextures : system ? system->GetTextureManager() : nullptr;
    tz::graphics::Raster* normal = mpNormal ? mpNormal->GetRaster() : nullptr;
    // Without a usable normal map or a texture manager there is no alpha to extract, so the
    // specular file is skipped and the result of the first two files stands.
    if (!textures || !normal || normal->format != kFormatA8R8G8B8 || normal->width == 0 || normal->height == 0)
        return ok;
    cTexture* specular = textures->CreateTexture(kSpecularDumpInstance, kSpecularDumpGroup, normal->width,
                                                 normal->height, 1, tz::graphics::kRasterTexture, kFormatA8, 0);
    if (!specular || !OV::Graphics::CopyAlphaToA8(textures, specular, mpNormal))
        return ok;
    tz::graphics::Raster* alpha = specular->GetRaster();
    return WriteInPlace(DumpPath(folder, name, numbered, "specular"),
                        [alpha](const char* path) { return GraphicsCore::DumpRaster(path, alpha); }) &&
           ok;
}
