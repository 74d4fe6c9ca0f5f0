#pragma once
// Sets an App bool property for the scope of a test.

#include "app/kernel/DirectPropertyList.h"

#include <cstdint>

class cAppBool
{
public:
    cAppBool(uint32_t id, bool value) : mId(id) { AppPropertyList().SetProperty(id, ZoVariant(value)); }
    ~cAppBool() { AppPropertyList().RemoveProperty(mId); }
    cAppBool(const cAppBool&) = delete;
    cAppBool& operator=(const cAppBool&) = delete;

private:
    uint32_t mId;
};
