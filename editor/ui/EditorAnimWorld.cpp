/*
 * Keeps the editor's creatures in a named animation world and hands out ids for them; the map owns
 * a record per id, and the record leads to the creature. Init must find the world before creatures
 * can be added, and only an animated Init makes the chooser, without which animation calls do
 * nothing. Queued requests wait out their delay in Update, which plays them, advances the world
 * and then copies positions and headings back into the records. Calls with an unknown id do
 * nothing or return a default.
 */
#include "editor/ui/EditorAnimWorld.h"

#include "animation/runtime/startup/IEditorAnimWorlds.h"
#include "bake/IEditorCreatureBuilder.h"
#include "editor/ui/IEditorCreatureRecords.h"
#include "editor/ui/EditorAnimRequest.h"
#include "editor/ui/EditorUINeighbours.h"
#include "graphics/core/maths/Vector.h"
#include "graphics/world/GeometryHelpers.h"

#include "Core/AxlKernel/memory/IRefCount.h"
#include "Core/AxlKernel/memory/IntrusivePtr.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>

namespace {

constexpr float kOrigin[3] = {0, 0, 0};
constexpr float kNoRotation[4] = {0, 0, 0, 1};

// Played at two thirds of their speed, and always.
constexpr uint32_t kSlowedAnimations[] = {
    0x06035c10, 0x0eef6cd0, 0x167d2885, 0x22b31636, 0x2949954d, 0x43773b7b, 0x4f21fc3b, 0x5c4d694c,
    0x622c20c4, 0x6820bfd9, 0x70842ef6, 0x7f034f46, 0x89d6008b, 0x8b2f58fe, 0xb3a731ca, 0xc1339ba9,
    0xc4b6e6e0, 0xd0c86c9a, 0xe646113d, 0xe7782027, 0xf10ff9fd, 0xf77c2e23};
// Always played, at their own speed.
constexpr uint32_t kForcedAnimations[] = {0x1d9547b2, 0x248dca26, 0x3088ceca, 0x3bd9a6f8, 0x6581b78e, 0x6df196fd,
                                          0xbac2d74f, 0xbd989484, 0xe12a2ae7, 0xe5025cd9, 0xed65cbf6};

bool Listed(const uint32_t* begin, const uint32_t* end, uint32_t id)
{
    return std::find(begin, end, id) != end;
}

} // namespace

cEditorAnimWorld::~cEditorAnimWorld()
{
    ReleaseAll();
    for (cEditorAnimRequest* request : mRequests)
        request->Release();
    mRequests.clear();
}

int32_t cEditorAnimWorld::Release()
{
    if (--mRefCount > 0)
        return mRefCount;
    // With the count at one, an AddRef and Release pair made during destruction returns to one
    // instead of reaching zero and deleting twice.
    mRefCount = 1;
    delete this;
    return 0;
}

// Drops the references without touching the world's contents; Shutdown is the one that also takes
// the creatures out of the world. Each pointer is cleared before its Release, so a call that comes
// back in sees null.
void cEditorAnimWorld::ReleaseAll()
{
    for (auto& [id, record] : mCreatures)
        record->Release();
    mCreatures.clear();
    if (mpChooser)
        std::exchange(mpChooser, nullptr)->Release();
    if (mpWorld)
        std::exchange(mpWorld, nullptr)->Release();
    if (mpScene)
        std::exchange(mpScene, nullptr)->Release();
}

void cEditorAnimWorld::Init(Zo::COM::IRefCount* scene, bool animate)
{
    // The scene is replaced even when the rest is skipped, so a second Init on a live world only
    // changes the scene that later creatures are bound to.
    zostl::IntrusivePtrAssign(mpScene, scene);
    const sEditorUINeighbours& neighbours = EditorUINeighbours();
    if (!neighbours.mpAnimWorlds || mpWorld)
        return;
    mpWorld = neighbours.mpAnimWorlds->GetAnimWorldByName(kWorldName);
    if (!mpWorld)
        return;
    // A world that is not animated gets no chooser. SetAnimation, RestartAnimation, ResetCreature,
    // QueueRequest and PlayRequest test for it and then do nothing.
    if (!animate)
    {
        mpWorld->SetUp(mpScene, 1, 0, 0, 0);
        return;
    }
    mpWorld->SetUp(mpScene, 1, 1, 0, 1);
    if (neighbours.mpCreatureTools)
        mpChooser = neighbours.mpCreatureTools->CreateChooser();
    if (mpChooser)
        mpChooser->Init();
}

