// Sound::cEventModifier: rewrites the sound name of start-sound events before they are
// dispatched. A table (the configuration 0x3F604E1B) gives sound ids a mask of modifiers by
// name ("foottype", "epicfoottype", "mouthtype", "surfacetype", "alias"); the primitives in
// slots 1 to 5 apply them: footsteps get their foot type, side and ground surface appended and
// their gain, pitch and high-pass from the walker's size, voice lines their creature's voice
// type with a fall-back to default voices, aliases replace names. The result's hash becomes
// the event's sound id.
//
// Names live in a buffer of 200 bytes (zero included). A name that does not fit, or one whose
// rewriting would pass the buffer, leaves the event as it was.
#pragma once

#include "audio/game/AudioEventIds.h"
#include "audio/game/EventModifierPrimitive.h"
#include "audio/game/layer/Curve.h"

#include "Core/AxlKernel/memory/RefCountTemplate.h"
#include "Core/AxlKernel/resources/ResourceKey.h"

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

namespace Audio
{
class AudioSystem;
class IPropertyList;
struct EventView;
} // namespace Audio

namespace Sound
{

class ISurfaceQuery;

namespace EventModifierIds
{
constexpr uint32_t kInstallPrimitiveEvent = 0x0435E22D;
constexpr uint32_t kPrimitiveIndex = 0x0435E384;
constexpr uint32_t kPrimitive = 0x0435E315; // a pointer-sized word
constexpr uint32_t kSurface = 0x039FA376;
constexpr uint32_t kEpicWalker = 0x048DEF6D;
constexpr uint32_t kFootType = 0x039FA0AB;
constexpr uint32_t kFootSide = 0x039FA0B1;
constexpr uint32_t kLegs = 0x039FA0B8;
constexpr uint32_t kMass = 0x039FA0BE;
constexpr uint32_t kFootSize = 0x039FA0C4;
constexpr uint32_t kLegLength = 0x039FA0CA;
constexpr uint32_t kSpeed = 0x039FA0CF;
constexpr uint32_t kVoiceId = 0x039FB001;
constexpr uint32_t kVoiceVariant = 0x039F9E01;
constexpr uint32_t kSizeClass = 0x039F9E08;
constexpr uint32_t kGain = 0x25DF0108;   // "gain"
constexpr uint32_t kPitch = 0x71BC3009;  // "pitch"
constexpr uint32_t kHipass = 0xA26A765F; // "hipass"
} // namespace EventModifierIds

// Mask bits; a primitive's slot index is the number of its bit.
enum : uint32_t
{
    kModifyFootType = 2,
    kModifyEpicFootType = 4,
    kModifyMouthType = 8,
    kModifySurfaceType = 16,
    kModifyAlias = 32,
};

constexpr uint32_t kEventNameCapacity = 200;

// Appends "_" (with the separator) and the suffix when the whole still fits in the buffer of
// `capacity` bytes with its zero; false, leaving the name as it is, otherwise.
bool AppendNameSuffix(char* name, uint32_t capacity, const char* suffix, bool separator);
// The suffix of a ground surface code ("_grass", "_snow", ...; "_dirt" for unknown codes).
const char* SurfaceSuffix(int32_t code);

// The base of the built-in primitives: a name, the configuration of that name's hash (type
// 0x02B9F662, group 0x021407EE) and a reference count. Load reads the configuration; a changed
// resource of the primitive's own key reads it again (a missing one keeps the previous).
class cEventModifierPrimitive : public Zo::tCounted<IEventModifierPrimitive, int32_t>
{
public:
    cEventModifierPrimitive(Audio::AudioSystem& audio, const char* name);
    bool Load() override;
    void OnResourceChanged(const Zo::ResourceKey& key) override;
    void Shutdown() override;

    const Zo::ResourceKey& Key() const { return mKey; }
    const Audio::IPropertyList* Configuration() const { return mConfiguration; }

protected:
    ~cEventModifierPrimitive() override;
    // After the configuration was (re)read.
    virtual void OnConfiguration() {}

