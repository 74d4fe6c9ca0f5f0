/*
 * Takes a particle description from stored bytes to a playing effect. Reading and writing share
 * one fixed field order, and the type entry hands both, with the creation functions, to the
 * component registry. A created effect keeps a reference to its description, takes its place from
 * SetTransforms and spawns on the first Update after construction or Reset. The collection slot is
 * not stored, so the effect writes it into the description just before the spawn;
 * GetChainedDescription needs it to find the next description and passes it on.
 */
#include "skinner/paint/SkinPaintParticle.h"

#include "skinner/paint/PaintSystem.h"

#include "Core/AxlKernel/time/Random.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/assets/RandomHelpers.h"
#include "effects/EffectStream.h"
#include "effects/core/EffectCollection.h"
#include "effects/world/EffectsManager.h"

namespace Skinner {

SkinPaintParticleDescription* SkinPaintParticleDescription::GetChainedDescription(int32_t* count) const
{
    if (count)
        *count = 0;
    auto* manager = dynamic_cast<Plexa::cEffectsManager*>(GetEffectsManager());
    // An index of -1 means no chain, and a slot of -1 means the description has not yet been tied
    // to a collection; either ends the chain here with a count of 0.
    if (!manager || mChainIndex < 0 || mCollectionIndex < 0)
        return nullptr;
    const Plexa::cEffectCollection* collection = manager->GetCollection(mCollectionIndex);
    if (!collection)
        return nullptr;
    // Filled in before the lookup, so the caller learns the size of the collection even when the
    // chained entry turns out null.
    if (count)
        *count = int32_t(collection->DescriptionCount(kParticleComponentType));
    auto* next = dynamic_cast<SkinPaintParticleDescription*>(
        manager->GetComponentDescription(int32_t(kParticleComponentType), mChainIndex, mCollectionIndex));
    // Hands the slot on so that the next link can be followed too: from slot 4 with chain index 2,
    // entry 2 of collection 4 is returned with its own slot set to 4.
    if (next)
        next->mCollectionIndex = mCollectionIndex;
    return next;
}

Plexa::cDescription* ReadParticleDescription(Plexa::cStreamReader& in, uint32_t version)
{
    if (version != kParticleVersion)
        return nullptr;
    auto* d = new SkinPaintParticleDescription();
    d->AddRef();
    const uint32_t brushes = in.U32();
    // The count is checked against the bytes left, at 4 per id, before the resize, so a damaged
    // count cannot cause a huge allocation.
    bool ok = in.Ok() && in.Fits(brushes, 4);
    if (ok) {
        d->mBrushIds.resize(brushes);
        for (uint32_t& id : d->mBrushIds)
            id = in.U32();
    }
    d->mChainIndex = in.I32();
    d->mFlags = in.U32();
    in.Raw(d->mColor, 3);
    d->mColorIndex = in.U8();
    d->mAlignMode = in.U8();
    d->mInitDirMode = in.U8();
    d->mAttractMode = in.U8();
    in.Raw(d->mAlignVector, 3);
    in.Raw(d->mInitDirVector, 3);
    in.Raw(d->mAttractVector, 3);
    d->mAttractStrength = in.Float();
    d->mDelayMin = in.Float();
    d->mDelayMax = in.Float();
    d->mLifeMin = in.Float();
    d->mLifeMax = in.Float();
    d->mInheritMask = in.U32();
    // The program is read only if the brush list was sound. The plain fields are read regardless,
    // and the one check below rejects the lot.
    ok = ok && ReadPaintVarProgram(in, d->mProgram);
    d->mDiffuseBlend = in.U8();
    d->mSpecularBlend = in.U8();
    d->mBumpBlend = in.U8();
    // Colour indices 0 to 2 name the paint colours, 128 and above the own colour.
    const bool colourInPlace = d->mColorIndex <= 2 || d->mColorIndex >= 128;
    if (!ok || !in.Ok() || !colourInPlace) {
        // Marks the stream as failed as well, since a colour index out of place is an error the
        // stream has not noticed by itself.
        in.Fail();
        d->Release();
        return nullptr;
    }
    d->mCollectionIndex = -1;
    // The reference taken at creation goes to the caller.
    return d;
}

// Writes the fields in exactly the order ReadParticleDescription takes them, so a change to one
// side needs the same change on the other. A description of another type is refused before any
// byte is written.
bool WriteParticleDescription(const Plexa::cDescription& description, Plexa::cStreamWriter& out)
{
    const auto* d = dynamic_cast<const SkinPaintParticleDescription*>(&description);
    if (!d)
        return false;
    out.U32(uint32_t(d->mBrushIds.size()));
    for (uint32_t id : d->mBrushIds)
        out.U32(id);
    // An index of -1 goes out as 0xFFFFFFFF and is read back as -1.
    out.U32(uint32_t(d->mChainIndex));
    out.U32(d->mFlags);
    out.Raw(d->mColor, 3);
    out.U8(d->mColorIndex);
    out.U8(d->mAlignMode);
    out.U8(d->mInitDirMode);
    out.U8(d->mAttractMode);
    out.Raw(d->mAlignVector, 3);
    out.Raw(d->mInitDirVector, 3);
    out.Raw(d->mAttractVector, 3);
    out.Float(d->mAttractStrength);
    out.Float(d->mDelayMin);
    out.Float(d->mDelayMax);
    out.Float(d->mLifeMin);
    out.Float(d->mLifeMax);
    out.U32(d->mInheritMask);
    WritePaintVarProgram(d->mProgram, out);
    out.U8(d->mDiffuseBlend);
    out.U8(d->mSpecularBlend);
    out.U8(d->mBumpBlend);
    return out.Ok();
}

namespace {

Plexa::IComponent* CreateParticleInstanceIn(Plexa::cDescription* description, int32_t collection)
{
    auto* particle = dynamic_cast<SkinPaintParticleDescription*>(description);
    if (!particle)
        return nullptr;
    auto* effect = new SkinPaintParticleEffect(particle, collection);
    // Taken on the caller's behalf, who has to release it.
    effect->AddRef();
    return effect;
}

// Without a collection slot: the one the description was last given.
Plexa::IComponent* CreateParticleInstance(Plexa::cDescription* description)
{
    auto* particle = dynamic_cast<SkinPaintParticleDescription*>(description);
    return particle ? CreateParticleInstanceIn(description, particle->mCollectionIndex) : nullptr;
}

} // namespace

Plexa::ComponentTypeRegistration ParticleComponentType()
{
    Plexa::ComponentTypeRegistration entry;
    entry.registerCommands = &RegisterParticleCommands;
    entry.createInstance = &CreateParticleInstance;
    entry.createInstanceInCollection = &CreateParticleInstanceIn;
    entry.readDescription = &ReadParticleDescription;
    entry.writeDescription = &WriteParticleDescription;
    entry.minVersion = entry.maxVersion = kParticleVersion;
    entry.keyword = "ovSkinPaintParticle";
    return entry;
}

SkinPaintParticleEffect::SkinPaintParticleEffect(SkinPaintParticleDescription* description, int32_t collectionIndex)
    : mDescription(description), mCollectionIndex(collectionIndex)
{
    if (mDescription)
        mDescription->AddRef();
}

SkinPaintParticleEffect::~SkinPaintParticleEffect()
{
    if (mDescription)
        mDescription->Release();
}

void SkinPaintParticleEffect::Reset()
{
    mPlacement = Transform();
    mSpawned = 0;
}

bool SkinPaintParticleEffect::IsActive() const
{
    // Active until the first Update has run, so the effect does not count as finished before it
    // had its chance to spawn. After that the answer covers the paint system's particle work as a
    // whole, not just this effect's particle.
    if (!mSpawned)
        return true;
    const PaintSystem* system = GetPaintSystem();
    return system && system->HasParticleWork();
}

void SkinPaintParticleEffect::SetTransforms(const Transform& local, const Transform& parent)
{
    Transform::Compose(mPlacement, local, parent);
}

void SkinPaintParticleEffect::Update(float, float, Plexa::FrameStatistics*)
{
    if (mSpawned)
        return;
    mSpawned = 1; // once, whether or not a skin point is found
    PaintSystem* system = GetPaintSystem();
    if (!system || !mDescription)
        return;
    // Effects in different collections may share the description, so the slot is set again right
    // before each spawn.
    mDescription->mCollectionIndex = mCollectionIndex;
    const uint32_t seed = Zo::StdC::NextLCGValue(ProgramRandomState());
    const float point[3] = {mPlacement.mPosition[0], mPlacement.mPosition[1], mPlacement.mPosition[2]};
    system->SpawnParticleNear(point, mDescription, seed);
}

} // namespace Skinner
