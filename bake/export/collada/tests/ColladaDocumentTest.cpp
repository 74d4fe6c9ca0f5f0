// The document's text: the whole layout of a small document worked out by hand, then the
// pieces that vary (effects, influences, joints, triangles, numbers), each document also
// checked by both schema validators and by pycollada.

#include "ColladaTestSupport.h"

#include "bake/export/collada/ColladaSections.h"
#include "bake/export/collada/ColladaTextOut.h"

#include <cmath>
#include <limits>

using namespace BakeExport;
using namespace ColladaTest;

namespace {

// Compared character by character, so the blank after the last number of each list belongs to the
// expectation. The inverse bind matrix holds -1, -2, -3 in its fourth column where the joint's own
// matrix holds 1, 2, 3, which ties the two together.
const char* const kOneVertexDocument = R"(<?xml version="1.0" encoding="utf-8"?>
<COLLADA xmlns="http://www.collada.org/2005/11/COLLADASchema" version="1.4.1">

<asset>
  <created>2026-12-28T17:05:09Z</created>
  <modified>2026-12-28T17:05:09Z</modified>
  <up_axis>Z_UP</up_axis>
</asset>

<library_geometries>
  <geometry id="mesh" name="mesh">
    <mesh>
      <source id="position">
        <float_array id="position-array" count="3">
          1.000000 2.000000 3.000000 
        </float_array>
        <technique_common>
          <accessor source="#position-array" count="1" stride="3">
            <param name="X" type="float"/>
            <param name="Y" type="float"/>
            <param name="Z" type="float"/>
          </accessor>
        </technique_common>
      </source>
      <source id="normal">
        <float_array id="normal-array" count="3">
          0.000000 0.000000 1.000000 
        </float_array>
        <technique_common>
          <accessor source="#normal-array" count="1" stride="3">
            <param name="X" type="float"/>
            <param name="Y" type="float"/>
            <param name="Z" type="float"/>
          </accessor>
        </technique_common>
      </source>
      <source id="texcoord">
        <float_array id="texcoord-array" count="2">
          0.500000 0.250000 
        </float_array>
        <technique_common>
          <accessor source="#texcoord-array" count="1" stride="2">
            <param name="S" type="float"/>
            <param name="T" type="float"/>
          </accessor>
        </technique_common>
      </source>
      <source id="tangent">
        <float_array id="tangent-array" count="3">
          1.000000 0.000000 0.000000 
        </float_array>
        <technique_common>
          <accessor source="#tangent-array" count="1" stride="3">
            <param name="X" type="float"/>
            <param name="Y" type="float"/>
            <param name="Z" type="float"/>
          </accessor>
        </technique_common>
      </source>
      <source id="bitangent">
        <float_array id="bitangent-array" count="3">
          0.000000 1.000000 0.000000 
        </float_array>
        <technique_common>
          <accessor source="#bitangent-array" count="1" stride="3">
            <param name="X" type="float"/>
            <param name="Y" type="float"/>
            <param name="Z" type="float"/>
          </accessor>
        </technique_common>
      </source>
      <vertices id="verts">
        <input semantic="POSITION" source="#position"/>
      </vertices>
    </mesh>
  </geometry>
</library_geometries>

<library_controllers>
  <controller id="skin" name="skin">
    <skin source="#mesh">
    <source id="jointnames">
      <Name_array id="jointnames-array" count="1">
        root0 
      </Name_array>
      <technique_common>
        <accessor source="#jointnames-array" count="1" stride="1">
          <param name="JOINT" type="Name"/>
        </accessor>
      </technique_common>
    </source>
    <source id="invbindpose">
      <float_array id="invbindpose-array" count="16">
        1.000000 0.000000 0.000000 -1.000000 0.000000 1.000000 0.000000 -2.000000 0.000000 0.000000 1.000000 -3.000000 0.000000 0.000000 0.000000 1.000000 
      </float_array>
      <technique_common>
        <accessor source="#invbindpose-array" count="1" stride="16">
          <param name="TRANSFORM" type="float4x4"/>
        </accessor>
      </technique_common>
    </source>
    <source id="weights">
      <float_array id="weights-array" count="4">
        1.000000 0.000000 0.000000 0.000000 
      </float_array>
      <technique_common>
        <accessor source="#weights-array" count="4" stride="1">
          <param name="WEIGHT" type="float"/>
        </accessor>
      </technique_common>
    </source>
      <joints>
        <input semantic="JOINT" source="#jointnames"/>
        <input semantic="INV_BIND_MATRIX" source="#invbindpose"/>
      </joints>
      <vertex_weights count="1">
        <input semantic="JOINT" source="#jointnames" offset="0"/>
        <input semantic="WEIGHT" source="#weights" offset="1"/>
        <vcount>
          1 
        </vcount>
        <v>
          0 0 
        </v>
      </vertex_weights>
    </skin>
  </controller>
</library_controllers>

<library_visual_scenes>
  <visual_scene id="scene">
    <node id="sroot" type="JOINT">
      <node name="root0" sid="root0" id="root0" type="JOINT">
        <matrix>1.000000 0.000000 0.000000 1.000000 0.000000 1.000000 0.000000 2.000000 0.000000 0.000000 1.000000 3.000000 0.000000 0.000000 0.000000 1.000000</matrix>
      </node>
    </node>
    <node>
      <instance_controller url="#skin">
        <skeleton>#sroot</skeleton>
      </instance_controller>
    </node>
  </visual_scene>
</library_visual_scenes>

<scene>
  <instance_visual_scene url="#scene"/>
</scene>

</COLLADA>
)";

