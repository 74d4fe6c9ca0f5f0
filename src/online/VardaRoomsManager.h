#pragma once
// cVardaRoomsManager: the game's use of the rooms API. Its pseudo-room key is always empty.

#include <cstdint>

namespace Varda::Rooms {
class RoomCategory;
}

namespace nOrvelNet {

class cVardaRoomsManager
{
public:
    // The rooms API's pseudo-room key callback: writes an empty text (a single NUL) when the
    // buffer has room for it.
    static void PseudoRoomKey(const Varda::Rooms::RoomCategory* category, char* buffer, uint32_t size);
};

} // namespace nOrvelNet
