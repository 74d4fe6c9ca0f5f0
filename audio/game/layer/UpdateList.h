// Audio::UpdateList: the objects the audio thread advances pass by pass, in the order they
// were added, with a cursor at the next object to visit that survives from one update to the
// next. Removing the object at the cursor moves the cursor on, so a pass can go on after an
// update removed its own object. The list holds a reference on each object.
#pragma once

#include "audio/game/layer/RegisteredObjects.h"

#include <cstddef>
#include <list>

namespace Audio
{

class UpdateList
{
public:
    UpdateList() = default;
    ~UpdateList() { Clear(); }
    UpdateList(const UpdateList&) = delete;
    UpdateList& operator=(const UpdateList&) = delete;

    // Appends the object with a reference.
    void Add(IUpdatable* object);
    // Takes the object's first entry out and lets go of it; false when it is not listed.
    bool Remove(IUpdatable* object);
    void Clear();

    bool IsEmpty() const { return mObjects.empty(); }
    size_t Size() const { return mObjects.size(); }
    // No pass is under way: the cursor is before the first object.
    bool AtStart() const { return mCursor == mObjects.end() && !mInPass; }
    // Starts a pass at the first object.
    void BeginPass();
    // The object at the cursor, or null at the end of the pass (which then ends).
    IUpdatable* Current();
    void Advance();

private:
    std::list<IUpdatable*> mObjects;
    std::list<IUpdatable*>::iterator mCursor = mObjects.end();
    bool mInPass = false;
};

} // namespace Audio
