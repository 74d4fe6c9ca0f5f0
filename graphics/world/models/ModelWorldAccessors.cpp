// The model world's small accessors: pass records of bake worlds, world and model settings,
// overrides, component records, and the helpers of the world's code.
#include "graphics/world/models/ModelWorld.h"

#include "app/kernel/PropertyList.h"
#include "Core/AxlKernel/memory/IntrusivePtr.h"
#include "graphics/mesh/instance/ModelAnimationState.h"

#include <algorithm>
#include <cmath>

namespace {

// Both ends are checked because the index is signed and callers turn it into size_t, where -1
// would become a huge index.
bool ValidPass(int32_t pass)
{
    return pass >= 0 && pass < cModelWorld::kPassCount;
}

// The selected records: all, or with id not 0 those of that id and flag 0.
template <typename F>
bool ForSelectedComponents(ModelRecord* record, uint32_t id, F&& f)
{
    // Stays false for a null record, for an empty list and when no record matches id.
    bool any = false;
    if (!record)
        return false;
    for (ModelComponentRecord& c : record->components) {
        if (!c.component)
            break; // the list ends at a record without a component
        // An id of 0 skips this test, so each record before the end goes to f whatever its flag.
        // With id 7, a record of id 7 and flag 1 is passed over.
        if (id != 0 && (c.id != id || c.flag != 0))
            continue;
        // The call to f stands first so that it runs for each selected record; with any on the
        // left, || would skip the calls after the first true result.
        any = f(c) || any;
    }
    return any;
}

} // namespace

void cModelWorld::SetPassTargets(int32_t pass, const int32_t colour[2], const int32_t depth[2])
{
    if (!ValidPass(pass))
        return;
    ModelWorldPass& p = mPasses[size_t(pass)];
    p.colourTarget[0] = colour[0], p.colourTarget[1] = colour[1];
    p.depthTarget[0] = depth[0], p.depthTarget[1] = depth[1];
    // A pass with a negative mode moves to mode 0 once it gets targets; a mode of 0 or more set
    // earlier is kept.
    if (p.mode < 0)
        p.mode = 0;
}

// Either output may be null. An invalid pass writes -1 to the outputs given, so the caller's
// arrays are not left unset.
void cModelWorld::GetPassTargets(int32_t pass, int32_t colour[2], int32_t depth[2]) const
{
    const bool valid = ValidPass(pass);
    for (int i = 0; i < 2; ++i) {
        if (colour)
            colour[i] = valid ? mPasses[size_t(pass)].colourTarget[i] : -1;
        if (depth)
            depth[i] = valid ? mPasses[size_t(pass)].depthTarget[i] : -1;
    }
}

// The mode is stored unchecked, so a negative one can be put back here; a later SetPassTargets
// raises it to 0 again.
void cModelWorld::SetPassMode(int32_t pass, int32_t mode, int32_t value)
{
    if (!ValidPass(pass))
        return;
    mPasses[size_t(pass)].mode = mode;
    mPasses[size_t(pass)].value = value;
}

// The return value is the pass's value, not its mode. An invalid pass gives mode -1 and value 0,
// so a returned 0 alone does not tell an invalid pass from a stored 0.
int32_t cModelWorld::GetPassMode(int32_t pass, int32_t* mode, int32_t* value) const
{
    const int32_t m = ValidPass(pass) ? mPasses[size_t(pass)].mode : -1;
    const int32_t v = ValidPass(pass) ? mPasses[size_t(pass)].value : 0;
    if (mode)
        *mode = m;
    if (value)
        *value = v;
    return v;
}

void cModelWorld::SetWorldOwner(Zo::COM::IRefCount* owner)
{
    zostl::IntrusivePtrAssign(mOwner, owner);
}

void cModelWorld::SetModelFloatSetting(ModelHandle handle, float value)
{
    if (ModelRecord* r = Resolve(handle))
        r->floatSetting = value;
}

float cModelWorld::GetModelFloatSetting(ModelHandle handle)
{
    ModelRecord* r = Resolve(handle);
    return r ? r->floatSetting : 0.0f;
}

void cModelWorld::SetModelWordSetting(ModelHandle handle, uint32_t value)
{
    if (ModelRecord* r = Resolve(handle))
        r->wordSetting = value;
}

uint32_t cModelWorld::GetModelWordSetting(ModelHandle handle)
{
    ModelRecord* r = Resolve(handle);
    return r ? r->wordSetting : 0;
}

int32_t cModelWorld::GetMeshInstanceCount(ModelHandle handle)
{
    return GetLODCount(handle); // a mesh instance a detail level
}

