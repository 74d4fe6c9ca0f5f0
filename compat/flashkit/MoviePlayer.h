#pragma once
// The kit's player of a second-version movie: the tree of instances its root sprite makes,
// advanced at the movie's frame rate (timelines loop unless a stop or a script stops them; a
// key marked tween moves its depth's state evenly toward the next key), drawn through the
// renderer interface, buttons that follow the mouse, input text fields that take the keyboard,
// and the movie's script.
//
// Drawing: each graphic is tessellated once (ShapeMesh.h) and kept; fills go out as indexed
// triangle lists (solid colour, a 256 x 1 ramp texture for linear fills, the bitmap's texture
// for bitmap fills), strokes as triangles in their colour, text as glyph quads on one A8
// atlas texture the player keeps, masks through the renderer's stencil levels. Colour
// transforms and alpha multiply down the tree and reach the renderer with each draw.
//
// Paths name instances from the movie's root: "hp/caption" is the child "caption" of the
// root's child "hp"; "" is the root. The script's table "movie" holds:
//   movie.set(path, property, value)  properties "x", "y", "sx", "sy", "rot", "alpha",
//                                     "visible", "text", "mul" and "add" (r, g, b, a as four
//                                     more arguments); false when there is no such instance
//   movie.get(path, property)         the value, nil when there is none
//   movie.goto(path, frame or label [, play])   movie.play(path), movie.stop(path)
//   movie.frame(path)                 the current frame
//   movie.call(name, ...)             the game's callback of the name, its result back; a table
//                                     goes as an object and gets back what the game set on it
// The game's invoke of a function on an instance calls the script's function of that name with
// the instance's path first, then the game's arguments; on the root, the game's arguments only.
// A property set by the game or the script stays: the timeline no longer moves that instance.

#include "compat/flashkit/KitGlyphs.h"
#include "compat/flashkit/KitImage.h"
#include "compat/flashkit/KitLog.h"
#include "compat/flashkit/KitRenderer.h"
#include "compat/flashkit/MovieSymbols.h"
#include "compat/flashkit/MovieScript.h"
#include "compat/flashkit/ShapeMesh.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace FlashKit {

struct cHitWalk;

// The paths of the named instances the library's root sprite places (at any depth below named
// sprites), parents before children, siblings by depth: the instances a player of the library
// makes, found without making one.
std::vector<std::string> InstancePaths(const cMovieLibrary& library);

class cMoviePlayer
{
public:
    // The game's side of a movie: its callbacks, and where one-line problems go.
    class IHost
    {
    public:
        // Object arguments come back with the members the game set on them.
        virtual cLoggedValue CallGame(const std::string& name, std::vector<cLoggedValue>& arguments) = 0;
        virtual void Problem(const std::string& line) = 0;

    protected:
        ~IHost() = default;
    };

    struct cInstance;
    enum class eButtonState : uint8_t
    {
        kUp,
        kOver,
        kDown,
    };

    // movie.clip(path) hands the game an instance as a clip: a table of this one member, the
    // instance's whole path ("<movie>/<path>"), which the host turns into the instance's node.
    static constexpr const char* kClipMember = "__clip";
    // A disabled button (property "disabled") is drawn at this part of its alpha.
    static constexpr float kDisabledAlpha = 0.4f;
    // The side of a radial fill's texture.
    static constexpr uint32_t kRadialSide = 64;
    // The most root variables a movie keeps for its script.
    static constexpr size_t kMaxVariables = 256;
    // How far a bold glyph's strokes are thickened to the right: a pixel for every 16 of the
    // size, at least one.
    static uint32_t BoldSpread(float size);
    // The whole path a value made by movie.clip names; empty for any other value.
    static std::string ClipPathOf(const cLoggedValue& value);

    // The library must outlive the player. Budgets are the script's (cMovieScript).
    cMoviePlayer(const cMovieLibrary& library, const std::string& name, IHost* host = nullptr,
                 int32_t instructions = cMovieScript::kDefaultInstructions, size_t memory = cMovieScript::kDefaultMemory);
    ~cMoviePlayer();
    cMoviePlayer(const cMoviePlayer&) = delete;
    cMoviePlayer& operator=(const cMoviePlayer&) = delete;