void cEditorAnimWorld::Shutdown()
{
    if (mpWorld)
    {
        std::map<uint32_t, IEditorCreatureRecord*> creatures;
        // The map is emptied before the creatures go, so a lookup made during the teardown finds
        // no half-removed record. The scene and the queued requests are kept; the destructor drops
        // them.
        creatures.swap(mCreatures);
        for (auto& [id, record] : creatures)
        {
            if (record->mpCreature)
                mpWorld->RemoveCreature(record->mpCreature);
            record->Release();
        }
        mpWorld->Clear();
        std::exchange(mpWorld, nullptr)->Release();
    }
    if (mpChooser)
        std::exchange(mpChooser, nullptr)->Release();
}

uint32_t cEditorAnimWorld::TakeNextId()
{
    // The id returned was picked by the previous call, and this call picks the following one. With
    // 4 stored and 5 in use, it returns 4 and leaves 6 stored.
    const uint32_t id = mNextId;
    // Ids never reach the none id, and never name a creature that is still there.
    do
    {
        mNextId = mNextId + 1 == kNoCreature ? 0 : mNextId + 1;
    } while (mCreatures.count(mNextId) && mNextId != id);
    return id;
}

uint32_t cEditorAnimWorld::AddCreature(cEditorModel* model, Skinner::cSkinMesh* mesh, bool fullBuild, uint32_t options,
                                       bool keepRender)
{
    const sEditorUINeighbours& neighbours = EditorUINeighbours();
    IEditorCreatureBuilder* builder = neighbours.mpCreatureBuilder;
    if (!mpWorld || !model || !mesh || !builder || !neighbours.mpCreatureTools)
        return kNoCreature;
    // From here on there is no early return: failures leave id at kNoCreature and run on to
    // FreeDescription, so the description is freed on each path.
    sCreatureDescription* description = builder->BuildDescription(mesh, options);
    if (!description)
        return kNoCreature;
    if (fullBuild)
        builder->BakeModelAndMesh(model, mesh, description);
    // Only the low byte of the options asks for this bake: 0x101 runs it, 0x100 does not.
    // BuildDescription gets the whole value.
    if (options & 0xFFu)
        builder->BakeDescription(description);
    if (description->mFirst)
        for (int32_t i = 0; i < 3; ++i)
            builder->GetModelVector(model, i, description->mVectors[i]);
    uint32_t id = kNoCreature;
    if (IAnimCreature* creature = mpWorld->CreateFromDescription(description, 2, kOrigin, kNoRotation, 1))
    {
        if (IEditorCreatureRecord* record = neighbours.mpCreatureTools->CreateRecord())
        {
            // An id is taken only once both the creature and its record exist, so a failed add
            // uses none up. The map keeps the reference that came with the record.
            id = TakeNextId();
            mCreatures[id] = record;
            record->Bind(creature, mpScene);
            creature->mFlags[0] |= IAnimCreature::kFlagBit1;
            creature->mDrawState = 2;
            if (!keepRender)
                creature->mRenderRecordFlag = 0;
        }
        else
            mpWorld->RemoveCreature(creature);
        creature->Release(); // the record holds it now, or nothing does
    }
    builder->FreeDescription(description);
    return id;
}

