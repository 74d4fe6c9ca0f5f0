#include "Core/VardaSDK/include/VardaSDK/TdfDeclare.h"

namespace Varda {

namespace {

std::vector<const TdfClassInfo*>& Catalog()
{
    static std::vector<const TdfClassInfo*> catalog;
    return catalog;
}

} // namespace

bool TdfClassCatalog::add(const TdfClassInfo* info)
{
    Catalog().push_back(info);
    return true;
}

const std::vector<const TdfClassInfo*>& TdfClassCatalog::all() { return Catalog(); }

const char* FindMemberName(const TdfClassInfo* info, uint32_t tag)
{
    if (!info)
        return nullptr;
    for (uint32_t i = 0; i < info->mMemberCount; ++i)
        if (info->mMembers[i].mTag == tag)
            return info->mMembers[i].mName;
    return nullptr;
}

} // namespace Varda
