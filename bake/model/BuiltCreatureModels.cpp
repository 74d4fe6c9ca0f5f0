/*
 * Turns known creature keys into animatable models on demand and keeps the results until they are
 * cleared. A load request finds the entry, Build runs once on it (load the editor model, skin its
 * shown parts, make the drawable model, queue the paint), and the caller gets a new model object
 * over the stored rig. The entry is the shared state: mTried tells that a build ran, mSummary how
 * it went, and mHolder keeps the model and rig. The paint ends later through a callback that adds
 * to the same summary.
 */
#include "bake/model/BuiltCreatureModels.h"

#include "animation/runtime/rigs/BlockCapabilities.h"
#include "animation/runtime/rigs/CreatureModelDescription.h"
#include "app/kernel/AppLog.h"
#include "app/kernel/AppServiceTables.h"
#include "bake/BakeRequest.h"
#include "bake/RequestPaints.h"
#include "bake/model/BuiltCreatureModel.h"
#include "bake/model/CreatureBakePaint.h"
#include "bake/model/CreatureModelVariants.h"
#include "bake/model/PreviewModel.h"
#include "editor/model/EditorModel.h"
#include "editor/model/EditorSingletons.h"
#include "editor/model/EditorSkinPart.h"
#include "editor/model/LoadEditorModel.h"
#include "editor/parts/BakedTextureSet.h"
#include "editor/parts/EditorRigblock.h"
#include "editor/parts/bake/BakedTextureRequest.h"
#include "graphics/core/textures/MaterialInfo.h"
#include "graphics/core/textures/Texture.h"
#include "platform/src/graphics/core/device/target/dx9/Raster.h"
#include "skinner/CreatureSkin.h"
#include "skinner/SkinMesh.h"
#include "skinner/SkinPartData.h"
#include "skinner/SkinnerInterface.h"

#include <cstdio>
#include <cstring>

namespace {

// The creature model type of the animation runtime's keys ("crt").
constexpr uint32_t kCreatureKeyType = 0x2B978C46u;

// The type is left out, so a request whose key has another type still finds the creature.
// AddCreature uses the same test and so keeps one entry per instance and group.
bool SameCreature(const Zo::ResourceKey& a, const Zo::ResourceKey& b)
{
    return a.mInstance == b.mInstance && a.mGroup == b.mGroup;
}

} // namespace

struct cBuiltCreatureModels::cEntry
{
    Zo::ResourceKey mKey;
    Zo::ResourceKey mSource;
    std::string mName;
    // Set before a build starts and reset by Clear, so a failed build counts as tried too.
    bool mTried = false;
    BuiltCreatureSummary mSummary;
    // Null until a build succeeds. GetRig and the loader dereference it on the strength of
    // mSummary.mBuilt, so the two must be set and reset together.
    std::unique_ptr<cPreviewModelHolder> mHolder;
    // The bake's paint of the creature's maps, on the bake queue until it ends.
    cCreatureBakePaint mPaint;
};

cBuiltCreatureModels::cBuiltCreatureModels() = default;
cBuiltCreatureModels::~cBuiltCreatureModels()
{
    Clear();
}

void cBuiltCreatureModels::AddCreature(const Zo::ResourceKey& as, const Zo::ResourceKey& source,
                                       const std::string& name)
{
    if (cEntry* known = FindEntry(as))
    {
        // A creature already tried keeps its model and summary: Build returns early on mTried, so
        // the new source takes effect at the first build after Clear.
        known->mSource = source;
        known->mName = name;
        return;
    }
    auto entry = std::make_unique<cEntry>();
    // The type passed in is replaced, so the built models carry the runtime's creature type
    // whatever type the key had.
    entry->mKey = {as.mInstance, kCreatureKeyType, as.mGroup};
    entry->mSource = source;
    entry->mName = name;
    // Entries are held by pointer because the paint's callback and the summaries handed out refer
    // into them; growth of the vector then moves the pointers and not the entries.
    mEntries.push_back(std::move(entry));
}

