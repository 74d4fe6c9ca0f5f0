#pragma once
// ClassFactoryRegistry: creates objects by 32-bit class id or by class name through the
// registered factories. When several factories offer the same id or name, the one registered
// with the highest priority wins (on equal priorities, the one registered first).
//
// Lookups and creations take the lock shared and may run on several threads at once;
// registration takes it exclusively. Factories' CreateObject runs after the lock is released.

#include <cstdint>
#include <memory>

#include "Core/AxlKernel/system/IClassFactory.h"
#include "Core/AxlKernel/thread/ReadWriteMutex.h"

namespace Zo {

class ClassFactoryRegistry
{
public:
    ClassFactoryRegistry();
    virtual ~ClassFactoryRegistry();
    ClassFactoryRegistry(const ClassFactoryRegistry&) = delete;
    ClassFactoryRegistry& operator=(const ClassFactoryRegistry&) = delete;

    // Registers the factory's first 64 class ids, and the names it gives them.
    virtual bool RegisterFactory(IClassFactory* factory, int32_t priority);
    // False when an entry of the factory was expected and not found.
    virtual bool UnregisterFactory(IClassFactory* factory);
    // The object's AsInterface(1); null for no object.
    virtual void* QueryDefaultInterface(IClassObject* object);
    virtual IClassFactory* FindFactoryByName(const char* name, uint32_t* classId);
    virtual IClassFactory* FindFactoryById(uint32_t classId);
    // The object's interface; an object that does not answer the interface is destroyed.
    virtual void* CreateInterfaceByName(const char* name, uint32_t interfaceId, void* argument,
                                        IClassFactory* factory = nullptr);
    // With a factory, only that factory is asked (for a class it names exactly so).
    virtual IClassObject* CreateObjectByName(const char* name, void* argument, IClassFactory* factory = nullptr);
    virtual void* CreateInterfaceById(uint32_t classId, uint32_t interfaceId, void* argument,
                                      IClassFactory* factory = nullptr);
    virtual IClassObject* CreateObjectById(uint32_t classId, void* argument, IClassFactory* factory = nullptr);

    // Entries in the tables (for diagnostics).
    uint32_t GetIdEntryCount() const;
    uint32_t GetNameEntryCount() const;

private:
    struct Tables;
    static void* InterfaceOrDestroy(IClassObject* object, uint32_t interfaceId);

    mutable Thread::ReadWriteMutex mLock;
    std::unique_ptr<Tables> mpTables;
};

ClassFactoryRegistry* GetClassFactoryRegistry();
// Installs the registry (or null) and returns the one installed before.
ClassFactoryRegistry* SetClassFactoryRegistry(ClassFactoryRegistry* registry);

} // namespace Zo
