#include "ui/flash/host/FlashUI.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"

#include <string>

namespace {

cFlashUI* gFlashUI = nullptr;

} // namespace

cFlashUI* cFlashUI::Get() { return gFlashUI; }

cFlashUI::cFlashUI()
{
    mCallbacks.max_load_factor(1.0f);
    gFlashUI = this;
}

cFlashUI::~cFlashUI()
{
    Shutdown();
    if (gFlashUI == this)
        gFlashUI = nullptr;
}

bool cFlashUI::Init(FlashKit::cMovieStore& kit)
{
    Shutdown();
    mContainer = kit.GetContainer();
    if (!mContainer.IsObject())
        return false;
    mpKit = &kit;
    kit.SetCallbackSink(this);
    return true;
}

void cFlashUI::Shutdown()
{
    mContainer.SetNull();
    if (mpKit)
        mpKit->SetCallbackSink(nullptr);
    mpKit = nullptr;
}

uint32_t cFlashUI::CallbackId(const char* name) { return Zo::StdC::FNV1HashString8NoCase(name ? name : ""); }

bool cFlashUI::LoadMovie(const char* file, const char* movieName, double depth, FlashCallbackFunction onLoaded,
                         void* handler)
{
    if (!file || !movieName)
        return false;
    const std::string callback = std::string(movieName) + ".OnLoadComplete";
    RegisterCallback(handler, callback.c_str(), onLoaded);
    // The texts stay alive and unchanged until the invoke returns.
    const std::string fileText = file;
    const std::string nameText = movieName;
    FlashValue arguments[3] = {FlashValue(fileText.c_str()), FlashValue(nameText.c_str()), FlashValue(depth)};
    return mContainer.Invoke("LoadMovie", nullptr, arguments, 3);
}

bool cFlashUI::UnloadMovie(const char* movieName)
{
    if (!movieName)
        return false;
    const std::string nameText = movieName;
    UnregisterCallback((nameText + ".OnLoadComplete").c_str());
    FlashValue argument(nameText.c_str());
    return mContainer.Invoke("UnloadMovie", nullptr, &argument, 1);
}

void cFlashUI::RegisterCallback(void* handler, const char* name, FlashCallbackFunction function)
{
    if (!name || !function)
        return;
    mCallbacks[CallbackId(name)] = cEntry{function, handler};
}

void cFlashUI::RegisterCallbacks(void* handler, const FlashCallbackEntry* entries, uint32_t count)
{
    for (uint32_t i = 0; entries && i < count; ++i)
        RegisterCallback(handler, entries[i].mName, entries[i].mFunction);
}

void cFlashUI::UnregisterCallback(const char* name)
{
    if (name)
        mCallbacks.erase(CallbackId(name));
}

void cFlashUI::UnregisterCallbacks(const FlashCallbackEntry* entries, uint32_t count)
{
    for (uint32_t i = 0; entries && i < count; ++i)
        UnregisterCallback(entries[i].mName);
}

bool cFlashUI::IsRegistered(const char* name) const { return name && mCallbacks.count(CallbackId(name)) != 0; }

void cFlashUI::DispatchCallback(const char* name, const FlashValue* arguments, uint32_t count)
{
    if (!name)
        return;
    const auto found = mCallbacks.find(CallbackId(name));
    if (found == mCallbacks.end())
        return;
    // A copy: the function may unregister its own entry.
    const cEntry entry = found->second;
    entry.mFunction(entry.mHandler, name, arguments, count);
}

void cFlashUI::OnMovieCall(const char* name, const FlashValue* arguments, uint32_t count)
{
    DispatchCallback(name, arguments, count);
}

void cFlashUI::SetCallbackResult(const FlashValue& value)
{
    if (mpKit)
        mpKit->SetCallbackResult(value);
}

bool cFlashUI::CreateArray(FlashValue& out)
{
    out.Clear();
    return mpKit && mpKit->CreateArray(out);
}

bool cFlashUI::CreateObject(FlashValue& out)
{
    out.Clear();
    return mpKit && mpKit->CreateObject(out);
}
