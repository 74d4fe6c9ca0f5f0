/*
 * Keeps the options of the configuration scripts, each owning one reference to every property list
 * it holds. Options are appended, then found again by id or through the current index, and null
 * stands for no match. An option's two arrays run in parallel by setting number.
 */
#include "app/script/config/ConfigScriptState.h"

#include "app/kernel/PropertyList.h"

void OptionRecord::ClearSettings()
{
    for (cPropertyList* list : mSettings)
    {
        if (list)
            list->Release();
    }
    mSettings.clear();
    for (ExtraLists& lists : mExtraLists)
    {
        for (auto& entry : lists)
            entry.second->Release();
    }
    mExtraLists.clear();
}

// Growing only: a smaller count changes nothing, so no held reference is dropped here without its
// Release.
void OptionRecord::Resize(size_t count)
{
    if (mSettings.size() < count)
        mSettings.resize(count, nullptr);
    if (mExtraLists.size() < count)
        mExtraLists.resize(count);
}

OptionRecord* ConfigScriptState::FindOption(uint32_t id)
{
    for (auto& option : mOptions)
    {
        if (option->mId == id)
            return option.get();
    }
    return nullptr;
}

OptionRecord* ConfigScriptState::CurrentOption()
{
    // The sign test comes before the cast, since -1 as a size_t would be a huge index.
    return mOptionIndex >= 0 && size_t(mOptionIndex) < mOptions.size() ? mOptions[size_t(mOptionIndex)].get()
                                                                      : nullptr;
}

OptionRecord& ConfigScriptState::AddOption(uint32_t id, int32_t defaultIndex, int32_t current)
{
    auto option = std::make_unique<OptionRecord>();
    option->mId = id;
    option->mDefault = defaultIndex;
    option->mCurrent = current;
    mOptions.push_back(std::move(option));
    return *mOptions.back();
}