// The effect of material 1 with only a diffuse image (index 4).
const char* const kDiffuseOnlyEffect = R"(  <effect id="Asset-fx-01">
    <profile_COMMON>
      <newparam sid="diffuse-surface-01">
        <surface type="2D">
          <init_from>diffuse-image-04</init_from>
          <format>A8R8G8B8</format>
        </surface>
      </newparam>
      <newparam sid="diffuse-sampler-01">
        <sampler2D>
          <source>diffuse-surface-01</source>
          <minfilter>LINEAR_MIPMAP_LINEAR</minfilter>
          <magfilter>LINEAR</magfilter>
        </sampler2D>
      </newparam>
      <technique sid="common">
        <phong>
          <emission><color>0 0 0 1</color></emission>
          <ambient><color>0 0 0 1</color></ambient>
          <diffuse><texture texture="diffuse-sampler-01" texcoord="TEX0"/></diffuse>
          <shininess><float>80.0</float></shininess>
          <reflective><color>0 0 0 1</color></reflective>
          <reflectivity><float>0</float></reflectivity>
          <transparent><color>0 0 0 1</color></transparent>
          <transparency><float>1</float></transparency>
          <index_of_refraction><float>0</float></index_of_refraction>
        </phong>
      </technique>
    </profile_COMMON>
  </effect>
)";

// The bump block of material 0 (with a normal image).
const char* const kBumpBlock = R"(        <extra>
          <technique profile="FCOLLADA">
            <bump>
              <texture texture="normal-sampler-00" texcoord="TEX0">
                <extra>
                  <technique profile="MAYA">
                    <wrapU>1</wrapU>
                    <wrapV>1</wrapV>
                    <mirrorU>0</mirrorU>
                    <mirrorV>0</mirrorV>
                    <coverageU>1</coverageU>
                    <coverageV>1</coverageV>
                    <translateFrameU>0</translateFrameU>
                    <translateFrameV>0</translateFrameV>
                    <rotateFrame>0</rotateFrame>
                    <stagger>0</stagger>
                    <fast>0</fast>
                    <repeatU>1</repeatU>
                    <repeatV>1</repeatV>
                    <offsetU>0</offsetU>
                    <offsetV>0</offsetV>
                    <rotateUV>0</rotateUV>
                    <noiseU>0</noiseU>
                    <noiseV>0</noiseV>
                    <blend_mode>NONE</blend_mode>
                  </technique>
                  <technique profile="MAX3D">
                    <amount>0.1</amount>
                    <bumpInterp>1</bumpInterp>
                  </technique>
                </extra>
              </texture>
            </bump>
          </technique>
        </extra>
      </technique>
)";

