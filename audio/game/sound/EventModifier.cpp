/*
 * Turns a start-sound event's name into a final sound id by running it through a chain of name
 * rewriters. ModifyEvent copies the name into a local buffer, looks up its mask in the table and
 * lets ApplyModifiers call the installed primitives in slot order, so each one sees the text the
 * earlier ones left. Only when they all succeed is the name record replaced by the hash of the
 * result. Init has to run first to fill the table and slots; OnResourceChanged then keeps both
 * current, and Shutdown drops them.
 */
#include "audio/game/sound/EventModifier.h"

#include "audio/game/SoundSystem.h"
#include "audio/game/layer/AudioSystem.h"
#include "audio/game/layer/EventBuffer.h"
#include "audio/game/layer/PropertyList.h"

#include "app/kernel/AppServiceTables.h"
#include "app/resources/IDatabase.h"
#include "app/resources/ResourceManager.h"

#include "Core/AxlKernel/text/TextEncoding.h"
#include "Core/AxlKernel/text/ZoVariant.h"

#include <cstring>
#include <set>

namespace Sound
{

namespace Ids = EventModifierIds;

namespace
{

struct NamedBit
{
    const char* mName;
    uint32_t mBit;
};
constexpr NamedBit kTableNames[] = {{"foottype", kModifyFootType},
                                    {"epicfoottype", kModifyEpicFootType},
                                    {"mouthtype", kModifyMouthType},
                                    {"surfacetype", kModifySurfaceType},
                                    {"alias", kModifyAlias}};

// Works on its own copy of the text, so the case folding (ASCII letters only) does not reach the
// caller. An unknown name gives 0, which adds nothing when LoadTable ORs the bits together.
uint32_t BitOfName(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    for (const NamedBit& n : kTableNames)
        if (text == n.mName)
            return n.mBit;
    return 0;
}

// The texts of a string property (8-bit or 16-bit, one or an array), as UTF-8.
std::vector<std::string> TextsOf(const ZoVariant& value)
{
    std::vector<std::string> texts;
    const bool array = (value.GetFlags() & kVariantFlagArray) != 0;
    const void* data = value.GetDataPtr();
    if (data == nullptr)
        return texts;
    // A property without the array flag is read as an array of one, so both shapes share the loops
    // below. A value of another type falls through both branches and gives an empty list.
    const uint32_t count = array ? value.GetCount() : 1;
    if (value.GetType() == kVariantTypeString8)
        for (uint32_t i = 0; i < count; ++i)
            texts.push_back(static_cast<const std::string*>(data)[i]);
    else if (value.GetType() == kVariantTypeString16)
        for (uint32_t i = 0; i < count; ++i)
            texts.push_back(ConvertToString8FromString16(static_cast<const std::u16string*>(data)[i]));
    return texts;
}

bool IsString(const ZoVariant& value)
{
    return value.GetType() == kVariantTypeString8 || value.GetType() == kVariantTypeString16;
}

// Every string property of the list (a single text each) as id -> text.
template <class Map> void ReadStringProperties(const Audio::IPropertyList& list, Map& out)
{
    std::set<uint32_t> ids;
    list.CollectIds(ids, true);
    for (uint32_t id : ids)
    {
        const ZoVariant* value = nullptr;
        if (!list.FindValueConst(id, value) || value == nullptr || !IsString(*value) ||
            (value->GetFlags() & kVariantFlagArray))
            continue;
        std::vector<std::string> texts = TextsOf(*value);
        if (!texts.empty())
            out[id] = texts.front();
    }
}

// The fallback doubles as the output variable: GetInt overwrites it when the event has the record,
// otherwise the caller's default comes back. A record holding 0 therefore looks the same as a
// missing one, unless the caller passes another default.
int32_t IntOf(const Audio::EventView& event, uint32_t id, int32_t fallback = 0)
{
    event.GetInt(id, fallback);
    return fallback;
}

float FloatOf(const Audio::EventView& event, uint32_t id)
{
    float value = 0.0f;
    event.GetFloat(id, value);
    return value;
}

class cGroupFilter final : public IDatabaseKeyFilter
{
public:
    explicit cGroupFilter(uint32_t group) : mGroup(group) {}
    bool Accept(const Zo::ResourceKey& key, const RecordInfo&) override { return key.mGroup == mGroup; }

private:
    uint32_t mGroup;
};

// The removed name record's place, taken over by the sound id when the event has no sound id
// record of its own: the record keeps its padded size, so the records after it stay in place.
void ReuseAsSoundId(uint8_t* nameData, uint32_t soundId)
{
    uint8_t* header = nameData - Audio::kRecordHeaderSize;
    uint32_t size = 0;
    std::memcpy(&size, header + 4, 4);
    // Rounds up to whole words: a 13-byte name gives (13 + 3) & ~3 = 16. A size of 0 gives 0,
    // leaving no room for the 4-byte id, so nothing is written.
    const uint32_t padded = (size + 3) & ~3u;
    if (padded < 4)
        return;
    // The new header keeps the full padded size although only the first 4 data bytes carry the id;
    // a reader stepping by size still lands on the next record.
    const uint32_t words[3] = {Audio::RecordIds::kSoundId, padded, Audio::kRecordInt};
    std::memcpy(header, words, sizeof words);
    std::memcpy(nameData, &soundId, 4);
}

} // namespace

bool AppendNameSuffix(char* name, uint32_t capacity, const char* suffix, bool separator)
{
    // The separator counts as one more character, and the comparison below keeps a byte for the
    // zero. With a capacity of 200, a total of 199 characters fits and 200 is refused. The check
    // comes before any write, so a refusal leaves the name intact.
    const size_t length = std::strlen(name), extra = std::strlen(suffix) + (separator ? 1 : 0);
    if (length + extra >= capacity)
        return false;
    char* at = name + length;
    if (separator)
        *at++ = '_';
    std::memcpy(at, suffix, std::strlen(suffix) + 1);
    return true;
}

const char* SurfaceSuffix(int32_t code)
{
    // The switch is on the unsigned value because codes such as 0x920790DF do not fit in int32_t
    // and could not be case labels of that type. The texts carry their own underscore, so they are
    // appended without a separator.
    switch (uint32_t(code))
    {
    case 1: return "_wade";
    case 2: return "_splash";
    case 3: return "_grass";
    case 4: return "_ice";
    case 5: return "_lava";
    case 0x2EF661D4: return "_snow";
    case 0x2FE99727: return "_sand";
    case 0x7AAB588A: return "_wood";
    case 0x7FD0653A: return "_rock";
    case 0x920790DF: return "_glass";
    case 0x9375C65E: return "_metal";
    default: return "_dirt";
    }
}

// ---- primitives ----------------------------------------------------------------------------

cEventModifierPrimitive::cEventModifierPrimitive(Audio::AudioSystem& audio, const char* name)
    : mAudio(audio), mName(name),
      mKey{audio.HashName(name), cEventModifier::kConfigurationType, cEventModifier::kAudioGroup}
{
}

// Shutdown may already have run through cEventModifier::Shutdown; it nulls the pointer, so running
// it again here releases nothing twice.
cEventModifierPrimitive::~cEventModifierPrimitive() { Shutdown(); }

void cEventModifierPrimitive::Shutdown()
{
    if (mConfiguration)
        mConfiguration->Release();
    mConfiguration = nullptr;
}

// Goes through OnResourceChanged with the primitive's own key, so the first read and later reloads
// share one path. The result says whether a configuration is held at all, which includes one from
// an earlier read.
bool cEventModifierPrimitive::Load()
{
    OnResourceChanged(mKey);
    return mConfiguration != nullptr;
}

void cEventModifierPrimitive::OnResourceChanged(const Zo::ResourceKey& key)
{
    if (!(key == mKey))
        return;
    Audio::IPropertyList* list = nullptr;
    if (!mAudio.GetPropertyList(mKey.mInstance, mKey.mGroup, list) || list == nullptr)
        return; // the previous configuration stays
    // The old list is released only once the new one has been obtained. The reference that came
    // with the new list is kept, not added to, and is given back in Shutdown or at the next
    // reload.
    if (mConfiguration)
        mConfiguration->Release();
    mConfiguration = list;
    OnConfiguration();
}

cFootPrimitive::cFootPrimitive(Audio::AudioSystem& audio, const char* name) : cEventModifierPrimitive(audio, name)
{
    // No configuration is held during construction, so this takes the constant branch for every
    // curve and Modify has usable curves even if Load finds nothing.
    OnConfiguration(); // the constant curves until a configuration is read
}

void cFootPrimitive::OnConfiguration()
{
    struct CurveKey
    {
        uint32_t mId;
        float mMissing;
    };
    // The entries follow the order of the curve enum, since index i selects both. Gain and pitch
    // curves fall back to 1, which is neutral in a product. High-pass curves fall back to 0, so a
    // single missing one makes the whole high-pass product 0.
    static constexpr CurveKey kKeys[kCurveCount] = {
        {0x39B853A3, 1.0f}, {0x7F30F249, 1.0f}, {0x61E3EE74, 1.0f}, {0xA1D9E5F7, 1.0f}, {0x04DB21B5, 1.0f},
        {0x0A15B885, 1.0f}, {0xD9534BB0, 1.0f}, {0xD7E85196, 0.0f}, {0x917EE1DB, 0.0f}, {0x6F5B6DA8, 0.0f}};
    const Audio::IPropertyList* list = Configuration();
    for (int i = 0; i < kCurveCount; ++i)
    {
        uint32_t count = 0;
        const float* points = nullptr;
        // The array holds pairs, so 6 floats make 3 points and an odd last float is dropped. Fewer
        // than two floats, or points the curve refuses, lead to the constant below.
        if (list && list->GetFloatArray(kKeys[i].mId, count, points) && count >= 2 &&
            mCurves[i].SetPoints(points, count / 2))
            continue;
        const float constant[2] = {0.0f, kKeys[i].mMissing};
        mCurves[i].SetPoints(constant, 1);
    }
}

bool cFootPrimitive::ApplyFoot(const char* foot, Audio::EventView& event, char* name, uint32_t capacity)
{
    // Two suffixes are appended, and the first may fit while the second does not. This copy lets
    // the failure branch take the first one off again.
    const std::string before = name;
    // Only the lowest bit decides the side: 1 and 3 are left, 0 and 2 right, and an event without
    // the record counts as right. "foot" with no foot name and side 1 becomes "foot_bare_l".
    const bool left = (IntOf(event, Ids::kFootSide) & 1) != 0;
    if (!AppendNameSuffix(name, capacity, foot ? foot : "bare", true) ||
        !AppendNameSuffix(name, capacity, left ? "l" : "r", true))
    {
        std::memcpy(name, before.c_str(), before.size() + 1);
        return false;
    }
    const float legs = float(uint32_t(IntOf(event, Ids::kLegs)));
    const float mass = FloatOf(event, Ids::kMass), size = FloatOf(event, Ids::kFootSize);
    const float length = FloatOf(event, Ids::kLegLength), speed = FloatOf(event, Ids::kSpeed);
    const float gain = mCurves[kLegsToGain].Evaluate(legs) * mCurves[kSpeedToGain].Evaluate(speed) *
                       mCurves[kMassToGain].Evaluate(mass) * mCurves[kFootSizeToGain].Evaluate(size) *
                       mCurves[kLengthToGain].Evaluate(length);
    const float pitch = mCurves[kMassToPitch].Evaluate(mass) * mCurves[kFootSizeToPitch].Evaluate(size);
    const float hipass = mCurves[kLengthToHipass].Evaluate(length) * mCurves[kMassToHipass].Evaluate(mass) *
                         mCurves[kFootSizeToHipass].Evaluate(size);
    event.SetFloat(Ids::kGain, gain);
    event.SetFloat(Ids::kPitch, pitch);
    event.SetFloat(Ids::kHipass, hipass);
    return true;
}

bool cFootTypePrimitive::Modify(Audio::EventView& event, uint32_t, char* name, uint32_t capacity)
{
    // True means the name fitted, not that it changed. Epic walkers are left to
    // cEpicFootTypePrimitive, which makes the opposite test, so at most one of the two adds a foot
    // suffix even when the mask has both bits.
    if (IntOf(event, Ids::kEpicWalker) != 0)
        return true;
    int32_t footType = 0;
    // The event carries the foot type as a hash, which is turned back into text here. A missing
    // record or an unknown hash gives null, and ApplyFoot then uses "bare".
    const char* foot = event.GetInt(Ids::kFootType, footType) ? mAudio.FindName(uint32_t(footType)) : nullptr;
    return ApplyFoot(foot, event, name, capacity);
}

bool cEpicFootTypePrimitive::Modify(Audio::EventView& event, uint32_t, char* name, uint32_t capacity)
{
    if (IntOf(event, Ids::kEpicWalker) == 0)
        return true;
    return ApplyFoot("epic", event, name, capacity);
}

// Replaces the base's Load, so this primitive holds no configuration of its own and reads a whole
// group instead. Without a resource manager it ends with an empty map and false.
bool cMouthTypePrimitive::Load()
{
    mTexts.clear();
    ResourceManager* resources = GetResourceManager();
    if (resources == nullptr)
        return false;
    std::vector<Zo::ResourceKey> keys;
    cGroupFilter filter(kMouthGroup);
    resources->GetAllKeys(&keys, &filter, false);
    std::set<uint32_t> instances;
    // Several keys can share an instance and differ in type. ReadTexts looks up by instance and
    // group only, so each instance is read once.
    for (const Zo::ResourceKey& key : keys)
        if (instances.insert(key.mInstance).second)
            ReadTexts(key.mInstance);
    return true;
}

void cMouthTypePrimitive::ReadTexts(uint32_t instance)
{
    Audio::IPropertyList* list = nullptr;
    if (!mAudio.GetPropertyList(instance, kMouthGroup, list) || list == nullptr)
        return;
    ReadStringProperties(*list, mTexts);
    list->Release();
}

void cMouthTypePrimitive::OnResourceChanged(const Zo::ResourceKey& key)
{
    if (key.mGroup == kMouthGroup)
        ReadTexts(key.mInstance);
}

bool cMouthTypePrimitive::Modify(Audio::EventView& event, uint32_t, char* name, uint32_t capacity)
{
    const int32_t voice = IntOf(event, Ids::kVoiceId);
    if (voice == 0)
        return true;
    // Both a voice id of 0 and one without a text leave the name as it is and count as success;
    // ApplyModifiers then decides about fall-backs.
    auto it = mTexts.find(uint32_t(voice));
    if (it == mTexts.end())
        return true;
    return AppendNameSuffix(name, capacity, it->second.c_str(), true);
}

bool cSurfaceTypePrimitive::Modify(Audio::EventView& event, uint32_t, char* name, uint32_t capacity)
{
    int32_t code = 0;
    if (!event.GetInt(Ids::kSurface, code))
        return true;
    return AppendNameSuffix(name, capacity, SurfaceSuffix(code), false);
}

void cAliasPrimitive::OnConfiguration()
{
    if (const Audio::IPropertyList* list = Configuration())
        ReadStringProperties(*list, mTexts);
}

bool cAliasPrimitive::Modify(Audio::EventView&, uint32_t, char* name, uint32_t capacity)
{
    // The lookup uses the name as rewritten so far. The alias slot is the last, so an alias can
    // match a fully suffixed name such as "foot_bare_l_grass". The replacement is not looked up
    // again, so aliases do not chain.
    auto it = mTexts.find(mAudio.HashName(name));
    if (it == mTexts.end())
        return true;
    if (it->second.size() >= capacity)
        return false;
    std::memcpy(name, it->second.c_str(), it->second.size() + 1);
    return true;
}

// ---- the modifier --------------------------------------------------------------------------

cEventModifier::~cEventModifier() { Shutdown(); }

void cEventModifier::Init()
{
    LoadTable();
    // The order is what ties a primitive to its mask bit: made[0] goes to slot 1, whose bit 1 << 1
    // is kModifyFootType, and so on up to slot 5 and kModifyAlias. Slot 0 gets none.
    IEventModifierPrimitive* made[] = {
        new cFootTypePrimitive(mAudio), new cEpicFootTypePrimitive(mAudio), new cMouthTypePrimitive(mAudio),
        new cSurfaceTypePrimitive(mAudio), new cAliasPrimitive(mAudio)};
    for (uint32_t index = 1; index < kSlots; ++index)
    {
        IEventModifierPrimitive* primitive = made[index - 1];
        // A local reference keeps the primitive alive while SetPrimitive takes the slot's own.
        // When the slot was already taken, the Release below drops the last reference to the
        // unused one, and the installed primitive is not loaded here.
        primitive->AddRef();
        if (SetPrimitive(index, primitive))
            primitive->Load();
        primitive->Release();
    }
}

void cEventModifier::Shutdown()
{
    for (IEventModifierPrimitive*& primitive : mPrimitives)
        if (primitive)
        {
            // Shutdown comes before Release because someone else may still hold a reference; the
            // primitive gives up its configuration now rather than when that last reference goes.
            primitive->Shutdown();
            primitive->Release();
            primitive = nullptr;
        }
    mTable.clear();
}

bool cEventModifier::SetPrimitive(uint32_t index, IEventModifierPrimitive* primitive)
{
    // AddRef stands last so that a refusal for any other reason takes no reference. On success the
    // slot owns one, independent of the caller's.
    if (primitive == nullptr || index >= kSlots || mPrimitives[index] != nullptr || primitive->AddRef() == 0)
        return false;
    mPrimitives[index] = primitive;
    return true;
}

bool cEventModifier::RemovePrimitive(uint32_t index)
{
    if (index >= kSlots || mPrimitives[index] == nullptr)
        return false;
    IEventModifierPrimitive* primitive = mPrimitives[index];
    // The slot is emptied before the Release, so it never points to a primitive that the call may
    // destroy. The primitive's Shutdown is not called on this path.
    mPrimitives[index] = nullptr;
    primitive->Release();
    return true;
}

void cEventModifier::LoadTable()
{
    Audio::IPropertyList* list = nullptr;
    // A failed read returns before the clear, so the previous table stays in use.
    if (!mAudio.GetPropertyList(kTableInstance, kAudioGroup, list) || list == nullptr)
        return;
    mTable.clear();
    std::set<uint32_t> ids;
    list->CollectIds(ids, true);
    for (uint32_t id : ids)
    {
        const ZoVariant* value = nullptr;
        if (!list->FindValueConst(id, value) || value == nullptr || !IsString(*value))
            continue;
        uint32_t mask = 0;
        // A property may list several modifiers: "foottype" and "surfacetype" together give 2 | 16
        // = 18.
        for (const std::string& text : TextsOf(*value))
            mask |= BitOfName(text);
        mTable[id] = mask;
    }
    list->Release();
}

uint32_t cEventModifier::MaskOf(uint32_t soundId) const
{
    auto it = mTable.find(soundId);
    return it == mTable.end() ? 0 : it->second;
}

void cEventModifier::OnResourceChanged(const Zo::ResourceKey& key)
{
    if (key == Zo::ResourceKey{kTableInstance, kConfigurationType, kAudioGroup})
        LoadTable();
    for (IEventModifierPrimitive* primitive : mPrimitives)
        if (primitive)
            primitive->OnResourceChanged(key);
}

void cEventModifier::QuerySurface(Audio::AudioSystem& audio, const Audio::EventView& event, ISurfaceQuery* query)
{
    if (event.mEventId != Audio::EventIds::kStartSound || query == nullptr)
        return;
    const char* name = event.GetString(Audio::RecordIds::kSoundName);
    if (name == nullptr || std::strncmp(name, "foot", 4) != 0)
        return;
    const int32_t code =
        query->GetSurfaceCode(FloatOf(event, Audio::RecordIds::kPositionX), FloatOf(event, Audio::RecordIds::kPositionY),
                              FloatOf(event, Audio::RecordIds::kPositionZ));
    // The view is copied because the event is const and SetInt needs a writable view. A surface
    // record already present is overwritten; only without one is a new record added, which
    // requires the event to be still open in the outgoing buffer.
    Audio::EventView open = event;
    if (!open.SetInt(Ids::kSurface, code))
        audio.GetEventBuffer().AddInt(Ids::kSurface, code);
}

bool cEventModifier::IsKnownSound(const char* name)
{
    uint32_t entry = 0;
    return mAudio.FindResourceIndexEntry(mAudio.HashName(name), entry);
}

void cEventModifier::ModifyEvent(Audio::EventView& event)
{
    if (event.mEventId != Audio::EventIds::kStartSound)
        return;
    char name[kEventNameCapacity];
    uint32_t capacity = kEventNameCapacity;
    if (!event.CopyString(Audio::RecordIds::kSoundName, name, &capacity))
        return;
    // The float records the foot primitives write, kept to undo a rewriting that did not fit.
    struct Kept
    {
        uint32_t mId;
        float mValue;
        bool mPresent;
    } kept[3] = {{Ids::kGain, 0.0f, false}, {Ids::kPitch, 0.0f, false}, {Ids::kHipass, 0.0f, false}};
    // Read before any primitive runs, because the fall-back passes in ApplyModifiers can write
    // these records more than once. The name needs no such copy, as the rewriting happens in the
    // local buffer.
    for (Kept& k : kept)
        k.mPresent = event.GetFloat(k.mId, k.mValue);
    if (!ApplyModifiers(event, MaskOf(mAudio.HashName(name)), name))
    {
        for (const Kept& k : kept)
            if (k.mPresent)
                event.SetFloat(k.mId, k.mValue);
        return;
    }
    const uint32_t soundId = mAudio.HashName(name);
    // The name goes first. If the event already has a sound id record, SetInt fills it; otherwise
    // the space of the removed name is turned into one, so the event never has to grow.
    uint8_t* removed = event.Remove(Audio::RecordIds::kSoundName);
    if (!event.SetInt(Audio::RecordIds::kSoundId, int32_t(soundId)) && removed != nullptr)
        ReuseAsSoundId(removed, soundId);
}

bool cEventModifier::ApplyModifiers(Audio::EventView& event, uint32_t mask, char* name)
{
    // Aliases apply to every start sound and names starting with "v" count as voice lines,
    // whatever the table says: "vroar" with a mask of 0 runs with 32 | 8 = 40.
    mask |= kModifyAlias;
    if (name[0] == 'v')
        mask |= kModifyMouthType;
    // The name as it came in. Each fall-back below starts again from it, since suffixes from the
    // first pass would otherwise be appended twice.
    char copy[kEventNameCapacity];
    std::memcpy(copy, name, std::strlen(name) + 1);
    for (uint32_t index = 1; index < kSlots; ++index)
        if (mPrimitives[index] && (mask & (1u << index)) &&
            !mPrimitives[index]->Modify(event, mask, name, kEventNameCapacity))
            return false;
    if (!(mask & kModifyMouthType))
        return true;

    // Voice lines: fall back to the neutral variant "x", then to the default voice, then to
    // the creature's size class 0.
    if (IsKnownSound(name) || IntOf(event, Ids::kVoiceId) != 0)
        return true;
    int32_t variant = 0;
    if (!event.GetInt(Ids::kVoiceVariant, variant))
        return true;
    const size_t length = std::strlen(name);
    // A last letter from "a" to "d" is swapped for "x" in place, so "vroar_b" is tried as
    // "vroar_x". The length does not change, so this cannot overflow.
    if (length > 0 && name[length - 1] >= 'a' && name[length - 1] <= 'd')
        name[length - 1] = 'x';
    // Variant 1 is what the default-voice pass below sets before calling this method again.
    // Stopping here keeps that recursion one level deep.
    if (variant == 1 || IsKnownSound(name))
        return true;
    float defaultVoice = 0.0f;
    if (mAudio.QueryFloat(kDefaultVoice, defaultVoice) && defaultVoice != 0.0f)
    {
        std::memcpy(name, copy, std::strlen(copy) + 1);
        event.SetInt(Ids::kVoiceVariant, 1);
        const bool fitted = ApplyModifiers(event, mask, name);
        // The variant is put back before the result is examined, so the event has its own value
        // again on failure too. The size class below is handled the same way.
        event.SetInt(Ids::kVoiceVariant, variant);
        if (!fitted)
            return false;
    }
    int32_t sizeClass = 0;
    // Only size classes of 5 and up are retried. The retry runs with class 0, which fails this
    // test, so it cannot start another one.
    if (IsKnownSound(name) || !event.GetInt(Ids::kSizeClass, sizeClass) || sizeClass < 5)
        return true;
    std::memcpy(name, copy, std::strlen(copy) + 1);
    event.SetInt(Ids::kSizeClass, 0);
    const bool fitted = ApplyModifiers(event, mask, name);
    event.SetInt(Ids::kSizeClass, sizeClass);
    if (!fitted)
        return false;
    Audio::IPropertyList* list = nullptr;
    bool keep = false;
    if (mAudio.GetPropertyList(mAudio.HashName(name), kAudioGroup, list) && list != nullptr)
    {
        list->GetBool(kKeepFallback, keep);
        list->Release();
    }
    // The size-class result is kept only if its configuration sets the flag. Otherwise, or without
    // a configuration, the incoming name returns without suffixes and is what ModifyEvent hashes.
    if (!keep)
        std::memcpy(name, copy, std::strlen(copy) + 1);
    return true;
}

} // namespace Sound
