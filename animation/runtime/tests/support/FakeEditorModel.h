#pragma once
// A scripted stand-in for the editor model's services: a type-to-kind table (unknown types give
// kind 0) and a log of part-data requests, installed while it lives.

#include "animation/runtime/rigs/CreatureModelDescription.h"

#include <map>
#include <utility>
#include <vector>

class FakeEditorModel final : public IEditorModelServices
{
public:
    FakeEditorModel() { SetEditorModelServices(this); }
    ~FakeEditorModel() { SetEditorModelServices(nullptr); }

    uint32_t GetModelKindForModelType(uint32_t modelTypeId) override
    {
        const auto found = kinds.find(modelTypeId);
        return found == kinds.end() ? 0 : found->second;
    }
    void RequestPartData(const ModelKey& model, const ModelPartDataRequest& request) override
    {
        requests.emplace_back(model, request);
    }

    std::map<uint32_t, uint32_t> kinds;
    std::vector<std::pair<ModelKey, ModelPartDataRequest>> requests;
};