// A triangle of three vertices on one joint, drawn with the materials given.
cColladaExporter Triangle(std::vector<ColladaMaterial> materials)
{
    // Starts from the one-vertex exporter and replaces its mesh lists, so the joint set up there
    // is kept.
    cColladaExporter e = OneVertex();
    e.mName = u"tri";
    e.mPositions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    // A single normal serves the whole triangle, which is why the normal indices below are all 0
    // while positions and texture coordinates count up.
    e.mNormals = {{0, 0, 1}};
    e.mTexCoords = {{0, 0}, {1, 0}, {0, 1}};
    e.mTangents = {{1, 0, 0}, {1, 0, 0}, {1, 0, 0}};
    e.mBitangents = {{0, 1, 0}, {0, 1, 0}, {0, 1, 0}};
    // One influence record for each position: joint 0 at full weight, with -1 marking the unused
    // slots.
    e.mInfluenceJoints.assign(3, {0, -1, -1, -1});
    e.mInfluenceWeights.assign(3, {1, 0, 0, 0});
    // Every material draws the same triangle, so a document with two materials reports one
    // triangle for each of them.
    for (ColladaMaterial& m : materials)
    {
        m.mPositionIndices = {0, 1, 2};
        m.mNormalIndices = {0, 0, 0};
        m.mTexCoordIndices = {0, 1, 2};
    }
    e.mMaterials = std::move(materials);
    return e;
}

// An index of -1 means the material has no such image. The indices are set directly and no file is
// written; a test that expects image entries has to raise the exporter's image counters itself.
ColladaMaterial WithImages(int32_t diffuse, int32_t normal, int32_t specular)
{
    ColladaMaterial m;
    m.mDiffuseImage = diffuse;
    m.mNormalImage = normal;
    m.mSpecularImage = specular;
    return m;
}

} // namespace

// Pins the complete layout once, so that the later tests can look at single pieces of text. Image,
// effect and material libraries must be absent altogether and not present but empty.
TEST(ColladaDocument, WithoutMaterialsTheWholeTextIsTheFixedLayoutWithoutEmptyLibraries)
{
    const std::string path = MakeFolder("layout") + "/one.dae";
    EXPECT_EQ(WriteToFile(OneVertex(), path), kOneVertexDocument);
    ExpectValidDocument(path);
    std::map<std::string, std::string> read = PyColladaSummary(path);
    EXPECT_EQ(read["joints"], "root0");
    EXPECT_EQ(read["influences"], "0:1.0000");
    // Triangles are written per material, so a document without materials has a mesh but nothing
    // to draw.
    EXPECT_EQ(read["triangles"], "");
    EXPECT_EQ(read["nodes"], "root0");
}

// Pairs a material that has every image with one that has only a diffuse image, so a piece that
// leaks from one effect into the other shows up in the text or in the counts.
TEST(ColladaDocument, MaterialsWriteTheirImagesSamplersAndBumpBlock)
{
    // Material 0: all three images (the body's 00); material 1: a diffuse image only.
    cColladaExporter e = Triangle({WithImages(0, 0, 0), WithImages(4, -1, -1)});
    // Differs from the 80.0 in the expected effect of material 1, which leaves its shininess
    // untouched, so the test can tell a stored value from the default.
    e.mMaterials[0].mShininess = 60.0f;
    // The image library follows the counters and not the materials: with a count of 5, images 0 to
    // 4 are listed although only 0 and 4 are used.
    e.mDiffuseCount = 5;
    e.mNormalCount = 1;
    e.mSpecularCount = 1;
    const std::string folder = MakeFolder("materials");
    const std::string text = WriteToFile(e, folder + "/tri.dae");
    // Matches the effect from its opening to its closing tag, which also proves that no specular,
    // normal or bump element slipped in between.
    EXPECT_NE(text.find(kDiffuseOnlyEffect), std::string::npos) << text;
    // The specular texture has to stand directly before the shininess, so both lines are searched
    // as one string.
    EXPECT_NE(text.find("          <specular><texture texture=\"specular-sampler-00\" texcoord=\"TEX0\"/></specular>\n"
                        "          <shininess><float>60.0</float></shininess>\n"),
              std::string::npos);
    // The specular surface is declared with the single-channel format A8, where the diffuse
    // surface uses A8R8G8B8.
    EXPECT_NE(text.find("      <newparam sid=\"specular-surface-00\">\n        <surface type=\"2D\">\n"
                        "          <init_from>specular-image-00</init_from>\n          <format>A8</format>\n"),
              std::string::npos);
    EXPECT_NE(text.find(kBumpBlock), std::string::npos);
    // Only material 0 has a normal and a specular image, so one occurrence of each element is the
    // right number for two materials.
    EXPECT_EQ(Count(text, "<bump>"), 1u);
    EXPECT_EQ(Count(text, "<specular>"), 1u);
    // Also fixes the order of the library: the last diffuse image is followed directly by the
    // first normal image.
    EXPECT_NE(text.find("  <image id=\"diffuse-image-04\" name=\"diffuse-04\">\n"
                        "    <init_from>./tri_04_diffuse.tga</init_from>\n  </image>\n"
                        "  <image id=\"normal-image-00\" name=\"normal-00\">\n"),
              std::string::npos);
    // The symbol is what ties a triangle group to its material, and the binding maps the effect's
    // TEX0 onto the mesh's texture coordinates.
    EXPECT_NE(text.find("            <instance_material symbol=\"Asset_Body_01\" target=\"#Asset_Material_01\">\n"
                        "              <bind_vertex_input semantic=\"TEX0\" input_semantic=\"TEXCOORD\" "
                        "input_set=\"0\"/>\n            </instance_material>\n"),
              std::string::npos);
    ExpectValidDocument(folder + "/tri.dae");
    std::map<std::string, std::string> read = PyColladaSummary(folder + "/tri.dae");
    EXPECT_EQ(read["materials"], "Asset_Material_00 Asset_Material_01");
    EXPECT_EQ(read["triangles"], "1 1");
    // Seven images in all: five diffuse, one normal and one specular, in that order.
    EXPECT_EQ(read["images"], "./tri_00_diffuse.tga ./tri_01_diffuse.tga ./tri_02_diffuse.tga ./tri_03_diffuse.tga "
                              "./tri_04_diffuse.tga ./tri_00_normal.tga ./tri_00_specular.tga");
}

