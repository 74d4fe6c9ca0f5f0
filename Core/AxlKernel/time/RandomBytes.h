#pragma once
// Zo::StdC::GetRandomBytes: bytes that differ from run to run (not for security).

#include <cstdint>

namespace Zo::StdC {

// Fills the buffer with the bytes of one time-stamp counter reading, least significant
// first, repeated every 8 bytes.
void GetRandomBytes(void* buffer, uint32_t count);

} // namespace Zo::StdC
