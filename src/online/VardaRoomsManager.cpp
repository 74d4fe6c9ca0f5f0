/*
 * Writes an empty string, touching nothing when the buffer is null or its size zero.
 */
#include "src/online/VardaRoomsManager.h"

namespace nOrvelNet {

void cVardaRoomsManager::PseudoRoomKey(const Varda::Rooms::RoomCategory*, char* buffer, uint32_t size)
{
    if (buffer && size > 0)
        buffer[0] = '\0';
}

} // namespace nOrvelNet
