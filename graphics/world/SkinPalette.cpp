/*
 * Converts a pose into skinning matrices by walking the bones in depth-first order, with a stack
 * that holds the parents still needed. The three kernels share Walk and differ in the lambda that
 * builds a bone's local matrix; Walk then applies the parent, the callback, the bind matrix and
 * the optional mesh matrix. Callers fill the shared context through the setters and then call
 * ComputeSkinPalette, which picks the kernel and resets the context. Root, callback and offsets
 * must therefore be set again before the next evaluation.
 */
#include "graphics/world/SkinPalette.h"

#include "graphics/core/maths/Transform.h"
#include "graphics/world/PoseMaths.h"
#include "platform/src/animation/ParentStack.h"

#include <cstring>

namespace {

void EmptySkinBoneCallback(uint32_t, Matrix4*, float*, uint32_t) {}

SkinPaletteContext gContext;

// Runs the rest-state initialisation before anything can evaluate.
const bool gContextReady = (InitSkinPaletteContext(), true);

// A parent as the kernels carry it: its matrix and the inverse of its scale.
struct Parent
{
    Matrix4 m;
    // Starts at 1, so bones directly under the root are not compensated for any scale in the root
    // matrix.
    float u[4] = {1, 1, 1, 1};
};

// Whether the hierarchy words of count bones keep the push stack within its depth and
// never pop it empty. Checked before anything is written, so a bad skeleton leaves the
// palette as it was.
bool HierarchyFits(const uint32_t* hierarchy, uint32_t count)
{
    uint32_t depth = 0;
    for (uint32_t i = 0; i < count; ++i) {
        // Code 1 pops and code 2 pushes; 0 and 3 leave the depth alone. The codes 2, 1, 1 give
        // depths 1 and 0, and the third fails because the stack is empty.
        const uint32_t code = hierarchy[i] & 3;
        if (code == 1) {
            if (depth == 0)
                return false;
            --depth;
        } else if (code == 2) {
            if (depth >= kSkinPaletteStackDepth)
                return false;
            ++depth;
        }
    }
    return true;
}

// Applied to a row of a matrix, this multiplies column c by f[c]; callers repeat it for the rows
// they want scaled.
void ScaleColumns(float* row, const float* f)
{
    row[0] *= f[0];
    row[1] *= f[1];
    row[2] *= f[2];
    row[3] *= f[3];
}

// Rows 0-2 of L: row k of R(q) times s[k].
void ScaledRotation(Matrix4& l, const float q[4], const float s[3])
{
    float rows[12];
    QuaternionToRotationRows(rows, q);
    for (int k = 0; k < 3; ++k)
        for (int c = 0; c < 4; ++c)
            l[4 * k + c] = rows[4 * k + c] * s[k];
}

void SetTranslationRow(Matrix4& l, const float t[3])
{
    l[12] = t[0];
    l[13] = t[1];
    l[14] = t[2];
    l[15] = 1;
}

// The shared walk of the kernels. local(i, u, L, s) builds bone i's local matrix under a
// parent of inverse scale u and gives its scale (scaled walks only).
template <bool kScaled, typename Local>
int Walk(const Matrix4* bind, const SkeletonData& skeleton, const PoseBuffer& pose, float* output,
         const SkinPaletteContext& context, const Matrix4* mesh, Local&& local)
{
    // An empty pose succeeds before any pointer is checked, so it may come with null records and
    // leaves the output untouched.
    if (pose.count == 0)
        return 1;
    if (!bind || !output || !pose.entries || !skeleton.hierarchy || skeleton.count < pose.count ||
        !HierarchyFits(skeleton.hierarchy, pose.count))
        return 0;
    tz::anim::tParentStack<Parent, kSkinPaletteStackDepth> stack;
    Parent parent;
    parent.m = context.root;
    // The kernels can be called with a context of the caller's own, whose callback may be null.
    const SkinBoneCallback callback = context.callback ? context.callback : EmptySkinBoneCallback;
    for (uint32_t i = 0; i < pose.count; ++i) {
        Matrix4 l;
        float s[3] = {1, 1, 1};
        local(i, parent.u, l, s);
        Parent bone;
        // Translations sit in row 3, so the local matrix is the left operand and the parent the
        // right one.
        AffineMultiply(bone.m, l, parent.m);
        const uint32_t id = skeleton.ids ? skeleton.ids[i] : i;
        // The filter is compared with the skeleton's id for the bone, which can differ from its
        // index i; without an id table the two are the same.
        if (context.callbackBone == -1 || static_cast<uint32_t>(context.callbackBone) == id)
            callback(id, &bone.m, kScaled ? s : nullptr, context.callbackUser);
        Matrix4 skin;
        AffineMultiply(skin, bind[i], bone.m);
        // The mesh matrix is the left operand, so it acts on a vertex before the bind matrix. The
        // output is also an input here, which AffineMultiply has to allow.
        if (mesh)
            AffineMultiply(skin, *mesh, skin);
        // Stores the transpose without the fourth column. Bone 2 starts at float 24, and its
        // floats 3, 7 and 11 are the translation from skin[12], skin[13] and skin[14].
        float* entry = output + 12 * static_cast<size_t>(i);
        for (int k = 0; k < 3; ++k)
            for (int r = 0; r < 4; ++r)
                entry[4 * k + r] = skin[4 * r + k];
        // Taken after the callback so that children see the scale it left; a scale of 2 hands them
        // 0.5.
        if constexpr (kScaled)
            for (int k = 0; k < 3; ++k)
                bone.u[k] = 1.0f / s[k];
        // Sets the parent for the next bone from this bone's hierarchy word, so it must come after
        // bone.m and bone.u are final.
        stack.Step(skeleton.hierarchy[i], bone, &parent);
    }
    return 1;
}

} // namespace