// The entries stay listed and their summaries keep their addresses, so a pointer got from Build or
// Find reads as not built afterwards. A rig pointer from GetRig is no longer kept alive by the
// entry after this.
void cBuiltCreatureModels::Clear()
{
    for (const auto& entry : mEntries)
    {
        // The paint textures go with the graphics that made them: the model may stay in the
        // resource cache past the texture manager, so its material lets their uses go now.
        if (entry->mHolder && entry->mHolder->mMaterial)
            for (cMaterialInfoData* data : entry->mHolder->mMaterial->GetEntries())
                if (auto* set = dynamic_cast<cMITextureSetData*>(data))
                    set->mSet.ReleaseTextures();
        entry->mHolder.reset();
        entry->mTried = false;
        entry->mSummary = {};
        // This cuts the waiting request off from the entry, so a paint that ends later cannot
        // count maps into the summary emptied above.
        entry->mPaint.Cancel();
    }
}

const char* cBuiltCreatureModels::StartPaint(cEntry& entry, cOVEditorSkinPart& skin, cEditorModel& model)
{
    // The bake's paint request of the creature: its model's colours and effects, painted into
    // the texture keys its paint material draws (the bake's colour and specular groups).
    const auto fill = [&](cPaintBakeJob& job) {
        // Start calls this before it returns, so the captured references still stand. Of the
        // groups, the first alone goes into the request; the specular map's group is derived from
        // it by MapGroup(1).
        uint32_t groups[3];
        BakedTextureGroups(entry.mKey.mGroup, false, groups);
        job.mTextureKey[0] = entry.mKey.mInstance;
        job.mTextureKey[1] = kBakedTextureType;
        job.mTextureKey[2] = groups[0];
        FillPaintBakeSettings(job, model, Bake::KindLetter(entry.mKey.mGroup), Bake::ePaintFill::kInOrder);
    };
    // The end can come long after this call, so the callback captures the entry itself. That holds
    // because the entry owns mPaint: clearing or destroying the entry cancels the paint, and the
    // callback is then not run.
    return entry.mPaint.Start(GetBlockDataManager(), skin, fill, [this, &entry](bool painted) {
        PaintEnded(entry, painted);
    });
}

void cBuiltCreatureModels::PaintEnded(cEntry& entry, bool painted)
{
    // A cancelled paint leaves the creature in its first skin colour.
    const cTexture* colour = painted ? entry.mPaint.FindMap(0) : nullptr;
    const tz::graphics::Raster* map = colour ? colour->GetRaster() : nullptr;
    // Without a colour map nothing is counted or logged, even if a specular map was found:
    // mPaintedMaps goes from 0 to 1 for the colour map and to 2 with the specular one.
    if (!map)
        return;
    ++entry.mSummary.mPaintedMaps;
    const cTexture* specular = entry.mPaint.FindMap(1);
    const tz::graphics::Raster* specularMap = specular ? specular->GetRaster() : nullptr;
    if (specularMap)
        ++entry.mSummary.mPaintedMaps;
    // With 32-bit numbers at their full width the text below has 83 characters, so it fits in 96
    // with its terminator.
    char specularText[96] = "no specular map";
    if (specularMap)
        std::snprintf(specularText, sizeof specularText, "its specular map 0x%08X!0x%08X (%u x %u, %u levels)",
                      entry.mPaint.MapGroup(1), entry.mKey.mInstance, unsigned(specularMap->width),
                      unsigned(specularMap->height), unsigned(specularMap->levelCount));
    AppLog("creature models: %s drawn with the bake's paint: its colour map 0x%08X!0x%08X (%u x %u, %u levels) "
           "and %s",
           entry.mName.c_str(), entry.mPaint.MapGroup(0), entry.mKey.mInstance, unsigned(map->width),
           unsigned(map->height), unsigned(map->levelCount), specularText);
}

cBuiltCreatureModels::cEntry* cBuiltCreatureModels::FindEntry(const Zo::ResourceKey& key) const
{
    for (const auto& entry : mEntries)
        if (SameCreature(entry->mKey, key))
            return entry.get();
    return nullptr;
}

