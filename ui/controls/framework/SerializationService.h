#pragma once
// SerializationService: the plug-ins of the layout machinery (the layout reader, the
// providers that resolve keys, the resource reload watcher), found by cast id, and the one
// callback through which loads report their errors. The host makes one at user-interface
// set-up and adds its plug-ins there.

#include <cstdint>
#include <vector>

#include "Core/AxlKernel/system/IClassFactory.h"
#include "ui/controls/framework/XmlLayoutReader.h"

namespace Zo::IO {
class IStream;
}

namespace Zo::AxlWin {

// Report codes of layout graph loads, and the answer when no reader is plugged in.
enum : uint32_t
{
    kGraphNoResourceManager = 0x4FBD0001u,
    kGraphNoDatabase = 0x4FBD0002u,
    kGraphCannotOpen = 0x4FBD0003u,
    kGraphNoStream = 0x4FBD0004u,
    kServiceNoReader = 0x4FC40001u,
};

// A layout reader plug-in (cast id 0xAFC46457).
class ILayoutReader : public IClassObject
{
public:
    // 0 on success, else the reader's error code.
    virtual uint32_t Read(IO::IStream* stream, const char16_t* name, ILayoutGraph* graph,
                          const std::vector<ISerializationProvider*>& providers, LayoutErrorCallback callback,
                          uint32_t userData) = 0;
};

class SerializationService
{
public:
    SerializationService() = default;
    // Releases every plug-in.
    virtual ~SerializationService();
    SerializationService(const SerializationService&) = delete;
    SerializationService& operator=(const SerializationService&) = delete;

    // Takes a reference; a provider view joins the providers.
    virtual void AddPlugin(IClassObject* object);
    // The first entry holding the object leaves (its reference dropped); the providers are
    // rebuilt from the remaining plug-ins.
    virtual void RemovePlugin(IClassObject* object);
    virtual void RemoveAllPlugins();
    // The first plug-in's view for the id, in plug-in order, or null.
    virtual void* FindPlugin(uint32_t castId);
    virtual void SetErrorCallback(LayoutErrorCallback callback, uint32_t userData);
    // The reader plug-in's Read, or kServiceNoReader.
    virtual uint32_t ReadLayout(IO::IStream* stream, const char16_t* name, ILayoutGraph* graph);

    // The callback with (code, null, 0, 0, user data), when set.
    void ReportError(uint32_t code);
    const std::vector<ISerializationProvider*>& GetProviders() const { return mProviders; }
    size_t GetPluginCount() const { return mPlugins.size(); }

private:
    std::vector<IClassObject*> mPlugins;
    std::vector<ISerializationProvider*> mProviders;
    LayoutErrorCallback mpCallback = nullptr;
    uint32_t mUserData = 0;
};

} // namespace Zo::AxlWin
