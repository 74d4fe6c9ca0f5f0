/*
 * Keeps referenced objects in a linked list and walks them with BeginPass, then Current and
 * Advance until Current gives null. Linked nodes stay where they are, so adding or erasing other
 * entries during a pass leaves the cursor valid.
 */
#include "audio/game/layer/UpdateList.h"

#include <algorithm>

namespace Audio
{

void UpdateList::Add(IUpdatable* object)
{
    if (object == nullptr)
        return;
    object->AddRef();
    mObjects.push_back(object);
}

bool UpdateList::Remove(IUpdatable* object)
{
    if (object == nullptr)
        return false;
    const auto at = std::find(mObjects.begin(), mObjects.end(), object);
    if (at == mObjects.end())
        return false;
    // Erasing invalidates an iterator to the removed node, so the cursor has to step off it first.
    if (mCursor == at)
        ++mCursor;
    mObjects.erase(at);
    object->Release();
    return true;
}

void UpdateList::Clear()
{
    std::list<IUpdatable*> objects;
    objects.swap(mObjects);
    // After the swap an old cursor could point into the local list, whose nodes are about to go.
    mCursor = mObjects.end();
    mInPass = false;
    for (IUpdatable* object : objects)
        object->Release();
}

void UpdateList::BeginPass()
{
    mCursor = mObjects.begin();
    mInPass = true;
}

IUpdatable* UpdateList::Current()
{
    if (mCursor == mObjects.end())
    {
        mInPass = false;
        return nullptr;
    }
    return *mCursor;
}

void UpdateList::Advance()
{
    if (mCursor != mObjects.end())
        ++mCursor;
}

} // namespace Audio
