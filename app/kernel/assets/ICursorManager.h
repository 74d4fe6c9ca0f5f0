#pragma once
// What the App needs of the cursor manager (UI service slot 3): choosing the current cursor.
// The object stored in that slot must be an ICursorManager; the slot stays empty until the
// user interface installs one, and callers then skip the cursor change.

#include <cstdint>

class ICursorManager
{
public:
    // Makes the cursor of the id the current one; false when the id is not known.
    virtual bool SetActiveCursor(uint32_t cursorId) = 0;
    // Registers a cursor of the 16-bit name under the id; false when the manager cannot.
    virtual bool RegisterCursor(uint32_t cursorId, const char16_t* name, uint32_t flags)
    {
        (void)cursorId, (void)name, (void)flags;
        return false;
    }
    // The id of the current cursor (0: none).
    virtual uint32_t GetActiveCursorID() const { return 0; }

protected:
    ~ICursorManager() = default;
};

void* GetCursorManager();

// The cursor manager of the UI service table, or null while none is installed.
inline ICursorManager* GetCursorManagerInterface()
{
    return static_cast<ICursorManager*>(GetCursorManager());
}
