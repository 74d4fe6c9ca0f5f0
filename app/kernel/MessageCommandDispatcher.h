#pragma once
// cMessageCommandDispatcher: runs a command by sending a command message, whose id is the
// command id, through the message server; the handlers registered for the id read the input
// set and write their answer (kCommandResultParameter) into the output set before Send
// returns. Every dispatch sends a message of its own, so a command run from inside a handler
// leaves the outer command's message as it was. A missing set is replaced by a spare set,
// emptied first (a fresh one while another dispatch is using the spares).

#include "app/kernel/ICommandDispatcher.h"

#include "Core/AxlKernel/memory/RefCountTemplate.h"
#include "Core/AxlKernel/messaging/MessageRC.h"

#include <cstdint>

class cCommandParameterSet;
class cStringCommandGenerator;

// The message a command handler receives. It counts no references: it lives for one dispatch.
class cCommandMessage : public Zo::Messaging::IMessageRC
{
public:
    static constexpr uint32_t kTypeId = 0x4B99446A;

    cCommandMessage(uint32_t id, cCommandParameterSet* input, cCommandParameterSet* output);
    ~cCommandMessage() override;
    cCommandMessage(const cCommandMessage&) = delete;
    cCommandMessage& operator=(const cCommandMessage&) = delete;

    int32_t AddRef() override { return 1; }
    int32_t Release() override { return 1; }
    void* Cast(uint32_t typeId);

    uint32_t GetCommandId() const { return mId; }
    cCommandParameterSet* GetInputParameters() const { return mInput; }
    cCommandParameterSet* GetOutputParameters() const { return mOutput; }

private:
    uint32_t mId;
    cCommandParameterSet* mInput;
    cCommandParameterSet* mOutput;
};

class cMessageCommandDispatcher : public Zo::tCounted<ICommandDispatcher, int32_t>
{
public:
    static constexpr uint32_t kTypeId = 0x0B903CC3;

    void* Cast(uint32_t typeId);

    // Creates the spare sets and a string command generator of its own.
    bool Initialize();
    // Resets, then drops the spare sets and the generator.
    void Shutdown();
    // Empties the spare sets.
    void Reset();
    // 2 without a message server; else the int32 result the handlers left (0 when they left
    // none, which is then stored; 0 for a result of another type).
    int32_t Dispatch(uint32_t id, cCommandParameterSet* input, cCommandParameterSet* output) override;

private:
    ~cMessageCommandDispatcher() override;

    int32_t mDepth = 0; // dispatches in progress
    cCommandParameterSet* mSpareInput = nullptr;
    cCommandParameterSet* mSpareOutput = nullptr;
    cStringCommandGenerator* mGenerator = nullptr;
};
