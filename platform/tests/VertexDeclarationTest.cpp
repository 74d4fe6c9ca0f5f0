/*
 * Builds vertex declarations from semantic kinds or from descriptions and checks the completed
 * offsets, types, usages, masks and strides. Declarations with equal layouts share one
 * reference-counted Direct3D object, so the tests also count creations and follow that object
 * through release and copying. Each declaration lives in word storage owned by the test, and the
 * fixture releases those it holds before the driver goes down.
 */
#include "GraphicsFixture.h"

#include "platform/src/graphics/core/device/target/dx9/VertexDeclaration.h"

#include <cstring>
#include <vector>

using namespace tz::graphics;
using compat::d3d9::GetConfig;

namespace {

class VertexDeclarationTest : public GraphicsFixture
{
protected:
    // Init without descriptions leaves the elements to be filled in here, and the rebuild flag
    // makes Finalize work out the fields left open. The result is null when Finalize fails, but
    // the storage stays in mStorage, so TearDown visits it as well.
    VertexDeclaration* Make(std::initializer_list<VertexElement> elements)
    {
        // Dividing by 4 and adding 1 rounds the byte size up to enough whole words. When mStorage
        // grows, the inner vectors are moved and keep their memory, so earlier declaration
        // pointers remain valid.
        mStorage.emplace_back(VertexDeclaration::SizeFor(uint32_t(elements.size())) / 4 + 1);
        VertexDeclaration* d = VertexDeclaration::Init(mStorage.back().data(), uint32_t(elements.size()), nullptr);
        uint32_t i = 0;
        for (const VertexElement& e : elements)
            d->Elements()[i++] = e;
        d->flags = kDeclarationRebuild;
        return d->Finalize();
    }
    void TearDown() override
    {
        for (auto& s : mStorage)
            reinterpret_cast<VertexDeclaration*>(s.data())->ReleaseAndForget();
        GraphicsFixture::TearDown();
    }
    // Gives only the stream and the kind; offset, type, usage and usage index are markers for
    // Finalize to replace.
    static VertexElement Kind(int32_t kind, uint16_t stream = 0)
    {
        return {stream, kOffsetAfterPrevious, kFromKind, 0, kFromKind, kFromKind, kind};
    }
    std::vector<std::vector<uint32_t>> mStorage;
};

TEST_F(VertexDeclarationTest, PositionAndTextureCoordinateAreCompleted)
{
    VertexDeclaration* d = Make({Kind(0), Kind(6)});
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->Elements()[0].offset, 0u);
    EXPECT_EQ(d->Elements()[1].offset, 12u);
    EXPECT_EQ(d->Elements()[1].type, D3DDECLTYPE_FLOAT2);
    EXPECT_EQ(d->Elements()[1].usage, D3DDECLUSAGE_TEXCOORD);
    EXPECT_EQ(d->stride, 20u);
    // Bits 0 and 6 are set for the two kinds: 0x01 + 0x40.
    EXPECT_EQ(d->kindMask, 0x41u);
    EXPECT_EQ(d->usageMask, 0x10001u);
    EXPECT_EQ(d->flags & kDeclarationRebuild, 0);
    ASSERT_NE(d->D3DDeclaration(), nullptr);
    D3DVERTEXELEMENT9 e[3];
    uint32_t n = 0;
    ASSERT_EQ(d->D3DDeclaration()->GetDeclaration(e, &n), D3D_OK);
    // Two elements plus the end marker that closes every Direct3D 9 declaration, recognised by
    // stream 0xFF.
    ASSERT_EQ(n, 3u);
    EXPECT_EQ(e[1].Offset, 12u);
    EXPECT_EQ(e[2].Stream, 0xFFu);
    EXPECT_EQ(e[2].Type, D3DDECLTYPE_UNUSED);
    EXPECT_EQ(d->FindElement(6), 1);
    EXPECT_EQ(d->FindElement(2), -1);
}

TEST_F(VertexDeclarationTest, DescriptionsConvertAndStreamsKeepTheirOwnOffsets)
{
    const VertexElementDescription descriptions[] = {
        {0, 2, 0, 0},  // position FLOAT3
        {3, 35, 0, 0}, // normal DEC3N
        {1, 1, 1, 2},  // texture coordinate 2 on stream 1: kind 8
        {2, 42, 1, 0}, // colour, type code 42: kind 4
        {9, 99, 0, 0}, // unknown: no usage, UNUSED
    };
    // Local storage keeps this failed declaration out of mStorage, so TearDown does not touch it.
    // The second attempt passes the same array but stops before the unknown fifth entry.
    std::vector<uint32_t> storage(VertexDeclaration::SizeFor(5) / 4 + 1);
    VertexDeclaration* d = VertexDeclaration::Init(storage.data(), 5, descriptions);
    ASSERT_EQ(d, nullptr) << "an UNUSED element cannot be declared";
    mStorage.emplace_back(VertexDeclaration::SizeFor(4) / 4 + 1);
    d = VertexDeclaration::Init(mStorage.back().data(), 4, descriptions);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->Elements()[1].offset, 12u);
    EXPECT_EQ(d->Elements()[2].kind, 8);
    EXPECT_EQ(d->Elements()[2].offset, 0u) << "stream 1 starts again at 0";
    EXPECT_EQ(d->Elements()[3].kind, 4);
    // The FLOAT2 before it on stream 1 takes bytes 0 to 7.
    EXPECT_EQ(d->Elements()[3].offset, 8u);
    EXPECT_EQ(d->kindMask, (1u << 0) | (1u << 2) | (1u << 8) | (1u << 4));
    // The texture coordinate bit is shifted by its index: 0x10000 << 2 is 0x40000.
    EXPECT_EQ(d->usageMask, 0x1u | 0x1000000u | (0x10000u << 2) | 0x1000u);
    // The colour ends at 8 + 4 = 12 on stream 1, although stream 0 reaches 12 + 4 = 16; the stride
    // is not the largest end.
    EXPECT_EQ(d->stride, 12u) << "the last element's end";
}