uint32_t cEditorAnimWorld::AddCreatureFromResource(uint32_t resourceId)
{
    IEditorCreatureTools* tools = EditorUINeighbours().mpCreatureTools;
    if (!mpWorld || !tools)
        return kNoCreature;
    IAnimCreature* creature = mpWorld->CreateFromResource(resourceId, 2, kOrigin, kNoRotation, 1);
    if (!creature)
        return kNoCreature;
    IEditorCreatureRecord* record = tools->CreateRecord();
    if (!record)
    {
        mpWorld->RemoveCreature(creature);
        creature->Release();
        return kNoCreature;
    }
    const uint32_t id = TakeNextId();
    mCreatures[id] = record;
    record->Bind(creature, mpScene);
    creature->Release(); // the record holds it now
    // Sets bit 8 as well, which AddCreature leaves alone. SetCreatureFlags later switches the same
    // two bits together.
    creature->mFlags[0] |= IAnimCreature::kFlagBit1 | IAnimCreature::kFlagBit8;
    creature->mDrawState = 2;
    return id;
}

IEditorCreatureRecord* cEditorAnimWorld::Find(uint32_t id) const
{
    if (!mpWorld)
        return nullptr;
    const auto found = mCreatures.find(id);
    return found == mCreatures.end() ? nullptr : found->second;
}

IAnimCreature* cEditorAnimWorld::FindCreature(uint32_t id) const
{
    IEditorCreatureRecord* record = Find(id);
    return record ? record->mpCreature : nullptr;
}

void cEditorAnimWorld::RemoveCreature(uint32_t id)
{
    // Without a world the search result is end(), so one test covers both a missing world and an
    // unknown id.
    const auto found = mpWorld ? mCreatures.find(id) : mCreatures.end();
    if (found == mCreatures.end())
        return;
    IEditorCreatureRecord* record = found->second;
    // The entry goes first, so the id is already unknown while the world removes the creature. The
    // record is released last because its creature pointer is still needed for that call.
    mCreatures.erase(found);
    if (record->mpCreature)
        mpWorld->RemoveCreature(record->mpCreature);
    record->Release();
}

IAnimCreature* cEditorAnimWorld::GetAnimatedCreature(uint32_t id)
{
    return FindCreature(id);
}

IEditorCreatureRecord* cEditorAnimWorld::GetRecord(uint32_t id)
{
    return Find(id);
}

void cEditorAnimWorld::SetAnimation(uint32_t id, uint32_t animationId)
{
    IEditorCreatureRecord* record = Find(id);
    if (!record || !record->mpCreature || !mpChooser)
        return;
    // Passes false where RestartAnimation passes true, and does not make the animation current.
    // The record notes the requested id even if the lookup found nothing.
    record->mpCreature->StartAnimation(record->mpCreature->FindAnimation(animationId, 0), false);
    record->mAnimationId = animationId;
}

void cEditorAnimWorld::RestartAnimation(uint32_t id, uint32_t animationId)
{
    IEditorCreatureRecord* record = Find(id);
    if (!record || !record->mpCreature || !mpChooser)
        return;
    IAnimCreature* creature = record->mpCreature;
    const int32_t index = creature->FindAnimation(animationId, 0);
    creature->StartAnimation(index, true);
    creature->MakeCurrent(index);
    record->mAnimationId = animationId;
}

void cEditorAnimWorld::QueueRequest(cEditorAnimRequest* request)
{
    if (!request || !mpChooser)
        return;
    // The queue's reference is released in Update once the request is due, or in the destructor.
    // The delay is counted down in the request object itself, so one queued twice loses two steps
    // per update.
    request->AddRef();
    mRequests.push_back(request);
}

bool cEditorAnimWorld::CreatureIsIdle(IAnimCreature* creature)
{
    IAnimState* state = creature->GetAnimState();
    // Idle means nothing pending and no yes from the state's general query; a creature without a
    // state is judged on the pending count alone.
    return creature->CountPending() < 1 && !(state && state->GeneralQuery(nullptr));
}

bool cEditorAnimWorld::CheckAnimation(uint32_t id, uint32_t animationId)
{
    IAnimCreature* creature = FindCreature(id);
    if (!creature)
        return false;
    IAnimState* state = creature->GetAnimState();
    if (!state || !CreatureIsIdle(creature))
        return false;
    // For the animation that is already current the play state decides; for another one the state
    // is asked by id. A busy creature has been turned down before either.
    if (creature->CurrentAnimation() == animationId)
        return state->CurrentPlayState() != 3;
    return state->QueryById(animationId);
}

