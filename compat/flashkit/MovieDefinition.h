#pragma once
// A movie definition in the kit's own form, read whole from a file the attached opener gives.
// The form is UTF-8 text, one item a line, the first line "QMFX 1" or "QMFX 2". Both versions
// take these items:
//
//   function <name>                                  a function of the root ("LoadMovie")
//   variable <name>                                  a root variable ("gContainer")
//   shape <left> <top> <right> <bottom> <flags> <name>  a shape for hit tests, in pixels;
//                                                    flags "v" visible, "b" takes button
//                                                    events, "-" neither; a name
//                                                    "<parent>/<child>" makes the shape a
//                                                    child of the shape named <parent> above
//   text <name> <source>                             a text field showing an image source
//                                                    ("img://0x00000001!0x00000002.dds")
//   font <name>                                      a font the movie holds (spaces allowed)
//   export <kind> <use> <width> <height> <name>      an exported resource: its kind (above
//                                                    255 an image of that size) and use bits
//
// Empty lines and lines starting with "#" are skipped. Numbers are decimal (the four shape
// edges may have a fraction); names are at most kMaxName bytes. Anything else is refused with
// the line it stands on.
//
// The second version adds the movie's library (MovieSymbols.h), its lines indented freely and
// their words apart by blanks; colours are eight hex digits AARRGGBB:
//
//   stage <width> <height> <frames a second>
//   bitmap <id> <width> <height> img://...           an image the image loader reads
//   bitmap <id> <width> <height> pixels <colour>...  width x height colours, row by row
//   graphic <id> ... end                             paths:
//       fill none | fill solid <c> | fill linear <x0> <y0> <x1> <y1> <c0> <c1>
//       fill bitmap <bitmap> <x> <y> <scale x> <scale y>
//       stroke none | stroke <width> <c>             (a fill or stroke after segments starts
//       move <x> <y> | line <x> <y>                   a new path)
//       curve <control x> <control y> <x> <y> | rect <x> <y> <width> <height>
//   textfield <id> <width> <height> ... end
//       font <size> <c> <font name> | align left|centre|right | wrap | input | html | password
//       lines <most lines shown, 1..64>
//       variable <name> | value <text>
//   sprite <id> <frames> ... end
//       place <depth> <symbol> <name or -> [from=<f>] [to=<f>] [mask=<depth>] [state...]
//       key <depth> <frame> [state...] [tween]       state: x= y= sx= sy= rot= alpha=
//       label <frame> <name> | stop <frame>             mul=r,g,b,a add=r,g,b,a; a key
//       action <frame> <function>                        keeps what it does not set from
//   button <id> ... end                                  the key before it
//       up|over|down|hit <symbol> | press|hover|leave <function>
//   script                                           Lua source up to a line "end script"
//
// In a container of the second version, an image export named as a bitmap exports that bitmap
// ("bitmap portrait 64 64 pixels ..." with "export 256 1 64 64 portrait"): the picture the game
// binds to the export is drawn over the bitmap's place, stretched to it as the bitmap would be.
//
// Every symbol a line names must be in the library, no sprite may hold itself, and the whole
// tree of instances the root makes stays within kMaxInstances.

#include "compat/flashkit/KitFile.h"
#include "compat/flashkit/MovieSymbols.h"
#include "compat/flashkit/MovieView.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace FlashKit {

struct cMovieTextField
{
    std::string mName;
    std::string mImageSource;
    bool operator==(const cMovieTextField&) const = default;
};

struct cMovieResource
{
    std::string mName;
    uint32_t mKind = 0;
    uint32_t mUse = 0;
    uint32_t mWidth = 0;
    uint32_t mHeight = 0;
    bool IsImage() const { return mKind > 255; }
    bool operator==(const cMovieResource&) const = default;
};

class cMovieDefinition
{
public:
    static constexpr const char* kMagic = "QMFX 1";
    static constexpr const char* kMagic2 = "QMFX 2";
    static constexpr uint32_t kMaxFrames = 100000;
    static constexpr uint32_t kMaxInstances = 20000;
    static constexpr uint32_t kMaxBitmapSide = 256;
    static constexpr size_t kMaxName = 511;
    // Movies larger than this are refused before they are read.
    static constexpr int64_t kMaxBytes = 1 << 24;

    // False with the reason (and the definition left empty) when the bytes are not a movie.
    bool Parse(const char* bytes, size_t size, std::string* error = nullptr);
    // Reads the file from its current position to its end, then parses it.
    bool Read(IFile& file, std::string* error = nullptr);

    bool HasFunction(const std::string& name) const;
    bool HasVariable(const std::string& name) const;
    const cMovieResource* FindExport(const std::string& name) const;

    std::vector<std::string> mFunctions;
    std::vector<std::string> mVariables;
    std::vector<cShape> mShapes;
    std::vector<cMovieTextField> mTextFields;
    std::vector<std::string> mFonts;
    std::vector<cMovieResource> mExports;
    // The version read (1 or 2) and the library of a second-version movie.
    uint32_t mVersion = 0;
    cMovieLibrary mLibrary;
};

// Opens the url through the opener (for reading) and reads the definition; false with the
// reason when the opener has no such file or it is not a movie.
bool LoadMovieDefinition(IFileOpener& opener, const char* url, cMovieDefinition& out, std::string* error = nullptr);

} // namespace FlashKit
