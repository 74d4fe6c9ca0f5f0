/*
 * Implements the layer's audio core on the middleware's System: voice graphs, plug-in control,
 * stream pools, block callbacks and queued functions. The layer's voice, plug-in and pool handles
 * are middleware pointers cast to opaque types. Plug-in types are shown to the layer as
 * descriptors held in mTypes, and the address of such a descriptor is what leads CreateVoiceGraph
 * back to the middleware's type. The layer's own plug-ins go the other way, wrapped so that the
 * middleware can create and run them, and have to be registered before a graph uses them. State
 * shared with the block timer is changed under the System's lock.
 */
#include "audio/game/layer/middleware/MiddlewareCore.h"

#include "audio/game/layer/AudioSystem.h"
#include "audio/game/layer/SampleVoice.h"
#include "audio/game/layer/SoundList.h"

#include "audio/middleware/core/BlockRenderer.h"
#include "audio/middleware/core/Commands.h"
#include "audio/middleware/core/Dac.h"
#include "audio/middleware/core/FoldChannels.h"
#include "audio/middleware/core/PlugIn.h"
#include "audio/middleware/core/PlugInRegistry.h"
#include "audio/middleware/core/StreamPool.h"
#include "audio/middleware/core/System.h"
#include "audio/middleware/core/Voice.h"
#include "audio/middleware/plugins/AiffWriter.h"
#include "audio/middleware/plugins/GainFader.h"
#include "audio/middleware/plugins/Send.h"
#include "audio/middleware/plugins/SndPlayer1.h"
#include "audio/middleware/plugins/SubMix.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace Audio
{

using namespace tz::audio::core;
using tz::audio::plugins::AiffWriter;
using tz::audio::plugins::ConnectByPointerParams;
using tz::audio::plugins::GainFader;
using tz::audio::plugins::Send;
using tz::audio::plugins::SndPlayer1;
using tz::audio::plugins::SubMix;

// Init lets the middleware index the layer's parameter array as its own slots, so the elements
// have to be equally large.
static_assert(sizeof(AttributeSlot) == sizeof(PluginParameterSlot), "a layer parameter is an attribute slot");

namespace
{

constexpr uint32_t kDacTag = FourCC("Dac0");
constexpr uint32_t kSendTag = FourCC("Sen0");
constexpr uint32_t kSubMixTag = FourCC("Sub0");
constexpr uint32_t kPlayerTag = FourCC("SnP1");
constexpr uint32_t kFaderTag = FourCC("GaF0");
constexpr uint32_t kWriterTag = FourCC("AiW0");

// The layer's commands to the sample player.
constexpr uint32_t kPlayerStop = 1;
constexpr uint32_t kPlayerQuery = 2;
constexpr uint32_t kPlayerPlay = 5;

// 40 becomes 48, while 48 stays 48.
constexpr uint32_t RoundUp16(uint32_t size) { return (size + 15u) & ~15u; }

// Gives 0 for a null plug-in or one without a descriptor, so callers can compare tags without a
// null check of their own.
uint32_t TagOf(const PlugIn* plugin) { return plugin && plugin->mpDescriptor ? plugin->mpDescriptor->mId : 0; }

// A layer plug-in inside a middleware voice: the layer's instance follows it in the same memory.
class LayerPlugIn final : public PlugIn
{
public:
    explicit LayerPlugIn(const PlugInHeader& header) : PlugIn(header) {}
    void Release() override
    {
        // The inner instance lives in the voice's memory, so it is shut down and destroyed in
        // place, not deleted. Clearing the pointer makes a second Release harmless and drops
        // events that come later.
        if (mInner != nullptr)
        {
            mInner->Shutdown();
            mInner->~PluginInstance();
            mInner = nullptr;
        }
        // The attributes are the inner instance's parameters and go out of use with it.
        mpAttributes = nullptr;
    }
    void HandleEvent(uint32_t eventIndex, void* parameters) override
    {
        if (mInner != nullptr)
            mInner->Command(eventIndex, parameters);
    }

    // The inner instance gets the address of this node at initialisation; Process reads the tail
    // length from it.
    PluginNode mNode;
    // Stays null when the layer's type has no initialise function.
    PluginInstance* mInner = nullptr;
    const tz::audio::core::PluginDescriptor* mLayer = nullptr;
};

} // namespace

// Joins a middleware descriptor to the layer's description of the same plug-in type. The registry
// is given the address of mDescriptor, so the object must stay in place as long as the type is in
// use; its TypeEntry owns it.
struct MiddlewareCore::WrappedType
{
    PlugInDescriptor mDescriptor{}; // first: the middleware hands this address back
    // One row accepts any channel count and gives the same count out; the second row ends the
    // table.
    ChannelConfiguration mChannels[2] = {{kChannelsAny, kChannelsSameAsInput}, {kChannelsEnd, kChannelsEnd}};
    tz::audio::core::PluginDescriptor mLayer{};
    MiddlewareCore* mCore = nullptr;

    static const WrappedType& Of(const PlugInDescriptor* descriptor)
    {
        // Valid just for descriptors that RegisterPluginType made, since it relies on mDescriptor
        // lying at offset 0 of a WrappedType.
        return *reinterpret_cast<const WrappedType*>(descriptor);
    }
    static uint32_t InstanceSize(const VoiceCreationRecord& record)
    {
        const WrappedType& type = Of(record.mpDescriptor);
        // Asks for one block with the wrapper first and the layer's instance behind it at the next
        // multiple of 16. With a wrapper of 200 bytes and an instance of 100, that is 208 + 100 =
        // 308. Init places the instance by the same rounding, so the two must change together.
        const uint32_t inner = type.mLayer.mInstanceSize ? type.mLayer.mInstanceSize(type.mLayer, record.mOutputChannels) : 0;
        return RoundUp16(uint32_t(sizeof(LayerPlugIn))) + inner;
    }
    static bool Init(void* memory, const PlugInHeader& header, const void*, PlugIn** instance)
    {
        const WrappedType& type = Of(header.mpDescriptor);
        auto* plugin = new (memory) LayerPlugIn(header);
        *instance = plugin;
        plugin->mLayer = &type.mLayer;
        plugin->mNode.mCore = type.mCore;
        // A type without an initialise function is still a valid plug-in: mInner stays null and
        // Process lets the sound through.
        if (type.mLayer.mInitialize == nullptr)
            return true;
        tz::audio::core::PluginHeader inner;
        inner.mNode = &plugin->mNode;
        inner.mDescriptor = &type.mLayer;
        inner.mInputChannels = header.mInputChannels;
        inner.mOutputChannels = header.mOutputChannels;
        void* place = static_cast<uint8_t*>(memory) + RoundUp16(uint32_t(sizeof(LayerPlugIn)));
        const bool ok = type.mLayer.mInitialize(place, inner, &plugin->mInner);
        // Both sides then share one parameter array, so an attribute set by the middleware is what
        // the layer's process function reads.
        if (plugin->mInner != nullptr && plugin->mInner->mParameters != nullptr)
            plugin->mpAttributes = reinterpret_cast<AttributeSlot*>(plugin->mInner->mParameters);
        return ok;
    }
    static int32_t Process(PlugIn* instance, BlockRenderer& renderer, bool)
    {
        auto* plugin = static_cast<LayerPlugIn*>(instance);
        // Returning without touching the buffers passes the current block on unchanged.
        if (plugin->mInner == nullptr || plugin->mLayer->mProcess == nullptr)
            return 1;
        ChannelBuffer& current = renderer.Current();
        ChannelBuffer& spare = renderer.Spare();
        BlockContext::Channels input, output;
        // The layer's function is given 8 channels at most, each in its own contiguous array,
        // hence the stride of 1.
        const uint32_t channels = std::min<uint32_t>(current.mChannels, 8);
        for (uint32_t c = 0; c < channels; ++c)
        {
            input.mData[c] = current.Channel(c);
            output.mData[c] = spare.Channel(c);
            input.mStride[c] = output.mStride[c] = 1;
        }
        input.mCount = output.mCount = channels;
        BlockContext block;
        block.mInput = &input;
        block.mOutput = &output;
        block.mFrames = BlockRenderer::kBlockFrames;
        block.mSampleRate = renderer.GetSystem()->GetSampleRate();
        block.mRateFactor = renderer.GetRateScale();
        block.mCore = plugin->mNode.mCore;
        plugin->mLayer->mProcess(plugin->mInner, block);
        // The layer's function tells where its result is: when it points mInput at the output, the
        // result is in the spare buffer, which then becomes the current one. Otherwise the current
        // buffer goes on.
        if (block.mInput == &output)
        {
            // The spare buffer still has the channel count of earlier use, so it is set before the
            // swap.
            spare.mChannels = current.mChannels;
            renderer.SwapCurrentAndSpare();
        }
        // The decay is requested again when the tail differs from the last request, and a negative
        // tail is passed on as 0.
        if (plugin->mNode.mTailSamples != plugin->mDecayRequested)
            plugin->SetDecay(std::max(plugin->mNode.mTailSamples, 0.0f));
        return 1;
    }
};

MiddlewareCore* MiddlewareCore::Create(uint32_t commandBytes, bool mixingThread)
{
    if (System::Get() != nullptr)
        return nullptr; // one System per process: a second would take the first one's place
    auto* core = new MiddlewareCore;
    core->mSystem = System::Create(&core->mAllocator, commandBytes);
    if (core->mSystem == nullptr)
    {
        // With mSystem still null the destructor returns at once.
        delete core;
        return nullptr;
    }
    core->mSystem->SetMixingThreadEnabled(mixingThread);
    // The mixing thread may already be enabled here, so the timer is added under the lock.
    // AddTimerClient gives 0 on success.
    core->mSystem->Lock();
    const bool counted = core->mSystem->AddTimerClient(&core->mTimer, &MiddlewareCore::OnBlock, core,
                                                       "Audio layer blocks", 1, 0) == 0;
    core->mSystem->Unlock();
    if (!counted)
    {
        delete core;
        return nullptr;
    }
    return core;
}

MiddlewareCore::~MiddlewareCore()
{
    if (mSystem == nullptr)
        return;
    // The timer client refers to this object, so it is taken out under the lock before the System
    // is let go. The allocator the System was created with is a member and outlives this body.
    mSystem->Lock();
    mSystem->RemoveTimerClient(&mTimer);
    mSystem->Unlock();
    mSystem->Release();
    mSystem = nullptr;
}

void MiddlewareCore::OnBlock(void* user, float)
{
    auto* core = static_cast<MiddlewareCore*>(user);
    // Counted before the callbacks run, so they see a total that includes this block. The counter
    // is atomic and can be read without the lock.
    core->mFrames.fetch_add(BlockRenderer::kBlockFrames, std::memory_order_acq_rel);
    // Nothing is allocated here; a callback that removes itself lets the next one wait a block.
    for (size_t i = 0; i < core->mCallbacks.size(); ++i)
    {
        // Copied first, because the callback may change the list and move the element it was
        // called from.
        const BlockCallback callback = core->mCallbacks[i];
        callback.mFunction(callback.mUser);
    }
}

bool MiddlewareCore::MixBlock()
{
    // mOutput is set when a graph with a "Dac0" plug-in is created, so before that there is
    // nothing to mix.
    if (mOutput == nullptr || !Dac::IsRunning())
        return false;
    mOutput->HandleEvent(Dac::kEventOfflineMixFrame, nullptr);
    return true;
}

void MiddlewareCore::LockCore() { mSystem->Lock(); }
void MiddlewareCore::UnlockCore() { mSystem->Unlock(); }
double MiddlewareCore::MixTime() const { return mSystem->GetTime(); }

float MiddlewareCore::SampleRate() const
{
    const float rate = mSystem->GetSampleRate();
    // Callers get a positive rate even while the System has none to give.
    return rate > 0.0f ? rate : 44100.0f;
}

// Commands posted now run in the current batch; the batch counter passes it once they ran.
uint64_t MiddlewareCore::ExecutedCommands() const { return uint64_t(mSystem->GetCommandBatch()) - 1u; }
// With the batch counter at 7, a command posted now belongs to batch 7 while ExecutedCommands
// gives 6. Once the counter moves to 8, ExecutedCommands gives 7 and the command has run.
uint64_t MiddlewareCore::IssuedCommands() const { return mSystem->GetCommandBatch(); }

// Makes the entry for a type on first request and returns the same one afterwards. Entries are
// held by pointer, so the descriptor addresses given to the layer stay valid as the map grows.
MiddlewareCore::TypeEntry& MiddlewareCore::Show(PlugInDescriptor* type) const
{
    std::unique_ptr<TypeEntry>& entry = mTypes[type->mId];
    if (!entry)
    {
        entry = std::make_unique<TypeEntry>();
        entry->mShown.mName = type->mpName;
        entry->mShown.mTag = type->mId;
        entry->mShown.mParameterCount = type->mAttributeCount;
        entry->mMiddleware = type;
    }
    return *entry;
}

MiddlewareCore::TypeEntry* MiddlewareCore::EntryOf(const tz::audio::core::PluginDescriptor* descriptor) const
{
    if (descriptor == nullptr)
        return nullptr;
    const auto at = mTypes.find(descriptor->mTag);
    // The tag finds the entry, but the address decides: a copy of a shown descriptor with the same
    // tag is not accepted.
    return at == mTypes.end() || &at->second->mShown != descriptor ? nullptr : at->second.get();
}

const tz::audio::core::PluginDescriptor* MiddlewareCore::FindPluginType(uint32_t tag) const
{
    PlugInRegistry* registry = mSystem->GetPlugInRegistry();
    PlugInDescriptor* type = registry ? registry->Find(tag) : nullptr;
    return type ? &Show(type).mShown : nullptr;
}

const tz::audio::core::PluginDescriptor* MiddlewareCore::RegisterPluginType(
    const tz::audio::core::PluginDescriptor& descriptor)
{
    PlugInRegistry* registry = mSystem->GetPlugInRegistry();
    if (registry == nullptr || descriptor.mTag == 0)
        return nullptr;
    // A tag that is already taken yields the type known under it, and the new description is
    // ignored, so registering twice adds nothing.
    if (PlugInDescriptor* known = registry->Find(descriptor.mTag))
        return &Show(known).mShown;
    auto wrapped = std::make_unique<WrappedType>();
    wrapped->mLayer = descriptor;
    wrapped->mCore = this;
    PlugInDescriptor& type = wrapped->mDescriptor;
    type.mpName = descriptor.mName;
    type.mInstanceSize = &WrappedType::InstanceSize;
    type.mInit = &WrappedType::Init;
    type.mProcess = &WrappedType::Process;
    type.mpChannels = wrapped->mChannels;
    type.mId = descriptor.mTag;
    type.mKind = kPlugInProcessor;
    type.mAttributeCount = descriptor.mParameterCount;
    // The descriptor is filled in completely before the registry gets to see it.
    PlugInDescriptor* registered = registry->Add(&type);
    TypeEntry& entry = Show(registered);
    // Show copied just the name, tag and parameter count from the middleware's descriptor.
    entry.mShown = descriptor; // the layer's own description, its functions included
    // Moving the pointer does not move the object, so the address the registry holds stays good.
    entry.mWrapped = std::move(wrapped);
    return &entry.mShown;
}

void MiddlewareCore::RegisterBuiltInTypes()
{
    mSystem->RegisterAllPlugIns();
    mSystem->RegisterAllDecoders();
}

// Each registration takes effect at once, so nothing is left to finish.
void MiddlewareCore::CompleteRegistration() {}

VoiceGraphRef* MiddlewareCore::CreateVoiceGraph(uint8_t userValue, uint32_t count, const VoiceGraphEntry* entries,
                                                PluginRef** outPlugins)
{
    if (count == 0 || count > 254 || entries == nullptr)
        return nullptr;
    std::vector<VoiceCreationRecord> records(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        // One descriptor that did not come from this core refuses the whole graph, before a voice
        // is created.
        TypeEntry* entry = EntryOf(entries[i].mDescriptor);
        if (entry == nullptr || entry->mMiddleware == nullptr)
            return nullptr;
        records[i].mpDescriptor = entry->mMiddleware;
        records[i].mpParameters = nullptr;
        // A count of 0 keeps the channels of the plug-in before (the output stage's entry).
        const uint32_t channels = entries[i].mChannels != 0 ? entries[i].mChannels
                                                             : (i > 0 ? records[i - 1].mOutputChannels : 1u);
        // Entries of 6 and 0 channels both end up with 6, and a first entry of 0 gets 1. The limit
        // is applied before the value is narrowed to a byte.
        records[i].mOutputChannels = uint8_t(std::min<uint32_t>(channels, BlockRenderer::kMaxChannels));
    }
    PlugIn** plugins = nullptr;
    Voice* voice = Voice::Create(userValue, count, records.data(), &plugins, mSystem);
    if (voice == nullptr)
        return nullptr;
    // The plug-ins come in the order of the entries; outPlugins, when given, needs room for all of
    // them.
    for (uint32_t i = 0; i < count; ++i)
    {
        if (outPlugins != nullptr)
            outPlugins[i] = reinterpret_cast<PluginRef*>(plugins[i]);
        // The output stage created last is the one MixBlock drives.
        if (TagOf(plugins[i]) == kDacTag)
            mOutput = plugins[i];
    }
    return reinterpret_cast<VoiceGraphRef*>(voice);
}

void MiddlewareCore::DestroyVoiceGraph(VoiceGraphRef* handle)
{
    auto* voice = reinterpret_cast<Voice*>(handle);
    if (voice == nullptr)
        return;
    // The bookkeeping by plug-in address goes before the voice does; a later voice could get the
    // same memory and would otherwise inherit an old play request or be taken for the output
    // stage.
    for (uint32_t i = 0; i < voice->mPlugInCount; ++i)
    {
        PlugIn* plugin = voice->PlugIns()[i];
        mRequests.erase(plugin);
        if (plugin == mOutput)
            mOutput = nullptr;
    }
    voice->Release();
}

double MiddlewareCore::GetVoiceTailSeconds(VoiceGraphRef* voice) const
{
    return voice ? double(reinterpret_cast<Voice*>(voice)->GetDecayTime()) : 0.0;
}

int32_t MiddlewareCore::GetVoiceState(VoiceGraphRef* handle) const
{
    const auto* voice = reinterpret_cast<const Voice*>(handle);
    if (voice == nullptr)
        return 0;
    // 0 stands for no voice, 1 for playing and 2 for any other state.
    return voice->mState == Voice::kPlaying ? 1 : 2;
}

void MiddlewareCore::SetPluginParameter(PluginRef* handle, uint32_t index, float value)
{
    PlugIn* plugin = Unwrap(handle);
    if (plugin == nullptr)
        return;
    if (TagOf(plugin) == kDacTag)
    {
        // The output stage takes its mode and rate as events.
        if (index == Dac::kEventSetMode)
        {
            Dac::SetModeParams mode{value};
            plugin->HandleEvent(Dac::kEventSetMode, &mode);
        }
        else if (index == Dac::kEventSetSampleRate)
        {
            Dac::SetSampleRateParams rate{value};
            plugin->HandleEvent(Dac::kEventSetSampleRate, &rate);
        }
        return;
    }
    plugin->PostSetAttribute(index, value);
}

bool MiddlewareCore::GetPluginParameter(PluginRef* handle, uint32_t index, float& out) const
{
    const PlugIn* plugin = Unwrap(handle);
    // The index is checked against the type's attribute count, so with 3 attributes 0 to 2 can be
    // read. On false, out keeps its value.
    if (plugin == nullptr || plugin->mpAttributes == nullptr || plugin->mpDescriptor == nullptr ||
        index >= plugin->mpDescriptor->mAttributeCount)
        return false;
    out = plugin->mpAttributes[index].mFloat;
    return true;
}

int32_t MiddlewareCore::PluginControl(PluginRef* handle, uint32_t command, const void* record)
{
    PlugIn* plugin = Unwrap(handle);
    if (plugin == nullptr)
        return -1;
    // The meaning of command and record depends on the plug-in's tag, so the caller must pass the
    // record type that belongs to it; nothing here can check that. The result is -1 for a refused
    // command and 0 for one handed over.
    switch (TagOf(plugin))
    {
    case kSendTag: {
        // The record is the target bus: a submix input, or null to disconnect.
        PlugIn* bus = static_cast<PlugIn*>(const_cast<void*>(record));
        // The tag has to be checked before the cast below, which would turn any plug-in into a
        // SubMix unasked.
        if (command != Send::EVENT_CONNECTBYPOINTER || (bus != nullptr && TagOf(bus) != kSubMixTag))
            return -1;
        ConnectByPointerParams target{static_cast<SubMix*>(bus)};
        plugin->HandleEvent(Send::EVENT_CONNECTBYPOINTER, &target);
        return 0;
    }
    case kPlayerTag: {
        if (command == kPlayerPlay && record != nullptr)
        {
            const auto& play = *static_cast<const SampleVoice::PlayRecord*>(record);
            SndPlayer1::PlayParams1 params;
            params.startTime = play.mStartTime;
            params.seekTime = play.mSeekTime;
            params.pStreamFilePath = play.mStreamName;
            params.pRamData = play.mHeader;
            // Pointers and sizes are kept in step: no header means 0 bytes, and a seek table of 0
            // bytes is passed as null.
            params.ramDataBytes = play.mHeader ? play.mHeaderBytes : 0;
            params.pSeekTable = play.mSeekTableBytes ? play.mSeekTable : nullptr;
            params.seekTableBytes = params.pSeekTable ? play.mSeekTableBytes : 0;
            params.streamPoolGuid = play.mStreamPool;
            plugin->HandleEvent(SndPlayer1::EVENT_PLAY1, &params);
            // The player writes the handle into the parameters during the event. A new play
            // replaces the old handle, so queries concern the latest request.
            mRequests[plugin] = params.requestHandle;
            return 0;
        }
        if (command == kPlayerStop)
        {
            // The request handle is kept, so a query after a stop still asks the player about it.
            plugin->HandleEvent(SndPlayer1::EVENT_STOP, nullptr);
            return 0;
        }
        if (command == kPlayerQuery && record != nullptr)
        {
            auto& query = *static_cast<SampleVoice::QueryRecord*>(const_cast<void*>(record));
            const auto at = mRequests.find(plugin);
            SndPlayer1::IsRequestDoneParams done;
            done.requestHandle = at == mRequests.end() ? 0.0f : at->second;
            if (at != mRequests.end())
                plugin->HandleEvent(SndPlayer1::EVENT_ISREQUESTDONE, &done);
            // A player that was never asked to play reads as ended; otherwise the player's own
            // answer decides.
            query.mEnded = at == mRequests.end() || done.isRequestDone != 0.0f ? 1u : 0u;
            return 0;
        }
        return -1;
    }
    case kFaderTag: {
        if (command != GainFader::EVENT_STARTFADE || record == nullptr)
            return -1;
        const auto& fade = *static_cast<const SoundList::FadeRecord*>(record);
        GainFader::StartFadeParams params;
        // A time of 25 is cut to 20 and a negative one becomes 0, while the target gain is passed
        // as given.
        params.fadeTime = std::clamp(fade.mTime, 0.0f, 20.0f);
        params.endGain = fade.mTarget;
        plugin->HandleEvent(GainFader::EVENT_STARTFADE, &params);
        return 0;
    }
    case kWriterTag: {
        if (command == AiffWriter::EVENT_START)
        {
            // For a start the record is the file name itself, and null is refused. Other commands
            // go on without their record.
            AiffWriter::StartParams params{static_cast<const char*>(record)};
            if (params.pFileName == nullptr)
                return -1;
            plugin->HandleEvent(AiffWriter::EVENT_START, &params);
            return 0;
        }
        plugin->HandleEvent(command, nullptr);
        return 0;
    }
    default:
        // The output stage's events take what the layer sends (3 start, 5 stop); a layer
        // plug-in gets the command and its record as they are.
        plugin->HandleEvent(command, const_cast<void*>(record));
        return 0;
    }
}

StreamPoolRef* MiddlewareCore::CreateStreamPool(uint32_t nameId, uint32_t streams, uint32_t bufferSize,
                                                uint32_t requests)
{
    StreamPoolParams params;
    params.mId = nameId;
    params.mStreamCount = streams;
    params.mBufferBytes = bufferSize;
    params.mQueueDepth = requests;
    // The pool is given the System and this core's own allocator, so it has to be released before
    // the core is deleted.
    params.mpSystem = mSystem;
    params.mpAllocator = &mAllocator;
    return reinterpret_cast<StreamPoolRef*>(StreamPool::CreateInstance(params));
}

void MiddlewareCore::ReleaseStreamPool(StreamPoolRef* pool)
{
    if (pool != nullptr)
        reinterpret_cast<StreamPool*>(pool)->Release();
}

int32_t MiddlewareCore::AddBlockCallback(const BlockCallback& callback)
{
    if (callback.mFunction == nullptr)
        return -1;
    // Adding can move the vector's storage while OnBlock walks it, hence the lock.
    mSystem->Lock();
    mCallbacks.push_back(callback);
    mSystem->Unlock();
    return 0;
}

void MiddlewareCore::RemoveBlockCallback(const BlockCallback& callback)
{
    mSystem->Lock();
    // Function and user must both match. One entry goes per call, so a pair added twice has to be
    // removed twice.
    const auto at = std::find_if(mCallbacks.begin(), mCallbacks.end(), [&](const BlockCallback& c) {
        return c.mFunction == callback.mFunction && c.mUser == callback.mUser;
    });
    if (at != mCallbacks.end())
        mCallbacks.erase(at);
    mSystem->Unlock();
}

namespace
{
// The payload of a queued command; QueueCommand writes it and RunQueuedFunction reads it back, so
// both depend on its size.
struct QueuedFunction
{
    void (*mFunction)(void* data);
};
} // namespace

uint32_t MiddlewareCore::RunQueuedFunction(void* record)
{
    auto* command = static_cast<CommandRecordPayload*>(record);
    QueuedFunction queued;
    // The payload is raw bytes in the command record, so it is copied out instead of being read
    // through a cast pointer.
    std::memcpy(&queued, command->Payload(), sizeof queued);
    queued.mFunction(command->mpObject);
    // The size of this command with its payload, which has to agree with what QueueCommand added.
    return CommandRecordPayload::SizeFor(sizeof(QueuedFunction));
}

void MiddlewareCore::QueueCommand(void (*function)(void* data), void* data)
{
    if (function == nullptr)
        return;
    const QueuedFunction queued{function};
    mSystem->Lock();
    // The function pointer is copied into the command, but data is passed as a bare pointer: what
    // it points to must live until the command has run, which IssuedCommands and ExecutedCommands
    // let the caller find out.
    mSystem->AddCommand(&MiddlewareCore::RunQueuedFunction, data, &queued, uint32_t(sizeof queued));
    mSystem->Unlock();
}

void MiddlewareCore::DownMix(float* left, float* right, const float* const* inputs, uint32_t inputCount,
                             uint32_t frames)
{
    float* outputs[2] = {left, right};
    FoldChannels(outputs, inputs, 1.0f, 2, inputCount, frames);
}

void MiddlewareCore::SetMasterSubmix(PluginRef* submix)
{
    PlugIn* plugin = Unwrap(submix);
    // Null or a plug-in of another type clears the master submix; the tag check is what makes the
    // downcast valid.
    mSystem->SetMasterSubMix(TagOf(plugin) == kSubMixTag ? static_cast<SubMix*>(plugin) : nullptr);
}

PluginRef* MiddlewareCore::GetOutputBus()
{
    // The handle must be the address of the PlugIn base, as that is what the other methods take it
    // for, so the cast goes through that type first. A null master stays null.
    return reinterpret_cast<PluginRef*>(static_cast<PlugIn*>(static_cast<SubMix*>(mSystem->GetMasterSubMix())));
}

void UseMiddlewareCore(AudioSystem& system)
{
    AudioSystem::CoreProvider provider;
    provider.mCreate = [](void*, uint32_t size) -> IAudioCore* { return MiddlewareCore::Create(size, true); };
    // Deletes through the concrete type that the create function made.
    provider.mRelease = [](void*, IAudioCore* core) { delete static_cast<MiddlewareCore*>(core); };
    system.SetCoreProvider(provider);
}

} // namespace Audio
