#pragma once
// Reads back what a draw context recorded: closes its batch and lists the renderable's
// commands with their vertices, glyph batches and glyph records.

#include <algorithm>
#include <vector>

#include "ui/controls/framework/DrawContext2D.h"
#include "ui/controls/framework/Renderable2D.h"

namespace Zo::AxlWin::Testing {

struct Recorded
{
    struct Command
    {
        uint32_t mKind;
        Image* mpTexture;
        std::vector<Vertex2D> mVertices;
    };
    std::vector<Command> mCommands;
    std::vector<GlyphBatch> mBatches;
    std::vector<GlyphRecord> mRecords;

    // Every vertex of every command.
    std::vector<Vertex2D> AllVertices() const
    {
        std::vector<Vertex2D> all;
        for (const Command& c : mCommands)
            all.insert(all.end(), c.mVertices.begin(), c.mVertices.end());
        return all;
    }
};

inline Recorded TakeRecorded(DrawContext2D& dc)
{
    Recorded out;
    Zo::COM::IRefCount* batch = dc.TakeBatch();
    if (!batch)
        return out;
    auto* r = static_cast<Renderable2D*>(batch);
    const Vertex2D* v = r->mpVerticesBegin;
    for (const DrawCommand* c = r->mpCommandsBegin; c != r->mpCommandsEnd; ++c)
    {
        out.mCommands.push_back({c->mKind, c->mpTexture, std::vector<Vertex2D>(v, v + c->mCount)});
        v += c->mCount;
    }
    out.mBatches.assign(r->mpBatchesBegin, r->mpBatchesEnd);
    out.mRecords.assign(r->mpRecordsBegin, r->mpRecordsEnd);
    batch->Release();
    return out;
}

inline WinRect Bounds(const std::vector<Vertex2D>& v)
{
    WinRect r{1e9f, 1e9f, -1e9f, -1e9f};
    for (const Vertex2D& p : v)
        r = {std::min(r.mLeft, p.mX), std::min(r.mTop, p.mY), std::max(r.mRight, p.mX), std::max(r.mBottom, p.mY)};
    return r;
}

// Quads of a command, four vertices each, as (bounds, uv bounds).
struct QuadOut
{
    WinRect mRect;
    WinRect mUv;
};
inline std::vector<QuadOut> Quads(const std::vector<Vertex2D>& v)
{
    std::vector<QuadOut> out;
    for (size_t i = 0; i + 4 <= v.size(); i += 4)
        out.push_back({{v[i].mX, v[i].mY, v[i + 2].mX, v[i + 2].mY}, {v[i].mU, v[i].mV, v[i + 2].mU, v[i + 2].mV}});
    return out;
}

} // namespace Zo::AxlWin::Testing
