#pragma once
// A recording device for the UI quad renderer: it keeps its own 4096-vertex buffer, the scissor
// state, the constant block of every flush and, for every draw, the drawn vertices with the
// constant block in force and the UI layer being drawn. Loads can fail on request.

#include "ui/windows/render/UIQuadRenderer.h"
#include "ui/windows/render/UIRenderDevice.h"
#include "ui/windows/render/UIShaderConstants.h"

#include <cstring>
#include <vector>

namespace OV::UI::Testing {

class cRecordingUIDevice final : public IUIRenderDevice
{
public:
    struct Draw
    {
        uint32_t mKind;      // 0 lines, 1 triangles, 2 indexed quads
        uint32_t mFirst;
        uint32_t mPrimitives;
        std::vector<UIVertex> mVertices;
        UIConstantBlock mConstants;
        UIFlushState mState;
        int32_t mLayer;
    };

    bool CreateResources() override { return mCreateSucceeds; }
    void ReleaseResources() override { ++mReleases; }
    bool BeginViewer() override { return true; }
    void EndViewer() override {}
    bool BindStream() override { return mBindSucceeds; }
    void GetScissor(bool& enabled, int32_t rect[4]) override
    {
        enabled = mScissorEnabled;
        std::memcpy(rect, mScissorRect, sizeof mScissorRect);
    }
    void SetScissorEnabled(bool enabled) override { mScissorEnabled = enabled; }
    void SetScissorRect(const int32_t rect[4]) override { std::memcpy(mScissorRect, rect, sizeof mScissorRect); }
    void ApplyState(const UIFlushState& state) override
    {
        mState = state;
        std::memset(&mConstants, 0, sizeof mConstants);
        if (state.mConstants)
            mConstants = *state.mConstants;
        ++mFlushes;
    }
    UIVertex* Lock(uint32_t first, uint32_t count, bool discard) override
    {
        mLocks.push_back({first, count, discard});
        return first + count <= kUIVertexCapacity ? mBuffer + first : nullptr;
    }
    void Unlock() override {}
    bool DrawPrimitive(uint32_t kind, uint32_t first, uint32_t primitives) override
    {
        Record(kind, first, primitives, kind == 0 ? primitives * 2 : primitives * 3);
        return true;
    }
    bool DrawIndexed(uint32_t baseVertex, uint32_t vertexCount, uint32_t, uint32_t primitives) override
    {
        Record(2, baseVertex, primitives, vertexCount);
        return true;
    }

    // The constant set a drawn vertex refers to.
    static const UIConstantSet& SetOf(const Draw& draw, const UIVertex& vertex)
    {
        return draw.mConstants.mSets[((vertex.mCommand >> 8) & 0xFF) / kRegistersPerSet];
    }

    struct LockCall
    {
        uint32_t mFirst;
        uint32_t mCount;
        bool mDiscard;
    };

    bool mCreateSucceeds = true;
    bool mBindSucceeds = true;
    bool mScissorEnabled = false;
    int32_t mScissorRect[4] = {};
    int32_t mReleases = 0;
    int32_t mFlushes = 0;
    UIFlushState mState;
    UIConstantBlock mConstants{};
    std::vector<LockCall> mLocks;
    std::vector<Draw> mDraws;

private:
    void Record(uint32_t kind, uint32_t first, uint32_t primitives, uint32_t vertices)
    {
        Draw draw{kind, first, primitives, {}, mConstants, mState, GetCurrentUILayer()};
        draw.mVertices.assign(mBuffer + first, mBuffer + first + vertices);
        mDraws.push_back(std::move(draw));
    }

    UIVertex mBuffer[kUIVertexCapacity] = {};
};

} // namespace OV::UI::Testing
