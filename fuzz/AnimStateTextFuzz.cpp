// Fuzz target: animation state definition text read into a fresh state machine. Every stored
// state and meta state must keep the table invariants.
#include "client/animation/AnimationStateMachine.h"

#include <cstdint>
#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 16)
        return 0;
    auto machine = std::make_unique<AnimationStateMachine>();
    machine->LoadText(reinterpret_cast<const char*>(data), size, "fuzz");
    // A second pass over the same text must add nothing: the first definition of an id wins.
    const size_t states = machine->GetStateCount();
    const size_t metas = machine->GetMetaStateCount();
    machine->LoadText(reinterpret_cast<const char*>(data), size, "fuzz");
    if (machine->GetStateCount() != states || machine->GetMetaStateCount() != metas)
        __builtin_trap();
    return 0;
}
