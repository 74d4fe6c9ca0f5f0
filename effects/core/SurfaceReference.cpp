/*
 * Reads and writes a surface reference field by field in one fixed order, so a change to either
 * function needs the same change in the other, or later fields shift.
 */
#include "effects/core/SurfaceReference.h"

namespace Plexa
{

void ReadSurfaceReference(cStreamReader& in, SurfaceReference& reference)
{
    reference.mFlags = in.U32() & SurfaceReference::kFlagsKept;
    reference.mSurfaceKey = in.U64();
    reference.mBounce = in.Float();
    reference.mTangentialRetention = in.Float();
    reference.mRadius = in.Float();
    reference.mKillProbability = in.Float();
    reference.mValue = in.Float();
    reference.mCollisionEffect = in.I32();
    reference.mDeathEffect = in.I32();
    const uint32_t count = in.U32();
    // A count whose 12-byte points do not fit the stream is refused before the resize, so it
    // allocates nothing; the scalar fields above have already been replaced.
    if (!in.Fits(count, 12))
        return; // the points stay as they were
    reference.mPoints.resize(count);
    for (Float3& point : reference.mPoints)
        in.Raw(point.data(), 3);
}

void WriteSurfaceReference(cStreamWriter& out, const SurfaceReference& reference)
{
    out.U32(reference.mFlags & SurfaceReference::kFlagsKept);
    out.U64(reference.mSurfaceKey);
    out.Float(reference.mBounce);
    out.Float(reference.mTangentialRetention);
    out.Float(reference.mRadius);
    out.Float(reference.mKillProbability);
    out.Float(reference.mValue);
    out.I32(reference.mCollisionEffect);
    out.I32(reference.mDeathEffect);
    out.U32(uint32_t(reference.mPoints.size()));
    for (const Float3& point : reference.mPoints)
        out.Raw(point.data(), 3);
}

} // namespace Plexa