    void SetGlyphs(IKitGlyphs* glyphs) { mpGlyphs = glyphs; }
    void SetImages(IImageLoader* images) { mpImages = images; }
    // The image of an exported bitmap (the movie's export of the bitmap's id, a reference held):
    // once the game points it at a picture (cFlashUI::ReplaceImage), the bitmap's fills draw that
    // picture stretched over the bitmap's place instead of the bitmap; until then, and whenever
    // it has no picture, the bitmap itself. Null unbinds. False when the movie has no such bitmap.
    bool BindExportImage(const std::string& bitmap, cKitImage* image);
    cKitImage* ExportImage(const std::string& bitmap) const;
    // Where the movie's stage sits on the display (pixels); identity at first.
    void SetPlacement(const cRenderMatrix& matrix) { mPlacement = matrix; }
    // The movie placed in 3D: its root's world matrix (16 floats, row vectors, from the movie's
    // own units), which then takes the place of the 2D placement. The movie is drawn with it
    // under the perspective and view the renderer gives, and the mouse is taken back through
    // the three onto the movie's plane. While the renderer has no camera to give (no scene is
    // drawn) there is no space to place it in, and the movie is drawn and hit by its 2D
    // placement. Null: back to the 2D placement.
    void SetPlacement3D(const float* world);
    bool IsPlaced3D() const { return mPlaced3D; }
    // Whether the last draw placed the movie in 3D (it was placed and the renderer had a camera).
    bool IsDrawn3D() const { return mDrawn3D; }
    // The size of the display the movie is drawn over (pixels), for the mouse of a movie placed
    // in 3D: a point of the display is found on the movie's plane through it.
    void SetDisplaySize(float width, float height)
    {
        mDisplayWidth = width;
        mDisplayHeight = height;
    }
    const cMovieStage& Stage() const { return mLibrary.mStage; }

    // Advances the timelines by the seconds at the movie's frame rate (at most kMaxSteps frames
    // a call); the frames stepped.
    static constexpr uint32_t kMaxSteps = 8;
    uint32_t Advance(float seconds);
    // One frame of every playing timeline.
    void Step();

    // Draws the movie inside a display the caller began.
    void Draw(IRenderer& renderer);
    // Gives back the textures made through the renderer (the player does so when it ends: the
    // renderer it last drew through must outlive it, or this must come first).
    void ReleaseTextures();

    // The mouse in display pixels; true when the point lies on a button (the event was the
    // movie's).
    bool MouseMove(float x, float y);
    bool MouseDown(float x, float y);
    bool MouseUp(float x, float y);
    // Whether a visible shape of the movie lies under the point (display pixels).
    bool HitTest(float x, float y) const;
    // Keyboard focus: a press on an input text field gives it the focus (a press elsewhere takes
    // it away), and the game hears "TextInputFocus" (true or false) through its callbacks. A
    // character typed goes into the focused field: backspace (8) takes the last character off,
    // return (13) calls the script's "OnTextEntered" (the field's path, its text) when it has
    // one, other control characters do nothing. False when no field has the focus.
    bool TypeCharacter(char32_t character);
    bool HasTextFocus() const { return mpFocus != nullptr; }
    // Takes the focus away (the game hears it).
    void DropTextFocus() { SetFocus(nullptr); }

    // The instance at the path, null when there is none.
    cInstance* Find(const std::string& path) const;
    // The named instances' paths, parents before children.
    std::vector<std::string> InstancePaths() const;
    // Properties as movie.set and movie.get take them; false when the instance or the
    // property is unknown or the value does not fit.
    bool SetProperty(const std::string& path, const std::string& property, const cLoggedValue& value);
    cLoggedValue GetProperty(const std::string& path, const std::string& property) const;
    bool SetColourTransform(const std::string& path, const cColorTransform& transform);
    // Goes to the frame number or label ("3", "middle"); play or stop there.
    bool GoTo(const std::string& path, const std::string& frame, bool play);
    uint32_t CurrentFrame(const std::string& path) const;
    eButtonState ButtonState(const std::string& path) const;
    // The text an instance shows.
    std::string Text(const std::string& path) const;