// A value of 0 or more becomes the model's own index override; a negative one removes it and falls
// back to the float array in the model's description.
void cModelWorld::SetIndexOverride(ModelHandle handle, int32_t value)
{
    ModelRecord* r = Resolve(handle);
    if (!r)
        return;
    if (value >= 0) {
        r->state |= kModelIndexOverride;
        // Only the low eight bits are kept, so 255 is the highest value that survives; 256 would
        // be stored as 0.
        r->indexOverride = uint8_t(value);
        // Dropping the array together with its held flag makes a later negative value read the
        // description afresh.
        r->overrideArray.clear();
        r->overrideArrayHeld = false;
        return;
    }
    r->state &= ~uint32_t(kModelIndexOverride);
    // Repeated negative calls keep the array already read. If the description has none, the flag
    // stays false and the next negative call looks again.
    if (r->overrideArrayHeld)
        return;
    uint32_t count = 0;
    const float* data = nullptr;
    if (cPropertyList::GetArrayFloat(r->description, kIndexOverrideProperty, count, data) && data) {
        // The count is kept in a byte.
        r->overrideArray.assign(data, data + std::min<uint32_t>(count, 255));
        r->overrideArrayHeld = true;
    }
}

void cModelWorld::SetSpeedOverride(ModelHandle handle, float speed)
{
    ModelRecord* r = Resolve(handle);
    if (!r)
        return;
    // NaN fails this comparison too, so it clears the override as a negative speed does.
    if (speed >= 0.0f) {
        r->state |= kModelSpeedOverride;
        r->speedOverride = speed;
        return;
    }
    r->state &= ~uint32_t(kModelSpeedOverride);
    // The description's speed goes into the same field, but with the state bit clear, so the bit
    // still tells a caller's override from the description's value. Without the property the speed
    // is 0.
    r->speedOverride = 0.0f;
    float value = 0.0f;
    if (cPropertyList::GetFloat(r->description, kSpeedOverrideProperty, value))
        r->speedOverride = value;
}

// The pointer leads to the record's own list, so changes made through it act on the model, and it
// must not be kept beyond the record's life. An unresolved handle gives null.
std::vector<ModelComponentRecord>* cModelWorld::GetModelComponentList(ModelHandle handle)
{
    ModelRecord* r = Resolve(handle);
    return r ? &r->components : nullptr;
}

void cModelWorld::SetComponentsActive(ModelHandle handle, bool active, uint32_t flag, uint32_t id)
{
    ModelRecord* r = Resolve(handle);
    // Components are switched only while the model has this state bit. Otherwise the request is
    // just stored in each record's active field.
    const bool running = r && (r->state & kModelEffectsInRange) != 0;
    ForSelectedComponents(r, id, [&](ModelComponentRecord& c) {
        if (running) {
            // The parameter flag is not the record's flag used for selection: it only decides the
            // argument, true for 0 and false for other values.
            if (active)
                c.component->Activate(flag == 0);
            else
                c.component->Deactivate(flag == 0);
        }
        c.active = active;
        return false;
    });
}

// True when at least one selected component answers true. The others are still asked after that,
// so side effects of a query happen for each of them.
bool cModelWorld::ComponentQueryA(ModelHandle handle, intptr_t a, intptr_t b, intptr_t c, uint32_t id)
{
    return ForSelectedComponents(Resolve(handle), id,
                                 [&](ModelComponentRecord& r) { return r.component->QueryA(a, b, c); });
}

bool cModelWorld::ComponentQueryB(ModelHandle handle, intptr_t a, intptr_t b, intptr_t c, uint32_t id)
{
    return ForSelectedComponents(Resolve(handle), id,
                                 [&](ModelComponentRecord& r) { return r.component->QueryB(a, b, c); });
}

bool cModelWorld::ComponentQueryC(ModelHandle handle, intptr_t a, intptr_t b, uint32_t id)
{
    return ForSelectedComponents(Resolve(handle), id,
                                 [&](ModelComponentRecord& r) { return r.component->QueryC(a, b); });
}

// The instance goes to first and the group to second; either may be null. The locals start at 0,
// which is what the caller sees if GetModelKey leaves them alone.
bool cModelWorld::GetModelResourceInfo(ModelHandle handle, uint32_t* first, uint32_t* second)
{
    uint32_t instance = 0, group = 0;
    const bool found = GetModelKey(handle, &instance, &group) != 0;
    if (first)
        *first = instance;
    if (second)
        *second = group;
    return found;
}

int32_t cModelWorld::GetAnimationCount(ModelHandle handle)
{
    ModelRecord* r = Resolve(handle);
    return r && r->animStates[0] ? int32_t(r->animStates[0]->boneMap.size()) : 0;
}

namespace {

// The length of the animation id (0: the piece's own player) the state plays on the piece.
float AnimationLength(const cModelAnimationState& state, uint32_t id, int32_t piece)
{
    // A piece's own player, id 0, is asked directly for its duration. A missing player gives 0,
    // which SetAnimationTimeLooped takes to mean that there is nothing to wrap by.
    if (id != 0)
        return state.GetChannelLength(id, piece);
    const IAnimationPlayer* own = state.GetChannelPlayer(0, piece);
    return own ? own->GetDuration() : 0.0f;
}

} // namespace

