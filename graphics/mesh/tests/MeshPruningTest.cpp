/*
 * Checks the removal of streams, parts and primitive groups from meshes, and the joining of
 * several meshes into one. Parts name their streams by position and their index arrays by slot,
 * and groups name their parts by position, so each removal has to renumber what remains. Merging
 * appends each source's elements behind those of the sources before it, and has to shift vertex
 * indices, bone indices, subsets and group ranges to match. The tests build small meshes by hand,
 * run one operation or a short sequence, and compare the resulting numbers; several merges also
 * end with IsWellFormed.
 */
#include "graphics/mesh/MeshPruning.h"
#include "graphics/mesh/tests/MeshFixtures.h"

#include <gtest/gtest.h>

namespace {

using namespace MeshTest;

// Taking out stream 1 of three must do three things to the part: drop its reference to that
// stream, move the later reference from stream 2 to 1, and close the gap in the index arrays, so
// that slot 2 becomes slot 1. The array {1, 0} shows that the texture coordinates kept their own
// indices.
TEST(MeshPruningTest, RemovingAReferencedStreamDropsItsReferenceAndIndexArray)
{
    MeshHolder mesh;
    mesh->AddOrReplaceStream(kUsagePosition, 0, kTypeVector3, kDomainPosition, Floats({0, 0, 0, 1, 1, 1}, 3));
    mesh->AddOrReplaceStream(kUsageNormal, 0, kTypeVector3, kDomainMaterial, Floats({0, 0, 1}, 3));
    mesh->AddOrReplaceStream(kUsageTexCoord, 0, kTypeVector2, kDomainMaterial, Floats({0, 0, 1, 1}, 2));
    mesh->mParts.push_back(Part({0, 1, 2}, 2, Indices({0, 1}, 2),
                                {Indices({0, 1}, 2), Indices({0, 0}, 2), Indices({1, 0}, 2)}));
    const int32_t normal = 1;
    RemoveStreams(*mesh, 1, &normal);
    ASSERT_EQ(mesh->mStreams.size(), 2u);
    EXPECT_EQ(mesh->mStreams[1].mUsage, kUsageTexCoord);
    const MeshPart& part = mesh->mParts[0];
    ASSERT_EQ(part.mStreamRefs.size(), 2u);
    EXPECT_EQ(part.mStreamRefs[1].mStream, 1);
    EXPECT_EQ(part.mStreamRefs[1].mSlot, 1);
    ASSERT_EQ(part.mIndexArrays.size(), 2u);
    EXPECT_EQ(IndexValues(part.mIndexArrays[1]), (std::vector<uint32_t>{1, 0}));
    // With a count of 0 the pointer is not needed, so null is accepted.
    RemoveStreams(*mesh, 0, nullptr); // nothing
    EXPECT_EQ(mesh->mStreams.size(), 2u);
}

// The part refers to streams 0 and 4 only. The second position and the colour go, while the subset
// stream stays without a reference because of its domain. The normal moves from place 4 to 2, and
// the part's reference has to follow it.
TEST(MeshPruningTest, UnreferencedStreamsGoUnlessTheirDomainKeepsThem)
{
    MeshHolder mesh;
    mesh->AddOrReplaceStream(kUsagePosition, 0, kTypeVector3, kDomainPosition, Floats({0, 0, 0}, 3));
    mesh->AddOrReplaceStream(kUsagePosition, 1, kTypeVector3, kDomainPosition, Floats({1, 1, 1}, 3));
    mesh->AddOrReplaceStream(kUsageSubsetId, 0, kTypeInt32, kDomainSubset, Words({0}));
    mesh->AddOrReplaceStream(kUsageColor, 0, kTypeColorU32, kDomainAny, Words({0}));
    mesh->AddOrReplaceStream(kUsageNormal, 0, kTypeVector3, kDomainMaterial, Floats({0, 0, 1}, 3));
    mesh->mParts.push_back(Part({0, 4}, 1));
    RemoveUnusedStreams(*mesh);
    ASSERT_EQ(mesh->mStreams.size(), 3u);
    EXPECT_EQ(mesh->mStreams[0].mUsageIndex, 0);
    EXPECT_EQ(mesh->mStreams[1].mUsage, kUsageSubsetId);
    EXPECT_EQ(mesh->mStreams[2].mUsage, kUsageNormal);
    EXPECT_EQ(mesh->mParts[0].mStreamRefs[1].mStream, 2);
}

// The two functions run in sequence on the same mesh. The first removes blend, bone and morph
// streams but leaves tangents and binormals, which the second then takes out. The subset stream
// survives both without being referenced by the part.
TEST(MeshPruningTest, StrippingRemovesSkinningMorphAndTangentStreams)
{
    MeshHolder mesh;
    const std::vector<std::pair<int32_t, int32_t>> streams = {
        {kUsagePosition, kDomainPosition}, {kUsageBlendIndex, kDomainPosition}, {kUsageBlendWeight, kDomainPosition},
        {kUsageTangent, kDomainMaterial},  {kUsageTangentDelta, kDomainTarget},  {kUsagePositionDelta, kDomainTarget},
        {kUsageBoneMatrix, kDomainBone},   {kUsageBinormal, kDomainMaterial},   {kUsageSubsetId, kDomainSubset},
    };
    for (const auto& [usage, domain] : streams)
        mesh->AddOrReplaceStream(usage, 0, kTypeFloat, domain, Floats({1}, 1));
    // Refers to streams of both kinds, so that the references shrink from five to three and then
    // to one.
    mesh->mParts.push_back(Part({0, 1, 2, 3, 7}, 1));
    StripAnimationData(*mesh);
    std::vector<int32_t> usages;
    for (const RefSlot32& s : mesh->mStreams)
        usages.push_back(s.mUsage);
    // Tangent deltas of the target domain go with the targets.
    EXPECT_EQ(usages, (std::vector<int32_t>{kUsagePosition, kUsageTangent, kUsageBinormal, kUsageSubsetId}));
    StripTangentFrames(*mesh);
    ASSERT_EQ(mesh->mStreams.size(), 2u);
    ASSERT_EQ(mesh->mParts[0].mStreamRefs.size(), 1u);
    EXPECT_EQ(mesh->mParts[0].mStreamRefs[0].mStream, 0);
}

// When weights are cut off, the last one kept makes up the sum: 0.5, 0.3, 0.2 limited to two gives
// 0.5 and 0.5. Scaling the kept weights would give 0.625 and 0.375 instead. The source mesh shares
// the array with the copy and must keep its three weights.
TEST(MeshPruningTest, BlendWeightsAreLimited)
{
    MeshHolder mesh;
    mesh->AddOrReplaceStream(kUsageBlendWeight, 0, kTypeVector3, kDomainPosition,
                             Floats({0.5f, 0.3f, 0.2f, 1, 0, 0}, 3));
    cMeshData* copy = new cMeshData(*mesh);
    copy->AddRef();
    LimitBlendWeights(*copy, 2);
    EXPECT_EQ(copy->mStreams[0].mType, kTypeVector2);
    EXPECT_EQ(copy->mStreams[0].mData.mItemSize, 8);
    EXPECT_EQ(FloatValues(copy->mStreams[0].mData), (std::vector<float>{0.5f, 0.5f, 1, 0}));
    EXPECT_EQ(FloatValues(mesh->mStreams[0].mData), (std::vector<float>{0.5f, 0.3f, 0.2f, 1, 0, 0}));
    LimitBlendWeights(*copy, 3); // already within
    EXPECT_EQ(copy->mStreams[0].mType, kTypeVector2);
    // A single weight could only be 1, so the whole stream is removed instead of being narrowed to
    // one float.
    LimitBlendWeights(*copy, 1);
    EXPECT_TRUE(copy->mStreams.empty());
    copy->Release();
}

// Parts 1 and 2 survive and become 0 and 1, so the groups that draw them must be renumbered as
// well. The subset numbers 1 and 3 stay as they were and show which groups were kept.
TEST(MeshPruningTest, EmptyPartsAndGroupsAreRemoved)
{
    MeshHolder mesh;
    mesh->AddOrReplaceStream(kUsagePosition, 0, kTypeVector3, kDomainPosition, Floats(std::vector<float>(9), 3));
    mesh->mParts.push_back(Part({0}, 3, Indices({}, 4)));
    mesh->mParts.push_back(Part({0}, 3, Indices({0, 1, 2}, 2)));
    mesh->mParts.push_back(Part({0}, 3)); // no list, drawn through its group
    mesh->mParts.push_back(Part({0}, 3)); // no list, no group
    // The fields are primitive type, part, first, end and subset. A group is empty when first
    // equals end, as in 0 to 0 and 3 to 3, so two of the four go even though one of them belongs
    // to a part that stays.
    mesh->mPrimitiveGroups = {{4, 0, 0, 0, 0}, {4, 1, 0, 3, 1}, {4, 1, 3, 3, 2}, {4, 2, 0, 3, 3}};
    RemoveEmptyParts(*mesh);
    ASSERT_EQ(mesh->mParts.size(), 2u);
    EXPECT_EQ(mesh->mParts[0].mIndices.mCount, 3u);
    ASSERT_EQ(mesh->mPrimitiveGroups.size(), 2u);
    EXPECT_EQ(mesh->mPrimitiveGroups[0].mPart, 0);
    EXPECT_EQ(mesh->mPrimitiveGroups[0].mSubset, 1);
    EXPECT_EQ(mesh->mPrimitiveGroups[1].mPart, 1);
    EXPECT_EQ(mesh->mPrimitiveGroups[1].mSubset, 3);
}

// A skinned triangle: positions, "short2" blend indices, a bone stream of bones entries.
void SkinnedTriangle(cMeshData& mesh, int32_t bones, int16_t firstBone)
{
    mesh.AddOrReplaceStream(kUsagePosition, 0, kTypeVector3, kDomainPosition, Floats(std::vector<float>(9, 1.0f), 3));
    // Two shorts for each of three vertices, where a value is the bone number times 3. With ten
    // bones, 27 stands for bone 9, the last one.
    const int16_t indices[6] = {int16_t(firstBone * 3), 0, 3, 6, 27, 0};
    RefCountedArray blend;
    blend.Allocate(3, 4);
    std::memcpy(blend.mData, indices, sizeof(indices));
    mesh.AddOrReplaceStream(kUsageBlendIndex, 0, kTypeShort2, kDomainPosition, blend);
    // Four floats per bone entry, so the element count of this stream is the bone count that
    // merging uses for its offset.
    mesh.AddOrReplaceStream(kUsageBoneMatrix, 0, kTypeVector4, kDomainBone,
                            Floats(std::vector<float>(size_t(bones) * 4), 4));
    mesh.mParts.push_back(Part({0, 1}, 3, Indices({0, 1, 2}, 2)));
    mesh.mPrimitiveGroups = {{kMeshTriangleList, 0, 0, 3, 0}};
}

std::vector<int16_t> Shorts(const RefCountedArray& array)
{
    // Each element is taken to be 4 bytes, that is two shorts, with no gaps between elements.
    std::vector<int16_t> out(array.mCount * 2u);
    // An empty vector may return a null pointer, and passing null to memcpy is undefined even for
    // a size of 0.
    if (!out.empty())
        std::memcpy(out.data(), array.mData, out.size() * 2);
    return out;
}

// Both sources have a part with the same streams, so the result is one part of six vertices. The
// second mesh's vertex indices rise by 3 and its group range moves from 0..3 to 3..6.
TEST(MeshPruningTest, MergingOffsetsTheSecondMeshsBoneIndices)
{
    MeshHolder a, b, merged;
    SkinnedTriangle(*a, 10, 1);
    SkinnedTriangle(*b, 10, 2);
    ASSERT_TRUE(MergeMeshes({a.mMesh, b.mMesh}, *merged));
    ASSERT_EQ(merged->mStreams.size(), 3u);
    const RefSlot32& blend = merged->mStreams[size_t(merged->FindStream(kUsageBlendIndex))];
    // The second half is raised by 30, the first mesh's 10 bones times 3: 6 becomes 36, and 27
    // becomes 57, which is bone 19 of 20. Adding only 10 would point at the wrong bones.
    EXPECT_EQ(Shorts(blend.mData), (std::vector<int16_t>{3, 0, 3, 6, 27, 0, 36, 30, 33, 36, 57, 30}));
    EXPECT_EQ(merged->CountOfDomain(kDomainBone), 20);
    ASSERT_EQ(merged->mParts.size(), 1u);
    const MeshPart& part = merged->mParts[0];
    EXPECT_EQ(part.mVertexCount, 6);
    EXPECT_EQ(IndexValues(part.mIndices), (std::vector<uint32_t>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(part.mIndices.mItemSize, 2);
    ASSERT_EQ(part.mIndexArrays.size(), 2u);
    EXPECT_EQ(IndexValues(part.mIndexArrays[1]), (std::vector<uint32_t>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(merged->mPrimitiveGroups.size(), 2u);
    EXPECT_EQ(merged->mPrimitiveGroups[1].mFirst, 3);
    EXPECT_EQ(merged->mPrimitiveGroups[1].mEnd, 6);
    EXPECT_TRUE(merged->IsWellFormed());
}

// Each source's subsets start after all those before it. The first mesh has two, known only from
// its groups, so the second starts at 2. The second has three, so the third starts at 2 + 3 = 5.
TEST(MeshPruningTest, MergingMovesSubsetsUpPastThoseBefore)
{
    MeshHolder a, b, c, merged;
    for (cMeshData* mesh : {a.mMesh, b.mMesh, c.mMesh}) {
        mesh->AddOrReplaceStream(kUsagePosition, 0, kTypeVector3, kDomainPosition, Floats(std::vector<float>(9), 3));
        mesh->mParts.push_back(Part({0}, 3));
    }
    a->mPrimitiveGroups = {{4, 0, 0, 3, 0}, {4, 0, 0, 3, 1}}; // subsets 0 and 1, no subset stream
    b->mPrimitiveGroups = {{4, 0, 0, 3, 0}, {4, 0, 0, 3, 1}};
    // The groups use just subsets 0 and 1, but this stream has an element for a third. Counting
    // from the groups alone would put the next mesh's subset at 4, onto that third element.
    b->AddOrReplaceStream(kUsageMaterialId, 0, kTypeInt32, kDomainSubset, Words({4, 5, 6})); // 3 subsets
    c->mPrimitiveGroups = {{4, 0, 0, 3, 0}};
    ASSERT_TRUE(MergeMeshes({a.mMesh, b.mMesh, c.mMesh}, *merged));
    std::vector<int32_t> subsets, firsts;
    for (const MeshPrimitiveGroup& g : merged->mPrimitiveGroups) {
        subsets.push_back(g.mSubset);
        firsts.push_back(g.mFirst);
    }
    EXPECT_EQ(subsets, (std::vector<int32_t>{0, 1, 2, 3, 5}));
    // Parts without a list get one, each source's vertices after those before.
    EXPECT_EQ(firsts, (std::vector<int32_t>{0, 0, 3, 3, 6}));
    EXPECT_EQ(IndexValues(merged->mParts[0].mIndices), (std::vector<uint32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_TRUE(merged->IsWellFormed());
}

// The index size follows the merged vertex count and not the highest index: at 65536 vertices the
// highest is 65535, which would still fit 2 bytes, yet 4-byte indices are expected. The list and
// the per-stream index arrays must switch together.
TEST(MeshPruningTest, MergedPartsTakeFourByteIndicesPast65535Vertices)
{
    for (const int32_t total : {65535, 65536}) {
        MeshHolder a, b, merged;
        a->AddOrReplaceStream(kUsagePosition, 0, kTypeVector3, kDomainPosition, Floats(std::vector<float>(3), 3));
        a->mParts.push_back(Part({0}, 1, Indices({0}, 2)));
        b->AddOrReplaceStream(kUsagePosition, 0, kTypeVector3, kDomainPosition,
                              Floats(std::vector<float>(size_t(total - 1) * 3), 3));
        // The one index names this source's last vertex. Behind the single vertex of the first
        // mesh it becomes total - 1.
        b->mParts.push_back(Part({0}, total - 1, Indices({uint32_t(total - 2)}, 2)));
        ASSERT_TRUE(MergeMeshes({a.mMesh, b.mMesh}, *merged));
        const MeshPart& part = merged->mParts[0];
        EXPECT_EQ(part.mVertexCount, total);
        EXPECT_EQ(part.mIndices.mItemSize, total > 65535 ? 4 : 2) << total;
        EXPECT_EQ(part.mIndexArrays[0].mItemSize, total > 65535 ? 4 : 2) << total;
        EXPECT_EQ(IndexValues(part.mIndices), (std::vector<uint32_t>{0, uint32_t(total - 1)})) << total;
    }
}

// The second part of the first mesh lists the same two streams the other way round and so stays
// apart with its 2 vertices. The part of the second mesh matches the first one, which grows to 2 +
// 2 = 4.
TEST(MeshPruningTest, PartsShareADestinationOnlyWithTheSameStreamsInOrder)
{
    MeshHolder a, b, merged;
    for (cMeshData* mesh : {a.mMesh, b.mMesh}) {
        mesh->AddOrReplaceStream(kUsagePosition, 0, kTypeVector3, kDomainPosition, Floats(std::vector<float>(6), 3));
        mesh->AddOrReplaceStream(kUsageNormal, 0, kTypeVector3, kDomainMaterial, Floats(std::vector<float>(6), 3));
    }
    a->mParts.push_back(Part({0, 1}, 2));
    a->mParts.push_back(Part({1, 0}, 2));
    b->mParts.push_back(Part({0, 1}, 2));
    ASSERT_TRUE(MergeMeshes({a.mMesh, b.mMesh}, *merged));
    ASSERT_EQ(merged->mParts.size(), 2u);
    EXPECT_EQ(merged->mParts[0].mVertexCount, 4);
    EXPECT_EQ(merged->mParts[1].mVertexCount, 2);
    // The reversed order of the references is kept as well, so the first one still names the
    // normals.
    EXPECT_EQ(merged->mParts[1].mStreamRefs[0].mStream, 1);
    // The second source's elements follow the first's in the shared streams.
    EXPECT_EQ(IndexValues(merged->mParts[0].mIndexArrays[0]), (std::vector<uint32_t>{0, 1, 2, 3}));
    EXPECT_EQ(merged->mStreams[0].mData.mCount, 4u);
    EXPECT_TRUE(merged->IsWellFormed());
}

// A group whose first is not below its end draws nothing. It is neither dropped nor shifted by its
// own numbers, but set to 3..3, the place behind the first mesh's three indices.
TEST(MeshPruningTest, EmptyGroupsStayEmptyAtTheirSourcesPlace)
{
    MeshHolder a, b, merged;
    for (cMeshData* mesh : {a.mMesh, b.mMesh}) {
        mesh->AddOrReplaceStream(kUsagePosition, 0, kTypeVector3, kDomainPosition, Floats(std::vector<float>(9), 3));
        mesh->mParts.push_back(Part({0}, 3, Indices({0, 1, 2}, 2)));
    }
    // Moved as it is, a first of 2^31 - 1 would pass 32 bits.
    b->mPrimitiveGroups = {{kMeshTriangleList, 0, 0x7FFFFFFF, 5, 0}};
    ASSERT_TRUE(MergeMeshes({a.mMesh, b.mMesh}, *merged));
    // The first mesh has no groups, so the only one in the result comes from the second.
    ASSERT_EQ(merged->mPrimitiveGroups.size(), 1u);
    EXPECT_EQ(merged->mPrimitiveGroups[0].mFirst, 3);
    EXPECT_EQ(merged->mPrimitiveGroups[0].mEnd, 3);
    EXPECT_TRUE(merged->IsWellFormed());
}

// The shorter element is filled up with zeros at its end: 1, 2 becomes 1, 2, 0, 0. Neither mesh
// has parts, which shows that streams are joined without them too.
TEST(MeshPruningTest, MergedStreamsTakeTheWidestElements)
{
    // The same stream with 2-byte elements in the first source and 4-byte ones in the
    // second: no element is cut.
    MeshHolder a, b, merged;
    const uint8_t narrow[2] = {1, 2};
    const uint8_t wide[4] = {3, 4, 5, 6};
    a->AddOrReplaceStream(kUsageColor, 0, 18, kDomainMaterial, Raw(narrow, 1, 2));
    b->AddOrReplaceStream(kUsageColor, 0, 18, kDomainMaterial, Raw(wide, 1, 4));
    ASSERT_TRUE(MergeMeshes({a.mMesh, b.mMesh}, *merged));
    ASSERT_EQ(merged->mStreams.size(), 1u);
    EXPECT_EQ(merged->mStreams[0].mData.mItemSize, 4);
    EXPECT_EQ(ByteValues(merged->mStreams[0].mData), (std::vector<uint8_t>{1, 2, 0, 0, 3, 4, 5, 6}));
}

// The position stream comes from the second mesh but must end up ahead of the first mesh's
// streams, so merged streams are put in a fixed order and not simply appended.
TEST(MeshPruningTest, MergingInsertsStreamsInOrderAndFillsMeshMappings)
{
    MeshHolder a, b, merged;
    a->AddOrReplaceStream(kUsageTexCoord, 0, kTypeVector2, kDomainMaterial, Floats({0, 0}, 2));
    a->AddOrReplaceStream(kUsageBoneMatrix, 0, kTypeVector4, kDomainBone, Floats(std::vector<float>(8), 4)); // 2 bones
    b->AddOrReplaceStream(kUsagePosition, 0, kTypeVector3, kDomainPosition, Floats({0, 0, 0}, 3));
    // The second mesh's values before merging; the words that count or locate its data are
    // rewritten to fit its place in the result.
    const uint32_t mapping[7] = {9, 0, 1, 0, 0, 7, 0}; // one element of seven words
    b->AddOrReplaceStream(kUsageMeshInfo, 0, kTypeMeshMappings, kDomainMisc, Raw(mapping, 1, 28));
    b->AddOrReplaceStream(kUsageMaterialId, 0, kTypeInt32, kDomainSubset, Words({1, 2, 3}));
    ASSERT_TRUE(MergeMeshes({a.mMesh, b.mMesh}, *merged));
    std::vector<int32_t> usages;
    for (const RefSlot32& s : merged->mStreams)
        usages.push_back(s.mUsage);
    EXPECT_EQ(usages, (std::vector<int32_t>{kUsagePosition, kUsageTexCoord, kUsageBoneMatrix, kUsageMaterialId,
                                            kUsageMeshInfo}));
    // Words: untouched, subset count (was 0), subset base, bone count (7 stays), bone base,
    // animation count, animation base.
    std::vector<uint32_t> words(7);
    // ASSERT leaves the test on failure, so the copy below cannot read past an element shorter
    // than 28 bytes.
    ASSERT_EQ(merged->mStreams[4].mData.mItemSize, 28);
    std::memcpy(words.data(), merged->mStreams[4].mData.mData, 28);
    // The subset count becomes 3, the length of the material id stream, and the bone base becomes
    // 2, as the first mesh brings two bones. The subset base stays 1 because the first mesh has no
    // subsets to move past.
    EXPECT_EQ(words, (std::vector<uint32_t>{9, 3, 1, 0, 2, 7, 0}));
}

} // namespace
