// cColladaExporter::WriteDocument and its section writers.

#include "bake/export/collada/ColladaExporter.h"
#include "bake/export/collada/ColladaSections.h"
#include "bake/export/collada/ColladaTextOut.h"

#include "Core/AxlKernel/text/TextEncoding.h"

#include <algorithm>

namespace BakeExport {

namespace {

using Out = cColladaTextOut;

// Every float this code formats passes through here first, since %f would print a NaN or an
// infinity as a word instead of a number. The double result is what a variadic call would promote
// a float to anyway.
double F(float value)
{
    return Out::Finite(value);
}

// The name as XML character data.
std::string EscapedName(const std::u16string& name)
{
    // Works on the source characters one at a time, so the ampersands it inserts are not escaped
    // again. In UTF-8, the encoding the document declares, bytes of multi-byte characters are 0x80
    // or above and cannot match the three tested here. Quotes are left alone, so the result suits
    // element text, not attribute values.
    std::string text;
    for (char c : ConvertToString8FromString16(name))
    {
        if (c == '&')
            text += "&amp;";
        else if (c == '<')
            text += "&lt;";
        else if (c == '>')
            text += "&gt;";
        else
            text += c;
    }
    return text;
}

// Writes a source whose array count is in floats while the accessor count is in vectors: 10
// entries give 30 and 10, with stride 3. The accessor finds the array by the id with "-array"
// added, so both places must keep the same suffix. An empty list gives a source with counts of 0.
void WriteFloat3Source(Out& out, const char* id, const std::vector<std::array<float, 3>>& data)
{
    const size_t n = data.size();
    out.Format("      <source id=\"%s\">\n", id);
    out.Format("        <float_array id=\"%s-array\" count=\"%d\">\n", id, int32_t(3 * n));
    out.Write("          ");
    for (const std::array<float, 3>& v : data)
        out.Format("%f %f %f ", F(v[0]), F(v[1]), F(v[2]));
    out.Write("\n");
    out.Line("        </float_array>");
    out.Line("        <technique_common>");
    out.Format("          <accessor source=\"#%s-array\" count=\"%d\" stride=\"3\">\n", id, int32_t(n));
    out.Line("            <param name=\"X\" type=\"float\"/>");
    out.Line("            <param name=\"Y\" type=\"float\"/>");
    out.Line("            <param name=\"Z\" type=\"float\"/>");
    out.Line("          </accessor>");
    out.Line("        </technique_common>");
    out.Line("      </source>");
}

// The two-component form of the source above: 10 entries give an array count of 20 and an accessor
// count of 10, with stride 2.
void WriteFloat2Source(Out& out, const char* id, const std::vector<std::array<float, 2>>& data)
{
    const size_t n = data.size();
    out.Format("      <source id=\"%s\">\n", id);
    out.Format("        <float_array id=\"%s-array\" count=\"%d\">\n", id, int32_t(2 * n));
    out.Write("          ");
    for (const std::array<float, 2>& v : data)
        out.Format("%f %f ", F(v[0]), F(v[1]));
    out.Write("\n");
    out.Line("        </float_array>");
    out.Line("        <technique_common>");
    out.Format("          <accessor source=\"#%s-array\" count=\"%d\" stride=\"2\">\n", id, int32_t(n));
    out.Line("            <param name=\"S\" type=\"float\"/>");
    out.Line("            <param name=\"T\" type=\"float\"/>");
    out.Line("          </accessor>");
    out.Line("        </technique_common>");
    out.Line("      </source>");
}

// Sixteen values of the row-stored matrix, column by column (translation last in each group).
void FormatMatrix(Out& out, const char* format, const Matrix4& m)
{
    // COLLADA lists a matrix row by row for column vectors, hence the transposed reading order. A
    // translation held in elements 12, 13 and 14 is printed as the 4th, 8th and 12th values. The
    // caller's format must hold exactly sixteen float conversions.
    const float* a = m.m;
    out.Format(format, F(a[0]), F(a[4]), F(a[8]), F(a[12]), F(a[1]), F(a[5]), F(a[9]), F(a[13]), F(a[2]), F(a[6]),
               F(a[10]), F(a[14]), F(a[3]), F(a[7]), F(a[11]), F(a[15]));
}

// Closes the float_array that WriteMatrixSource or WriteWeightSource left open, then adds the
// accessor and ends the source. The count is in elements, not floats, and param is a complete line
// with its own indentation.
void WriteSourceTail(Out& out, const char* id, size_t count, int stride, const char* param)
{
    out.Write("\n");
    out.Line("      </float_array>");
    out.Line("      <technique_common>");
    out.Format("        <accessor source=\"#%s-array\" count=\"%d\" stride=\"%d\">\n", id, int32_t(count), stride);
    out.Line(param);
    out.Line("        </accessor>");
    out.Line("      </technique_common>");
    out.Line("    </source>");
}

// Three matrices give an array count of 48 and an accessor count of 3, with stride 16.
void WriteMatrixSource(Out& out, const char* id, const std::vector<Matrix4>& matrices)
{
    const size_t n = matrices.size();
    out.Format("    <source id=\"%s\">\n", id);
    out.Format("      <float_array id=\"%s-array\" count=\"%d\">\n", id, int32_t(16 * n));
    out.Write("        ");
    for (const Matrix4& m : matrices)
        FormatMatrix(out, "%f %f %f %f %f %f %f %f %f %f %f %f %f %f %f %f ", m);
    WriteSourceTail(out, id, n, 16, "          <param name=\"TRANSFORM\" type=\"float4x4\"/>");
}

// Each corner is written as three indices, for position, normal and texture coordinate, matching
// offsets 0, 1 and 2. The number goes into the material symbol, which WriteDocument binds to a
// real material under the same name, so the two formats must stay alike. List lengths of 9, 9 and
// 7 give 7 / 3 = 2 triangles.
void WriteTriangles(Out& out, const ColladaMaterial& material, int32_t number)
{
    const std::vector<int32_t>& p = material.mPositionIndices;
    const std::vector<int32_t>& n = material.mNormalIndices;
    const std::vector<int32_t>& t = material.mTexCoordIndices;
    // Only corners present in all three lists make whole triangles.
    const size_t count = std::min({p.size(), n.size(), t.size()}) / 3;
    out.Format("      <triangles material=\"Asset_Body_%02i\" count=\"%d\">\n", number, int32_t(count));
    out.Line("        <input semantic=\"VERTEX\" source=\"#verts\" offset=\"0\"/>");
    out.Line("        <input semantic=\"NORMAL\" source=\"#normal\" offset=\"1\"/>");
    out.Line("        <input semantic=\"TEXCOORD\" source=\"#texcoord\" offset=\"2\"/>");
    // Tangents and bitangents share offset 2 with the texture coordinates, so they are looked up
    // with the same index. Their lists must therefore run parallel to the texture coordinate list.
    out.Line("        <input semantic=\"TEXTANGENT\" source=\"#tangent\" offset=\"2\"/>");
    out.Line("        <input semantic=\"TEXBINORMAL\" source=\"#bitangent\" offset=\"2\"/>");
    out.Line("        <p>");
    out.Write("          ");
    for (size_t c = 0; c < 3 * count; c += 3)
        out.Format("%d %d %d %d %d %d %d %d %d ", p[c], n[c], t[c], p[c + 1], n[c + 1], t[c + 1], p[c + 2], n[c + 2],
                   t[c + 2]);
    out.Write("\n");
    out.Line("        </p>");
    out.Line("      </triangles>");
}

// Writes the children of one parent, each followed by its own subtree. Parents {-1, 0, 0, 1} come
// out in the order 0, 1, 3, 2. A parent need not come before its children in the list, because the
// whole list is scanned at every level. A joint whose parent chain does not lead back to the
// starting value is not written. The depth affects indentation only.
void WriteJointNodes(Out& out, const cColladaExporter& e, int32_t parent, int32_t depth)
{
    const size_t count = e.mJointParents.size();
    for (size_t j = 0; j < count; ++j)
    {
        if (e.mJointParents[j] != parent)
            continue;
        // The index is appended to the name, so joints that share a name or fall back to
        // "internal" still get distinct ids. WriteSkin builds its joint names by the same rule;
        // the sid here must match them, or the skin's weights no longer find their joints.
        const char* name = j < e.mJointNames.size() && e.mJointNames[j] ? e.mJointNames[j] : "internal";
        const int32_t index = int32_t(j);
        for (int32_t k = 0; k < depth; ++k)
            out.Write("  ");
        out.Format("<node name=\"%s%d\" sid=\"%s%d\" id=\"%s%d\" type=\"JOINT\">\n", name, index, name, index, name,
                   index);
        for (int32_t k = 0; k < depth; ++k)
            out.Write("  ");
        // A joint without a stored local matrix gets a default-constructed one, so the node still
        // has its matrix element.
        const Matrix4 local = j < e.mJointLocal.size() ? e.mJointLocal[j] : Matrix4();
        FormatMatrix(out, "  <matrix>%f %f %f %f %f %f %f %f %f %f %f %f %f %f %f %f</matrix>\n", local);
        WriteJointNodes(out, e, index, depth + 1);
        for (int32_t k = 0; k < depth; ++k)
            out.Write("  ");
        out.Line("</node>");
    }
}

// Image 0 of kind "diffuse" gets the id diffuse-image-00 and, for a model named Foo, the file
// ./Foo_00_diffuse.tga. The name goes into element text as it is, so the caller must have escaped
// it. Two digits is a minimum width: image 100 is written in full. A count of 0 writes nothing.
void WriteImages(Out& out, const char* kind, int32_t count, const std::string& name)
{
    for (int32_t i = 0; i < count; ++i)
    {
        out.Format("  <image id=\"%s-image-%02i\" name=\"%s-%02i\">\n", kind, i, kind, i);
        out.Format("    <init_from>./%s_%02i_%s.tga</init_from>\n", name.c_str(), i, kind);
        out.Line("  </image>");
    }
}

// The parameters are numbered by material but the picture by image, so several materials can share
// one image: material 3 with image 1 gives diffuse-surface-03, which reads diffuse-image-01. The
// sampler then refers to the surface by its sid, and the effect refers to the sampler.
void WriteSurfaceAndSampler(Out& out, const char* kind, const char* format, int32_t material, int32_t image)
{
    out.Format("      <newparam sid=\"%s-surface-%02i\">\n", kind, material);
    out.Line("        <surface type=\"2D\">");
    out.Format("          <init_from>%s-image-%02i</init_from>\n", kind, image);
    out.Format("          <format>%s</format>\n", format);
    out.Line("        </surface>");
    out.Line("      </newparam>");
    out.Format("      <newparam sid=\"%s-sampler-%02i\">\n", kind, material);
    out.Line("        <sampler2D>");
    out.Format("          <source>%s-surface-%02i</source>\n", kind, material);
    out.Line("          <minfilter>LINEAR_MIPMAP_LINEAR</minfilter>");
    out.Line("          <magfilter>LINEAR</magfilter>");
    out.Line("        </sampler2D>");
    out.Line("      </newparam>");
}

// Fixed settings for the Maya section of the normal map, the same for every material. Each entry
// is a complete element that WriteEffect puts on a line of its own.
constexpr const char* kBumpValues[] = {
    "<wrapU>1</wrapU>",         "<wrapV>1</wrapV>",       "<mirrorU>0</mirrorU>",
    "<mirrorV>0</mirrorV>",     "<coverageU>1</coverageU>", "<coverageV>1</coverageV>",
    "<translateFrameU>0</translateFrameU>", "<translateFrameV>0</translateFrameV>",
    "<rotateFrame>0</rotateFrame>", "<stagger>0</stagger>", "<fast>0</fast>",
    "<repeatU>1</repeatU>",     "<repeatV>1</repeatV>",   "<offsetU>0</offsetU>",
    "<offsetV>0</offsetV>",     "<rotateUV>0</rotateUV>", "<noiseU>0</noiseU>",
    "<noiseV>0</noiseV>",       "<blend_mode>NONE</blend_mode>"};

// Writes one effect per material, with an id that the material's instance_effect refers to by the
// same number. A negative image index means there is no such image. Samplers are declared and used
// under the same tests, so a texture never names a sampler that was left out. The declarations
// have to come before the technique, as the schema orders them.
void WriteEffect(Out& out, const ColladaMaterial& m, int32_t i)
{
    out.Format("  <effect id=\"Asset-fx-%02i\">\n", i);
    out.Line("    <profile_COMMON>");
    if (m.mDiffuseImage >= 0)
        WriteSurfaceAndSampler(out, "diffuse", "A8R8G8B8", i, m.mDiffuseImage);
    if (m.mNormalImage >= 0)
        WriteSurfaceAndSampler(out, "normal", "A8R8G8B8", i, m.mNormalImage);
    if (m.mSpecularImage >= 0)
        WriteSurfaceAndSampler(out, "specular", "A8", i, m.mSpecularImage);
    out.Line("      <technique sid=\"common\">");
    out.Line("        <phong>");
    out.Line("          <emission><color>0 0 0 1</color></emission>");
    out.Line("          <ambient><color>0 0 0 1</color></ambient>");
    if (m.mDiffuseImage >= 0)
        out.Format("          <diffuse><texture texture=\"diffuse-sampler-%02i\" texcoord=\"TEX0\"/></diffuse>\n", i);
    else // no image to sample: the material's colour
        out.Format("          <diffuse><color>%f %f %f 1</color></diffuse>\n", F(m.mColour1[0]), F(m.mColour1[1]),
                   F(m.mColour1[2]));
    // Without a specular image the element is left out altogether; unlike diffuse, there is no
    // colour to fall back on here.
    if (m.mSpecularImage >= 0)
        out.Format("          <specular><texture texture=\"specular-sampler-%02i\" texcoord=\"TEX0\"/></specular>\n", i);
    // One decimal is kept: 12.34 is written as 12.3.
    out.Format("          <shininess><float>%0.1f</float></shininess>\n", F(m.mShininess));
    out.Line("          <reflective><color>0 0 0 1</color></reflective>");
    out.Line("          <reflectivity><float>0</float></reflectivity>");
    out.Line("          <transparent><color>0 0 0 1</color></transparent>");
    out.Line("          <transparency><float>1</float></transparency>");
    out.Line("          <index_of_refraction><float>0</float></index_of_refraction>");
    out.Line("        </phong>");
    // The common phong model has no slot for a normal map, so it goes into an extra block under
    // tool-specific profiles. A reader that does not know these profiles can skip the block and
    // still use the rest of the effect.
    if (m.mNormalImage >= 0)
    {
        out.Line("        <extra>");
        out.Line("          <technique profile=\"FCOLLADA\">");
        out.Line("            <bump>");
        out.Format("              <texture texture=\"normal-sampler-%02i\" texcoord=\"TEX0\">\n", i);
        out.Line("                <extra>");
        out.Line("                  <technique profile=\"MAYA\">");
        for (const char* value : kBumpValues)
        {
            out.Write("                    ");
            out.Line(value);
        }
        out.Line("                  </technique>");
        out.Line("                  <technique profile=\"MAX3D\">");
        out.Line("                    <amount>0.1</amount>");
        out.Line("                    <bumpInterp>1</bumpInterp>");
        out.Line("                  </technique>");
        out.Line("                </extra>");
        out.Line("              </texture>");
        out.Line("            </bump>");
        out.Line("          </technique>");
        out.Line("        </extra>");
    }
    out.Line("      </technique>");
    out.Line("    </profile_COMMON>");
    out.Line("  </effect>");
}

void WriteSkin(Out& out, const cColladaExporter& e)
{
    // The inverse bind matrices decide the number of joints, for both the name list and the matrix
    // list, so the two stay equally long. Missing names are filled in below.
    const size_t joints = e.mInverseBind.size();
    out.Format("    <source id=\"%s\">\n", "jointnames");
    out.Format("      <Name_array id=\"%s-array\" count=\"%d\">\n", "jointnames", int32_t(joints));
    out.Write("        ");
    for (size_t k = 0; k < joints; ++k)
    {
        const char* name = k < e.mJointNames.size() && e.mJointNames[k] ? e.mJointNames[k] : "internal";
        out.Format("%s%d ", name, int32_t(k));
    }
    out.Write("\n");
    out.Line("      </Name_array>");
    out.Line("      <technique_common>");
    out.Format("        <accessor source=\"#%s-array\" count=\"%d\" stride=\"1\">\n", "jointnames", int32_t(joints));
    out.Line("          <param name=\"JOINT\" type=\"Name\"/>");
    out.Line("        </accessor>");
    out.Line("      </technique_common>");
    out.Line("    </source>");
    WriteMatrixSource(out, "invbindpose", e.mInverseBind);
    // The weights are passed as one flat run of floats, four per vertex, unused slots included.
    // That is why the indices below can be computed as 4 * r plus the slot. With no influences the
    // pointer is null and the count is 0, so nothing is read through it.
    WriteWeightSource(out, "weights", e.mInfluenceWeights.empty() ? nullptr : e.mInfluenceWeights[0].data(),
                      4 * e.mInfluenceWeights.size());
    out.Line("      <joints>");
    out.Line("        <input semantic=\"JOINT\" source=\"#jointnames\"/>");
    out.Line("        <input semantic=\"INV_BIND_MATRIX\" source=\"#invbindpose\"/>");
    out.Line("      </joints>");
    // This count comes from the positions, while the two lists below run over mInfluenceJoints.
    // The document is consistent only when both hold one entry per vertex.
    out.Format("      <vertex_weights count=\"%d\">\n", int32_t(e.mPositions.size()));
    out.Line("        <input semantic=\"JOINT\" source=\"#jointnames\" offset=\"0\"/>");
    out.Line("        <input semantic=\"WEIGHT\" source=\"#weights\" offset=\"1\"/>");
    out.Line("        <vcount>");
    out.Write("          ");
    static constexpr std::string_view kCounts[5] = {"0 ", "1 ", "2 ", "3 ", "4 "};
    for (const std::array<int16_t, 4>& j : e.mInfluenceJoints)
    {
        // Joints must fill the four slots from the front, since the first -1 ends the count: {5,
        // 7, -1, -1} counts as 2, and a joint placed after a -1 is ignored. The pair list below
        // stops at the same place, so counts and pairs agree.
        int filled = 0;
        while (filled < 4 && j[size_t(filled)] != -1)
            ++filled;
        out.Write(kCounts[filled]);
    }
    out.Write("\n");
    out.Line("        </vcount>");
    out.Line("        <v>");
    out.Write("          ");
    for (size_t r = 0; r < e.mInfluenceJoints.size(); ++r)
    {
        const std::array<int16_t, 4>& j = e.mInfluenceJoints[r];
        // The position of this vertex's first weight in the flat weight source. Vertex 2 starts at
        // 8, so joints {5, 7, -1, -1} are written as 5 8 7 9, each joint followed by the index of
        // its weight.
        const int32_t w = int32_t(4 * r);
        // A vertex with no joints has a count of 0 above, so it must add no numbers here; a lone
        // space only separates.
        if (j[0] == -1)
            out.Write(" ");
        else if (j[1] == -1)
            out.Format("%d %d ", j[0], w);
        else if (j[2] == -1)
            out.Format("%d %d %d %d ", j[0], w, j[1], w + 1);
        else if (j[3] == -1)
            out.Format("%d %d %d %d %d %d ", j[0], w, j[1], w + 1, j[2], w + 2);
        else
            out.Format("%d %d %d %d %d %d %d %d ", j[0], w, j[1], w + 1, j[2], w + 2, j[3], w + 3);
    }
    out.Write("\n");
    out.Line("        </v>");
    out.Line("      </vertex_weights>");
}

} // namespace

// Has external linkage, unlike the helpers above, so it can be called from other source files. The
// accessor has stride 1, which makes its count equal to the float count. A null pointer is fine
// when n is 0.
void WriteWeightSource(cColladaTextOut& out, const char* id, const float* values, size_t n)
{
    out.Format("    <source id=\"%s\">\n", id);
    out.Format("      <float_array id=\"%s-array\" count=\"%d\">\n", id, int32_t(n));
    out.Write("        ");
    size_t i = 0;
    // Formats four values per call and leaves the rest to the second loop: six values make one
    // group of four and two single ones. Fewer than four go straight to the second loop.
    for (; i + 4 <= n; i += 4)
        out.Format("%f %f %f %f ", F(values[i]), F(values[i + 1]), F(values[i + 2]), F(values[i + 3]));
    for (; i < n; ++i)
        out.Format("%f ", F(values[i]));
    WriteSourceTail(out, id, n, 1, "          <param name=\"WEIGHT\" type=\"float\"/>");
}

// Writes the sections so that they tie together by id: materials point to effects, the controller
// to the mesh, and the scene node to the controller and the joint root. These ids are literal text
// repeated in several writers, so renaming one means changing each place that refers to it.
bool cColladaExporter::WriteDocument(Zo::IO::IStream* stream) const
{
    Out out(stream);
    // A copy, as the method is const and must leave mTimeStamp as it is. Zero seconds stands for
    // "not set" and is replaced by the current time; a stamp set beforehand is written unchanged,
    // which keeps repeated exports identical in this respect.
    DateTime when = mTimeStamp;
    if (when.GetSeconds() == 0)
        when.SetToNow(DateTime::kTimeKindUTC);
    // ISO 8601 form with leading zeros, such as 2001-02-03T04:05:06Z. The Z marks UTC, so a stamp
    // set beforehand must be in UTC too. Creation and modification share this one text.
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02dT%02d:%02d:%02dZ", int(when.GetField(DateTime::kFieldYear)),
                  int(when.GetField(DateTime::kFieldMonth)), int(when.GetField(DateTime::kFieldDayOfMonth)),
                  int(when.GetField(DateTime::kFieldHour)), int(when.GetField(DateTime::kFieldMinute)),
                  int(when.GetField(DateTime::kFieldSecond)));

