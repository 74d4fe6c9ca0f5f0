/*
 * Finds the closest hit of a line segment on a model's collision tree. One query record serves the
 * whole program, so the lock is held from fetching it until the last result is read. Each pass
 * collects a few hits, keeps the nearest and limits the next pass to what lies before it.
 */
#include "graphics/renderers/resources/GameModelRayQuery.h"

#include "graphics/renderers/resources/GameModelAsset.h"

#include "graphics/core/maths/Transform.h"
#include "platform/src/collision/CollisionMatrix.h"
#include "platform/src/collision/KDTreeMesh.h"
#include "platform/src/collision/Volume.h"
#include "platform/src/collision/VolumeLineQuery.h"

#include <cfloat>
#include <memory>
#include <mutex>

namespace GameModelReader {

namespace {

namespace c = tz::collision;

constexpr uint32_t kResultsPerBlock = 4;

// The one query record of the program, made on first use; the mutex keeps it to one caller.
std::mutex gQueryLock;

// The caller must hold gQueryLock, as the statics are shared. A failed set-up leaves query null,
// so the next call tries again.
c::VolumeLineQuery* Query()
{
    static std::unique_ptr<uint8_t[]> memory;
    static c::VolumeLineQuery* query = nullptr;
    if (!query) {
        tz::core::MemoryRequirement r;
        if (!c::VolumeLineQuery::GetResourceDescriptor(kResultsPerBlock, kResultsPerBlock, &r))
            return nullptr;
        // The 16 spare bytes leave room to round the start up by as much as 15: 0x1008 becomes
        // 0x1010.
        memory.reset(new uint8_t[r.kinds[0].size + 16]);
        void* aligned =
            reinterpret_cast<void*>((reinterpret_cast<uintptr_t>(memory.get()) + 15) & ~uintptr_t(15));
        query = c::VolumeLineQuery::Create(aligned, kResultsPerBlock, kResultsPerBlock);
    }
    return query;
}

} // namespace

bool RayQueryGameModel(const cGameModelAsset& asset, const Transform& transform, const float start[3],
                       const float end[3], float* distance, uint32_t* hitId)
{
    c::KDTreeMesh* tree = asset.mCollision;
    if (!tree)
        return false;
    std::lock_guard<std::mutex> lock(gQueryLock);
    c::VolumeLineQuery* query = Query();
    if (!query)
        return false;
    float s[3] = {start[0], start[1], start[2]};
    float e[3] = {end[0], end[1], end[2]};
    // At scale 1 the tree is placed by a matrix and the segment stays as given; at another scale
    // the segment is taken into model space instead and the matrix stays identity.
    const bool placed = transform.mScale == 1.0f;
    c::Matrix4 matrix = c::Matrix4::Identity();
    if (placed) {
        // Rotation and offset only: the scale is 1.
        Matrix4 m;
        matrix = ToCollisionMatrix4(transform.ToMatrix4(m));
    } else {
        transform.InverseTransformPoint(s);
        transform.InverseTransformPoint(e);
    }
    query->Reset(nullptr, nullptr, 0, c::V4(s[0], s[1], s[2], 1), c::V4(e[0], e[1], e[2], 1));
    query->resultLimit = kResultsPerBlock;
    query->maxParam = FLT_MAX;
    float best = FLT_MAX;
    uint32_t bestId = 0;
    bool found = false;
    while (true) {
        const int complete = tree->Type()->LineQuery(tree, query, &matrix);
        // A negative result ends the search, but a hit from an earlier pass is still returned.
        if (complete < 0)
            break;
        bool hit = false;
        for (uint32_t i = 0; i < query->numResults; ++i) {
            const c::LineIntersection& result = query->results[i];
            // On equal t the first hit stays. Hits at 0.8, 0.5 and 0.6 leave best at 0.5, which
            // then becomes maxParam.
            if (result.t >= best)
                continue;
            best = result.t;
            bestId = result.primitive ? result.primitive->surfaceId : 0;
            found = hit = true;
        }
        // Without outputs to fill, the first pass settles the answer. Otherwise another pass runs
        // only after a nearer hit in an incomplete search, so best falls each time.
        if ((!distance && !hitId) || !hit || complete)
            break;
        query->numResults = 0;
        query->numVolumes = 0;
        query->maxParam = best;
    }
    if (!found)
        return false;
    // Receives the line parameter t unconverted; after a miss neither output is written.
    if (distance)
        *distance = best;
    if (hitId)
        *hitId = bestId;
    return true;
}

} // namespace GameModelReader
