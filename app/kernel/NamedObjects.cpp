#include "app/kernel/NamedObjects.h"

#include <map>

namespace {

std::map<std::string, INamedObject*>& Registry()
{
    static std::map<std::string, INamedObject*> registry;
    return registry;
}

} // namespace

void RegisterNamedObject(const std::string& name, INamedObject* object)
{
    if (object)
        Registry()[name] = object;
    else
        Registry().erase(name);
}

void NotifyNamedObjects()
{
    // An object may unregister while it is told: walk a copy.
    const std::map<std::string, INamedObject*> objects = Registry();
    for (const auto& [name, object] : objects)
        object->OnLevelLaunch();
}