SkinPaletteContext& GetSkinPaletteContext() { return gContext; }

void InitSkinPaletteContext()
{
    gContext.root = Matrix4{};
    gContext.mesh = Matrix4{};
    gContext.offsets = nullptr;
    gContext.offsetsValue = 0;
    gContext.callback = EmptySkinBoneCallback;
    gContext.callbackUser = 0;
    gContext.callbackBone = 0;
    gContext.meshValid = 0;
}

void SetSkinRootTransform(const Transform& transform) { transform.ToMatrix4(gContext.root); }

void SetSkinMeshTransform(const Transform& transform)
{
    transform.ToMatrix4(gContext.mesh);
    gContext.meshValid = 1;
}

void SetSkinBoneCallback(SkinBoneCallback callback, uint32_t user, int32_t filter)
{
    gContext.callback = callback ? callback : EmptySkinBoneCallback;
    gContext.callbackUser = user;
    gContext.callbackBone = filter;
}

// Keeps the table pointer and not the records, so they must stay alive until the evaluation has
// run.
void SetSkinBoneOffsets(const BoneOffsetHolder* holder)
{
    gContext.offsets = holder ? holder->table : nullptr;
    gContext.offsetsValue = holder ? holder->value : 0;
}

int BuildSkinPalette(const Matrix4* bind, const SkeletonData& skeleton, const PoseBuffer& pose, float* output,
                     const SkinPaletteContext& context, const Matrix4* mesh)
{
    return Walk<false>(bind, skeleton, pose, output, context, mesh,
                       [&](uint32_t i, const float*, Matrix4& l, float*) {
                           // A pose entry starts with the quaternion in floats 0 to 3, w last, and
                           // the translation in floats 4 to 6. Any scale after them is ignored
                           // here.
                           const float* e = pose.Entry(i);
                           const float one[3] = {1, 1, 1};
                           ScaledRotation(l, e, one);
                           SetTranslationRow(l, e + 4);
                       });
}

int BuildSkinPaletteScaled(const Matrix4* bind, const SkeletonData& skeleton, const PoseBuffer& pose,
                           float* output, const SkinPaletteContext& context, const Matrix4* mesh)
{
    return Walk<true>(bind, skeleton, pose, output, context, mesh,
                      [&](uint32_t i, const float* u, Matrix4& l, float* s) {
                          const float* e = pose.Entry(i);
                          // Twelve bytes are the three scale floats 7 to 9 of the entry.
                          std::memcpy(s, e + 7, 12);
                          ScaledRotation(l, e, s);
                          // Cancels the parent's scale in the child's axes but not in its
                          // translation. With a parent scale of 2, a child scale of 3 and no
                          // rotation, the local axis is 3 * 0.5 = 1.5 and the world axis 3, while
                          // a local offset of 5 becomes 10.
                          for (int k = 0; k < 3; ++k)
                              ScaleColumns(&l[4 * k], u);
                          SetTranslationRow(l, e + 4);
                      });
}