// Covers a render material whose textures could not be saved: the effect then needs a plain colour
// in place of a sampler.
TEST(ColladaDocument, AMaterialWithoutADiffuseImageIsDrawnInItsColour)
{
    ColladaMaterial plain = WithImages(-1, -1, -1);
    plain.mMode = 2;
    // The three channels differ, so a swapped order would show, and each value is exact in binary
    // and prints without rounding.
    plain.mColour1[0] = 0.25f, plain.mColour1[1] = 0.5f, plain.mColour1[2] = 1.0f;
    const std::string path = MakeFolder("plain") + "/tri.dae";
    const std::string text = WriteToFile(Triangle({plain}), path);
    EXPECT_EQ(text.find("diffuse-image-"), std::string::npos);
    // With the image counters left alone the whole library has to disappear, not just its entries.
    EXPECT_EQ(text.find("<library_images>"), std::string::npos);
    EXPECT_NE(text.find("          <diffuse><color>0.250000 0.500000 1.000000 1</color></diffuse>\n"), std::string::npos);
    ExpectValidDocument(path);
    EXPECT_EQ(PyColladaSummary(path)["materials"], "Asset_Material_00");
}

// Checks how influence records turn into index pairs. The weight source is a flat list with four
// slots for each position, so a weight's index is 4 * record + slot: record 3 starts at 12, and
// its second weight is 13.
TEST(ColladaDocument, InfluenceRecordsWriteTheirCountsAndPairs)
{
    struct Case
    {
        // Joints of the last record; slots holding -1 are not written.
        std::array<int16_t, 4> mJoints;
        const char* mCount;
        const char* mPairs;
        const char* mRead; // pycollada's joint:weight pairs of record 3
    };
    // The cases run through zero to four joints. A record without joints still writes its count of
    // 0, because the counts must line up with the positions, but it adds no pair.
    const Case cases[] = {
        {{7, -1, -1, -1}, "1 ", "7 12 ", "7:0.1000"},
        {{-1, -1, -1, -1}, "0 ", " ", "-"},
        {{2, 5, -1, -1}, "2 ", "2 12 5 13 ", "2:0.1000,5:0.2000"},
        {{1, 2, 3, -1}, "3 ", "1 12 2 13 3 14 ", "1:0.1000,2:0.2000,3:0.3000"},
        {{1, 2, 3, 4}, "4 ", "1 12 2 13 3 14 4 15 ", "1:0.1000,2:0.2000,3:0.3000,4:0.4000"},
    };
    for (const Case& c : cases)
    {
        // Names the failing case by its pairs, since the assertions are the same for all five.
        SCOPED_TRACE(c.mPairs);
        cColladaExporter e = OneVertex();
        // Four positions for four records. Where they lie does not matter here.
        e.mPositions.assign(4, {0, 0, 0});
        // The three records in front have one joint each, which shows that the weight index
        // advances by four for each record and not by the number of joints used.
        e.mInfluenceJoints = {{0, -1, -1, -1}, {0, -1, -1, -1}, {0, -1, -1, -1}, c.mJoints};
        // The last record always holds four distinct weights, even when fewer joints use them, so
        // reading the wrong slot gives a visibly wrong value.
        e.mInfluenceWeights = {{1, 0, 0, 0}, {1, 0, 0, 0}, {1, 0, 0, 0}, {0.1f, 0.2f, 0.3f, 0.4f}};
        e.mJointNames.assign(8, "part");
        // Joint 0 is the root and the other seven hang on it, so every joint a case names, up to
        // 7, has a node in the scene.
        e.mJointParents = {-1, 0, 0, 0, 0, 0, 0, 0};
        e.mJointWorld.assign(8, Matrix4());
        e.mJointLocal.assign(8, Matrix4());
        // Has to run after the joint lists are replaced, since what was computed for the single
        // joint no longer fits eight.
        e.ComputeJointMatrices();
        const std::string path = MakeFolder("influences") + "/i.dae";
        const std::string text = WriteToFile(e, path);
        EXPECT_EQ(Between(text, "<vcount>\n", "\n"), std::string("          1 1 1 ") + c.mCount);
        // The three leading pairs are 0 0, 0 4 and 0 8: joint 0 each time, with the first slot of
        // records 0, 1 and 2.
        EXPECT_EQ(Between(text, "<v>\n", "\n"), std::string("          0 0 0 4 0 8 ") + c.mPairs);
        ExpectValidDocument(path);
        // Reads the document back with the indices resolved, so 7 12 has to come out as joint 7
        // with weight 0.1. A record without joints is summarised as a dash.
        EXPECT_EQ(PyColladaSummary(path)["influences"], std::string("0:1.0000 0:1.0000 0:1.0000 ") + c.mRead);
    }
}

