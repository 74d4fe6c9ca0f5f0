/*
 * Keeps text copies in one process-wide map, so that a string can hold an id and a pointer that
 * stays valid until that id is removed.
 */
#include "app/kernel/LiteralPool.h"

#include <memory>
#include <string>
#include <unordered_map>

namespace {

struct Pool
{
    uint32_t mLastId = 0;
    // Node-based: a text's address stays put while other entries come and go.
    std::unordered_map<uint32_t, std::unique_ptr<std::u16string>> mTexts;
};

Pool& ThePool()
{
    static Pool pool;
    return pool;
}

} // namespace

uint32_t PoolAdd(const char16_t* text)
{
    Pool& pool = ThePool();
    // Ids count up and aren't reused after a removal; cLocalizedAssetString takes 0 to mean no
    // pooled text.
    const uint32_t id = ++pool.mLastId;
    pool.mTexts[id] = std::make_unique<std::u16string>(text ? text : u"");
    return id;
}

const char16_t* PoolFind(uint32_t id)
{
    Pool& pool = ThePool();
    auto it = pool.mTexts.find(id);
    return it == pool.mTexts.end() ? nullptr : it->second->c_str();
}

void PoolRemove(uint32_t id) { ThePool().mTexts.erase(id); }
