/*
 * Reads the register record carried by a compiled shader and serves it as an ID3DXConstantTable.
 * D3DXGetShaderConstantTable checks and parses the shader words, then moves the record into a new
 * table, which lists its non-input registers in sorted order. Callers name a constant by handle or
 * by text; the setters turn the value into register contents and send them to the device passed
 * in, as vertex or pixel constants according to the record.
 */
#include "compat/d3d9/ShaderRecord.h"
#include "compat/d3d9/d3d9.h"
#include "compat/d3dx9/d3dx9.h"

#include <algorithm>
#include <cstring>

namespace compat::d3dx9 {

namespace {

using compat::d3d9::eRegisterKind;
using compat::d3d9::eRegisterSet;

class cConstantTable final : public ID3DXConstantTable
{
public:
    // The list holds pointers into mRecord.registers, so that vector must not grow or be replaced
    // after this loop. Shader inputs are left out, so no lookup or setter can reach them.
    explicit cConstantTable(compat::d3d9::ShaderRecord record) : mRecord(std::move(record))
    {
        for (const compat::d3d9::ShaderRegister& r : mRecord.registers)
            if (r.set != eRegisterSet::kInput)
                mConstants.push_back(&r);
        // Orders by register set, then by index within the set; this order is the numbering
        // GetConstant exposes.
        std::sort(mConstants.begin(), mConstants.end(),
                  [](auto* a, auto* b) { return a->set != b->set ? a->set < b->set : a->index < b->index; });
    }
    uint32_t AddRef() override { return ++mRefs; }
    uint32_t Release() override
    {
        const uint32_t r = --mRefs;
        if (r == 0)
            delete this;
        return r;
    }
    HRESULT GetDesc(D3DXCONSTANTTABLE_DESC* desc) override
    {
        if (!desc)
            return D3DERR_INVALIDCALL;
        *desc = {"Quillmoor HLSL through glslang", mRecord.profile, uint32_t(mConstants.size())};
        return D3D_OK;
    }
    // count is the capacity on entry and the number of descriptions on return. With a capacity of
    // 0 or a null desc nothing is described, yet count still becomes 1.
    HRESULT GetConstantDesc(D3DXHANDLE constant, D3DXCONSTANT_DESC* desc, uint32_t* count) override
    {
        const compat::d3d9::ShaderRegister* r = Find(constant);
        if (!r || !count)
            return D3DERR_INVALIDCALL;
        if (desc && *count >= 1) {
            D3DXCONSTANT_DESC d{};
            d.Name = r->name.c_str();
            d.RegisterSet = D3DXREGISTER_SET(r->set);
            d.RegisterIndex = r->index;
            d.RegisterCount = r->count;
            switch (r->kind) {
            case eRegisterKind::kScalar: d.Class = D3DXPC_SCALAR; break;
            case eRegisterKind::kVector: d.Class = D3DXPC_VECTOR; break;
            case eRegisterKind::kMatrixRows: d.Class = D3DXPC_MATRIX_ROWS; break;
            case eRegisterKind::kMatrixColumns: d.Class = D3DXPC_MATRIX_COLUMNS; break;
            case eRegisterKind::kStruct: d.Class = D3DXPC_STRUCT; break;
            default: d.Class = D3DXPC_OBJECT; break;
            }
            d.Columns = r->columns;
            d.Rows = d.Class == D3DXPC_MATRIX_COLUMNS ? 4 : 1;
            d.Elements = 1;
            // Each register counts as 16 bytes whatever its set, so a four-register matrix reports
            // 64.
            d.Bytes = r->count * 16;
            *desc = d;
        }
        *count = 1;
        return D3D_OK;
    }
    // Gives ~0u both for an unknown handle and for a constant that is not a sampler.
    uint32_t GetSamplerIndex(D3DXHANDLE constant) override
    {
        const compat::d3d9::ShaderRegister* r = Find(constant);
        return r && r->set == eRegisterSet::kSampler ? r->index : ~0u;
    }
    D3DXHANDLE GetConstant(D3DXHANDLE parent, uint32_t index) override
    {
        if (parent || index >= mConstants.size())
            return nullptr;
        // The handle points into the name stored in the record, so it is valid only while this
        // table lives.
        return mConstants[index]->name.c_str();
    }
    D3DXHANDLE GetConstantByName(D3DXHANDLE parent, const char* name) override
    {
        if (parent || !name)
            return nullptr;
        for (const auto* r : mConstants)
            if (r->name == name)
                return r->name.c_str();
        return nullptr;
    }
    HRESULT SetFloatArray(IDirect3DDevice9* device, D3DXHANDLE constant, const float* values, uint32_t count) override
    {
        const compat::d3d9::ShaderRegister* r = Find(constant);
        if (!device || !r || !values || r->set != eRegisterSet::kFloat4)
            return D3DERR_INVALIDCALL;
        // Values fill the registers a component at a time, as many registers as they reach.
        std::vector<float> registers(size_t(r->count) * 4, 0.0f);
        std::memcpy(registers.data(), values, std::min<size_t>(count, registers.size()) * sizeof(float));
        // Rounds up to whole registers, capped at the constant's size: 5 floats reach 2 registers,
        // the second padded with three zeros. Registers past those are not sent and keep their
        // device values.
        const uint32_t used = std::min<uint32_t>(r->count, (count + 3) / 4);
        return SetRegisters(device, r->index, registers.data(), used);
    }
    HRESULT SetVector(IDirect3DDevice9* device, D3DXHANDLE constant, const D3DXVECTOR4* vector) override
    {
        return vector ? SetFloatArray(device, constant, &vector->x, 4) : D3DERR_INVALIDCALL;
    }
    HRESULT SetMatrix(IDirect3DDevice9* device, D3DXHANDLE constant, const D3DXMATRIX* matrix) override
    {
        const compat::d3d9::ShaderRegister* r = Find(constant);
        if (!device || !r || !matrix || r->set != eRegisterSet::kFloat4)
            return D3DERR_INVALIDCALL;
        float registers[4][4];
        // A column matrix is transposed, so register i holds column i; any other kind gets row i.
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                registers[i][j] = r->kind == eRegisterKind::kMatrixColumns ? matrix->m[j][i] : matrix->m[i][j];
        // A constant that spans three registers gets only the first three rows or columns.
        return SetRegisters(device, r->index, registers[0], std::min<uint32_t>(r->count, 4));
    }
    HRESULT SetInt(IDirect3DDevice9* device, D3DXHANDLE constant, int32_t value) override
    {
        const compat::d3d9::ShaderRegister* r = Find(constant);
        if (!device || !r)
            return D3DERR_INVALIDCALL;
        if (r->set == eRegisterSet::kInt4) {
            const int32_t v[4] = {value, 0, 0, 0};
            return mRecord.IsVertex() ? device->SetVertexShaderConstantI(r->index, v, 1)
                                      : device->SetPixelShaderConstantI(r->index, v, 1);
        }
        // Outside the int registers the value takes the float path, which refuses a constant that
        // is not in the float set. A 3 arrives as 3.0 with the other components zero.
        const float f = float(value);
        return SetFloatArray(device, constant, &f, 1);
    }
    HRESULT SetBool(IDirect3DDevice9* device, D3DXHANDLE constant, BOOL value) override
    {
        const compat::d3d9::ShaderRegister* r = Find(constant);
        if (!device || !r || r->set != eRegisterSet::kBool)
            return D3DERR_INVALIDCALL;
        return mRecord.IsVertex() ? device->SetVertexShaderConstantB(r->index, &value, 1)
                                  : device->SetPixelShaderConstantB(r->index, &value, 1);
    }

private:
    // Private, so a table ends through Release and cannot live on the stack.
    ~cConstantTable() override = default;

