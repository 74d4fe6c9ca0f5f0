/*
 * Keeps a list of referenced plug-ins and hands layout reads to the one that answers as a reader.
 * mProviders holds borrowed views derived from mPlugins, whose references keep them alive, so both
 * lists change together. ReadLayout passes the providers and the error callback on to the reader.
 */
#include "ui/controls/framework/SerializationService.h"

#include <algorithm>

namespace Zo::AxlWin {

SerializationService::~SerializationService()
{
    RemoveAllPlugins();
}

void SerializationService::AddPlugin(IClassObject* object)
{
    if (!object)
        return;
    object->AddRef();
    mPlugins.push_back(object);
    if (auto* provider = static_cast<ISerializationProvider*>(object->AsInterface(kIID_ISerializationProvider)))
        mProviders.push_back(provider);
}

void SerializationService::RemovePlugin(IClassObject* object)
{
    const auto it = std::find(mPlugins.begin(), mPlugins.end(), object);
    if (it == mPlugins.end())
        return;
    mPlugins.erase(it);
    // A provider view may have another address than its object, so the list is rebuilt by asking
    // the remaining plug-ins, not searched.
    mProviders.clear();
    for (IClassObject* plugin : mPlugins)
        if (auto* provider = static_cast<ISerializationProvider*>(plugin->AsInterface(kIID_ISerializationProvider)))
            mProviders.push_back(provider);
    // Released last, when neither list still mentions this entry.
    object->Release();
}

void SerializationService::RemoveAllPlugins()
{
    mProviders.clear();
    // The swap empties the member first, so a plug-in that calls back while being released finds
    // no stale entries.
    std::vector<IClassObject*> plugins;
    plugins.swap(mPlugins);
    for (IClassObject* plugin : plugins)
        plugin->Release();
}

void* SerializationService::FindPlugin(uint32_t castId)
{
    for (IClassObject* plugin : mPlugins)
        if (void* view = plugin->AsInterface(castId))
            return view;
    return nullptr;
}

void SerializationService::SetErrorCallback(LayoutErrorCallback callback, uint32_t userData)
{
    mpCallback = callback;
    mUserData = userData;
}

uint32_t SerializationService::ReadLayout(IO::IStream* stream, const char16_t* name, ILayoutGraph* graph)
{
    auto* reader = static_cast<ILayoutReader*>(FindPlugin(kIID_ILayoutReader));
    if (!reader)
        return kServiceNoReader;
    return reader->Read(stream, name, graph, mProviders, mpCallback, mUserData);
}

void SerializationService::ReportError(uint32_t code)
{
    if (mpCallback)
        mpCallback(code, nullptr, 0, 0, mUserData);
}

} // namespace Zo::AxlWin