// Calls the weight writer directly, without an exporter. Six values take one group of four and two
// singles, three values take singles only, and no values leave the line empty.
TEST(ColladaDocument, WeightsPrintInFoursThenOneByOne)
{
    struct Case
    {
        std::vector<float> mWeights;
        const char* mValues;
    };
    const Case cases[] = {
        {{1, 2, 3, 4, 5, 6}, "1.000000 2.000000 3.000000 4.000000 5.000000 6.000000 "},
        {{1, 2, 3}, "1.000000 2.000000 3.000000 "},
        {{}, ""},
    };
    for (const Case& c : cases)
    {
        const std::string path = MakeFolder("weights") + "/w.txt";
        auto* stream = new Zo::IO::FileStream(path.c_str());
        // The stream is reference counted: this reference is given back by Release below, so the
        // object is not deleted directly.
        stream->AddRef();
        ASSERT_TRUE(stream->Open(Zo::IO::kAccessFlagWrite, Zo::IO::kDispositionCreateAlways));
        {
            // The inner scope ends the text object's life before the stream is closed. Its
            // destructor flushes the gathered text, which would otherwise not be in the file when
            // it is read back.
            cColladaTextOut out(stream);
            // The format's pieces: "%f %f %f %f " for a group, "%f " for a single.
            WriteWeightSource(out, "w", c.mWeights.data(), c.mWeights.size());
        }
        stream->Close();
        stream->Release();
        const std::string text = ReadFile(path);
        // The count attribute gives the number of single floats, so six weights report 6 whatever
        // way they were grouped for printing.
        EXPECT_EQ(Between(text, "count=\"" + std::to_string(c.mWeights.size()) + "\">\n        ", "\n"), c.mValues)
            << text;
        // The accessor repeats that count with a stride of 1, because the weights are addressed
        // one at a time and not in sets of four.
        EXPECT_NE(text.find("<accessor source=\"#w-array\" count=\"" + std::to_string(c.mWeights.size()) +
                            "\" stride=\"1\">\n          <param name=\"WEIGHT\" type=\"float\"/>"),
                  std::string::npos);
    }
}