bool cEditorAnimWorld::IsIdle(uint32_t id)
{
    IAnimCreature* creature = FindCreature(id);
    return creature && CreatureIsIdle(creature);
}

bool cEditorAnimWorld::IsRecordReady(uint32_t id)
{
    IEditorCreatureRecord* record = Find(id);
    // A missing creature counts as ready, so a caller waiting on a removed id is not held up.
    // IsIdle answers false in the same case.
    if (!record || !record->mpCreature)
        return true;
    IAnimState* state = record->mpCreature->GetAnimState();
    if (state && state->GeneralQuery(nullptr))
        return true;
    return record->IsReady();
}

void cEditorAnimWorld::SetCreatureFlags(uint32_t id, bool on)
{
    if (IAnimCreature* creature = FindCreature(id))
    {
        constexpr uint32_t kBits = IAnimCreature::kFlagBit1 | IAnimCreature::kFlagBit8;
        creature->mFlags[0] = on ? creature->mFlags[0] | kBits : creature->mFlags[0] & ~kBits;
    }
}

void cEditorAnimWorld::SetRecordScale(uint32_t id, float scale, uint32_t value)
{
    if (IEditorCreatureRecord* record = Find(id))
        record->SetScale(scale, value);
}

void cEditorAnimWorld::MoveCreature(uint32_t id, const float position[3], uint32_t a, uint32_t b)
{
    if (IEditorCreatureRecord* record = Find(id))
        record->Move(position, a, b);
}

uint8_t cEditorAnimWorld::SetRecordValue(uint32_t id, uint32_t value)
{
    IEditorCreatureRecord* record = Find(id);
    // An unknown id gives 0, which a caller cannot tell from a record that answers 0.
    return record ? record->SetValue(value) : 0;
}

void cEditorAnimWorld::SetRecordMode(uint32_t id, uint32_t value)
{
    if (IEditorCreatureRecord* record = Find(id))
        record->SetMode(value);
}

void cEditorAnimWorld::SetRecordPair(uint32_t id, uint32_t a, uint32_t b)
{
    if (IEditorCreatureRecord* record = Find(id))
    {
        record->mPair[0] = a;
        record->mPair[1] = b;
    }
}

bool cEditorAnimWorld::GetPosition(uint32_t id, float out[3])
{
    IAnimCreature* creature = FindCreature(id);
    if (!creature)
        return false;
    std::copy(creature->mPosition, creature->mPosition + 3, out);
    return true;
}

bool cEditorAnimWorld::GetOrientation(uint32_t id, Matrix3& out)
{
    IAnimCreature* creature = FindCreature(id);
    if (!creature)
        return false;
    QuaternionToMatrix3(out, creature->mOrientation);
    return true;
}

void cEditorAnimWorld::SetCreatureParamA(uint32_t id, uint32_t value)
{
    if (IAnimCreature* creature = FindCreature(id))
        creature->SetParamA(value);
}

void cEditorAnimWorld::SetCreatureParamB(uint32_t id, uint32_t value)
{
    if (IAnimCreature* creature = FindCreature(id))
        creature->SetParamB(value);
}

void cEditorAnimWorld::ResetCreature(uint32_t id)
{
    IEditorCreatureRecord* record = Find(id);
    if (!record || !record->mpCreature || !mpChooser)
        return;
    // Puts the creature back at the origin, then activates the reset animation through its state
    // and not through StartAnimation. The record's mAnimationId keeps its old value.
    record->Move(kOrigin, 1, 1);
    const int32_t index = record->mpCreature->FindAnimation(kResetAnimation, 0);
    if (IAnimState* state = record->mpCreature->GetAnimState())
        state->ActivateAnimation(index);
}

