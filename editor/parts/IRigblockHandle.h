#pragma once
// A handle object of a part (axis, direction, size and deform handles) as the part drives it:
// the part asks it to bring itself up to date after every move.

#include "editor/parts/ICastRefCount.h"

class IRigblockHandle : public ICastRefCount
{
public:
    // Brings the handle up to date with its part.
    virtual void Update() = 0;
    // Whether the handle has one of its handle models (deform handles; others answer true).
    virtual bool HasHandleModel() { return true; }
};