    out.Line("<?xml version=\"1.0\" encoding=\"utf-8\"?>");
    out.Line("<COLLADA xmlns=\"http://www.collada.org/2005/11/COLLADASchema\" version=\"1.4.1\">");
    out.Line("");
    out.Line("<asset>");
    out.Format("  <created>%s</created>\n", stamp);
    out.Format("  <modified>%s</modified>\n", stamp);
    out.Line("  <up_axis>Z_UP</up_axis>");
    out.Line("</asset>");
    out.Line("");

    // A library holds at least one entry: empty ones are left out.
    if (mDiffuseCount > 0 || mNormalCount > 0 || mSpecularCount > 0)
    {
        // Escaped once here and reused for the three kinds of image.
        const std::string name = EscapedName(mName);
        out.Line("<library_images>");
        WriteImages(out, "diffuse", mDiffuseCount, name);
        WriteImages(out, "normal", mNormalCount, name);
        WriteImages(out, "specular", mSpecularCount, name);
        out.Line("</library_images>");
        out.Line("");
    }
    // Material i refers to effect i, and both libraries are written from the same list, so no
    // reference is left without a target.
    if (!mMaterials.empty())
    {
        out.Line("<library_materials>");
        for (size_t i = 0; i < mMaterials.size(); ++i)
        {
            out.Format("  <material id=\"Asset_Material_%02i\">\n", int32_t(i));
            out.Format("    <instance_effect url=\"#Asset-fx-%02i\"/>\n", int32_t(i));
            out.Line("  </material>");
        }
        out.Line("</library_materials>");
        out.Line("");
        out.Line("<library_effects>");
        for (size_t i = 0; i < mMaterials.size(); ++i)
            WriteEffect(out, mMaterials[i], int32_t(i));
        out.Line("</library_effects>");
        out.Line("");
    }

