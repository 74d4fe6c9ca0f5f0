#pragma once
// Dispatcher: a list of listeners called in order. A listener added during a dispatch is
// called from the next dispatch on; one removed leaves an empty slot that the next add takes.

#include "Core/VardaSDK/include/VardaSDK/SdkAssert.h"

#include <algorithm>
#include <vector>

namespace Varda {

template <class Listener, unsigned N = 4>
class Dispatcher
{
public:
    Dispatcher() { mListeners.reserve(N); }

    // A listener present already is reported to the assertion hook and not added again.
    void add(Listener* listener)
    {
        if (std::find(mListeners.begin(), mListeners.end(), listener) != mListeners.end() ||
            std::find(mAdded.begin(), mAdded.end(), listener) != mAdded.end()) {
            SdkAssertFailed("false && \"Trying to add dispatchee twice!\"", "include/VardaSDK/dispatcher", 188);
            return;
        }
        if (mDepth > 0) {
            mAdded.push_back(listener);
            return;
        }
        auto empty = std::find(mListeners.begin(), mListeners.end(), nullptr);
        if (empty != mListeners.end())
            *empty = listener;
        else
            mListeners.push_back(listener);
    }
    void remove(Listener* listener)
    {
        auto it = std::find(mListeners.begin(), mListeners.end(), listener);
        if (it != mListeners.end())
            *it = nullptr;
        mAdded.erase(std::remove(mAdded.begin(), mAdded.end(), listener), mAdded.end());
    }
    template <class... Params, class... Args>
    void dispatch(void (Listener::*member)(Params...), Args&&... args)
    {
        ++mDepth;
        const size_t count = mListeners.size();
        for (size_t i = 0; i < count; ++i)
            if (Listener* listener = mListeners[i])
                (listener->*member)(args...);
        if (--mDepth == 0 && !mAdded.empty()) {
            std::vector<Listener*> added;
            added.swap(mAdded);
            for (Listener* listener : added)
                add(listener);
        }
    }
    size_t slotCount() const { return mListeners.size(); }

private:
    std::vector<Listener*> mListeners;
    std::vector<Listener*> mAdded;
    int mDepth = 0;
};

} // namespace Varda