const BuiltCreatureSummary* cBuiltCreatureModels::Find(const Zo::ResourceKey& key) const
{
    // A failed creature gives its summary too, with mWhy filled, so callers must test mBuilt and
    // not just the pointer.
    const cEntry* entry = FindEntry(key);
    return entry && entry->mTried ? &entry->mSummary : nullptr;
}

const Skinner::cSkinPartData* cBuiltCreatureModels::GetRig(const Zo::ResourceKey& key) const
{
    const cEntry* entry = FindEntry(key);
    return entry && entry->mSummary.mBuilt ? entry->mHolder->mRig : nullptr;
}

const BuiltCreatureSummary* cBuiltCreatureModels::Build(const Zo::ResourceKey& key)
{
    cEntry* entry = FindEntry(key);
    if (!entry)
        return nullptr;
    if (entry->mTried)
        return &entry->mSummary;
    // Marked before the work so that each failure path below leaves the creature tried; later
    // calls return the same summary until Clear.
    entry->mTried = true;
    BuiltCreatureSummary& summary = entry->mSummary;
    // Returns the summary rather than null, because null is kept for an unknown key. Counts taken
    // before the failure, such as mParts, stay in it.
    auto fail = [&](const char* why) {
        summary.mWhy = why;
        AppLog("creature models: %s not built as 0x%08X!0x%08X: %s", entry->mName.c_str(), entry->mKey.mGroup,
               entry->mKey.mInstance, why);
        return &summary;
    };

    cEditorModel* model = nullptr;
    ValidationResult validation;
    if (!LoadEditorModel(entry->mSource, model, validation) || !model)
        return fail("its editor model does not load");
    // The parts take their block lists; no editor world shows them.
    model->SetupRigblocks(nullptr, nullptr, true, false);
    summary.mParts = model->GetRigblockCount();
    // Null and hidden parts, and those without the flags asked for, stay out of the skin. mParts
    // was taken before this filter and can be larger than the number of skinned parts.
    tEditorVector<cEditorRigblock*> parts;
    for (cEditorRigblock* part : model->GetRigblocks())
        if (part && part->IsShown() && part->SelfOrAncestorHasFlags())
            parts.push_back(part);

    auto* skin = new cOVEditorSkinPart;
    skin->AddRef();
    // The order matters and the chain stops at the first failure: step B runs after a successful
    // step A, and both need the skin built from at least one part.
    const bool skinned = !parts.empty() && skin->BuildFromParts(parts, true) && skin->RunSkinnerStepA() &&
                         skin->RunSkinnerStepB();
    // The charts only place the paint; a creature without them is still drawn.
    if (skinned)
        skin->RunSkinnerStepC();
    // Read after the skinner steps; a mesh without triangles is treated like a failed skin.
    const Skinner::cSkinMesh* mesh = skin->CreatureSkin().mSkinMesh;
    if (!skinned || !mesh || mesh->TriangleCount() == 0)
    {
        skin->Release();
        model->Release();
        return fail(parts.empty() ? "it has no skinned parts" : "its skin does not build");
    }
    summary.mVertices = mesh->mPositions.size();

    // The rig carries the model's look (its skin colours among it); the model shows its first
    // skin colour until its bake's paint has made its maps.
    ModelHeader header;
    model->GetHeader(header);
    Skinner::cCreatureSkin& creatureSkin = skin->CreatureSkin();
    // A model type of 0 in the editor's header is taken as unset and filled from the skin's own
    // part data. This must come before SetModelHeader, which hands the header to the skin.
    if (header.mModelType == 0 && creatureSkin.mPartData)
        header.mModelType = creatureSkin.mPartData->mHeader[0];
    skin->SetModelHeader(header);
    // The merged mesh draws with the material the paint's set-up names (the creature's paint
    // effect in the game), as the baked models do.
    uint32_t paintId = kCreatureMaterialId;
    cMaterialInfo* paint =
        creatureSkin.mPartData
            ? MakeCreaturePaintMaterial(*creatureSkin.mPartData,
                                        {entry->mKey.mInstance, creatureSkin.GetModelKind(), entry->mKey.mGroup}, paintId)
            : nullptr;

    auto holder = std::make_unique<cPreviewModelHolder>();
    const bool built = BuildPreviewModel(creatureSkin, model, *holder, false, nullptr, &entry->mKey, paint, paintId);
    // Gives up the reference held here once BuildPreviewModel has had the material; paintId is
    // still needed for the log lines.
    if (paint)
        paint->Release();
    // The material draws the paint textures' keys: the bake's paint of the skin fills them.
    const char* unpainted = !built || !holder->mModel || !holder->mRig ? "" : StartPaint(*entry, *skin, *model);
    // The skin may be released now because a queued request took its own reference in StartPaint.
    // If the model was not made, no paint was queued, and the failure return below leaves before
    // the paint's reason is read.
    skin->Release();
    model->Release();
    if (!built || !holder->mModel || !holder->mRig)
        return fail("its drawable model is not made");
    summary.mRecords = int32_t(holder->mRig->mRecords.size());
    summary.mJoints = holder->mJointCount;
    summary.mSegments = holder->mSegmentCount;
    for (const Skinner::SkinPartRecord& record : holder->mRig->mRecords)
        for (int32_t c = 0; c < record.mCapabilityCount; ++c)
        {
            // A record's codes are a run in one shared list: first 4 and count 3 mean indices 4, 5
            // and 6. The bound check skips indices past the list, and the break counts a record
            // once even if it names the foot twice.
            const size_t at = size_t(record.mCapabilityFirst) + size_t(c);
            if (at < holder->mRig->mCapabilityCodes.size() && holder->mRig->mCapabilityCodes[at] == kCapabilityFoot)
            {
                ++summary.mFeet;
                break;
            }
        }
    summary.mBuilt = true;
    entry->mHolder = std::move(holder);
    // The local holder is empty after the move, so from here on the rig is read through the entry.
    AppLog("creature models: %s built as 0x%08X!0x%08X: %d parts, %zu skin vertices, %d rig records (%zu "
           "capabilities, %d feet), %d joints, %d palette segments",
           entry->mName.c_str(), entry->mKey.mGroup, entry->mKey.mInstance, summary.mParts, summary.mVertices,
           summary.mRecords, entry->mHolder->mRig->mCapabilityCodes.size(), summary.mFeet, summary.mJoints,
           summary.mSegments);
    const int32_t posed = entry->mHolder->mPosedPartCount;
    AppLog("creature models: %s: %d rigid %s posed with the handle values it saves", entry->mName.c_str(), posed,
           posed == 1 ? "part" : "parts");
    const float* colour = header.mSkinColor[0];
    if (unpainted)
        AppLog("creature models: %s painted in its first skin colour (%.2f, %.2f, %.2f), drawn with material 0x%08x: "
               "its bake's paint does not run (%s)",
               entry->mName.c_str(), colour[0], colour[1], colour[2], paintId, unpainted);
    else
        AppLog("creature models: %s painted by its bake's paint, drawn with material 0x%08x in its first skin colour "
               "(%.2f, %.2f, %.2f) until the paint's maps are made",
               entry->mName.c_str(), paintId, colour[0], colour[1], colour[2]);
    return &summary;
}

bool cBuiltCreatureModels::LoadCreatureModelByKey(const Zo::ResourceKey& key, ICreatureModel** model, uint32_t)
{
    // Cleared before the build so that a refusal leaves the caller with null and not an old
    // pointer.
    if (model)
        *model = nullptr;
    const BuiltCreatureSummary* summary = Build(key);
    // Tested after Build on purpose of order: a call with a null model still builds the creature,
    // but returns false.
    if (!model || !summary || !summary->mBuilt)
        return false;
    const cEntry* entry = FindEntry(key);
    // Each successful call makes a new model object over the one stored rig, under the entry's key
    // rather than the requested one. The reference added below belongs to the caller.
    auto* made = new cBuiltCreatureModel(entry->mKey, *entry->mHolder->mRig);
    made->AddRef();
    *model = made;
    return true;
}
