/*
 * Runs a command by wrapping an input and an output parameter set in a stack message, sending it
 * under the command id and reading an int32 back from the output set. Dispatch supplies whichever
 * set the caller left out, and mDepth decides whether the spares made by Initialize may serve.
 * Held references keep both sets alive until the result is read. Shutdown undoes Initialize and
 * also runs from the destructor.
 */
#include "app/kernel/MessageCommandDispatcher.h"

#include "app/kernel/CommandParameterSet.h"
#include "app/kernel/ResourceObject.h"
#include "app/kernel/StringCommandGenerator.h"

#include "Core/AxlKernel/messaging/MessageServer.h"

#include <cstring>

namespace {

template <typename T>
void Drop(T*& object)
{
    if (object)
        object->Release();
    object = nullptr;
}

// A set held for the length of one dispatch.
struct HeldSet
{
    explicit HeldSet(cCommandParameterSet* set) : mSet(set) { mSet->AddRef(); }
    ~HeldSet() { mSet->Release(); }
    HeldSet(const HeldSet&) = delete;
    HeldSet& operator=(const HeldSet&) = delete;
    cCommandParameterSet* mSet;
};

} // namespace

// Neither set may be null; Dispatch sees to that before it builds the message.
cCommandMessage::cCommandMessage(uint32_t id, cCommandParameterSet* input, cCommandParameterSet* output)
    : mId(id), mInput(input), mOutput(output)
{
    mInput->AddRef();
    mOutput->AddRef();
}

cCommandMessage::~cCommandMessage()
{
    mInput->Release();
    mOutput->Release();
}

void* cCommandMessage::Cast(uint32_t typeId)
{
    return typeId == kTypeId || typeId == cResourceObject::kTypeIdBase ? this : nullptr;
}

cMessageCommandDispatcher::~cMessageCommandDispatcher()
{
    Shutdown();
}

void* cMessageCommandDispatcher::Cast(uint32_t typeId)
{
    return typeId == kTypeId || typeId == cResourceObject::kTypeIdBase ? this : nullptr;
}

bool cMessageCommandDispatcher::Initialize()
{
    // Each part is made only when missing, so a second call keeps what exists and a call after
    // Shutdown builds it again.
    if (!mSpareInput) {
        mSpareInput = new cCommandParameterSet();
        mSpareInput->AddRef();
    }
    if (!mSpareOutput) {
        mSpareOutput = new cCommandParameterSet();
        mSpareOutput->AddRef();
    }
    if (!mGenerator) {
        mGenerator = new cStringCommandGenerator();
        mGenerator->AddRef();
        mGenerator->Initialize();
    }
    return true;
}

void cMessageCommandDispatcher::Shutdown()
{
    Reset();
    Drop(mSpareInput);
    Drop(mSpareOutput);
    if (mGenerator)
        mGenerator->Shutdown();
    Drop(mGenerator);
}

void cMessageCommandDispatcher::Reset()
{
    if (mSpareInput)
        mSpareInput->Clear();
    if (mSpareOutput)
        mSpareOutput->Clear();
}

int32_t cMessageCommandDispatcher::Dispatch(uint32_t id, cCommandParameterSet* input, cCommandParameterSet* output)
{
    Zo::Messaging::MessageServer* server = Zo::Messaging::GetMessageServer();
    if (!server)
        return 2;
    // The spares serve the outermost dispatch; a nested one gets fresh sets.
    const auto standIn = [this](cCommandParameterSet* spare) {
        // mDepth is still 0 while both sets of an outermost call are chosen, as it rises only
        // afterwards. A dispatch from a handler sees 1 or more and gets a new set.
        if (spare && mDepth == 0) {
            spare->Clear();
            return spare;
        }
        return new cCommandParameterSet();
    };
    HeldSet in(input ? input : standIn(mSpareInput));
    HeldSet out(output ? output : standIn(mSpareOutput));

    ++mDepth;
    {
        cCommandMessage message(id, in.mSet, out.mSet);
        server->Send(id, &message);
    }
    --mDepth;

    ZoVariant* result = out.mSet->Find(kCommandResultParameter);
    if (!result) {
        out.mSet->SetResult(0);
        return 0;
    }
    // A result of another type stays in the output set, where the caller can still fetch it.
    if (result->GetType() != kVariantTypeInt32 && result->GetType() != kVariantTypeVoid)
        return 0;
    const void* data = result->GetDataPtr();
    int32_t value = 0;
    if (data)
        std::memcpy(&value, data, sizeof(value));
    return value;
}
