/*
 * Runs cutters over lists of meshes, uploads the results as geometries and frees what the lists
 * held. CutMeshesToGeometry goes through CutMeshes, which hands its list to the virtual CutLists.
 * Each non-null mesh entry owns one reference, so code that drops an entry must release it.
 */
#include "graphics/mesh/cut/MeshCutter.h"

#include "app/kernel/render/MeshData.h"
#include "graphics/mesh/upload/MeshUpload.h"
#include "graphics/core/system/GraphicsObjects.h"

#include <algorithm>

namespace OV {

void ReleaseMeshLists(std::vector<MeshList>& lists)
{
    for (MeshList& list : lists)
        for (auto& [mesh, tag] : list)
            if (mesh)
                mesh->Release();
    lists.clear();
}

namespace {

void DestroyList(GeometryList& list)
{
    std::vector<tz::graphics::Geometry*> geometries;
    geometries.reserve(list.size());
    for (const auto& [geometry, tag] : list)
        if (geometry)
            geometries.push_back(geometry);
    DestroyGeometries(uint32_t(geometries.size()), geometries.data());
    list.clear();
}

} // namespace

void DestroyGeometryLists(std::vector<GeometryList>& lists)
{
    for (GeometryList& list : lists)
        DestroyList(list);
    lists.clear();
}

void MeshCutter::CutMeshes(const std::vector<cMeshData*>& meshes, std::vector<MeshList>& out)
{
    // The old contents go before the new meshes gain a reference, so the caller must hold its own
    // references on meshes.
    ReleaseMeshLists(out);
    out.emplace_back();
    for (size_t i = 0; i < meshes.size(); ++i) {
        if (meshes[i])
            meshes[i]->AddRef();
        // A null mesh still gets an entry, and the tag records its place in the input.
        out[0].emplace_back(meshes[i], uint32_t(i));
    }
    CutLists(out);
}

void MeshCutter::CutMeshesToGeometry(const std::vector<cMeshData*>& meshes, std::vector<GeometryList>& lists)
{
    std::vector<MeshList> cut;
    CutMeshes(meshes, cut);
    // Lists past the new count go with their geometries.
    for (size_t i = cut.size(); i < lists.size(); ++i)
        DestroyList(lists[i]);
    // Shrinking discards bare pointers without destroying anything, hence the loop before it.
    lists.resize(cut.size());
    std::vector<tz::graphics::Geometry*> made;
    MeshUploadLists upload;
    upload.geometries = &made;
    for (size_t i = 0; i < cut.size(); ++i) {
        DestroyList(lists[i]);
        for (const auto& [mesh, tag] : cut[i]) {
            // The upload writes into this one vector, so it is emptied for each mesh to keep
            // earlier geometries from being listed again under the next tag.
            made.clear();
            ConvertMeshToTz(mesh, nullptr, upload, -1);
            for (tz::graphics::Geometry* geometry : made)
                lists[i].emplace_back(geometry, tag);
        }
    }
    ReleaseMeshLists(cut);
}

MeshListSelector::MeshListSelector(std::vector<int32_t> keep) : mKeep(std::move(keep)) {}

void MeshListSelector::CutLists(std::vector<MeshList>& lists)
{
    std::vector<MeshList> out;
    for (size_t i = 0; i < lists.size(); ++i) {
        // A moved list takes its references along and is renumbered: keeping {0, 2} of three lists
        // makes old list 2 the new list 1. The order and repeats in mKeep have no effect.
        if (std::find(mKeep.begin(), mKeep.end(), int32_t(i)) != mKeep.end())
            out.push_back(std::move(lists[i]));
        else
            for (auto& [mesh, tag] : lists[i])
                if (mesh)
                    mesh->Release();
    }
    lists.swap(out);
}

MeshCutterChain::MeshCutterChain(const std::vector<MeshCutter*>& cutters)
{
    for (MeshCutter* cutter : cutters)
        if (cutter) {
            cutter->AddRef();
            mCutters.push_back(cutter);
        }
}

MeshCutterChain::~MeshCutterChain()
{
    for (MeshCutter* cutter : mCutters)
        cutter->Release();
}

void MeshCutterChain::CutLists(std::vector<MeshList>& lists)
{
    // Each cutter receives the previous one's output, so list numbers mean those left by the
    // cutter before.
    for (MeshCutter* cutter : mCutters)
        cutter->CutLists(lists);
}

} // namespace OV
