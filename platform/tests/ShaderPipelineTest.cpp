/*
 * Checks how pipelines are registered, found and released by id, and how preparing one binds its
 * shader programs and sends their constants to the device. The tests put a pointer into the
 * driver's shader data table, mark its id as pending, run a prepare or bind function, and then
 * read the mirrored device state, the call log and the recorded callbacks. The table, the pending
 * bits and the changed word are shared driver state, so the pending bits are cleared before a test
 * checks what a later pass sends again.
 */
#include "GraphicsDeviceFixture.h"
#include "ShaderCode.h"

#include "platform/src/graphics/core/device/target/dx9/ShaderDataTable.h"
#include "platform/src/graphics/core/device/target/dx9/ShaderPipeline.h"

#include <cstring>
#include <new>
#include <string>
#include <vector>

using namespace tz::graphics;

namespace {

class ShaderPipelineTest : public GraphicsDeviceFixture
{
protected:
    void SetUp() override
    {
        GraphicsDeviceFixture::SetUp();
        InitPipelineRegistry();
        InitShaderData();
        // The list is static and outlives a single test, so calls recorded by an earlier test are
        // dropped here.
        gCalls.clear();
    }

    // Stores the pointer itself, so the data must stay alive while the slot can be read. Pending
    // bits are packed 32 to a word: id 50 sets bit 18 of word 1, id 60 sets bit 28 of the same
    // word.
    static void Bind(uint32_t id, const void* data)
    {
        Driver().shaderData[id] = data;
        Driver().shaderDataPending[id >> 5] |= 1u << (id & 31);
    }
    static void ClearPending() { std::memset(Driver().shaderDataPending, 0, sizeof Driver().shaderDataPending); }

