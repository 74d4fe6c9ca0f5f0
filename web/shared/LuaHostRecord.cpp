/*
 * Builds the process's one record on first use and shares it by reference.
 */
#include "web/shared/LuaHostRecord.h"

cLuaHostRecord& LuaHostRecord()
{
    static cLuaHostRecord record;
    return record;
}

bool GetLuaHostFlag()
{
    return LuaHostRecord().mSecondFlag != 0;
}