    Audio::AudioSystem& mAudio;

private:
    std::string mName;
    Zo::ResourceKey mKey;
    Audio::IPropertyList* mConfiguration = nullptr; // with a reference
};

// The foot kinds: ten curves from the walker's legs, speed, mass, foot size and leg length to
// the gain, pitch and high-pass of the step.
class cFootPrimitive : public cEventModifierPrimitive
{
public:
    cFootPrimitive(Audio::AudioSystem& audio, const char* name);
    // Appends "_<foot>" ("_bare" without a foot name) and "_l" or "_r", then writes the gain,
    // pitch and high-pass records the event has. False (nothing changed) when the name would
    // not fit.
    bool ApplyFoot(const char* foot, Audio::EventView& event, char* name, uint32_t capacity);

protected:
    void OnConfiguration() override;

private:
    enum
    {
        kLegsToGain,
        kSpeedToGain,
        kMassToGain,
        kFootSizeToGain,
        kLengthToGain,
        kMassToPitch,
        kFootSizeToPitch,
        kLengthToHipass,
        kMassToHipass,
        kFootSizeToHipass,
        kCurveCount
    };
    Audio::Curve mCurves[kCurveCount];
};

class cFootTypePrimitive final : public cFootPrimitive
{
public:
    explicit cFootTypePrimitive(Audio::AudioSystem& audio) : cFootPrimitive(audio, "footsteps") {}
    bool Modify(Audio::EventView& event, uint32_t mask, char* name, uint32_t capacity) override;
};

class cEpicFootTypePrimitive final : public cFootPrimitive
{
public:
    explicit cEpicFootTypePrimitive(Audio::AudioSystem& audio) : cFootPrimitive(audio, "epicfootsteps") {}
    bool Modify(Audio::EventView& event, uint32_t mask, char* name, uint32_t capacity) override;
};

// Creature voice ids to voice-type texts, from every configuration of group 0x40494600.
class cMouthTypePrimitive final : public cEventModifierPrimitive
{
public:
    static constexpr uint32_t kMouthGroup = 0x40494600;
    explicit cMouthTypePrimitive(Audio::AudioSystem& audio) : cEventModifierPrimitive(audio, "mouthtype") {}
    bool Load() override;
    void OnResourceChanged(const Zo::ResourceKey& key) override;
    bool Modify(Audio::EventView& event, uint32_t mask, char* name, uint32_t capacity) override;

private:
    void ReadTexts(uint32_t instance);
    std::unordered_map<uint32_t, std::string> mTexts;
};

class cSurfaceTypePrimitive final : public cEventModifierPrimitive
{
public:
    explicit cSurfaceTypePrimitive(Audio::AudioSystem& audio) : cEventModifierPrimitive(audio, "surfacetype") {}
    bool Modify(Audio::EventView& event, uint32_t mask, char* name, uint32_t capacity) override;
};

// Sound ids to replacement names, from the string properties of its configuration.
class cAliasPrimitive final : public cEventModifierPrimitive
{
public:
    explicit cAliasPrimitive(Audio::AudioSystem& audio) : cEventModifierPrimitive(audio, "alias") {}
    bool Modify(Audio::EventView& event, uint32_t mask, char* name, uint32_t capacity) override;

protected:
    void OnConfiguration() override;

private:
    std::map<uint32_t, std::string> mTexts;
};

class cEventModifier
{
public:
    static constexpr uint32_t kSlots = 6;
    static constexpr uint32_t kTableInstance = 0x3F604E1B;
    static constexpr uint32_t kConfigurationType = 0x02B9F662;
    static constexpr uint32_t kAudioGroup = 0x021407EE;
    static constexpr uint32_t kDefaultVoice = 0x5AC702F0;
    static constexpr uint32_t kKeepFallback = 0x9EF6A6FF;

    explicit cEventModifier(Audio::AudioSystem& audio) : mAudio(audio) {}
    ~cEventModifier();
    cEventModifier(const cEventModifier&) = delete;
    cEventModifier& operator=(const cEventModifier&) = delete;

    // Loads the table and installs the five built-in primitives in the slots still empty.
    void Init();
    // Every primitive told to shut down and released; the table emptied.
    void Shutdown();
    // False for a null primitive, an index above 5, a taken slot or a primitive whose AddRef
    // gives 0.
    bool SetPrimitive(uint32_t index, IEventModifierPrimitive* primitive);
    // False for an index of 6 or more or an empty slot.
    bool RemovePrimitive(uint32_t index);
    IEventModifierPrimitive* Primitive(uint32_t index) const { return index < kSlots ? mPrimitives[index] : nullptr; }
    // Reloads the table when the key is its own, then tells every primitive.
    void OnResourceChanged(const Zo::ResourceKey& key);
    void LoadTable();
    // The table's mask of a sound id, 0 when absent.
    uint32_t MaskOf(uint32_t soundId) const;

    // The start-sound event's name rewritten and its hash written as the sound id; other events
    // and events without a name that fits are left alone.
    void ModifyEvent(Audio::EventView& event);
    // Game thread, as a start-sound event is sent: for a footstep ("foot..." name) with a query,
    // the surface code at the event's position, written into the open event of the audio
    // system's outgoing buffer.
    static void QuerySurface(Audio::AudioSystem& audio, const Audio::EventView& event, ISurfaceQuery* query);
    // The primitives of the mask applied to the name, then the default-voice fall-back of voice
    // lines. False when a rewriting would not fit.
    bool ApplyModifiers(Audio::EventView& event, uint32_t mask, char* name);

private:
    bool IsKnownSound(const char* name);

    Audio::AudioSystem& mAudio;
    IEventModifierPrimitive* mPrimitives[kSlots] = {}; // with a reference each
    std::map<uint32_t, uint32_t> mTable;
};

} // namespace Sound
