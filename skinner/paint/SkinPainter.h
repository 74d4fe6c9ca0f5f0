#pragma once
// cSkinPainter: the drawing half of the paint system. It holds the four paint targets
// (0 diffuse, 1 specular-bump, 2 scratch, 3 masks), the building and drawing stamp meshes,
// the dynamic vertex buffer through which stamp triangles reach the device, the table of
// brush textures by texture-set id and the creature's material constants.
//
// AddStamp runs on the paint system's particle job while the main thread may read or clear
// the brush table: the table has a lock of its own. Everything else is main-thread work.

#include "skinner/paint/PaintBrush.h"
#include "skinner/paint/PaintStampMesh.h"
#include "skinner/paint/PaintTarget.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace tz::graphics {
struct VertexBuffer;
struct VertexDeclaration;
}

namespace Skinner {

class IPaintContext;

struct PainterSettings
{
    float mGloss = 0.5f;
    float mPhong = 1.0f;
    float mSpecularExponent = 20.0f;
    float mPartBumpScale = 1.0f;
    float mPartSpecScale = 1.0f;
};

enum ePaintTarget : int32_t
{
    kTargetDiffuse = 0,
    kTargetSpecBump = 1,
    kTargetScratch = 2,
    kTargetMasks = 3,
};

inline constexpr uint32_t kPainterBufferVertices = 36001;

class cSkinPainter
{
public:
    // context: where AddStamp finds the skin mesh (may be null).
    explicit cSkinPainter(IPaintContext* context = nullptr);
    ~cSkinPainter();
    cSkinPainter(const cSkinPainter&) = delete;
    cSkinPainter& operator=(const cSkinPainter&) = delete;

    int32_t AddRef() { return ++mRefCount; }
    int32_t Release();

    // Four size x size targets; the settings go back to their defaults.
    void CreateTargets(int32_t size);
    void DestroyTargets();
    // Gives back every brush texture use and empties the table.
    void ClearBrushTextures();

    // One stamp of the brush at p (normal n, tangents tu, tv) on the triangle (-1: the skin
    // triangle closest to p). No stamp without a triangle.
    void AddStamp(const PaintBrush& brush, const float p[3], const float n[3], const float tu[3], const float tv[3],
                  int32_t triangle);

    // The textures of a set, made on first sight; for tests and the wait list.
    PaintBrushTextures GetBrushTextures(uint32_t textureSet);
    std::vector<cTexture*> CollectBrushTextures();
    size_t GetBrushEntryCount();

    cPaintTarget* GetTarget(int32_t index) const { return index >= 0 && index < 4 ? mTargets[index].get() : nullptr; }
    int32_t GetPaintSize() const { return mPaintSize; }
    cPaintStampMesh& GetBuildingMesh() { return *mBuilding; }
    cPaintStampMesh& GetDrawingMesh() { return *mDrawing; }
    PainterSettings& GetSettings() { return mSettings; }
    tz::graphics::VertexDeclaration* GetDeclaration() const { return mDeclaration; }
    tz::graphics::VertexBuffer* GetVertexBuffer() const { return mHasBuffer ? mBuffer.get() : nullptr; }

private:
    PaintBrushTextures& EntryLocked(uint32_t textureSet);

    std::atomic<int32_t> mRefCount{0};
    IPaintContext* mContext;
    std::unique_ptr<cPaintStampMesh> mBuilding, mDrawing;
    std::unique_ptr<cPaintTarget> mTargets[4];
    int32_t mPaintSize = 0;
    PainterSettings mSettings;
    tz::graphics::VertexDeclaration* mDeclaration = nullptr;
    std::unique_ptr<tz::graphics::VertexBuffer> mBuffer;
    bool mHasBuffer = false;
    std::mutex mBrushLock;
    std::unordered_map<uint32_t, PaintBrushTextures> mBrushes;
};

} // namespace Skinner
