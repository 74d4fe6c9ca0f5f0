/*
 * Runs one game model through its life in an effect. Attach copies the description's values and
 * builds the split set, Start finds or creates the model, Update places it, reveals it once loaded
 * and drives its channels, and Stop ends the run but keeps the model for a restart. Models are
 * reached through the shared gWorlds pointer. Cut pieces live in a counted store that the child
 * effects share through piece sources, and SetTransforms moves the store and the children
 * together. Detach gives back children, model, cutters and store.
 */
#include "graphics/objects/game_components/GameModelComponent.h"

#include "graphics/mesh/cut/MeshCutter.h"

#include "effects/world/EffectsManager.h"
#include "effects/world/EffectsWorld.h"

#include "app/kernel/AppLog.h"

#include "Core/AxlKernel/time/Random.h"

#include <cmath>
#include <cstring>
#include <new>

namespace GameComponents
{

namespace
{

// Not owned. While it is null, Attach leaves mWorld null and Start creates no model.
IGameModelWorlds* gWorlds = nullptr;

// The splitters and children of the world and manager the component is attached to.
class cWorldGameModelEffects final : public IGameModelEffects
{
public:
    cWorldGameModelEffects(Plexa::cEffectsWorld* world, Plexa::cEffectsManager* manager, int32_t collection)
        : mWorld(world), mManager(manager), mCollection(collection)
    {
    }
    const cSplitterDescription* FindSplitter(int32_t index) override
    {
        // A missing manager and an object of another class both come back as null, which
        // BuildSplits treats as a splitter to skip.
        return mManager ? dynamic_cast<const cSplitterDescription*>(
                              mManager->GetSectionObject(int32_t(kSplitterResourceType), index, mCollection))
                        : nullptr;
    }
    Plexa::IComponent* CreateChild(int32_t index, const Plexa::EffectParams* parameters) override
    {
        return mWorld ? mWorld->CreateComponent(int32_t(kMetaParticleType), index, mCollection, parameters) : nullptr;
    }

private:
    Plexa::cEffectsWorld* mWorld;
    Plexa::cEffectsManager* mManager;
    int32_t mCollection;
};

float Lerp(const float range[2], float t)
{
    return range[0] + (range[1] - range[0]) * t;
}

} // namespace

void SetGameModelWorlds(IGameModelWorlds* worlds)
{
    gWorlds = worlds;
}

IGameModelWorlds* GetGameModelWorlds()
{
    return gWorlds;
}

int32_t& cGameModelComponent::EffectsGroupBit()
{
    // One value for the whole process. While it is -1, Start leaves the effects bit out of a
    // model's group mask.
    static int32_t bit = -1;
    return bit;
}

cGameModelComponent::cGameModelComponent(const cGameModelDescription* description, int32_t collection)
    : mDescription(description), mCollection(collection)
{
}

cGameModelComponent::~cGameModelComponent()
{
    // Detach empties what it releases, so running it again after an explicit Detach releases
    // nothing twice.
    Detach();
}

// Prepares the state but makes no model; that waits for Start. The effects side has to be in place
// before BuildSplits, which finds splitters and creates children through it. One given through
// SetEffects is kept.
void cGameModelComponent::Attach(Plexa::cEffectsWorld* world, Plexa::cEffectsManager* resources,
                                 const Plexa::EffectParams* parameters)
{
    if (!mDescription)
        return;
    const cGameModelDescription& d = *mDescription;
    if (!mEffects) {
        mOwnEffects = std::make_unique<cWorldGameModelEffects>(world, resources, mCollection);
        mEffects = mOwnEffects.get();
    }
    BuildSplits(parameters);
    uint32_t instance = d.mModelInstance, group = d.mModelGroup;
    if (parameters) {
        // Integer slot 6 replaces the model key, as SetIntParam does for id 6. With offset 2 and
        // count 2, value 2 is the instance and value 3 the group; with count 1 the group stays the
        // description's. A slot that reaches past the value array is ignored.
        const Plexa::ParamSlot& slot = parameters->mIntSlots[6];
        if (slot.mCount >= 1 && size_t(slot.mOffset) + slot.mCount <= parameters->mIntValues.size()) {
            instance = uint32_t(parameters->mIntValues[slot.mOffset]);
            if (slot.mCount >= 2)
                group = uint32_t(parameters->mIntValues[size_t(slot.mOffset) + 1]);
        }
    }
    TakeKey(instance, group);
    std::memcpy(mColor, d.mColor.data(), sizeof(mColor));
    mAlpha = d.mAlpha;
    mSize = d.mSize;
    mWorld = gWorlds ? gWorlds->GetWorld(d.mWorld) : nullptr;
}

void cGameModelComponent::TakeKey(uint32_t instance, uint32_t group)
{
    mKeyInstance = instance;
    mKeyGroup = group;
}

// Merges two lists into one ordered split set. A filter's mIndex is the number of splitters
// written before it, so it has to go in behind those. For splitter, filter, splitter the filter
// has index 1: at i = 0 it waits because 1 > 0, and at i = 1 it goes in ahead of the second
// splitter. A waiting filter also holds back the splits after it, which keeps their order. The
// mode is tested first because mIndex of a control split is a child effect's index.
void cGameModelComponent::BuildSplits(const Plexa::EffectParams*)
{
    const cGameModelDescription& d = *mDescription;
    if (d.mSplitters.empty() && d.mSplits.empty())
        return;
    size_t next = 0;
    for (size_t i = 0; i < d.mSplitters.size(); ++i) {
        // Splits go in ahead of splitter i until a filter that waits for a later splitter.
        while (next < d.mSplits.size() &&
               !(d.mSplits[next].mMode == GameModelSplit::kFilter && d.mSplits[next].mIndex > int32_t(i)))
            BuildSplit(d.mSplits[next++]);
        const GameModelSplitter& s = d.mSplitters[i];
        const cSplitterDescription* splitter = mEffects ? mEffects->FindSplitter(s.mIndex) : nullptr;
        if (!splitter || splitter->mKernel.mKind == SplitKernel::kNone)
            continue;
        Zo::StdC::Random random(Zo::StdC::Random::kSeedFromCounter);
        // The kernel is drawn while attaching and not in Start, so a restart uses the same cut.
        const SplitKernel kernel = splitter->mKernel.Draw(random);
        if (OV::MeshCutter* cutter = OV::CreateMeshCutter(s.mSide, kernel.mKind, kernel.mBase.mValues, s.mPieces))
            mSplitSet.push_back(cutter); // the reference of the maker
    }
    // Takes the filters that follow the last splitter and whatever was held back behind them;
    // without splitters, this loop handles the whole list.
    while (next < d.mSplits.size())
        BuildSplit(d.mSplits[next++]);
}

// The mode decides where the pieces go: a filter becomes an entry of the split set, static pieces
// go straight into the store, and a control split hands its pieces to a child effect.
void cGameModelComponent::BuildSplit(const GameModelSplit& split)
{
    std::vector<int32_t> groups(split.mPieces.begin(), split.mPieces.end());
    if (split.mMode == GameModelSplit::kFilter) {
        auto* filter = new OV::MeshListSelector(groups);
        // This reference belongs to mSplitSet and is given back in Detach.
        filter->AddRef();
        mSplitSet.push_back(filter);
        return;
    }
    // Made on first need, so a model with nothing but filters has no store, and Start then passes
    // null placements.
    if (!mPieceStore) {
        mPieceStore = new cPieceStore;
        mPieceStore->AddRef();
    }
    if (split.mMode == GameModelSplit::kStatic) {
        for (int32_t group : groups)
            mPieceStore->Acquire(group, split.mTransform, 0);
        return;
    }
    auto* source = new cPieceSource(mPieceStore, std::set<int32_t>(groups.begin(), groups.end()), split.mOrigin);
    Attachment attachment;
    // The child is created with a raw pointer to these parameters. Holding them by unique_ptr
    // keeps their address the same when the attachment moves into the vector or the vector grows.
    attachment.mParameters = std::make_unique<Plexa::EffectParams>();
    attachment.mParameters->SetOverride(5, source);
    attachment.mTransform.Copy(split.mTransform);
    attachment.mChild = mEffects ? mEffects->CreateChild(split.mIndex, attachment.mParameters.get()) : nullptr;
    // An attachment without a child is dropped here, so Start, Stop, Update and the setters can
    // call mChild without testing it.
    if (!attachment.mChild)
        return;
    attachment.mChild->SetVisible(mVisible);
    mAttachments.push_back(std::move(attachment));
}

// Clearing mLoadedSeen makes the next model go through the first-load steps in Update again:
// becoming visible, sending the message and asking for its channel lengths.
void cGameModelComponent::DropModel()
{
    if (mModel && gWorlds)
        gWorlds->ReleaseModel(mWorld, mModel);
    mModel = nullptr;
    mLoadedSeen = false;
}

// The children go first because their piece sources were built on the store, whose own reference
// is released last.
void cGameModelComponent::Detach()
{
    for (Attachment& attachment : mAttachments)
        if (attachment.mChild) {
            attachment.mChild->Detach();
            attachment.mChild->Release();
        }
    mAttachments.clear();
    DropModel();
    for (OV::MeshCutter* cutter : mSplitSet)
        cutter->Release();
    mSplitSet.clear();
    if (mPieceStore)
        mPieceStore->Release();
    mPieceStore = nullptr;
}

void cGameModelComponent::Start(int32_t)
{
    if (!mDescription)
        return;
    const cGameModelDescription& d = *mDescription;
    // A persisting model takes over one with the same key that already stands at this place. The
    // radius is 0.00001, so the position must match almost exactly, and SetTransforms has to have
    // run before Start for the search to look in the right spot.
    if ((d.mFlags & cGameModelDescription::kFlagPersist) && gWorlds && mWorld)
        if (IGameModelWorlds::Model found =
                gWorlds->FindModel(mWorld, mPlacement.mPosition, kAdoptionRadius, mKeyInstance, mKeyGroup)) {
            DropModel();
            mModel = found;
        }
    if (!mModel && gWorlds && mWorld) {
        const size_t n = d.mModulators.size();
        // No modulators give mode 1, one gives 0 and more give 2. Three modulators together with
        // kFlagNoAttachments give 2 + 8 = 10.
        int32_t mode = n == 0 ? 1 : n == 1 ? 0 : 2;
        if (d.mFlags & cGameModelDescription::kFlagNoAttachments)
            mode += 8;
        mModel = gWorlds->CreateModel(mWorld, mKeyInstance, mKeyGroup, mode);
        if (mModel) {
            // Hidden until it has loaded.
            gWorlds->SetVisible(mWorld, mModel, false);
            if (d.mFlags & cGameModelDescription::kFlagFixedSize) {
                // A model of no size keeps the size (a fixed size needs something to measure).
                const float diagonal = gWorlds->GetDiagonal(mModel);
                if (diagonal > 0.0f && std::isfinite(diagonal))
                    mSize /= diagonal;
            }
            if (!mSplitSet.empty()) {
                auto* chain = new OV::MeshCutterChain(mSplitSet);
                // The reference covers the call below; holding the chain for longer is up to the
                // model side.
                chain->AddRef();
                gWorlds->SetCutter(mModel, chain, mPieceStore ? mPieceStore->Placements() : nullptr);
                chain->Release();
            }
            uint64_t bits = 0;
            // Shifting a 64-bit value by a negative count or by 64 and more is undefined, so a bit
            // outside 0 to 63 is left out of the mask.
            if (EffectsGroupBit() >= 0 && EffectsGroupBit() < 64)
                bits |= uint64_t(1) << EffectsGroupBit();
            for (uint32_t id : d.mGroups) {
                const int32_t bit = gWorlds->GetTagBit(id);
                if (bit >= 0 && bit < 64)
                    bits |= uint64_t(1) << bit;
            }
            gWorlds->SetGroups(mModel, bits);
            gWorlds->SetOptions(mModel, d.mOptions, d.mPickLevel);
        }
    }
    // Without a model the component stays inactive and its children are not started either. A call
    // during a run ends here and leaves the run as it is.
    if (mRunning || !mModel)
        return;
    mRunning = true;
    ++mStarts;
    for (Attachment& attachment : mAttachments)
        attachment.mChild->Start(0);
    Plexa::InitModulatorStates(d.mModulators, mModulators, mOverrideMask);
    // Without this, the first Update would count the way from the last run's end to here as travel
    // and push the modulators forward.
    std::memcpy(mLastPosition, mPlacement.mPosition, sizeof(mLastPosition));
    // Stop may have hidden the model, and Update reveals a model just once, when it first sees it
    // loaded, so a restart has to show it here.
    if (mRestartPending) {
        mRestartPending = false;
        if (mLoadedSeen)
            gWorlds->SetVisible(mWorld, mModel, mVisible);
    }
}

// Keeps the model so that Start can use it again; DropModel is what gives it back. A second call
// returns at once, so the message is not sent twice for one run.
void cGameModelComponent::Stop(int32_t value)
{
    if (!mRunning)
        return;
    mRunning = false;
    mRestartPending = true;
    for (Attachment& attachment : mAttachments)
        attachment.mChild->Stop(value);
    if (mModel && gWorlds) {
        // A shared model stays visible, because hiding it would also hide it for its other users.
        if (!gWorlds->IsShared(mModel))
            gWorlds->SetVisible(mWorld, mModel, false);
        if (mDescription && (mDescription->mFlags & cGameModelDescription::kFlagMessage))
            gWorlds->SendMessage(mDescription->mMessage, mModel);
    }
}

void cGameModelComponent::Update(float dt, float strength, Plexa::FrameStatistics* statistics)
{
    if (!mRunning || !mDescription)
        return;
    const cGameModelDescription& d = *mDescription;
    bool anyRunning = false;
    for (Attachment& attachment : mAttachments)
        if (attachment.mChild->IsActive()) {
            attachment.mChild->Update(dt, strength, statistics);
            anyRunning = true;
        }
    // An effect with children ends when none was active in this pass and the store holds no
    // pieces. A child that finishes inside its Update above still counts as running, so the stop
    // comes with the next call. A model without children is not ended here.
    if (!mAttachments.empty() && !anyRunning && !(mPieceStore && mPieceStore->HoldsPieces())) {
        Stop(0);
        return;
    }
    if (!mModel || !gWorlds)
        return;
    // The model takes the placement at its size (as its pieces do).
    Transform placed;
    placed.Copy(mPlacement);
    placed.SetScale(placed.mScale * mSize);
    // A scale range of {0, 2} at strength 0.25 scales the model by 0.5. The default {1, 1} makes
    // strength irrelevant.
    if (mScaleRange[0] != 1.0f || mScaleRange[1] != 1.0f)
        placed.SetScale(placed.mScale * Lerp(mScaleRange, strength));
    gWorlds->SetPlacement(mModel, placed, mColor, mAlpha * Lerp(mAlphaRange, strength));
    if (!mLoadedSeen && gWorlds->IsLoaded(mModel)) {
        mLoadedSeen = true;
        gWorlds->SetVisible(mWorld, mModel, mVisible);
        if (d.mFlags & cGameModelDescription::kFlagMessage)
            gWorlds->SendMessage(d.mMessage, mModel);
        // Until the first load this list is empty, and the modulator callback below then sets no
        // channel.
        mChannelLengths.assign(d.mModulators.size(), 0.0f);
        for (size_t j = 0; j < d.mModulators.size(); ++j)
            mChannelLengths[j] = gWorlds->DriveChannel(mModel, d.mModulators[j].mParameterId);
    }
    if (!d.mModulators.empty()) {
        // Travel since the last update, measured in the model's own scale: a move of (3, 0, 4) is
        // 5 long and counts as 2.5 at placement scale 2. A scale of zero or less leaves it
        // undivided.
        float distance = 0.0f;
        for (int i = 0; i < 3; ++i) {
            const float step = mPlacement.mPosition[i] - mLastPosition[i];
            distance += step * step;
        }
        distance = std::sqrt(distance);
        if (mPlacement.mScale > 0.0f)
            distance /= mPlacement.mScale;
        const bool ended =
            Plexa::AdvanceModulatorStates(d.mModulators, mModulators, dt, distance, [&](size_t j, float value) {
                // The modulator value is a fraction of the channel's length: length 2 and value
                // 0.25 set 0.5. A channel whose length came back as 0 is skipped.
                if (j < mChannelLengths.size() && mChannelLengths[j] > 0.0f)
                    gWorlds->SetChannel(mModel, d.mModulators[j].mParameterId, mChannelLengths[j] * value);
            });
        if (ended) {
            Stop(0);
            return;
        }
    }
    std::memcpy(mLastPosition, mPlacement.mPosition, sizeof(mLastPosition));
}

void cGameModelComponent::SetTransforms(const Transform& local, const Transform& parent)
{
    // mPlacement is kept without mSize because Update multiplies the size in itself. The store and
    // the children get the sized copy, so that pieces match the model.
    Transform::Compose(mPlacement, local, parent);
    Transform sized;
    sized.Copy(mPlacement);
    sized.SetScale(sized.mScale * mSize);
    if (mPieceStore)
        mPieceStore->SetBase(sized);
    for (Attachment& attachment : mAttachments) {
        Transform placed;
        Transform::Compose(placed, attachment.mTransform, sized);
        attachment.mChild->SetTransforms(placed, parent);
    }
}

// Alpha and color multiply the description's values, not the current ones, so repeated calls do
// not add up: description alpha 0.5 and value 0.5 give 0.25 however often they are sent. The
// children get the parameter too, even when it was handled here.
bool cGameModelComponent::SetFloatParam(int32_t id, const float* values, int32_t count)
{
    bool handled = false;
    if (mDescription && values) {
        const cGameModelDescription& d = *mDescription;
        if (id == 4 && count >= 1) {
            mAlpha = d.mAlpha * values[0];
            handled = true;
        } else if (id == 5 && count >= 3) {
            for (int i = 0; i < 3; ++i)
                mColor[i] = d.mColor[size_t(i)] * values[i];
            handled = true;
        } else if ((id == 21 || id == 22) && count >= 1) {
            // Id 21 pins modulator 0 and id 22 modulator 1: a value of 0 or more becomes the
            // phase, and the zero rate holds it there. A negative value clears the mask bit and
            // leaves the state untouched.
            const uint32_t k = uint32_t(id - 21), bit = 1u << k;
            if (values[0] < 0.0f) {
                mOverrideMask &= ~bit;
            } else {
                // Before the first Start there are no states, so they are made here to give the
                // pinned phase a place.
                if (mModulators.empty() && !d.mModulators.empty())
                    Plexa::InitModulatorStates(d.mModulators, mModulators, mOverrideMask);
                if (k < mModulators.size()) {
                    mModulators[k].mPhase = values[0];
                    mModulators[k].mRate = 0.0f;
                    mOverrideMask |= bit;
                }
            }
            handled = true;
        } else if (id == 257 && count >= 6) {
            // The six values are two groups of three, for strength 0 and strength 1; the first
            // value of each group is not used here.
            mScaleRange[0] = values[1], mScaleRange[1] = values[4];
            mAlphaRange[0] = values[2], mAlphaRange[1] = values[5];
            handled = true;
        }
    }
    for (Attachment& attachment : mAttachments)
        handled |= attachment.mChild->SetFloatParam(id, values, count);
    return handled;
}

// Swaps the model for another key. The old model has to be dropped before Start, which creates one
// just when mModel is null, and mRunning has to be read before Stop clears it. Sending the current
// key again returns early, so nothing is reloaded. With a single value the group stays.
bool cGameModelComponent::SetIntParam(int32_t id, const int32_t* values, int32_t count)
{
    if (id != 6 || !values || count < 1)
        return false;
    const uint32_t instance = uint32_t(values[0]);
    const uint32_t group = count >= 2 ? uint32_t(values[1]) : mKeyGroup;
    if (instance == mKeyInstance && group == mKeyGroup)
        return true;
    const bool wasRunning = mRunning;
    if (mRunning)
        Stop(1);
    DropModel();
    TakeKey(instance, group);
    if (wasRunning)
        Start(0);
    return true;
}

bool cGameModelComponent::SetObjectParam(int32_t id, void* object)
{
    bool handled = false;
    if (id == 1 && mModel && gWorlds) {
        gWorlds->SetAttachedObject(mModel, static_cast<Zo::COM::IRefCount*>(object));
        handled = true;
    } else if (id == 3) {
        // The void pointer is read as an IRefCount, so callers must convert to that base before
        // passing it. An object of another class gives null and changes nothing.
        auto* overrides = dynamic_cast<Plexa::ResourceOverrides*>(static_cast<Zo::COM::IRefCount*>(object));
        if (overrides && mDescription) {
            const uint64_t key = overrides->FindForSlot(mDescription->mOverrideSet);
            if (key != Plexa::kNoResource) {
                // The low half is the instance and the high half the group, in the order
                // SetIntParam expects: key 0x0000000200000001 gives instance 1 and group 2.
                const int32_t values[2] = {int32_t(uint32_t(key)), int32_t(uint32_t(key >> 32))};
                SetIntParam(6, values, 2);
            }
        }
        // Id 3 ends here and is not passed to the children, even if no override matched.
        return true;
    }
    for (Attachment& attachment : mAttachments)
        handled |= attachment.mChild->SetObjectParam(id, object);
    return handled;
}

void cGameModelComponent::SetVisible(bool visible)
{
    // Kept even while the model is loading or stopped; Update and Start apply it later, so an
    // unloaded or stopped model is not revealed early.
    mVisible = visible;
    for (Attachment& attachment : mAttachments)
        attachment.mChild->SetVisible(visible);
    if (mModel && gWorlds && mRunning && mLoadedSeen)
        gWorlds->SetVisible(mWorld, mModel, visible);
}

// A description of another class turns into null; the component is still made, but its Attach,
// Start and Update then return at once. The caller owns the reference added here.
Plexa::IComponent* CreateGameModelComponent(Plexa::cDescription* description, int32_t collection)
{
    auto* model =
        new (std::nothrow) cGameModelComponent(dynamic_cast<cGameModelDescription*>(description), collection);
    if (model)
        model->AddRef();
    return model;
}

void InitGameModelType(bool starting)
{
    static constexpr uint32_t kEffectsTag = 0x73CB32C9; // "effects"
    int32_t& bit = cGameModelComponent::EffectsGroupBit();
    // The worlds must be published before the start call, or the bit stays -1 until the next one.
    bit = starting && gWorlds ? gWorlds->GetTagBit(kEffectsTag) : -1;
    if (starting)
        AppLog("game models: the effects model group is tag bit %d%s", bit, gWorlds ? "" : " (no model worlds)");
}

} // namespace GameComponents
