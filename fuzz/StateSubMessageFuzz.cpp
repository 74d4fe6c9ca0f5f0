// Fuzz target of the game states' sub-message dispatch: any game-server payload is read as a
// sub-message id and fields; a handler is only called with at least the bytes its fields need,
// and reads them without leaving the message.
#include "app/shell/states/State.h"
#include "app/shell/states/StateServices.h"
#include "src/Message.h"
#include "src/MessageReadContext.h"

#include <cstdlib>

namespace {

void ReadFields(cState*, nOrvelNet::cMessage& message, nOrvelNet::cMessageReadContext& context, uint32_t need)
{
    if (message.GetRemaining(context) < need)
        std::abort();
    uint8_t fields[24];
    if (message.Read(fields, need, context) != need)
        std::abort();
}

void OnByte(cState* s, nOrvelNet::cMessage& m, nOrvelNet::cMessageReadContext& c) { ReadFields(s, m, c, 1); }
void OnWord(cState* s, nOrvelNet::cMessage& m, nOrvelNet::cMessageReadContext& c) { ReadFields(s, m, c, 4); }
void OnRecord(cState* s, nOrvelNet::cMessage& m, nOrvelNet::cMessageReadContext& c) { ReadFields(s, m, c, 22); }

const cSubMessageEntry kTable[] = {{1, 1, &OnByte}, {2, 4, &OnWord}, {3, 22, &OnRecord}};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096)
        return 0;
    auto* message = new nOrvelNet::cMessage(44, data, uint32_t(size));
    message->AddRef();
    cState state;
    DispatchSubMessage(&state, *message, kTable, 3);
    message->Release();
    return 0;
}
