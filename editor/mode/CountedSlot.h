#pragma once
// A counted member slot: takes a reference on the new object, then lets the old one go.

template <typename T> void HoldCounted(T*& slot, T* object)
{
    if (object)
        object->AddRef();
    if (slot)
        slot->Release();
    slot = object;
}