// The time goes unchanged to each animation state the model has; SetAnimationTimeLooped is the
// variant that wraps it first.
void cModelWorld::SetAnimationTime(ModelHandle handle, uint32_t id, float time, int32_t piece)
{
    if (ModelRecord* r = Resolve(handle))
        for (cModelAnimationState* state : r->animStates)
            if (state)
                state->SetTime(id, piece, time, false);
}

void cModelWorld::SetAnimationTimeLooped(ModelHandle handle, uint32_t id, float time, int32_t piece)
{
    ModelRecord* r = Resolve(handle);
    if (!r)
        return;
    for (cModelAnimationState* state : r->animStates) {
        if (!state)
            continue;
        float t = time;
        // The length is read for each state, so the same time may wrap differently in each of
        // them.
        const float length = AnimationLength(*state, id, piece);
        // fmod by 0 gives NaN, so without a positive length the time is passed on unwrapped, as is
        // a time that is not finite.
        if (length > 0.0f && std::isfinite(t)) {
            t = std::fmod(t, length);
            // fmod keeps the sign of the time, so a negative remainder is moved up by one length.
            // With a length of 2, a time of 5 becomes 1 and -0.5 becomes 1.5.
            if (t < 0.0f)
                t += length;
        }
        state->SetTime(id, piece, t, false);
    }
}

// Only the first animation state is read, although the setters write to all of them. Without a
// player both outputs become 0 and the result is false.
bool cModelWorld::GetAnimationTimes(ModelHandle handle, uint32_t id, float* time, float* length, int32_t piece)
{
    ModelRecord* r = Resolve(handle);
    const cModelAnimationState* state = r ? r->animStates[0] : nullptr;
    const IAnimationPlayer* player = state ? state->GetChannelPlayer(id, piece) : nullptr;
    if (time)
        *time = player ? player->GetTime() : 0.0f;
    if (length)
        *length = player ? AnimationLength(*state, id, piece) : 0.0f;
    return player != nullptr;
}

bool cModelWorld::CreateModelAnimation(cModelAnimationState*& out, ModelHandle handle, uint32_t modes)
{
    // Cleared first, so a caller never sees an old pointer after a failure. The state is built on
    // the mesh in slot 0, and mode bits other than the two named below are dropped.
    out = nullptr;
    ModelRecord* r = Resolve(handle);
    if (!r || !r->meshes[0])
        return false;
    out = NewAnimationState(r->meshes[0], modes & (kCreateStaticAnimation | kCreateAnimationFlag2));
    return out != nullptr;
}

uint32_t cModelWorld::GetWordTableEntry(int32_t index) const
{
    // The sum is made in 64 bits, so an index near the int32_t limits cannot overflow before the
    // range check.
    const int64_t position = int64_t(index) + kWordTableEntryBase;
    return position >= 0 && position < kWordTableSize ? mWordTable[size_t(position)] : 0;
}

// Counts from the table's start, while GetWordTableEntry adds kWordTableEntryBase to its index: a
// word written at kWordTableEntryBase + 3 is read back there as entry 3.
void cModelWorld::SetWordTableWord(int32_t position, uint32_t value)
{
    if (position >= 0 && position < kWordTableSize)
        mWordTable[size_t(position)] = value;
}

namespace ModelWorldHelpers {

namespace {
// The end marker is a non-negative entry with bit 30; negative entries continue a run.
bool IsEnd(int32_t entry)
{
    // The sign has to be tested as well, since negative numbers such as -1 also have bit 30 set.
    return entry >= 0 && (entry & 0x40000000) != 0;
}
} // namespace

bool IsModelHidden(const ModelRecord* record)
{
    return !record || (record->state & kModelVisible) == 0;
}

bool IsModelInactive(const ModelRecord* record)
{
    return !record || (record->state & 0x10) == 0;
}

bool SphereTouchesBox(const float centre[3], float radius, const float box[6])
{
    // Squares are compared to save a square root. Touching counts: a distance of 2 with a radius
    // of 2 gives 4 <= 4.
    return cModelWorld::PointBoxDistanceSquared(centre, box, box + 3) <= radius * radius;
}

// A run is a non-negative entry and the negative ones after it. In {5, -1, -1, 7, end}, index 0
// gives 3, and index 3 gives kRunListEnd.
int32_t NextRunStart(const int32_t* runs, int32_t index)
{
    if (!runs || index < 0 || IsEnd(runs[index]))
        return kRunListEnd;
    // The loop has no length to stop at, so the list must hold an end marker after index.
    for (int32_t i = index + 1;; ++i) {
        if (IsEnd(runs[i]))
            return kRunListEnd;
        if (runs[i] >= 0)
            return i;
    }
}

// Counts run starts from first up to but not including last. A run that began before first is not
// counted: {5, -1, 7, -1, end} from 1 to 4 gives 1.
int32_t CountRuns(const int32_t* runs, int32_t first, int32_t last)
{
    int32_t n = 0;
    for (int32_t i = first; runs && i < last; ++i) {
        if (IsEnd(runs[i]))
            break;
        if (runs[i] >= 0)
            ++n;
    }
    return n;
}

} // namespace ModelWorldHelpers