    struct Call
    {
        uint32_t first, count, vertex;
    };
    // Static because the callback is a plain function pointer without a context argument.
    static inline std::vector<Call> gCalls;
    static void Callback(uint32_t first, uint32_t count, uint32_t vertex) { gCalls.push_back({first, count, vertex}); }
};

TEST_F(ShaderPipelineTest, RegistryKeepsFirstButFindsLastAdded)
{
    Pipeline a{}, b{};
    InitPipeline(&a, 0x105, 0, 0, 0, 0, 0x300, 0, 0x300);
    InitPipeline(&b, 0x105, 0, 0, 0, 0, 0x300, 0, 0x300);
    EXPECT_EQ(FindPipeline(0x105), &b); // the last found
    Pipeline c{};
    // Up to here b is the newest entry and answers for 0x105. Once c is the newest, the lookup has
    // to walk the bucket and meets a, the first of the two equal ids.
    InitPipeline(&c, 0x205, 0, 0, 0, 0, 0x300, 0, 0x300); // same bucket
    EXPECT_EQ(FindPipeline(0x105), &a);                   // the bucket walk
    // Shares its low byte with the registered ids, so the walk has to compare whole ids.
    EXPECT_EQ(FindPipeline(0x305), nullptr);
    EXPECT_EQ(a.prepare, &PrepareGeneratedPipeline);

    // Two references: the first release keeps it registered.
    ++c.references;
    ReleasePipeline(&c);
    EXPECT_EQ(FindPipeline(0x205), &c);
    ReleasePipeline(&c);
    EXPECT_EQ(FindPipeline(0x205), nullptr);
    // The last release also clears the id in the caller's own struct.
    EXPECT_EQ(c.id, 0u);

    // c is gone by now, but a and b are still registered, so the count is above zero before the
    // sweep.
    const uint32_t before = GetPipelineCount();
    ReleaseAllPipelines();
    EXPECT_EQ(GetPipelineCount(), 0u);
    EXPECT_GT(before, 0u);
    EXPECT_EQ(a.references, 0u);
}

TEST_F(ShaderPipelineTest, DefaultPipelineIsCountedAndReleased)
{
    // Setup already holds one reference and this call adds another, so the id leaves the registry
    // only with the second release.
    Pipeline* p = GetDefaultPipeline(); // the second reference
    EXPECT_EQ(p->id, kDefaultPipelineId);
    EXPECT_EQ(p->valueA, 0xFFFFFFFFu);
    EXPECT_EQ(p->valueC, 0x00FFFFFFu);
    EXPECT_EQ(p->vertexVersionLow, 0x0101);
    EXPECT_EQ(p->references, 2u);
    ReleaseDefaultPipeline();
    EXPECT_EQ(FindPipeline(kDefaultPipelineId), p);
    ReleaseDefaultPipeline();
    EXPECT_EQ(FindPipeline(kDefaultPipelineId), nullptr);
}

// A vertex program record: object, trigger, extra word, float list {id 50 -> c10 x1},
// empty integer and boolean lists, then one callback bound to id 60.
struct alignas(8) VertexProgram
{
    ShaderObject* object;
    uint32_t trigger;
    uint32_t extra;
    // One real entry, then an all-zero entry that ends the list. An empty list is that end entry
    // alone.
    ConstantBinding floats[2];
    ConstantBinding integers[1];
    ConstantBinding booleans[1];
    CallbackBinding callbacks[2];
};
static_assert(offsetof(VertexProgram, callbacks) % alignof(CallbackBinding) == 0);

// A shader object followed by its code, as the driver's records lay them out: a whole shader
// record of the stage, which every back end of the device takes.
struct ShaderWithCode
{
    explicit ShaderWithCode(bool vertex)
    {
        const std::string code = TestShaders::ShaderCode(vertex);
        // Rounds object plus code up to whole 8-byte words and adds one spare: 50 bytes would give
        // 1 + 57 / 8 = 8 words. The 64-bit elements also align the object.
        mStorage.resize(1 + (sizeof(ShaderObject) + code.size() + 7) / 8);
        // The shader pointer starts as null, so a non-null value after a bind shows that the bind
        // created the shader.
        object = new (mStorage.data()) ShaderObject{0, nullptr};
        std::memcpy(object + 1, code.data(), code.size());
    }
    std::vector<uint64_t> mStorage;
    // Points into the buffer of mStorage, so the vector must not grow while the object is in use.
    ShaderObject* object;
};

TEST_F(ShaderPipelineTest, DefaultPipelineBindsProgramsAndUploadsBindings)
{
    ShaderWithCode shader(true);
    VertexProgram program{shader.object, 0x10, 0, {{50, 10, 1}, {0, 0, 0}}, {{0, 0, 0}}, {{0, 0, 0}},
                          {{reinterpret_cast<void*>(&Callback), 60, 20, 2}, {nullptr, 0, 0, 0}}};
    const float value[4] = {1, 2, 3, 4};
    Bind(50, value);
    // Id 1 is the slot the vertex program is read from; the pixel tests use id 2 for theirs.
    Bind(1, &program);
    Pipeline* p = GetDefaultPipeline();
    SetPipeline(p);
    p->prepare(nullptr);
    ASSERT_NE(shader.object->shader, nullptr);
    EXPECT_EQ(Mirror().vertexShader, shader.object->shader);
    EXPECT_EQ(Mirror().vertexConstants[10][2], 3.0f);
    ASSERT_EQ(gCalls.size(), 1u); // every callback when the program changed
    EXPECT_EQ(gCalls[0].first, 20u);
    EXPECT_EQ(gCalls[0].vertex, 1u);

    // Program not pending, trigger not met: only pending bindings, no callback.
    ClearPending();
    gCalls.clear();
    compat::d3d9::ClearCallLog();
    // 0x1 & 0x10 is 0, so the program's trigger is not met.
    Driver().changed = 0x1;
    p->prepare(nullptr);
    EXPECT_EQ(compat::d3d9::CountCalls("SetVertexShaderConstantF"), 0u);
    EXPECT_TRUE(gCalls.empty());
    const float other[4] = {9, 9, 9, 9};
    Bind(50, other);
    Bind(60, other); // the callback's own id: pixel programs only
    p->prepare(nullptr);
    EXPECT_EQ(Mirror().vertexConstants[10][0], 9.0f);
    EXPECT_TRUE(gCalls.empty());
    // Trigger met (or the pipeline bit 0x4): all callbacks.
    ClearPending();
    // 0x4 has no bit in common with the trigger 0x10, so here it is the pipeline bit that runs the
    // callbacks, with nothing pending.
    Driver().changed = 0x4;
    p->prepare(nullptr);
    EXPECT_EQ(gCalls.size(), 1u);
    compat::d3d9::ClearCallLog();
    // The program is a local, so its slot is emptied before it goes out of scope. The shader made
    // by the prepare call is then released through the object that holds it.
    Driver().shaderData[1] = nullptr;
    static_cast<IDirect3DVertexShader9*>(shader.object->shader)->Release();
}

struct alignas(8) PixelProgram
{
    // Unlike the vertex record, there is no extra word between the trigger and the float list.
    ShaderObject* object;
    uint32_t trigger;
    ConstantBinding floats[1];
    ConstantBinding integers[1];
    ConstantBinding booleans[1];
    CallbackBinding callbacks[2];
};
static_assert(offsetof(PixelProgram, callbacks) % alignof(CallbackBinding) == 0);

TEST_F(ShaderPipelineTest, PixelCallbackRunsWhenItsOwnIdIsPending)
{
    ShaderWithCode shader(false);
    PixelProgram program{shader.object, 0x10, {{0, 0, 0}}, {{0, 0, 0}}, {{0, 0, 0}},
                         {{reinterpret_cast<void*>(&Callback), 60, 3, 1}, {nullptr, 0, 0, 0}}};
    Bind(2, &program);
    BindPixelProgram();
    ASSERT_NE(shader.object->shader, nullptr);
    EXPECT_EQ(Mirror().pixelShader, shader.object->shader);
    ASSERT_EQ(gCalls.size(), 1u);
    EXPECT_EQ(gCalls[0].vertex, 0u);
    ClearPending();
    // With nothing pending and no changed bit, the next bind must add no call.
    Driver().changed = 0;
    BindPixelProgram();
    EXPECT_EQ(gCalls.size(), 1u);
    const float v[4] = {};
    // Id 2 is not pending, so only the callback's own id can cause the second call.
    Bind(60, v);
    BindPixelProgram();
    EXPECT_EQ(gCalls.size(), 2u);
    Driver().shaderData[2] = nullptr;
    static_cast<IDirect3DPixelShader9*>(shader.object->shader)->Release();
}

// A pixel program with one integer binding {id 70 -> i2 x1} and one boolean binding
// {id 71 -> b3 x2}.
struct alignas(8) PixelProgramWithConstants
{
    ShaderObject* object;
    uint32_t trigger;
    ConstantBinding floats[1];
    ConstantBinding integers[2];
    ConstantBinding booleans[2];
    CallbackBinding callbacks[1];
};
static_assert(offsetof(PixelProgramWithConstants, callbacks) % alignof(CallbackBinding) == 0);

TEST_F(ShaderPipelineTest, IntegerAndBooleanBindingsReachTheirRegisterFiles)
{
    ShaderWithCode shader(false);
    PixelProgramWithConstants program{shader.object, 0x10, {{0, 0, 0}}, {{70, 2, 1}, {0, 0, 0}},
                                      {{71, 3, 2}, {0, 0, 0}}, {{nullptr, 0, 0, 0}}};
    const int32_t loop[4] = {8, 0, 1, -3};
    const BOOL flags[2] = {1, 0};
    Bind(70, loop);
    Bind(71, flags);
    // b4 is set to 1 on the device first, so reading 0 after the bind proves that the second flag
    // was uploaded and is not just a default.
    const BOOL set = 1;
    ASSERT_EQ(mDevice->SetPixelShaderConstantB(4, &set, 1), D3D_OK);
    Bind(2, &program);
    BindPixelProgram();
    ASSERT_NE(shader.object->shader, nullptr);
    EXPECT_EQ(std::vector<int32_t>(Mirror().pixelIntegers[2], Mirror().pixelIntegers[2] + 4),
              (std::vector<int32_t>{8, 0, 1, -3}));
    EXPECT_EQ(Mirror().pixelBooleans[3], 1);
    EXPECT_EQ(Mirror().pixelBooleans[4], 0);
    EXPECT_EQ(Mirror().vertexIntegers[2][0], 0) << "the pixel stage only";
    EXPECT_EQ(Mirror().vertexBooleans[3], 0);

    // Later only the pending bindings go out.
    ClearPending();
    Driver().changed = 0;
    compat::d3d9::ClearCallLog();
    const int32_t other[4] = {1, 2, 3, 4};
    // Only id 70 is pending now, so one integer upload is expected and the flags of id 71 stay as
    // they are.
    Bind(70, other);
    BindPixelProgram();
    EXPECT_EQ(compat::d3d9::CountCalls("SetPixelShaderConstantI"), 1u);
    EXPECT_EQ(compat::d3d9::CountCalls("SetPixelShaderConstantB"), 0u);
    EXPECT_EQ(Mirror().pixelIntegers[2][3], 4);
    Driver().shaderData[2] = nullptr;
    static_cast<IDirect3DPixelShader9*>(shader.object->shader)->Release();
}

} // namespace
