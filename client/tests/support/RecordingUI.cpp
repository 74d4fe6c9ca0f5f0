/*
 * Turns HUD calls into text lines and serves property lists by instance and group. The property
 * manager's map holds one reference to each list until the destructor releases it.
 */
#include "client/tests/support/RecordingUI.h"

#include "app/kernel/PropertyList.h"

#include <cstdio>

void cRecordingHud::Add(const char* what, float a, float b)
{
    char line[96];
    // %g drops trailing zeros, so 0.5 and 2 log as "rotate 0.5 2".
    std::snprintf(line, sizeof line, "%s %g %g", what, double(a), double(b));
    mLog.push_back(line);
}

cTestPropertyManager::~cTestPropertyManager()
{
    for (auto& [key, list] : mLists)
        list->Release();
}

bool cTestPropertyManager::GetPropertyList(uint32_t instance, uint32_t group, cPropertyList*& list)
{
    const auto found = mLists.find({instance, group});
    if (found == mLists.end())
        return false;
    list = found->second;
    // This reference belongs to the caller, who must release it; List hands out a plain reference
    // and adds none.
    list->AddRef();
    return true;
}

cPropertyList& cTestPropertyManager::List(uint32_t instance, uint32_t group)
{
    cPropertyList*& list = mLists[{instance, group}];
    if (!list)
    {
        list = new cPropertyList;
        list->AddRef();
    }
    return *list;
}
