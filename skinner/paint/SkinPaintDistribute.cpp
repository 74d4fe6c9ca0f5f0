/*
 * Stores a distribute description to bytes and back, makes effect instances from it, and runs the
 * placement pass. Reader and writer share one field order, so a change to one needs the same
 * change to the other. An instance holds a reference on its description and waits for Start; the
 * next Update gathers the skin mesh, part records, joint records and random state from the paint
 * system and passes them to RunDistributePlacement with callbacks. Through these callbacks the
 * pass looks up particle descriptions and spawns particles back into the same paint system.
 * DistributeComponentType ties the functions together for the component table.
 */
#include "skinner/paint/SkinPaintDistribute.h"

#include "skinner/CreatureSkin.h"
#include "skinner/SkinMesh.h"
#include "skinner/SkinSurface.h"
#include "skinner/paint/DistributePlacement.h"
#include "skinner/paint/PaintSystem.h"
#include "skinner/paint/SkinPaintParticle.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/assets/RandomHelpers.h"
#include "effects/EffectStream.h"
#include "effects/world/EffectsManager.h"

namespace Skinner {

// The caller receives the description with one reference already counted and must release it.
// Version 1 data ends after mOrdered, so the selection stays empty and mSelectAll stays 0.
Plexa::cDescription* ReadDistributeDescription(Plexa::cStreamReader& in, uint32_t version)
{
    if (version < 1 || version > 2)
        return nullptr;
    auto* d = new SkinPaintDistributeDescription();
    d->AddRef();
    in.Text(d->mEffectName);
    d->mParticleIndex = in.I32();
    d->mSpacing = in.Float();
    d->mLimit = in.I32();
    d->mRegionFlags = in.U32();
    d->mBackCos = in.Float();
    d->mBellyCos = in.Float();
    float range[2];
    in.Raw(range, 2);
    d->mBodyRangeMin = range[0], d->mBodyRangeMax = range[1];
    d->mInverse = in.U8() != 0;
    d->mCenterOnly = in.U8() != 0;
    d->mCover = in.U8() != 0;
    d->mOrdered = in.U8() != 0;
    bool ok = true;
    if (version >= 2) {
        const int32_t count = in.I32();
        // An entry takes 8 bytes, a 4-byte index and a 4-byte float, so a count of 100 needs 800
        // more bytes. Testing this before the resize keeps a corrupt count from causing a huge
        // allocation.
        ok = in.Ok() && count >= 0 && in.Fits(uint64_t(count), 8);
        if (ok) {
            d->mSelection.resize(size_t(count));
            for (auto& [index, probability] : d->mSelection) {
                index = in.I32();
                probability = in.Float();
            }
        }
        d->mSelectAll = in.U8();
    }
    // Short reads in the fixed fields are caught here as well, so no half-filled description
    // leaves the function.
    if (!ok || !in.Ok()) {
        in.Fail();
        d->Release();
        return nullptr;
    }
    d->mCollectionIndex = -1;
    return d;
}

bool WriteDistributeDescription(const Plexa::cDescription& description, Plexa::cStreamWriter& out)
{
    const auto* d = dynamic_cast<const SkinPaintDistributeDescription*>(&description);
    if (!d)
        return false;
    out.Text(d->mEffectName);
    // The cast keeps the bits: -1 goes out as 0xFFFFFFFF and the reader's I32 turns it back into
    // -1.
    out.U32(uint32_t(d->mParticleIndex));
    out.Float(d->mSpacing);
    out.U32(uint32_t(d->mLimit));
    out.U32(d->mRegionFlags);
    out.Float(d->mBackCos);
    out.Float(d->mBellyCos);
    const float range[2] = {d->mBodyRangeMin, d->mBodyRangeMax};
    out.Raw(range, 2);
    out.U8(d->mInverse ? 1 : 0);
    out.U8(d->mCenterOnly ? 1 : 0);
    out.U8(d->mCover ? 1 : 0);
    out.U8(d->mOrdered ? 1 : 0);
    // Written even when empty, so a description read from version 1 is saved with a count of 0.
    out.U32(uint32_t(d->mSelection.size()));
    for (const auto& [index, probability] : d->mSelection) {
        out.U32(uint32_t(index));
        out.Float(probability);
    }
    out.U8(d->mSelectAll);
    return out.Ok();
}

} // namespace Skinner

