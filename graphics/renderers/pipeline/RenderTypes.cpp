/*
 * Translates between render type numbers and script names by scanning one constant table, in
 * either direction, until an entry matches. Names are compared exactly. A null or unknown name
 * gives kNoRenderType, and an unknown number gives null, so callers must test the result.
 */
#include "graphics/renderers/pipeline/RenderTypes.h"

#include <cstring>

namespace RenderPipeline {

namespace {

// For 0 to 40 the number equals the position, but the two job entries sit at positions 41 and 42
// with numbers from 0x80000000 up. The table therefore cannot be indexed by number. No entry uses
// 41, which keeps kNoRenderType unambiguous.
constexpr cRenderType kTable[kRenderTypeCount] = {
    {0, "clearBuffer"},      {1, "deferred"},          {2, "lights"},
    {3, "shadowMap"},        {4, "cellBackground"},    {5, "background"},
    {6, "solarBackground"},  {7, "planets"},           {8, "planetRings"},
    {9, "terrainRTT"},       {10, "terrain"},          {11, "planetRibbons1"},
    {12, "terrainModels"},   {13, "level"},            {14, "blobShadows"},
    {15, "preMain"},         {16, "main"},             {17, "creatureAnim"},
    {18, "postMain"},        {19, "creatureFXAnim"},   {20, "effectsMask"},
    {21, "effects"},         {22, "clouds"},           {23, "postEffects"},
    {24, "creatureAnimAlpha"}, {25, "frameBufferEffects"}, {26, "empireLines"},
    {27, "cellForeground"},  {28, "planetRibbons2"},   {29, "overdraw"},
    {30, "movie"},           {31, "playModeCursor"},   {32, "orvelpediaShadows"},
    {33, "ui"},              {34, "swatches"},         {35, "foregroundEffects"},
    {36, "terrainGenerate"}, {37, "debugDraw"},        {38, "profiler"},
    {39, "showTextures"},    {40, "movieRecord"},      {kPreRenderJob, "preRenderJob"},
    {kPostRenderJob, "postRenderJob"},
};

} // namespace

const cRenderType* RenderTypeTable()
{
    return kTable;
}

uint32_t RenderTypeFromName(const char* name)
{
    if (!name)
        return kNoRenderType;
    for (const cRenderType& type : kTable)
        if (std::strcmp(type.mName, name) == 0)
            return type.mNumber;
    return kNoRenderType;
}

const char* RenderTypeName(uint32_t number)
{
    for (const cRenderType& type : kTable)
        if (type.mNumber == number)
            return type.mName;
    return nullptr;
}

} // namespace RenderPipeline
