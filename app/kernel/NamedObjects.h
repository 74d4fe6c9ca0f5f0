#pragma once
// The App's named-object registry: objects registered under a name, all of which are told when
// a level is about to start (the pre-dungeon stage does so after its fade-out). Main thread
// only; an object unregisters itself before it goes.

#include <string>

class INamedObject
{
public:
    virtual void OnLevelLaunch() = 0;

protected:
    ~INamedObject() = default;
};

// Replaces an object of the same name; null removes the name.
void RegisterNamedObject(const std::string& name, INamedObject* object);
// Tells every registered object, in name order.
void NotifyNamedObjects();
