#pragma once
// An effects model as the graphics host makes it: created empty, then initialised from a
// loaded model resource (an arena or a compiled model) or left holding the pending load
// request. The game object graphics make them (null maker: none can be made).

#include "Core/AxlKernel/memory/IRefCount.h"

class IResourceObject;
class cAsyncRequest;

class IEffectsModel : public Zo::COM::IRefCount
{
public:
    virtual bool InitFromArena(IResourceObject* resource) = 0;
    virtual bool InitFromCompiledModel(IResourceObject* resource) = 0;
    // Keeps the request (one reference taken) until it completes.
    virtual void KeepRequest(cAsyncRequest* request) = 0;
};

// A new effects model with one reference.
using EffectsModelMaker = IEffectsModel* (*)();
inline EffectsModelMaker& EffectsModelMakerSlot()
{
    static EffectsModelMaker maker = nullptr;
    return maker;
}