int BuildSkinPaletteWithOffsets(const Matrix4* bind, const SkeletonData& skeleton, const PoseBuffer& pose,
                                float* output, const SkinPaletteContext& context, const Matrix4* mesh,
                                const BoneOffsetRecord* offsets, uint32_t /*offsetsValue*/)
{
    if (!offsets)
        return 0;
    // Only entries of 48 bytes are read for a scale; for others the record's scale factors are
    // used alone.
    const bool scaled = pose.stride == 48;
    return Walk<true>(bind, skeleton, pose, output, context, mesh,
                      [&](uint32_t i, const float* u, Matrix4& l, float* s) {
                          const float* e = pose.Entry(i);
                          const BoneOffsetRecord& o = offsets[i];
                          // q' = q_pose (x) rotationOffset.
                          const float* p = e;
                          const float* r = o.rotationOffset;
                          // The vector part comes first and w last. The default offset (0, 0, 0,
                          // 1) leaves the pose rotation unchanged.
                          const float q[4] = {p[3] * r[0] + r[3] * p[0] + (p[1] * r[2] - p[2] * r[1]),
                                              p[3] * r[1] + r[3] * p[1] + (p[2] * r[0] - p[0] * r[2]),
                                              p[3] * r[2] + r[3] * p[2] + (p[0] * r[1] - p[1] * r[0]),
                                              p[3] * r[3] - (p[0] * r[0] + p[1] * r[1] + p[2] * r[2])};
                          float t[3];
                          for (int k = 0; k < 3; ++k) {
                              t[k] = e[4 + k] + o.translationOffset[k];
                              s[k] = (scaled ? e[7 + k] : 1.0f) * o.scaleFactors[k];
                          }
                          ScaledRotation(l, q, s);
                          if (o.mode == 0) {
                              for (int k = 0; k < 3; ++k)
                                  ScaleColumns(&l[4 * k], u);
                              // The factors apply to the sum: a pose translation of 2 with an
                              // offset of 1 and a factor of 2 gives 6.
                              const float moved[3] = {t[0] * o.translationFactors[0], t[1] * o.translationFactors[1],
                                                      t[2] * o.translationFactors[2]};
                              SetTranslationRow(l, moved);
                              return;
                          }
                          const float axis[4] = {o.axisFactors[0], o.axisFactors[1], o.axisFactors[2], 1};
                          for (int k = 0; k < 3; ++k)
                              ScaleColumns(&l[4 * k], axis);
                          SetTranslationRow(l, t);
                          AffineMultiply(l, l, o.offsetMatrix);
                          // Unlike mode 0, this covers row 3 as well, so the parent's scale is
                          // cancelled in the translation too. It has to follow the offset matrix,
                          // whose result is what gets compensated.
                          for (int k = 0; k < 4; ++k)
                              ScaleColumns(&l[4 * k], u);
                          // Added after the compensation, so the parent's scale still applies to
                          // it: under a parent scale of 2, a post translation of 1 moves the bone
                          // by 2.
                          for (int k = 0; k < 3; ++k)
                              l[12 + k] += o.postTranslation[k];
                      });
}

int ComputeSkinPalette(float* output, const SkinPaletteSource& source)
{
    (void)gContextReady;
    if (!output && source.output)
        output = *source.output;
    int result = 0;
    if (source.pose && source.skeleton) {
        const Matrix4* mesh = gContext.meshValid == 1 ? &gContext.mesh : nullptr;
        // Offsets take precedence over the stride test, since that kernel handles both kinds of
        // pose itself.
        if (gContext.offsets)
            result = BuildSkinPaletteWithOffsets(source.bind, *source.skeleton, *source.pose, output, gContext, mesh,
                                                 gContext.offsets, gContext.offsetsValue);
        else if (source.pose->stride == 48)
            result = BuildSkinPaletteScaled(source.bind, *source.skeleton, *source.pose, output, gContext, mesh);
        else
            result = BuildSkinPalette(source.bind, *source.skeleton, *source.pose, output, gContext, mesh);
    }
    // The reset would make the mesh matrix identity, so its contents are carried across. meshValid
    // stays 0, so the kept matrix is not applied until SetSkinMeshTransform is called again. This
    // also runs when the evaluation failed.
    const Matrix4 mesh = gContext.mesh;
    InitSkinPaletteContext();
    gContext.mesh = mesh;
    return result;
}
