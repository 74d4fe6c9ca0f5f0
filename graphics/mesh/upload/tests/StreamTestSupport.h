#pragma once
// Render-state blocks, compiled materials of the App's material manager and read-back of
// what the dynamic ring drew, for the streaming and morph-drawing tests.

#include "app/kernel/AppServiceTables.h"
#include "compat/d3d9/D3D9Control.h"
#include "compat/d3d9/d3d9.h"
#include "graphics/core/materials/Material.h"
#include "graphics/core/materials/MaterialManager.h"
#include "graphics/core/system/GraphicsObjects.h"
#include "platform/src/graphics/core/device/target/dx9/RenderStateBlock.h"
#include "platform/src/graphics/core/device/target/dx9/RenderStateDescription.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace stream_test {

// Blocks setting the cull mode, with shader-data items when asked; destroyed with the set.
class Blocks
{
public:
    struct Item
    {
        uint32_t id;
        const void* data;
        uint32_t length;
    };
    ~Blocks()
    {
        for (tz::graphics::RenderStateBlock* block : mBlocks)
            DestroyRenderStateBlock(block);
        for (void* d : mDescriptions) {
            static_cast<tz::graphics::RenderStateDescription*>(d)->Clear();
            std::free(d);
        }
    }
    tz::graphics::RenderStateBlock* Make(uint32_t cull, const std::vector<Item>& items = {})
    {
        const uint32_t size = tz::graphics::RenderStateDescription::GetSizeRequirements(4).kinds[0].size;
        mDescriptions.push_back(std::aligned_alloc(16, (size + 15) & ~15u));
        auto* d = tz::graphics::RenderStateDescription::Init(mDescriptions.back(), 0, 4);
        d->SetRenderState(D3DRS_CULLMODE, cull, false);
        for (const Item& item : items)
            EXPECT_TRUE(d->SetShaderData(item.id, item.data, item.length, 4, 0, 0));
        mBlocks.push_back(CreateRenderStateBlock(d));
        return mBlocks.back();
    }

private:
    std::vector<tz::graphics::RenderStateBlock*> mBlocks;
    std::vector<void*> mDescriptions;
};

// A material manager published in the App's table for the test's life.
class Manager
{
public:
    Manager() : mManager(*new Materials::cMaterialManager) // one reference, released at the end
    {
        SetMaterialManager(&mManager);
    }
    ~Manager()
    {
        SetMaterialManager(nullptr);
        mManager.Release();
    }
    // The material of id with block as its state 0 and pass 0 naming nothing.
    Materials::cMaterial* Material(uint32_t id, tz::graphics::RenderStateBlock* block)
    {
        Materials::cMaterial* m = mManager.GetMaterial(id);
        m->mLoaded = 1;
        m->mStates[0] = block;
        m->mPasses[0] = {0, 0};
        return m;
    }
    Materials::cMaterialManager& mManager;
};

// One drawn batch: its primitive type, primitive count, the cull mode last set before it
// and its vertices (of the given stride) as floats, one after another.
struct Batch
{
    uint32_t type;
    uint32_t primitives;
    uint32_t cull;
    std::vector<float> floats;
};

inline std::vector<Batch> DrawnBatches(uint32_t stride)
{
    std::vector<Batch> out;
    IDirect3DVertexBuffer9* stream0 = nullptr;
    uint32_t cull = 0;
    const std::vector<compat::d3d9::Call> calls = compat::d3d9::CallLog(); // reading logs more calls
    for (const compat::d3d9::Call& call : calls) {
        if (call.name == "SetStreamSource" && call.args[0] == 0)
            stream0 = reinterpret_cast<IDirect3DVertexBuffer9*>(uintptr_t(call.args[1]));
        else if (call.name == "SetRenderState" && call.args[0] == D3DRS_CULLMODE)
            cull = uint32_t(call.args[1]);
        else if (call.name == "DrawPrimitive") {
            Batch b{uint32_t(call.args[0]), uint32_t(call.args[2]), cull, {}};
            const uint32_t first = uint32_t(call.args[1]);
            const uint32_t n = b.type == D3DPT_TRIANGLESTRIP ? b.primitives + 2 : 3 * b.primitives;
            void* data = nullptr;
            if (stream0 && stream0->Lock(first * stride, n * stride, &data, D3DLOCK_READONLY) == D3D_OK) {
                b.floats.resize(n * stride / 4);
                std::memcpy(b.floats.data(), data, b.floats.size() * 4);
                stream0->Unlock();
            }
            out.push_back(b);
        }
    }
    return out;
}

} // namespace stream_test