TEST_F(VertexDeclarationTest, EqualLayoutsShareOneDirect3DDeclaration)
{
    VertexDeclaration* a = Make({Kind(0), Kind(3)});
    VertexDeclaration* b = Make({Kind(0), Kind(3)});
    VertexDeclaration* c = Make({Kind(0), Kind(6)});
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(a->D3DDeclaration(), b->D3DDeclaration());
    EXPECT_NE(a->D3DDeclaration(), c->D3DDeclaration());
    // Three declarations but two layouts, so the second one reused the first one's object.
    EXPECT_EQ(Calls("CreateVertexDeclaration"), 2u);
    EXPECT_EQ(VertexDeclarationEquals(a, b), 1);
    IDirect3DVertexDeclaration9* shared = b->D3DDeclaration();
    a->Release();
    // Releasing the declaration that created the shared object must not take it away from the
    // others in its group.
    EXPECT_EQ(b->D3DDeclaration(), shared);
    EXPECT_EQ(compat::d3d9::RefCount(shared), 1u) << "b's reference is left";
    EXPECT_EQ(SetVertexDeclaration(b), D3D_OK);
    EXPECT_EQ(SetVertexDeclaration(b), 0);
    // A third equal layout joins b's group, now its head.
    VertexDeclaration* d = Make({Kind(0), Kind(3)});
    EXPECT_EQ(d->D3DDeclaration(), shared);
    EXPECT_EQ(Calls("CreateVertexDeclaration"), 2u);
}

TEST_F(VertexDeclarationTest, EqualityComparesTheSemanticKinds)
{
    VertexDeclaration* a = Make({Kind(0), Kind(3)});
    VertexDeclaration* b = Make({Kind(0), Kind(4)});
    ASSERT_TRUE(a && b);
    EXPECT_EQ(std::memcmp(a->Elements(), b->Elements(), 8), 0) << "the same Direct3D element bytes";
    // Kind 3 against kind 4 in the second element is enough to make the two unequal.
    EXPECT_EQ(VertexDeclarationEquals(a, b), 0);
}

class VertexDeclarationWithoutDec3nTest : public VertexDeclarationTest
{
    // With no optional declaration types reported, DEC3N and USHORT4N are unavailable and the
    // defaults have to use plain floats.
    void Configure() override { GetConfig().adapters[0].caps.DeclTypes = 0; }
};

TEST_F(VertexDeclarationWithoutDec3nTest, NormalsAndWeightsFallBackToFloats)
{
    VertexDeclaration* d = Make({Kind(0), Kind(2), Kind(15), Kind(19)});
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->Elements()[1].type, D3DDECLTYPE_FLOAT3);
    EXPECT_EQ(d->Elements()[2].type, D3DDECLTYPE_FLOAT4);
    EXPECT_EQ(d->stride, 12u + 12 + 16 + 12);
}

TEST_F(VertexDeclarationTest, DefaultsFollowTheDevice)
{
    VertexDeclaration* d = Make({Kind(0), Kind(2), Kind(15), Kind(14), Kind(16)});
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->Elements()[1].type, D3DDECLTYPE_DEC3N);
    EXPECT_EQ(d->Elements()[2].type, D3DDECLTYPE_USHORT4N);
    // The packed types bring this to 36 bytes: DEC3N takes 4 and USHORT4N 8, where the float
    // versions take 12 and 16.
    EXPECT_EQ(d->stride, 12u + 4 + 8 + 8 + 4);
    EXPECT_EQ(d->usageMask, 0x1u | 0x1000000u | 0x10000000u | 0x40000000u);
}

TEST_F(VertexDeclarationTest, StreamsBeyondTheDeviceLimitAreRefused)
{
    // Streams are numbered from 0, so stream 16 would need a seventeenth.
    EXPECT_EQ(Make({Kind(0, 16)}), nullptr);
}

TEST_F(VertexDeclarationTest, CopiesShareAndForgetTheCurrentDeclaration)
{
    VertexDeclaration* a = Make({Kind(0), Kind(6)});
    ASSERT_EQ(SetVertexDeclaration(a), D3D_OK);
    // The copy's storage goes into mStorage so that TearDown also releases the copy's share of the
    // Direct3D object.
    mStorage.emplace_back(VertexDeclaration::SizeFor(2) / 4 + 1);
    auto* copy = reinterpret_cast<VertexDeclaration*>(mStorage.back().data());
    ASSERT_EQ(a->CopyTo(copy), copy);
    // Copying clears the remembered declaration, although a was set just before.
    EXPECT_EQ(Driver().shadow.declaration, nullptr);
    EXPECT_EQ(copy->D3DDeclaration(), a->D3DDeclaration());
    EXPECT_EQ(VertexDeclarationEquals(a, copy), 1);
}

} // namespace