namespace Skinner {

namespace {

// Returns null for a description of another type. The new effect carries one reference for the
// caller; its destructor is private, so outside code can end it just through the reference count.
Plexa::IComponent* CreateDistributeInstanceIn(Plexa::cDescription* description, int32_t collection)
{
    auto* distribute = dynamic_cast<SkinPaintDistributeDescription*>(description);
    if (!distribute)
        return nullptr;
    auto* effect = new SkinPaintDistributeEffect(distribute, collection);
    effect->AddRef();
    return effect;
}

// Without a collection slot: the one the description was last given.
Plexa::IComponent* CreateDistributeInstance(Plexa::cDescription* description)
{
    auto* distribute = dynamic_cast<SkinPaintDistributeDescription*>(description);
    return distribute ? CreateDistributeInstanceIn(description, distribute->mCollectionIndex) : nullptr;
}

} // namespace

SkinPaintDistributeEffect::SkinPaintDistributeEffect(SkinPaintDistributeDescription* description,
                                                     int32_t collectionIndex)
    : mDescription(description), mCollectionIndex(collectionIndex)
{
    // Balanced by the destructor, so the description outlives the effect. A null description is
    // accepted, and Update then does nothing.
    if (mDescription)
        mDescription->AddRef();
}

SkinPaintDistributeEffect::~SkinPaintDistributeEffect()
{
    if (mDescription)
        mDescription->Release();
}

// The second test asks the paint system as a whole, so particles from other effects also keep this
// one active.
bool SkinPaintDistributeEffect::IsActive() const
{
    if (mStarted)
        return true;
    const PaintSystem* system = GetPaintSystem();
    return system && system->HasParticleWork();
}

void SkinPaintDistributeEffect::Update(float, float, Plexa::FrameStatistics*)
{
    if (!mStarted)
        return;
    // Cleared before the checks below, so a start that finds no system or mesh is used up and not
    // retried. Several starts before one update give a single pass.
    mStarted = 0;
    PaintSystem* system = GetPaintSystem();
    cSkinMesh* mesh = system ? system->GetSkinMesh() : nullptr;
    if (!mesh || !mDescription)
        return;
    DistributePlacementInputs inputs;
    inputs.mMesh = mesh;
    int32_t partCount = 0;
    inputs.mParts = system->GetPartRecords(partCount);
    inputs.mPartCount = inputs.mParts ? partCount : 0;
    cCreatureSkin* skin = system->GetSourceSkin();
    if (skin) {
        inputs.mJointRecords = &skin->mJointRecords;
        // The callbacks capture raw pointers to the surface and the system, so the inputs must not
        // be kept beyond this call.
        if (skin->mSkinSurface)
            inputs.mContributions = [surface = skin->mSkinSurface](const float* p,
                                                                  std::vector<SkinBlobContribution>& out) {
                surface->GetContributions(p, out);
            };
    }
    inputs.mRandomState = &ProgramRandomState();
    const int32_t collection = mCollectionIndex;
    // A particle index has meaning just within its collection, so a negative collection yields
    // null. The lookup also writes the collection number into the description it finds.
    inputs.mParticle = [collection](int32_t index) -> SkinPaintParticleDescription* {
        auto* manager = dynamic_cast<Plexa::cEffectsManager*>(GetEffectsManager());
        if (!manager || collection < 0)
            return nullptr;
        auto* particle = dynamic_cast<SkinPaintParticleDescription*>(
            manager->GetComponentDescription(int32_t(kParticleComponentType), index, collection));
        if (particle)
            particle->mCollectionIndex = collection;
        return particle;
    };
    inputs.mSpawn = [system](SkinPaintParticleDescription* particle, int32_t triangle, float u, float v,
                             uint32_t seed) { system->SpawnParticleAt(particle, triangle, u, v, seed); };
    RunDistributePlacement(*mDescription, inputs);
}

Plexa::ComponentTypeRegistration DistributeComponentType()
{
    Plexa::ComponentTypeRegistration entry;
    entry.registerCommands = &RegisterDistributeCommands;
    entry.createInstance = &CreateDistributeInstance;
    entry.createInstanceInCollection = &CreateDistributeInstanceIn;
    entry.readDescription = &ReadDistributeDescription;
    entry.writeDescription = &WriteDistributeDescription;
    // ReadDistributeDescription tests for version 2 with its own literal, so raising
    // kDistributeVersion also means changing that test, the reader and the writer.
    entry.minVersion = 1;
    entry.maxVersion = kDistributeVersion;
    entry.keyword = "ovSkinPaintDistribute";
    return entry;
}

} // namespace Skinner
