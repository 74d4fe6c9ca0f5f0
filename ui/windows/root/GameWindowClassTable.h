#pragma once
// The table of the game's own window, win proc, drawable and behaviour classes, gathered from
// the parts of the UI that build them (UI rendering, widgets, behaviours), and its one-time
// registration with the class factory registry at UI set-up.

#include <cstddef>
#include <cstdint>

namespace Zo {
class IClassFactory;
}

namespace Zo::AxlWin {

// The game's classes; runs once.
uint32_t RegisterGameWindowClasses();
// The factories RegisterGameWindowClasses registers, in its order.
Zo::IClassFactory* const* GetGameWindowClassTable(size_t& count);

} // namespace Zo::AxlWin
