/*
 * Feeds short texts to the level geometry reader and checks the triangles it makes and the errors
 * it gives. Good input must yield the expected counts and corners, and bad input must be refused
 * with the number of its line.
 */
#include "ai/navigation/LevelGeometryText.h"

#include <gtest/gtest.h>

namespace {

TEST(LevelGeometryText, QuadsAndBoxesBecomeTriangles)
{
    compat::navpower::NavMeshGeometry g;
    std::string error;
    ASSERT_TRUE(Navigation::ReadLevelGeometryText("# floor\nlevel A!B.physicsmesh\nquad 0 0 0  2 0 0  2 2 0  0 2 0\n"
                                                  "box 5 5 1  1 2 1\nhull H 0 0 0 1 0 0 0 1 0 0 0 1\n",
                                                  g, error))
        << error;
    // Each quad gives 6 indices and 12 floats (four corners of three). One quad and five box faces
    // make 36 and 72, so the level and hull lines add nothing.
    EXPECT_EQ(g.triangles.size(), (1 + 5) * 6u);
    EXPECT_EQ(g.vertices.size(), (1 + 5) * 12u);
    // The box's top face comes first: z = 1 + 1, corners at x 4..6, y 3..7.
    EXPECT_EQ(g.vertices[12 + 0], 4.0f);
    EXPECT_EQ(g.vertices[12 + 1], 3.0f);
    EXPECT_EQ(g.vertices[12 + 2], 2.0f);
    // Offset 6 is the face's third corner, diagonal to the first: 5 + 1 = 6 and 5 + 2 = 7.
    EXPECT_EQ(g.vertices[12 + 6], 6.0f);
    EXPECT_EQ(g.vertices[12 + 7], 7.0f);
}

TEST(LevelGeometryText, MalformedLinesAreRefusedWithTheirNumber)
{
    const char* const cases[] = {
        "quad 0 0 0  2 0 0  2 2 0\n",              // three corners
        "\nbox 1 2 3 4 5\n",                       // five numbers
        "quad 0 0 0 2 0 0 2 2 0 0 2 nan\n",        // not finite
        "box 1 2 3 4 5 6 7\n",                     // one too many
        "quad 0 0 0 2 0 0 2 2 0 0 2 x\n",          // not a number
    };
    for (const char* text : cases)
    {
        compat::navpower::NavMeshGeometry g;
        std::string error;
        EXPECT_FALSE(Navigation::ReadLevelGeometryText(text, g, error)) << text;
        EXPECT_NE(error.find("line "), std::string::npos) << text;
    }
    compat::navpower::NavMeshGeometry g;
    std::string error;
    EXPECT_FALSE(Navigation::ReadLevelGeometryText("\nbox 1 2 3 4 5\n", g, error));
    EXPECT_EQ(error.rfind("line 2:", 0), 0u);
}

} // namespace
