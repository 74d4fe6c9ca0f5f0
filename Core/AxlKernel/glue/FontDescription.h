#pragma once
// The font description record exchanged with the web engine: the web view allocates an
// array of these, constructs each with the defaults below, lets the engine fill it and
// copies each element into its own font record. The layout is fixed by the engine; the
// fields whose meaning only the engine knows carry their offset in their name.

#include <cstddef>
#include <cstdint>

struct FontDescription
{
    static constexpr size_t kFamilyLength = 32;

    char16_t familyName[kFamilyLength]; // offset 0, terminated
    int32_t value64;                    // 0
    uint8_t kind68;                     // the copy passes 1 and 2 through, reads others as 0
    uint8_t pad69[3];
    float weight72;                     // 400.0
    float scale76;                      // 1.0
    int32_t flag80;                     // the copy reads 1 as true, anything else as false
    int32_t flag84;
    int32_t flag88;
    int32_t kind92;                     // 0-4 and 256 are known to the copy
    float scale96;                      // 1.0
    float scale100;                     // 1.0
    int32_t value104;                   // -1
    uint32_t colorARGB;                 // offset 108, opaque black
    int32_t value112;                   // -1

    FontDescription();
};

static_assert(sizeof(FontDescription) == 116);
static_assert(offsetof(FontDescription, value64) == 64);
static_assert(offsetof(FontDescription, kind68) == 68);
static_assert(offsetof(FontDescription, weight72) == 72);
static_assert(offsetof(FontDescription, scale76) == 76);
static_assert(offsetof(FontDescription, flag80) == 80);
static_assert(offsetof(FontDescription, flag88) == 88);
static_assert(offsetof(FontDescription, kind92) == 92);
static_assert(offsetof(FontDescription, scale96) == 96);
static_assert(offsetof(FontDescription, value104) == 104);
static_assert(offsetof(FontDescription, colorARGB) == 108);
static_assert(offsetof(FontDescription, value112) == 112);