    // A handle is the name pointer this table handed out, or a name.
    const compat::d3d9::ShaderRegister* Find(D3DXHANDLE handle) const
    {
        if (!handle)
            return nullptr;
        // Pointer identity is tried over the whole list first, so a handle from this table finds
        // its own entry even if another has the same name.
        for (const auto* r : mConstants)
            if (r->name.c_str() == handle)
                return r;
        for (const auto* r : mConstants)
            if (r->name == handle)
                return r;
        return nullptr;
    }
    HRESULT SetRegisters(IDirect3DDevice9* device, uint32_t start, const float* data, uint32_t count)
    {
        return mRecord.IsVertex() ? device->SetVertexShaderConstantF(start, data, count)
                                  : device->SetPixelShaderConstantF(start, data, count);
    }

    uint32_t mRefs = 1;
    compat::d3d9::ShaderRecord mRecord;
    std::vector<const compat::d3d9::ShaderRegister*> mConstants;
};

} // namespace

} // namespace compat::d3dx9

HRESULT D3DXGetShaderConstantTable(const uint32_t* function, ID3DXConstantTable** table)
{
    if (!table)
        return D3DERR_INVALIDCALL;
    *table = nullptr;
    compat::d3d9::ShaderRecord record;
    // The null test must come first, since the later calls are handed the pointer.
    if (!function || !compat::d3d9::LooksLikeShaderRecord(function) ||
        !compat::d3d9::ReadShaderRecord(function, compat::d3d9::kShaderRecordMaxWords + 0x10000, record))
        return D3DERR_INVALIDCALL;
    *table = new compat::d3dx9::cConstantTable(std::move(record));
    return D3D_OK;
}