    out.Line("<library_geometries>");
    out.Line("  <geometry id=\"mesh\" name=\"mesh\">");
    out.Line("    <mesh>");
    // The source ids given here are the ones the vertices element and WriteTriangles refer to with
    // a leading #.
    WriteFloat3Source(out, "position", mPositions);
    WriteFloat3Source(out, "normal", mNormals);
    WriteFloat2Source(out, "texcoord", mTexCoords);
    WriteFloat3Source(out, "tangent", mTangents);
    WriteFloat3Source(out, "bitangent", mBitangents);
    // Only positions belong to the vertices element. Normals and texture coordinates are inputs of
    // the triangles, which lets them have indices of their own.
    out.Line("      <vertices id=\"verts\">");
    out.Line("        <input semantic=\"POSITION\" source=\"#position\"/>");
    out.Line("      </vertices>");
    for (size_t i = 0; i < mMaterials.size(); ++i)
        WriteTriangles(out, mMaterials[i], int32_t(i));
    out.Line("    </mesh>");
    out.Line("  </geometry>");
    out.Line("</library_geometries>");
    out.Line("");
    out.Line("<library_controllers>");
    out.Line("  <controller id=\"skin\" name=\"skin\">");
    out.Line("    <skin source=\"#mesh\">");
    WriteSkin(out, *this);
    out.Line("    </skin>");
    out.Line("  </controller>");
    out.Line("</library_controllers>");
    out.Line("");
    out.Line("<library_visual_scenes>");
    out.Line("  <visual_scene id=\"scene\">");
    // One enclosing node holds all the root joints, so the single skeleton reference below reaches
    // the whole tree even when several joints have parent -1.
    out.Line("    <node id=\"sroot\" type=\"JOINT\">");
    // Depth 3 means six spaces, two per level, which places the root joints one level inside the
    // enclosing node.
    WriteJointNodes(out, *this, -1, 3);
    out.Line("    </node>");
    out.Line("    <node>");
    out.Line("      <instance_controller url=\"#skin\">");
    out.Line("        <skeleton>#sroot</skeleton>");
    // A technique binds at least one material: without materials there is nothing to bind.
    if (!mMaterials.empty())
    {
        out.Line("        <bind_material>");
        out.Line("          <technique_common>");
        for (size_t i = 0; i < mMaterials.size(); ++i)
        {
            // The symbol is the name the triangles carry, and the target is the entry in the
            // material library; this line is the only link between them.
            out.Format("            <instance_material symbol=\"Asset_Body_%02i\" target=\"#Asset_Material_%02i\">\n",
                       int32_t(i), int32_t(i));
            // TEX0 is the texture coordinate name used by the textures in WriteEffect. This binds
            // it to the TEXCOORD input of the triangles.
            out.Line("              <bind_vertex_input semantic=\"TEX0\" input_semantic=\"TEXCOORD\" input_set=\"0\"/>");
            out.Line("            </instance_material>");
        }
        out.Line("          </technique_common>");
        out.Line("        </bind_material>");
    }
    out.Line("      </instance_controller>");
    out.Line("    </node>");
    out.Line("  </visual_scene>");
    out.Line("</library_visual_scenes>");
    out.Line("");
    out.Line("<scene>");
    out.Line("  <instance_visual_scene url=\"#scene\"/>");
    out.Line("</scene>");
    out.Line("");
    out.Line("</COLLADA>");
    out.Flush();
    return true;
}

} // namespace BakeExport
