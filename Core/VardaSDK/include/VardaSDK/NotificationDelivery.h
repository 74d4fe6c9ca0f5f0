#pragma once
// Hands a component's notification to its slot: the payload is decoded into a fresh record
// of the slot's type, the slot is called with it and the record is destroyed. An empty slot
// decodes nothing; a payload that does not decode reaches nobody (false).

#include "Core/VardaSDK/include/VardaSDK/Functor.h"
#include "Core/VardaSDK/include/VardaSDK/Heat2Decoder.h"
#include "Core/VardaSDK/include/VardaSDK/MemoryGroup.h"

#include <cstddef>
#include <cstdint>

namespace Varda {

template <class T>
bool DeliverNotification(const uint8_t* payload, size_t length, const Functor<const T&>& slot)
{
    if (slot.isEmpty())
        return true;
    T record(kMemoryGroupReply);
    Heat2Decoder decoder;
    if (length > 0 && decoder.decode(payload, length, record) != 0)
        return false;
    slot(record);
    return true;
}

} // namespace Varda
