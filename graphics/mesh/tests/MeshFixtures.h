#pragma once
// Small builders for the mesh operation tests: arrays from plain values, values back from
// arrays, a holder for a mesh reference and a clock that counts yields.

#include "app/kernel/render/MeshData.h"

#include "Core/AxlKernel/time/ClockSource.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace MeshTest {

// A mesh with one reference, released at the end of the scope.
struct MeshHolder
{
    cMeshData* mMesh = cMeshData::Create();
    MeshHolder() = default;
    MeshHolder(const MeshHolder&) = delete;
    MeshHolder& operator=(const MeshHolder&) = delete;
    ~MeshHolder() { mMesh->Release(); }
    cMeshData* operator->() const { return mMesh; }
    cMeshData& operator*() const { return *mMesh; }
};

inline RefCountedArray Raw(const void* bytes, uint32_t count, uint16_t elementSize)
{
    RefCountedArray array;
    array.Allocate(count, elementSize);
    if (count)
        std::memcpy(array.mData, bytes, size_t(count) * elementSize);
    return array;
}

// Elements of components floats each.
inline RefCountedArray Floats(const std::vector<float>& values, int components)
{
    return Raw(values.data(), uint32_t(values.size() / size_t(components)), uint16_t(components * 4));
}

inline RefCountedArray Words(const std::vector<uint32_t>& values)
{
    return Raw(values.data(), uint32_t(values.size()), 4);
}

// Index entries of width bytes (1 to 4), little-endian.
inline RefCountedArray Indices(const std::vector<uint32_t>& values, uint16_t width)
{
    RefCountedArray array;
    array.Allocate(int64_t(values.size()), width);
    for (size_t i = 0; i < values.size(); ++i)
        WriteMeshIndex(array, i, values[i]);
    return array;
}

inline std::vector<uint32_t> IndexValues(const RefCountedArray& array)
{
    std::vector<uint32_t> out;
    for (uint32_t i = 0; array.mData && i < array.mCount; ++i)
        out.push_back(ReadMeshIndex(array, i));
    return out;
}

inline std::vector<float> FloatValues(const RefCountedArray& array)
{
    std::vector<float> out;
    for (uint32_t i = 0; array.mData && i < array.mCount; ++i)
        for (uint32_t c = 0; c < array.mItemSize / 4u; ++c) {
            float value;
            std::memcpy(&value, array.At(i) + 4 * c, 4);
            out.push_back(value);
        }
    return out;
}

inline std::vector<uint8_t> ByteValues(const RefCountedArray& array)
{
    std::vector<uint8_t> out;
    for (uint32_t i = 0; array.mData && i < array.mCount; ++i)
        out.insert(out.end(), array.At(i), array.At(i) + array.mItemSize);
    return out;
}

// A part over the given streams (slot k for reference k when arrays are given).
inline MeshPart Part(const std::vector<uint16_t>& streams, int32_t vertexCount, RefCountedArray indices = {},
                     const std::vector<RefCountedArray>& indexArrays = {})
{
    MeshPart part;
    part.mIndices = indices;
    part.mVertexCount = vertexCount;
    for (size_t k = 0; k < streams.size(); ++k)
        part.mStreamRefs.push_back({streams[k], indexArrays.empty() ? MeshStreamRef::kNoSlot : uint16_t(k)});
    for (const RefCountedArray& array : indexArrays)
        part.mIndexArrays.push_back(array);
    return part;
}

// A grid of n x n unit quads in the z = 0 plane (positions (x, y, 0), row by row) as one
// part with a 16-bit triangle list, two triangles a quad wound alike, in one group.
inline void AddGrid(cMeshData& mesh, uint32_t n)
{
    std::vector<float> xyz;
    for (uint32_t y = 0; y <= n; ++y)
        for (uint32_t x = 0; x <= n; ++x)
            xyz.insert(xyz.end(), {float(x), float(y), 0.0f});
    std::vector<uint32_t> list;
    for (uint32_t y = 0; y < n; ++y)
        for (uint32_t x = 0; x < n; ++x) {
            const uint32_t a = y * (n + 1) + x, b = a + 1, c = a + n + 1, d = c + 1;
            list.insert(list.end(), {a, b, c, b, d, c});
        }
    const uint16_t stream = uint16_t(mesh.AddOrReplaceStream(kUsagePosition, 0, kTypeVector3, kDomainPosition,
                                                             Floats(xyz, 3)));
    mesh.mParts.push_back(Part({stream}, int32_t((n + 1) * (n + 1)), Indices(list, 2)));
    mesh.mPrimitiveGroups.push_back({kMeshTriangleList, int32_t(mesh.mParts.size() - 1), 0, int32_t(list.size()), 0});
}

// Virtual time that counts the sleeps of 0 ms.
class cYieldCounter final : public Zo::Time::IClockSource
{
public:
    uint32_t TickCount() override { return 0; }
    uint64_t PerformanceCounter() override { return 0; }
    uint64_t PerformanceFrequency() override { return 1; }
    uint64_t TimeStampCounter() override { return 0; }
    int64_t WallTimeMicroseconds() override { return 0; }
    void Sleep(uint32_t milliseconds) override
    {
        if (milliseconds == 0)
            ++mYields;
    }
    int mYields = 0;
};

} // namespace MeshTest
