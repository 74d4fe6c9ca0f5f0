#pragma once
// A movie screen in memory: the texture "Movie" is a block of 32-bit pixels, materials are
// known by id, and every draw and clear is recorded.

#include "sharing/movie/MovieScreen.h"

#include <cstring>
#include <map>
#include <vector>

struct Movie::cMovieMaterial
{
    uint32_t mId;
    float mColour[4];
};

namespace MovieTest {

class cFakeMovieScreen final : public Movie::IMovieScreen
{
public:
    cFakeMovieScreen()
    {
        for (uint32_t id : {0x4FCC7432u, 0xBDE3E060u, 0x7FC3B06Au, 0x27B003ADu, 0x27B003ABu})
            mMaterials[id] = Movie::cMovieMaterial{id, {}};
    }
    bool MakeMovieTexture(uint32_t width, uint32_t height) override
    {
        mWidth = width, mHeight = height;
        mPitch = width * 4 + 16;  // a pitch wider than the rows, as drivers give
        mTexels.assign(size_t(mPitch) * height, 0xCD);
        return true;
    }
    uint32_t TextureWidth() override { return mWidth; }
    uint32_t TextureHeight() override { return mHeight; }
    uint8_t* LockTexture(uint32_t& pitch) override
    {
        if (mRefuseLock)
            return nullptr;
        ++mLocks;
        pitch = mPitch;
        return mTexels.data();
    }
    void UnlockTexture() override { ++mUnlocks; }
    Movie::cMovieMaterial* FindMaterial(uint32_t id) override
    {
        auto it = mMaterials.find(id);
        return it == mMaterials.end() ? nullptr : &it->second;
    }
    void SetMaterialColour(Movie::cMovieMaterial* material, const float rgba[4]) override
    {
        std::memcpy(material->mColour, rgba, sizeof material->mColour);
    }
    void PixelCentreOffsets(float& x, float& y) override { x = mCentre[0], y = mCentre[1]; }
    bool BeginDraw() override { return true; }
    void EndDraw() override {}
    void Clear() override { ++mClears; }
    void DrawQuad(const Movie::MovieQuadVertex vertices[4], Movie::cMovieMaterial* material) override
    {
        mQuads.push_back({{vertices[0], vertices[1], vertices[2], vertices[3]}, material});
    }
    // The B, G, R, A bytes of the texel.
    const uint8_t* Texel(uint32_t x, uint32_t y) const { return mTexels.data() + size_t(y) * mPitch + size_t(x) * 4; }

    struct cQuad
    {
        Movie::MovieQuadVertex mVertices[4];
        Movie::cMovieMaterial* mpMaterial;
    };
    std::map<uint32_t, Movie::cMovieMaterial> mMaterials;
    uint32_t mWidth = 0, mHeight = 0, mPitch = 0;
    std::vector<uint8_t> mTexels;
    float mCentre[2] = {-0.5f, -0.5f};
    bool mRefuseLock = false;
    int mLocks = 0, mUnlocks = 0, mClears = 0;
    std::vector<cQuad> mQuads;
};

} // namespace MovieTest