// A node's name is its prefix followed by the joint's own index, so the joint at index 3 is
// "spine3" although it is the only spine. Joints that cannot be reached from the root get no node.
TEST(ColladaDocument, JointNodesAreNamedByPrefixAndIndexAndOrphansAreLeftOut)
{
    cColladaExporter e = OneVertex();
    // The prefix "part" occurs three times, so only the added index keeps the names apart.
    e.mJointNames = {"root", "part", "part", "spine", "part"};
    // Joint 2 names joint 9 as its parent (there is none); joint 4 hangs on it.
    e.mJointParents = {-1, 0, 9, 1, 2};
    e.mJointWorld.assign(5, Matrix4());
    e.mJointLocal.assign(5, Matrix4());
    // Also shows that the matrices can be computed when a parent index lies outside the joint
    // list.
    e.ComputeJointMatrices();
    const std::string path = MakeFolder("joints") + "/j.dae";
    const std::string text = WriteToFile(e, path);
    // The run of closing tags is part of the match: spine3 sits inside part1, which sits inside
    // root0, and no further node follows before the skeleton ends.
    EXPECT_NE(text.find("          <node name=\"spine3\" sid=\"spine3\" id=\"spine3\" type=\"JOINT\">\n"
                        "            <matrix>1.000000 0.000000 0.000000 0.000000 0.000000 1.000000 0.000000 "
                        "0.000000 0.000000 0.000000 1.000000 0.000000 0.000000 0.000000 0.000000 1.000000"
                        "</matrix>\n          </node>\n        </node>\n      </node>\n    </node>\n"),
              std::string::npos)
        << text;
    // Joint 2 is lost through its missing parent, and joint 4 goes with it because it is reachable
    // only through joint 2.
    EXPECT_EQ(text.find("id=\"part2\""), std::string::npos);
    EXPECT_EQ(text.find("id=\"part4\""), std::string::npos);
    // The name list keeps all five joints, since influences refer to joints by position and
    // leaving one out would shift those after it.
    EXPECT_EQ(Between(text, "<Name_array id=\"jointnames-array\" count=\"5\">\n", "\n"),
              "        root0 part1 part2 spine3 part4 ");
    // The skin still names them: the validator notes the two joints without a node.
    EXPECT_EQ(ExpectSchemaValid(path), "Sax FWL Error: Could not resolve sid \"part2\" referenced in skin controller.\n"
                                       "Sax FWL Error: Could not resolve sid \"part4\" referenced in skin controller.\n");
    std::map<std::string, std::string> read = PyColladaSummary(path);
    // The reader sees the same split: three nodes in the scene, five joints in the skin.
    EXPECT_EQ(read["nodes"], "root0 part1 spine3");
    EXPECT_EQ(read["joints"], "root0 part1 part2 spine3 part4");
}

// The triangle count is the index count divided by three and rounded down, and the corners written
// must agree with it: 7 indices give 2 triangles and the seventh is not printed.
TEST(ColladaDocument, TrianglesCountOnlyWholeTriangles)
{
    struct Case
    {
        // The length given to each of the three index lists.
        size_t mIndices;
        const char* mCount;
        const char* mCorners;
    };
    // The corner text has three numbers for each corner, for position, normal and texture
    // coordinate, so two triangles print 18 numbers. Two indices still give a triangles element,
    // with count 0 and an empty list.
    const Case cases[] = {
        {7, "2", "0 0 0 1 1 1 2 2 2 0 0 0 1 1 1 2 2 2 "},
        {6, "2", "0 0 0 1 1 1 2 2 2 0 0 0 1 1 1 2 2 2 "},
        {2, "0", ""},
    };
    for (const Case& c : cases)
    {
        cColladaExporter e = Triangle({WithImages(0, -1, -1)});
        // The helper supplies a single normal, but the indices below run up to 2, so three are
        // needed.
        e.mNormals.assign(3, {0, 0, 1});
        // Image 0 has to be covered by the counter, or the effect would name an image the library
        // does not list.
        e.mDiffuseCount = 1;
        ColladaMaterial& m = e.mMaterials[0];
        m.mPositionIndices.clear();
        // Repeats 0 1 2, so seven entries are 0 1 2 0 1 2 0 and stay within the three vertices.
        for (size_t i = 0; i < c.mIndices; ++i)
            m.mPositionIndices.push_back(int32_t(i % 3));
        // The three lists are kept equally long, so the result depends on the index count alone.
        m.mNormalIndices = m.mPositionIndices;
        m.mTexCoordIndices = m.mPositionIndices;
        const std::string path = MakeFolder("triangles") + "/t.dae";
        const std::string text = WriteToFile(e, path);
        EXPECT_NE(text.find(std::string("<triangles material=\"Asset_Body_00\" count=\"") + c.mCount + "\">"),
                  std::string::npos);
        EXPECT_EQ(Between(text, "<p>\n", "\n"), std::string("          ") + c.mCorners);
        ExpectValidDocument(path);
        EXPECT_EQ(PyColladaSummary(path)["triangles"], c.mCount);
    }
}

