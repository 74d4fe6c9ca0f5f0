/*
 * Stands in for the parser that effect scripts hand their descriptions to, so that a test can read
 * back what a script asked for. Named descriptions go into a map for lookup and a list for their
 * order, while inline ones and component uses are appended as they come. The parser holds one
 * reference on each description it stores until it is destroyed.
 */
#pragma once
// A recording description parser for the script tests of the paint effects: named descriptions
// kept by name (and their order), component uses recorded.

#include "effects/IDescriptionParser.h"
#include "app/script/linescript/Line.h"

#include <map>
#include <string>
#include <vector>

namespace Skinner::Testing {

template <class tDescription>
class tFakeDescriptionParser final : public Plexa::IDescriptionParser
{
public:
    // Pairs with the AddRef in RegisterNamedDescription and AddInlineComponent; no other method
    // gives a stored reference back.
    ~tFakeDescriptionParser()
    {
        for (auto& [name, d] : mNamed)
            d->Release();
        for (auto& [type, d] : mInline)
            d->Release();
    }
    // The name's place among the names registered so far, or -1.
    int32_t FindNamedDescriptionIndex(const char* name, uint32_t) override
    {
        for (size_t i = 0; i < mOrder.size(); ++i)
            if (mOrder[i] == name)
                return int32_t(i);
        return -1;
    }
    Plexa::cDescription* FindNamedDescription(const char* const* arguments, int32_t count, uint32_t type) override
    {
        // Recorded before the argument check, so lookups that fail are listed too.
        mFindTypes.push_back(type);
        // The name is read from arguments[2], so fewer than three arguments cannot hold one.
        if (count <= 2)
            return nullptr;
        auto it = mNamed.find(arguments[2]);
        return it == mNamed.end() ? nullptr : it->second;
    }
    void RegisterNamedDescription(const char* name, uint32_t type, Plexa::cDescription* description) override
    {
        mRegisteredTypes.push_back(type);
        // The first registration of a name wins: a, b, a leaves two names with indices 0 and 1,
        // but three recorded types. The repeat takes no reference, which keeps the destructor's
        // count right.
        if (mNamed.count(name))
            return;
        description->AddRef();
        mNamed[name] = description;
        mOrder.push_back(name);
    }
    uint64_t FindResourceId(uint32_t, const char*) override { return ~0ull; }
    void AddNamedComponent(LineScript::Line&, const char* name, uint32_t type, bool) override
    {
        mUses.push_back({name, type});
    }
    void AddInlineComponent(LineScript::Line&, uint32_t type, Plexa::cDescription* description, bool) override
    {
        description->AddRef();
        mInline.push_back({type, description});
    }
    float ParseFloat(const char*) override { return 0; }
    int32_t ParseInt(const char*) override { return 0; }
    bool ParseBool(const char*) override { return false; }
    void ParseVector3(float out[3], const char*) override { out[0] = out[1] = out[2] = 0; }

    // The returned pointer is borrowed, and the cast is unchecked: what was registered under the
    // name must be a tDescription.
    tDescription* Named(const char* name)
    {
        auto it = mNamed.find(name);
        return it == mNamed.end() ? nullptr : static_cast<tDescription*>(it->second);
    }

    std::map<std::string, Plexa::cDescription*> mNamed;
    std::vector<std::string> mOrder;
    std::vector<std::pair<uint32_t, Plexa::cDescription*>> mInline;
    std::vector<uint32_t> mRegisteredTypes, mFindTypes;
    std::vector<std::pair<std::string, uint32_t>> mUses;
};

} // namespace Skinner::Testing