    // Calls the movie script's function (game invokes); false and one problem line when it
    // is missing or fails.
    bool HasFunction(const std::string& name) const;
    bool Invoke(const std::string& name, const std::vector<cLoggedValue>& arguments, cLoggedValue* result = nullptr);
    const cMovieScript& Script() const { return mScript; }
    // The problem lines the player had, newest last (at most kProblemLimit).
    static constexpr size_t kProblemLimit = 64;
    // At most this many image addresses a movie (each loaded once), each at most this long.
    static constexpr uint32_t kMaxImages = 64;
    static constexpr size_t kMaxImageAddress = 256;
    const std::vector<std::string>& Problems() const { return mProblems; }
    // Meshes made so far (each graphic once).
    size_t MeshCount() const { return mMeshes.size(); }

private:
    struct cDrawState;
    std::unique_ptr<cInstance> Make(const std::string& symbol, const cPlacement* placement, cInstance* parent);
    void ApplyTimeline(cInstance& sprite, bool entered);
    void StepInstance(cInstance& instance);
    void RunActions(cInstance& sprite);
    const cShapeMesh& MeshOf(const cGraphicSymbol& graphic);
    void DrawInstance(IRenderer& renderer, cInstance& instance, const cDrawState& parent);
    void DrawChildren(IRenderer& renderer, cInstance& instance, const cDrawState& state);
    void DrawMesh(IRenderer& renderer, const cShapeMesh& mesh, const cDrawState& state, bool mask,
                  const std::string* image = nullptr);
    void DrawMask(IRenderer& renderer, cInstance& instance, const cDrawState& parent);
    void PrepareTexts(IRenderer& renderer);
    void DrawText(IRenderer& renderer, cInstance& instance, const cDrawState& state);
    // Lays the text out for a display scale: its glyphs drawn at the field's size times the
    // vertical scale, in display pixels from the field's origin.
    void LayOut(cInstance& instance, float scaleX, float scaleY);
    // outline: 0 the glyph itself, else the glyph with an outline that many pixels wide.
    bool PlaceGlyph(const std::string& font, float size, char32_t character, bool bold, uint32_t outline,
                    cBitmapDesc& quad, float& advance, float& left, float& top);
    cKitTexture* BitmapTexture(IRenderer& renderer, const std::string& id);
    cKitTexture* RampTexture(IRenderer& renderer, const cMeshPart& part);
    // The texture of an image address a graphic shows (movie.set(path, "image", address)),
    // loaded once; null when the loader has none or the movie asked for too many (the bitmap
    // then shows).
    cKitTexture* ImageTexture(const std::string& address);
    cHitWalk HitWalk() const;
    // The matrix the root is drawn and hit under: the 2D placement, or nothing more than the
    // movie's own units when the last draw placed it in 3D.
    cRenderMatrix RootMatrix() const;
    // The display point where the hit walk takes it: itself in 2D; in 3D the point of the
    // movie's plane that is drawn there (false when none is, as behind the eye).
    bool HitPoint(float x, float y, float& outX, float& outY) const;
    cInstance* ButtonAt(float x, float y) const;
    cInstance* InputAt(float x, float y) const;
    void SetFocus(cInstance* field);
    static std::string PathOf(const cInstance* instance);
    void Report(const std::string& line);
    void AddScriptFunctions();

    const cMovieLibrary& mLibrary;
    std::string mName;
    IHost* mpHost;
    std::map<std::string, cLoggedValue> mVariables; // the root's variables the game set
    IKitGlyphs* mpGlyphs = nullptr;
    IImageLoader* mpImages = nullptr;
    cRenderMatrix mPlacement;
    bool mPlaced3D = false;
    bool mDrawn3D = false;
    float mWorld3D[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // The perspective and view the renderer gave at the last draw in 3D (for the mouse).
    float mPerspective3D[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float mView3D[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float mDisplayWidth = 0.0f, mDisplayHeight = 0.0f;
    std::unique_ptr<cInstance> mpRoot;
    float mTime = 0.0f;
    std::map<const cGraphicSymbol*, cShapeMesh> mMeshes;
    // Textures made through mpRenderer.
    IRenderer* mpRenderer = nullptr;
    std::map<std::string, cKitTexture*> mBitmapTextures;
    std::map<std::string, cKitImage*> mBitmapImages;
    std::map<std::string, cKitImage*> mExportImages; // by bitmap id
    uint32_t mImageCount = 0; // image addresses asked for, of kMaxImages
    std::map<const cMeshPart*, cKitTexture*> mRamps;
    // The glyph atlas: coverage rows kept here, the texture remade when glyphs were added.
    static constexpr uint32_t kAtlasSide = 512;
    std::vector<uint8_t> mAtlas;
    struct cAtlasGlyph
    {
        cRenderRect mUv;
        float mWidth = 0, mHeight = 0, mLeft = 0, mTop = 0, mAdvance = 0;
        bool mEmpty = true;
    };
    std::map<std::string, cAtlasGlyph> mAtlasGlyphs;
    uint32_t mShelfX = 0, mShelfY = 0, mShelfHeight = 0;
    uint32_t mAtlasGeneration = 0;
    bool mAtlasDirty = false;
    cKitTexture* mpAtlasTexture = nullptr;
    int32_t mMaskLevel = 0;
    // The mouse: the button under it and the one pressed.
    cInstance* mpOver = nullptr;
    cInstance* mpPressed = nullptr;
    cInstance* mpFocus = nullptr;
    cMovieScript mScript;
    std::vector<std::string> mProblems;
    std::vector<cVertexXY16iC32> mScratch;
};

} // namespace FlashKit
