/*
 * Keeps the attached states as a short list of kind and pointer pairs, searched from the front,
 * and the system's start-up as one running flag. Each Init, Destroy, Attach and Detach is recorded
 * before it acts, so a refused or needless call still shows in Calls; Get leaves no trace.
 */
#include "compat/flashkit/KitLoader.h"

#include <algorithm>

namespace FlashKit {

const char* LoaderStateName(eLoaderState state)
{
    switch (state)
    {
    case eLoaderState::kLog: return "Log";
    case eLoaderState::kImageCreator: return "ImageCreator";
    case eLoaderState::kParameter: return "Parameter";
    case eLoaderState::kFileOpener: return "FileOpener";
    case eLoaderState::kImageLoader: return "ImageLoader";
    case eLoaderState::kTranslator: return "Translator";
    case eLoaderState::kFontMap: return "FontMap";
    case eLoaderState::kFontLibrary: return "FontLibrary";
    case eLoaderState::kExternalInterface: return "ExternalInterface";
    case eLoaderState::kRenderConfig: return "RenderConfig";
    }
    return "?";
}

bool cKitSystem::Init(const cHeapDescription& heap)
{
    mCalls.push_back("Init");
    // A refused Init leaves the heap description of the first one in place.
    if (mRunning)
        return false;
    mRunning = true;
    mHeap = heap;
    return true;
}

bool cKitSystem::Destroy()
{
    mCalls.push_back("Destroy");
    // Taken before the flag is cleared, so a second Destroy in a row returns false.
    const bool was = mRunning;
    mRunning = false;
    return was;
}

void cLoader::Attach(eLoaderState state, void* object)
{
    mCalls.push_back(std::string("Attach(") + LoaderStateName(state) + ")");
    for (auto& [kind, held] : mStates)
        if (kind == state)
        {
            // Overwriting in place keeps one entry per kind, which Get and AttachedCount rely on.
            // The old pointer is dropped, not freed: the loader owns no state.
            held = object;
            return;
        }
    mStates.emplace_back(state, object);
}

void cLoader::Detach(eLoaderState state)
{
    mCalls.push_back(std::string("Detach(") + LoaderStateName(state) + ")");
    mStates.erase(std::remove_if(mStates.begin(), mStates.end(), [state](const auto& entry) { return entry.first == state; }),
                  mStates.end());
}

void* cLoader::Get(eLoaderState state) const
{
    for (const auto& [kind, held] : mStates)
        if (kind == state)
            return held;
    return nullptr;
}

} // namespace FlashKit