bool cEditorAnimWorld::PlayRequest(const cEditorAnimRequest& request)
{
    IEditorCreatureRecord* record = Find(request.mCreatureId);
    if (!record || !record->mpCreature || !mpChooser)
        return false;
    IAnimCreature* creature = record->mpCreature;
    float speed = 1.0f;
    bool forced = false;
    // Both lists are matched against the requested id, not the one the chooser picks, so the
    // slower speed stays even if another animation is substituted.
    if (Listed(std::begin(kSlowedAnimations), std::end(kSlowedAnimations), request.mAnimationId))
    {
        speed = kSlowSpeed;
        forced = true;
    }
    else if (Listed(std::begin(kForcedAnimations), std::end(kForcedAnimations), request.mAnimationId))
        forced = true;
    // An unlisted request is refused only when the record is not ready and the creature is idle; a
    // busy creature goes on to the chooser.
    if (!forced && !record->IsReady() && CreatureIsIdle(creature))
        return false;
    uint32_t animationId = 0;
    bool loop = true;
    uint32_t value = 0;
    if (!mpChooser->Choose(request, animationId, loop, value, record))
    {
        // When the chooser declines, only a request for kFallbackAnimation that names a fallback
        // goes on. The loop flag is set again because Choose may have changed it.
        if (request.mAnimationId != kFallbackAnimation || request.mFallbackId == cEditorAnimRequest::kNoFallback)
            return false;
        animationId = request.mFallbackId;
        loop = true;
    }
    record->mAnimationId = animationId;
    record->mLoop = loop;
    creature->mChooserValue = value;
    const int32_t index = creature->FindAnimation(animationId, 0);
    creature->StartAnimation(index, true);
    creature->MakeCurrent(index);
    creature->SetSpeed(index, speed);
    // The request's own loop flag acts on the creature, while the chooser's flag is only noted in
    // the record.
    if (request.mLoop)
    {
        creature->SetLoop(index, true);
        creature->SetEndTime(index, -1.0f);
    }
    // Index 0 counts as not found. The record and the chooser value have been updated by then all
    // the same.
    return index != 0;
}

void cEditorAnimWorld::Update(uint32_t elapsedMs)
{
    const float step = float(elapsedMs) * 0.001f;
    // Only the world's advance is capped. Request delays and records get the full elapsed time, so
    // after a 500 ms frame a request with 0.4 s left is due at once, however small kMaxStep is.
    const float dt = std::min(step, kMaxStep);
    if (!mpWorld)
        return;
    for (size_t i = 0; i < mRequests.size();)
    {
        cEditorAnimRequest* request = mRequests[i];
        request->mDelay -= step;
        if (request->mDelay > 0.0f)
        {
            ++i;
            continue;
        }
        request->mDelay = 0.0f;
        // Out of the queue before it plays: what it starts may queue more.
        mRequests.erase(mRequests.begin() + std::ptrdiff_t(i));
        PlayRequest(*request);
        request->Release();
    }
    for (auto& [id, record] : mCreatures)
    {
        if (record->mpCreature)
            record->mpCreature->mDrawState = 2;
        record->Update(elapsedMs);
    }
    mpWorld->Advance(dt, nullptr);
    // Runs after Advance so that the records take over where the animation has moved each creature
    // in this frame.
    for (auto& [id, record] : mCreatures)
    {
        IAnimCreature* creature = record->mpCreature;
        if (!creature)
            continue;
        std::copy(creature->mPosition, creature->mPosition + 3, record->mPosition);
        Matrix3 rotation;
        QuaternionToMatrix3(rotation, creature->mOrientation);
        const float facing = std::atan2(rotation[1], rotation[0]);
        const float heading = WrapAngle(record->mHeading);
        // Adds only the wrapped difference, so the heading runs on smoothly past a half turn
        // instead of jumping. With WrapAngle giving the nearest equivalent angle around zero, a
        // heading of 3.1 and a facing of -3.1 differ by -6.2, which wraps to about 0.08, and the
        // heading becomes about 3.18.
        record->mHeading += WrapAngle(facing - heading);
    }
}