// Puts bad numbers into three different places, a position, a weight and a joint matrix, because a
// single "nan" or "inf" in the text would make the document invalid.
TEST(ColladaDocument, NumbersThatAreNotFinitePrintAsZero)
{
    cColladaExporter e = OneVertex();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // One component for each kind of value: not a number, positive infinity and negative infinity.
    e.mPositions = {{nan, inf, -inf}};
    e.mInfluenceWeights = {{nan, 0, 0, 0}};
    // Set directly on the local matrix without computing the matrices again. Element 12 is printed
    // as the fourth number of the first row, where the fixed layout above shows the joint's x
    // offset of 1.
    e.mJointLocal[0].m[12] = nan;
    const std::string path = MakeFolder("finite") + "/f.dae";
    const std::string text = WriteToFile(e, path);
    EXPECT_EQ(Between(text, "<float_array id=\"position-array\" count=\"3\">\n", "\n"),
              "          0.000000 0.000000 0.000000 ");
    EXPECT_EQ(Between(text, "<float_array id=\"weights-array\" count=\"4\">\n", "\n"),
              "        0.000000 0.000000 0.000000 0.000000 ");
    // The fourth number is now 0 while the rest of the row is unchanged, so only the bad element
    // is replaced.
    EXPECT_NE(text.find("<matrix>1.000000 0.000000 0.000000 0.000000 "), std::string::npos);
    ExpectValidDocument(path);
    // Called only to have the document read a second way; its summary is not compared.
    PyColladaSummary(path);
}

// A default time stamp stands for the current time. That cannot be compared with fixed text, so
// the written time is bracketed between two clock readings taken around the write.
TEST(ColladaDocument, ADocumentWithoutATimeStampIsDatedNowInUtc)
{
    cColladaExporter e = OneVertex();
    // Clears the fixed time that the other documents are written with.
    e.mTimeStamp = DateTime();
    DateTime before;
    before.SetToNow(DateTime::kTimeKindUTC);
    const std::string text = WriteToFile(e, MakeFolder("now") + "/n.dae");
    DateTime after;
    after.SetToNow(DateTime::kTimeKindUTC);
    const std::string created = Between(text, "<created>", "</created>");
    // Twenty characters are four year digits, ten for month, day, hour, minute and second, five
    // separators and the closing Z. The length is checked first because the scan below would
    // accept shorter fields.
    ASSERT_EQ(created.size(), 20u) << created;
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    ASSERT_EQ(std::sscanf(created.c_str(), "%4d-%2d-%2dT%2d:%2d:%2dZ", &y, &mo, &d, &h, &mi, &s), 6);
    DateTime read;
    read.SetFields(uint32_t(y), uint32_t(mo), uint32_t(d), uint32_t(h), uint32_t(mi), uint32_t(s));
    // The bounds are inclusive, since the whole write can fall within one second.
    EXPECT_GE(read.GetSeconds(), before.GetSeconds());
    EXPECT_LE(read.GetSeconds(), after.GetSeconds());
    // Both elements must carry the same text, so a single clock reading has to serve them.
    EXPECT_EQ(Between(text, "<modified>", "</modified>"), created);
}

// The model name becomes part of the image paths, so characters that are special in XML have to be
// escaped in the document while the name itself stays as it is.
TEST(ColladaDocument, TheImageNamesCarryTheModelNameAsCharacterData)
{
    cColladaExporter e = Triangle({WithImages(0, -1, -1)});
    e.mName = u"Fang & <Claw>";
    e.mDiffuseCount = 1;
    const std::string path = MakeFolder("name") + "/n.dae";
    const std::string text = WriteToFile(e, path);
    // The closing bracket is escaped as well, although XML would allow it to stand in character
    // data here.
    EXPECT_NE(text.find("    <init_from>./Fang &amp; &lt;Claw&gt;_00_diffuse.tga</init_from>\n"), std::string::npos);
    ExpectValidDocument(path);
    // Parsing undoes the escaping, so the reader gets back the name as it was set on the exporter.
    EXPECT_EQ(PyColladaSummary(path)["images"], "./Fang & <Claw>_00_diffuse.tga");
}
