// The polygonised creature skin read by CGAL as a polygon mesh: a valid, closed, outward
// oriented surface mesh (CGAL's own checks), with a volume near that of its field.
#include "bake/skin/SkinBuild.h"

#include "skinner/SkinMesh.h"
#include "skinner/SkinSurface.h"

#include <CGAL/Polygon_mesh_processing/measure.h>
#include <CGAL/Polygon_mesh_processing/orientation.h>
#include <CGAL/Polygon_mesh_processing/polygon_soup_to_polygon_mesh.h>
#include <CGAL/Simple_cartesian.h>
#include <CGAL/Surface_mesh.h>

#include <gtest/gtest.h>

#include <vector>

namespace Skinner {
namespace {

using Kernel = CGAL::Simple_cartesian<double>;
using Point = Kernel::Point_3;
using Mesh = CGAL::Surface_mesh<Point>;
namespace PMP = CGAL::Polygon_mesh_processing;

TEST(SkinMeshCgalTest, PolygonisedSkinIsAClosedOutwardPolygonMesh)
{
    // A body of three linked balls with a smaller one on a link to the side.
    auto* field = new cSkinSurface(kSkinFieldIso);
    auto* mesh = new cSkinMesh();
    cSkinBuildRequest request(field, mesh);
    cSkinSkeleton skeleton;
    const float a[3] = {0, 0, 0.6f}, b[3] = {0, 0.4f, 0.65f}, c[3] = {0, 0.8f, 0.6f}, d[3] = {0.35f, 0.1f, 0.3f};
    const int32_t ia = skeleton.AddBall(a, 1, 0.3f, 0), ib = skeleton.AddBall(b, 1, 0.25f, 1),
                  ic = skeleton.AddBall(c, 1, 0.2f, 2), id = skeleton.AddBall(d, 1, 0.12f, 3);
    skeleton.AddLink(ia, ib, 0.3f, 4);
    skeleton.AddLink(ib, ic, 0.3f, 5);
    skeleton.AddLink(ia, id, 0.3f, 6);
    skeleton.FillSkinField(*field);
    cSkinBuilder builder;
    ASSERT_TRUE(builder.PolygonizeSkin(request, 0.035f, false));

    std::vector<Point> points;
    for (const SkinVector3& p : mesh->mPositions)
        points.emplace_back(p.x, p.y, p.z);
    std::vector<std::vector<std::size_t>> faces;
    for (size_t k = 0; k < mesh->mCornerPosition.size(); k += 3)
        faces.push_back({mesh->mCornerPosition[k], mesh->mCornerPosition[k + 1], mesh->mCornerPosition[k + 2]});
    ASSERT_TRUE(PMP::is_polygon_soup_a_polygon_mesh(faces));
    Mesh surface;
    PMP::polygon_soup_to_polygon_mesh(points, faces, surface);
    ASSERT_TRUE(surface.is_valid(false));
    EXPECT_EQ(surface.number_of_faces(), size_t(mesh->TriangleCount()));
    EXPECT_TRUE(CGAL::is_closed(surface));
    EXPECT_TRUE(PMP::is_outward_oriented(surface));
    // The first ball alone holds 4/3 pi (0.3 x 0.827)^3 = 0.0666; the whole is larger.
    EXPECT_GT(PMP::volume(surface), 0.0666);
}

} // namespace
} // namespace Skinner
