#pragma once
// The plug-in framework: the static descriptor of a plug-in type with its entry points,
// creation parameters, attributes, events and their texts, and the header every plug-in
// instance starts with. Instances live inside their voice's memory.

#include <cstdint>
#include <new>

namespace tz::audio::core {

class BlockRenderer;
class PlugIn;
class System;
class Voice;
struct PlugInDescriptor;
struct VoiceCreationRecord;

enum PlugInKind : uint8_t
{
    kPlugInSource = 0,
    kPlugInChannelMapper = 1,
    kPlugInResampler = 2,
    kPlugInFlowController = 3, // rate or flow controller
    kPlugInProcessor = 4,      // in-place processor, output or sink
};

// Four characters packed big-endian: FourCC("Sub0") == 0x53756230.
constexpr uint32_t FourCC(const char (&text)[5])
{
    return uint32_t(uint8_t(text[0])) << 24 | uint32_t(uint8_t(text[1])) << 16 | uint32_t(uint8_t(text[2])) << 8 |
           uint32_t(uint8_t(text[3]));
}

// What the framework hands to a type's init: the instance header's values.
struct PlugInHeader
{
    System* mpSystem;
    Voice* mpVoice;
    const PlugInDescriptor* mpDescriptor;
    uint8_t mInputChannels;
    uint8_t mOutputChannels;
};

// Size in bytes of the instance for this creation record.
using InstanceSizeFunction = uint32_t (*)(const VoiceCreationRecord& record);
// Constructs the instance in memory (always, also when it then fails), stores it in
// *instance and initialises it from the creation parameters; false on failure.
using InitFunction = bool (*)(void* memory, const PlugInHeader& header, const void* parameters, PlugIn** instance);
// Input frames the plug-in needs to produce framesWanted output frames.
using PullFunction = int32_t (*)(PlugIn* instance, BlockRenderer& renderer, bool firstCall, int32_t framesWanted);
// 1 when it produced output, 0 when it has nothing more (a finished source).
using ProcessFunction = int32_t (*)(PlugIn* instance, BlockRenderer& renderer, bool firstCall);

// Channel configuration pairs; the list ends with {kChannelsEnd, kChannelsEnd}.
inline constexpr int8_t kChannelsEnd = -1;
inline constexpr int8_t kChannelsAny = -2;
inline constexpr int8_t kChannelsStandard = -3; // one of 1, 2, 4, 6
inline constexpr int8_t kChannelsSameAsInput = -4;
struct ChannelConfiguration
{
    int8_t mInput;
    int8_t mOutput;
};

struct EnumerationValue
{
    const char* mpName;  // "MODE_STEREO"
    const char* mpLabel; // "Stereo"
    const char* mpHelp;
    int32_t mValue;
};

struct Enumeration
{
    const char* mpTypeName;
    const char* mpHelp;
    uint32_t mValueCount;
    const EnumerationValue* mpValues;
};

struct FieldInfo
{
    const char* mpName;
    const char* mpLabel;
    const char* mpHelp;
    const char* mpUnits; // "linear", "seconds", "milliseconds", "hz", "N/A"
    double mDefault;
    double mDisplayMinimum;
    double mDisplayMaximum;
    const Enumeration* mpEnumeration;
    uint32_t mReserved;
};

enum FieldDirection : uint32_t
{
    kFieldInput = 0,
    kFieldOutput = 1,
};

enum FieldType : uint32_t
{
    kFieldEnumeration = 0,
    kFieldFloat = 1,
    kFieldDouble = 2,
    kFieldText = 3,
    kFieldPointer = 4,
};

struct PlugInFieldEntry
{
    uint32_t mDirection;
    uint32_t mValueType;
    double mValidMinimum;
    double mValidMaximum;
    const FieldInfo* mpInfo; // filled by the type's one-time set-up
    uint32_t mReserved;
};

struct EventTexts
{
    const char* mpName;            // "EVENT_RESET"
    const char* mpParameterRecord; // "ConnectByNameParams", or null
    const char* mpLabel;
    const char* mpHelp;
};

struct EventEntry
{
    uint32_t mParameterCount;
    const EventTexts* mpTexts;
};

struct PlugInDocumentation
{
    const char* mpOverview;
};

struct PlugInDescriptor
{
    const char* mpName;
    InstanceSizeFunction mInstanceSize;
    InitFunction mInit;
    PullFunction mPull;       // pull-stage kinds (0 to 3) only
    ProcessFunction mProcess;
    const ChannelConfiguration* mpChannels;
    const PlugInFieldEntry* mpFields; // parameters, attributes, then each event's parameters
    const EventEntry* mpEvents;
    const PlugInDocumentation* mpDocumentation;
    PlugInDescriptor* mpNext; // registry link
    uint32_t mId;
    uint8_t mKind;
    uint8_t mParameterCount;
    uint8_t mAttributeCount;
    uint8_t mEventCount;
    uint8_t mFlags[2];
    uint16_t mRegistrationIndex;
    uint32_t mReserved;
};

// One 8-byte attribute slot: a float in its first 4 bytes, or a double.
union AttributeSlot
{
    float mFloat;
    double mDouble;
    uint64_t mBits;
};
static_assert(sizeof(AttributeSlot) == 8);

class PlugIn
{
public:
    explicit PlugIn(const PlugInHeader& header)
        : mpSystem(header.mpSystem), mpVoice(header.mpVoice), mpDescriptor(header.mpDescriptor),
          mInputChannels(header.mInputChannels), mOutputChannels(header.mOutputChannels)
    {
    }
    PlugIn(const PlugIn&) = delete;
    PlugIn& operator=(const PlugIn&) = delete;

    // Undoes the init; called before the instance is destroyed, also when its init failed.
    virtual void Release() = 0;
    // Called by clients under the command lock.
    virtual void HandleEvent(uint32_t eventIndex, void* parameters);
    virtual uint32_t GetStatus();
    // The framework destroys instances in place: the voice owns the memory.
    virtual ~PlugIn() = default;

    // The plug-in's decay contribution in frames; the voice's decay time follows it.
    void SetDecay(float frames);

    // Posts a store of value into attribute slot index (16-byte command); false when the
    // index is not one of the type's attributes or the command buffer is full.
    bool PostSetAttribute(uint32_t index, float value);

    System* mpSystem;
    Voice* mpVoice;
    AttributeSlot* mpAttributes = nullptr;
    const PlugInDescriptor* mpDescriptor;
    float mDecayRequested = 0.0f;
    float mDecayApplied = 0.0f;
    uint32_t mFrameCount = 0;
    uint8_t mInputChannels;
    uint8_t mOutputChannels;
};

// The usual init: constructs T from the header, then T::Init(parameters).
template <class T>
bool CreatePlugIn(void* memory, const PlugInHeader& header, const void* parameters, PlugIn** instance)
{
    T* plugIn = new (memory) T(header);
    *instance = plugIn;
    return plugIn->Init(parameters);
}

} // namespace tz::audio::core
