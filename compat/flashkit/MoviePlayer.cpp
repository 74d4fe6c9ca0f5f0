/*
 * Plays a movie library: builds a tree of instances from the root sprite, moves their timelines on
 * at the stage's frame rate, draws the tree through a renderer and turns mouse and key input into
 * script calls. The tree is made whole in the constructor and keeps its shape until the player
 * goes, so pointers to instances may be held across script calls. Advance changes frames, places
 * children by their keys and then runs frame actions; the script's own functions change the same
 * instances through paths. Draw first settles the camera and lays out the texts, then walks the
 * tree, multiplying matrices and colour transforms on the way down. Hit tests walk the tree with
 * the same root matrix, so they answer for the placement the last Draw used.
 */
#include "compat/flashkit/MoviePlayer.h"

#include "Core/AxlKernel/text/NumberText.h"
#include "Core/AxlKernel/text/TextEncoding.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

namespace FlashKit {

// One symbol placed in the tree. A parent owns its children; mpParent, the placement and the
// symbol pointers are borrowed, the last two from mLibrary, so the library's lists must not change
// while the tree stands.
struct cMoviePlayer::cInstance
{
    enum class eKind : uint8_t
    {
        kSprite,
        kGraphic,
        kText,
        kButton,
    };
    // Make sets the kind together with the matching symbol pointer, and the other three stay null.
    // A graphic's pointer may be null too, when the library has no symbol of that name.
    eKind mKind = eKind::kSprite;
    std::string mName;
    // Null for the root and for a button's states, which therefore have no name, no depth and no
    // blend mode.
    const cPlacement* mpPlacement = nullptr;
    cInstance* mpParent = nullptr;
    const cSpriteSymbol* mpSprite = nullptr;
    const cGraphicSymbol* mpGraphic = nullptr;
    const cTextFieldSymbol* mpText = nullptr;
    const cButtonSymbol* mpButton = nullptr;
    // A sprite's children in depth order; a button's up, over, down and hit states (null where
    // the button has none).
    std::vector<std::unique_ptr<cInstance>> mChildren;
    // Counted from 1, as the library's keys, stops and actions are.
    uint32_t mFrame = 1;
    bool mPlaying = true;
    // Whether the place covers the parent's present frame. ApplyTimeline sets it for a sprite's
    // children; the root and a button's states keep true.
    bool mActive = true;
    cKeyState mState;
    // Set once a script has moved or coloured the instance. From then on ApplyTimeline leaves the
    // whole of mState alone, and not just the value that was set.
    bool mScripted = false;
    bool mVisible = true;
    // A disabled button takes no mouse and is drawn faded.
    bool mDisabled = false;
    eButtonState mButton = eButtonState::kUp;
    std::string mText;
    // An image address (the image loader's) a graphic's bitmap fills show instead of their
    // bitmap, stretched over the bitmap's place; empty: the bitmap.
    std::string mImage;
    // The glyph quads of the text as last laid out (and those of their outlines, drawn first),
    // and what they were laid out from: the text, the atlas and the display scale.
    std::vector<cBitmapDesc> mQuads;
    std::vector<cBitmapDesc> mOutlineQuads;
    std::string mLaidText;
    // No generation of the atlas in use has this value, so a new text, or one LayOut gave up on,
    // is laid out at the next chance.
    uint32_t mLaidGeneration = UINT32_MAX;
    // DrawText divides by these two, so they must not be zero; DisplayScale gives 1 or a value
    // above 1/64.
    float mLaidScaleX = 1.0f, mLaidScaleY = 1.0f;
    // The display scale of the last frame: a text whose scale moves (a tween) keeps its layout,
    // drawn scaled, until the scale holds for a frame.
    float mSeenScaleX = 1.0f, mSeenScaleY = 1.0f;
};

// What an instance hands down to its children: the product of all matrices from the root to it and
// the colour transform gathered the same way.
struct cMoviePlayer::cDrawState
{
    cRenderMatrix mMatrix;
    cColorTransform mCx;
};

namespace {

// The product applies b first and then a, with a third row of 0 0 1 understood. With a scaling by
// 2 and shifting by 10, and b shifting by 5, the shift becomes 2 x 5 + 10 = 20. Parents therefore
// go on the left.
cRenderMatrix Multiply(const cRenderMatrix& a, const cRenderMatrix& b)
{
    cRenderMatrix out;
    for (int r = 0; r < 2; ++r)
    {
        out.m[r][0] = a.m[r][0] * b.m[0][0] + a.m[r][1] * b.m[1][0];
        out.m[r][1] = a.m[r][0] * b.m[0][1] + a.m[r][1] * b.m[1][1];
        out.m[r][2] = a.m[r][0] * b.m[0][2] + a.m[r][1] * b.m[1][2] + a.m[r][2];
    }
    return out;
}

// The scales a text shows at on the display when its matrix neither turns nor mirrors it (its
// glyphs are then drawn at that size, one texel a pixel); otherwise 1 and the matrix draws it.
void DisplayScale(const cRenderMatrix& matrix, float& scaleX, float& scaleY)
{
    const float x = matrix.m[0][0], y = matrix.m[1][1];
    // A mirrored axis is negative and fails the lower bound, as a scale of zero does. The bounds
    // also keep glyph sizes within reason and the division in DrawText finite.
    const bool plain = matrix.m[0][1] == 0.0f && matrix.m[1][0] == 0.0f && std::isfinite(x) && std::isfinite(y) &&
                       x > 1.0f / 64.0f && y > 1.0f / 64.0f && x <= 64.0f && y <= 64.0f;
    scaleX = plain ? x : 1.0f;
    scaleY = plain ? y : 1.0f;
}

// Scales first, then turns, then moves. At 90 degrees the x axis lands on the y axis, which is
// clockwise where y runs down. A rotation of exactly 0 gives a sine of exactly 0, and
// DisplayScale's comparison with zero counts on that.
cRenderMatrix LocalMatrix(const cKeyState& state)
{
    const float radians = state.mRotation * 3.14159265358979f / 180.0f;
    const float c = std::cos(radians), s = std::sin(radians);
    cRenderMatrix m;
    m.m[0][0] = c * state.mScaleX;
    m.m[0][1] = -s * state.mScaleY;
    m.m[0][2] = state.mX;
    m.m[1][0] = s * state.mScaleX;
    m.m[1][1] = c * state.mScaleY;
    m.m[1][2] = state.mY;
    return m;
}

// out = a b, of 4 x 4 matrices of rows.
void Multiply4(const float a[16], const float b[16], float out[16])
{
    // The result is written while the inputs are still being read, so out must not be the same
    // array as a or b.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
        {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += a[r * 4 + k] * b[k * 4 + c];
            out[r * 4 + c] = sum;
        }
}

// The point in the matrix's source space; false when the matrix is singular.
bool Unproject(const cRenderMatrix& m, float x, float y, float& outX, float& outY)
{
    // Takes the shift away and applies the inverse of the 2 x 2 part. With a scale of 2 and a
    // shift of 10, the display's x of 30 comes back as (30 - 10) / 2 = 10.
    const float det = m.m[0][0] * m.m[1][1] - m.m[0][1] * m.m[1][0];
    // An instance scaled to nothing has no inverse; the callers take false as a miss.
    if (std::fabs(det) < 1e-12f)
        return false;
    const float dx = x - m.m[0][2], dy = y - m.m[1][2];
    outX = (m.m[1][1] * dx - m.m[0][1] * dy) / det;
    outY = (-m.m[1][0] * dx + m.m[0][0] * dy) / det;
    return true;
}

// The child's transform runs first and the parent's on its result, so the child's add is scaled by
// the parent's multiply. A child of multiply 0.5 and add 0.1 under a parent of 0.5 and 0.2 gives
// 0.25 and 0.5 x 0.1 + 0.2 = 0.25.
cColorTransform Combine(const cColorTransform& parent, const cKeyState& state)
{
    cColorTransform out;
    for (int i = 0; i < 4; ++i)
    {
        // The state's alpha is a further factor on the fourth channel alone, for the multiply and
        // the add alike, so an alpha of 0 hides even a colour that was added.
        const float multiply = state.mMultiply[i] * (i == 3 ? state.mAlpha : 1.0f);
        const float add = state.mAdd[i] * (i == 3 ? state.mAlpha : 1.0f);
        out.mMultiply[i] = multiply * parent.mMultiply[i];
        out.mAdd[i] = add * parent.mMultiply[i] + parent.mAdd[i];
    }
    return out;
}

// Every value moves in a straight line, the rotation too: from 350 to 10 degrees it turns back
// through 180 rather than on over 360.
cKeyState Lerp(const cKeyState& a, const cKeyState& b, float t)
{
    const auto mix = [t](float x, float y) { return x + (y - x) * t; };
    cKeyState out;
    out.mX = mix(a.mX, b.mX);
    out.mY = mix(a.mY, b.mY);
    out.mScaleX = mix(a.mScaleX, b.mScaleX);
    out.mScaleY = mix(a.mScaleY, b.mScaleY);
    out.mRotation = mix(a.mRotation, b.mRotation);
    out.mAlpha = mix(a.mAlpha, b.mAlpha);
    for (int i = 0; i < 4; ++i)
    {
        out.mMultiply[i] = mix(a.mMultiply[i], b.mMultiply[i]);
        out.mAdd[i] = mix(a.mAdd[i], b.mAdd[i]);
    }
    return out;
}

// The state of the depth at the frame: the last key at or before it, moved toward the next key
// when it tweens; the first key's before any.
cKeyState StateAt(const cSpriteSymbol& sprite, uint32_t depth, uint32_t frame)
{
    const cKeyFrame* last = nullptr;
    const cKeyFrame* next = nullptr;
    const cKeyFrame* first = nullptr;
    // One pass finds the keys around the frame. It counts on the keys of a depth standing in
    // rising frame order: the last one not past the frame wins, and the first one past it is the
    // next.
    for (const cKeyFrame& key : sprite.mKeys)
    {
        if (key.mDepth != depth)
            continue;
        if (!first)
            first = &key;
        if (key.mFrame <= frame)
            last = &key;
        else if (!next)
            next = &key;
    }
    // Before the depth's first key its state is held, and a depth with no key at all gets the
    // default state.
    if (!last)
        return first ? first->mState : cKeyState{};
    // The next key lies past the frame and the last one does not, so the divisor is at least 1 and
    // neither subtraction wraps. Keys at 1 and 11 give (6 - 1) / (11 - 1) = 0.5 at frame 6. A
    // tween with no next key holds still.
    if (last->mTween && next)
        return Lerp(last->mState, next->mState,
                    float(frame - last->mFrame) / float(next->mFrame - last->mFrame));
    return last->mState;
}

// Nine digits at most keep the value below 2 to the 32nd. Signs, blanks and points are refused,
// and GoTo then looks the text up as a label.
bool ReadFrameNumber(const std::string& text, uint32_t& out)
{
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    out = uint32_t(Zo::StdC::StrtoU64(text.c_str(), nullptr, 10));
    return true;
}

// Fifteen digits print 3 as "3" and 0.1 as "0.1", with no trailing zeros. GoTo depends on this: a
// script's number 5 becomes "5", which reads as a frame number, while 2.5 does not.
std::string NumberText(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.15g", value);
    return text;
}

// One character of a laid-out text and its colour.
struct cRunCharacter
{
    char32_t mCharacter;
    uint32_t mColour;
    bool mBold = false;
};

// Turns a text into one entry a character with its colour and weight. With html set, tags change
// the state and put out nothing except line breaks, so the layout deals with characters alone.
std::vector<cRunCharacter> Characters(const std::string& utf8, uint32_t colour, bool html, bool bold)
{
    const std::u16string text = ConvertToString16FromString8(utf8);
    std::vector<cRunCharacter> out;
    // A stack for nested font tags. Its bottom is the field's own colour, which a stray closing
    // tag does not pop, so back() has a value at all times.
    std::vector<uint32_t> colours{colour};
    uint32_t boldRuns = 0;
    for (size_t i = 0; i < text.size(); ++i)
    {
        char32_t c = text[i];
        if (html && c == u'<')
        {
            // A "<" with no ">" after it is kept as a plain character.
            const size_t close = text.find(u'>', i);
            if (close != std::u16string::npos)
            {
                std::string tag;
                // The mask brings the value into the range std::tolower accepts; lower case also
                // lets the colour's digits be checked against a single set below.
                for (size_t j = i + 1; j < close; ++j)
                    tag += char(std::tolower(int(text[j] & 0x7F)));
                if (tag == "br" || tag == "br/" || tag == "br /" || tag == "/p")
                    out.push_back({U'\n', colours.back()});
                else if (tag == "b")
                    ++boldRuns;
                else if (tag == "/b" && boldRuns > 0)
                    --boldRuns;
                else if (tag.rfind("font", 0) == 0)
                {
                    // A font tag without a readable colour pushes the present one again, so that
                    // its closing tag still has an entry of its own to pop.
                    uint32_t fontColour = colours.back();
                    // Needs the "#" and six digits after it. The alpha stays the field's:
                    // "#ff8000" in a field of colour 0x80FFFFFF gives 0x80FF8000.
                    if (const size_t hash = tag.find('#'); hash != std::string::npos && hash + 7 <= tag.size())
                    {
                        const std::string digits = tag.substr(hash + 1, 6);
                        if (digits.find_first_not_of("0123456789abcdef") == std::string::npos)
                            fontColour = (colour & 0xFF000000u) | uint32_t(Zo::StdC::StrtoU64(digits.c_str(), nullptr, 16));
                    }
                    colours.push_back(fontColour);
                }
                else if (tag == "/font" && colours.size() > 1)
                    colours.pop_back();
                // A closed tag is dropped whether it was known or not; the loop's own step passes
                // the ">".
                i = close;
                continue;
            }
        }
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000)
        {
            // Joins a surrogate pair: 0xD83D and 0xDE00 give 0x10000 + (0x3D << 10) + 0x200 =
            // 0x1F600. Half a pair by itself goes on unchanged.
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        if (html && c == U'&')
        {
            static const std::pair<const char16_t*, char32_t> kEntities[] = {
                {u"&amp;", U'&'}, {u"&lt;", U'<'}, {u"&gt;", U'>'}, {u"&quot;", U'"'}, {u"&apos;", U'\''}};
            // An unknown entity leaves the "&" as it is. A decoded "<" goes straight to the output
            // and so starts no tag.
            for (const auto& [name, value] : kEntities)
                if (text.compare(i, std::char_traits<char16_t>::length(name), name) == 0)
                {
                    c = value;
                    // One less than the name's length, because the loop's own step adds the last.
                    i += std::char_traits<char16_t>::length(name) - 1;
                    break;
                }
        }
        out.push_back({c, colours.back(), bold || boldRuns > 0});
    }
    return out;
}

} // namespace

cMoviePlayer::cMoviePlayer(const cMovieLibrary& library, const std::string& name, IHost* host, int32_t instructions,
                           size_t memory)
    : mLibrary(library), mName(name), mpHost(host), mScript(instructions, memory)
{
    // A library without a root sprite leaves mpRoot null; the movie then has its script and
    // nothing to draw or hit.
    if (mLibrary.FindSprite(cMovieLibrary::kRoot))
        mpRoot = Make(cMovieLibrary::kRoot, nullptr, nullptr);
    // Frame 1 of every sprite is entered in two passes: its places first, so the script's first
    // lines find the instances where the timelines put them, and its actions once the script
    // has defined them.
    const std::function<void(cInstance&, bool)> enter = [&](cInstance& instance, bool actions) {
        // A parent is entered before its children, and the walk takes all of them, whether or not
        // their places cover frame 1.
        if (instance.mKind == cInstance::eKind::kSprite)
        {
            if (actions)
                RunActions(instance);
            else
                ApplyTimeline(instance, true);
        }
        for (auto& child : instance.mChildren)
            if (child)
                enter(*child, actions);
    };
    if (mpRoot)
        enter(*mpRoot, false);
    // The functions must be there before the script loads, since its first lines run during the
    // load and may call them.
    AddScriptFunctions();
    // A script that fails to load is reported and the movie goes on without what it would have
    // defined.
    if (!mLibrary.mScript.empty() && !mScript.Load(mLibrary.mScript, name))
        Report(mScript.Problem());
    if (mpRoot)
        enter(*mpRoot, true);
}

cMoviePlayer::~cMoviePlayer()
{
    // Goes back to the renderer of the last Draw, which must still be there when the player is
    // destroyed.
    ReleaseTextures();
    // The bound pictures are let go here and not in ReleaseTextures, which also runs when the
    // renderer changes and must keep the game's bindings.
    for (auto& [id, image] : mExportImages)
        image->Release();
}

// Binds the game's picture to a bitmap of the library, or removes the binding when image is null.
// False means that the library has no such bitmap; removing a binding that was not there is still
// true.
bool cMoviePlayer::BindExportImage(const std::string& bitmap, cKitImage* image)
{
    if (!mLibrary.FindBitmap(bitmap))
        return false;
    // The new reference is taken before the old one goes, so binding the same picture again cannot
    // drop its last reference in between.
    if (image)
        image->AddRef();
    if (const auto found = mExportImages.find(bitmap); found != mExportImages.end())
    {
        found->second->Release();
        mExportImages.erase(found);
    }
    if (image)
        mExportImages[bitmap] = image;
    return true;
}

// The pointer is borrowed: no reference is added for the caller.
cKitImage* cMoviePlayer::ExportImage(const std::string& bitmap) const
{
    const auto found = mExportImages.find(bitmap);
    return found == mExportImages.end() ? nullptr : found->second;
}

// Builds the instance of a symbol and everything below it. Names are tried as sprite, button and
// text field in that order, and what is left counts as a graphic. It calls itself for each child,
// so it ends only because the library holds no symbol within itself.
std::unique_ptr<cMoviePlayer::cInstance> cMoviePlayer::Make(const std::string& symbol, const cPlacement* placement,
                                                            cInstance* parent)
{
    auto instance = std::make_unique<cInstance>();
    instance->mpPlacement = placement;
    instance->mpParent = parent;
    instance->mName = placement ? placement->mName : std::string();
    if (const cSpriteSymbol* sprite = mLibrary.FindSprite(symbol))
    {
        instance->mKind = cInstance::eKind::kSprite;
        instance->mpSprite = sprite;
        // Pointers are sorted so that the library's own order stays. Depth order is the drawing
        // order from back to front, and DrawChildren also needs it to find the run of children a
        // mask covers.
        std::vector<const cPlacement*> placements;
        for (const cPlacement& place : sprite->mPlacements)
            placements.push_back(&place);
        std::sort(placements.begin(), placements.end(),
                  [](const cPlacement* a, const cPlacement* b) { return a->mDepth < b->mDepth; });
        for (const cPlacement* place : placements)
            instance->mChildren.push_back(Make(place->mSymbol, place, instance.get()));
        // StepInstance looks for a stop on frames it moves to, and it does not move to the first
        // one at the start, so a stop on frame 1 has to be seen here.
        instance->mPlaying = std::find(sprite->mStops.begin(), sprite->mStops.end(), 1u) == sprite->mStops.end();
    }
    else if (const cButtonSymbol* button = mLibrary.FindButton(symbol))
    {
        instance->mKind = cInstance::eKind::kButton;
        instance->mpButton = button;
        // Four entries are pushed whatever the button has, with null for a missing state, because
        // the drawing and the hit test pick states by index 0 to 3.
        for (const std::string* state : {&button->mUp, &button->mOver, &button->mDown, &button->mHit})
            instance->mChildren.push_back(state->empty() ? nullptr : Make(*state, nullptr, instance.get()));
    }
    else if (const cTextFieldSymbol* text = mLibrary.FindTextField(symbol))
    {
        instance->mKind = cInstance::eKind::kText;
        instance->mpText = text;
        instance->mText = text->mValue;
    }
    else
    {
        instance->mKind = cInstance::eKind::kGraphic;
        instance->mpGraphic = mLibrary.FindGraphic(symbol);
    }
    return instance;
}

// Brings a sprite's children in line with its present frame: which are there and, unless a script
// has taken them over, their state. It runs no actions; the callers do that afterwards, when the
// places are right.
void cMoviePlayer::ApplyTimeline(cInstance& sprite, bool entered)
{
    if (!sprite.mpSprite || !entered)
        return;
    const uint32_t frame = sprite.mFrame;
    for (auto& child : sprite.mChildren)
    {
        const cPlacement& place = *child->mpPlacement;
        // Both ends count, and an end of 0 means the place has none. From 3 to 5 the child is
        // there on frames 3, 4 and 5.
        const bool active = place.mFrom <= frame && (place.mTo == 0 || frame <= place.mTo);
        // Compares with the activity of the frame before, so it must come ahead of the line that
        // overwrites mActive.
        if (active && !child->mActive && child->mpSprite)
        {
            // A child placed again starts from its first frame.
            child->mFrame = 1;
            child->mPlaying = std::find(child->mpSprite->mStops.begin(), child->mpSprite->mStops.end(), 1u) ==
                              child->mpSprite->mStops.end();
            // The restarted child's own children are put back to its first frame as well.
            ApplyTimeline(*child, true);
        }
        child->mActive = active;
        if (active && !child->mScripted)
        {
            child->mState = StateAt(*sprite.mpSprite, place.mDepth, frame);
        }
    }
}

// Calls the present frame's functions with the sprite's path as their argument; the root's path is
// the empty string. A function that fails is reported by Invoke and the next one still runs.
void cMoviePlayer::RunActions(cInstance& sprite)
{
    if (!sprite.mpSprite)
        return;
    for (const cFrameAction& action : sprite.mpSprite->mActions)
        if (action.mFrame == sprite.mFrame)
            Invoke(action.mFunction, {cLoggedValue::String(PathOf(&sprite))});
}

// Turns elapsed time into whole frames, keeps the rest for the next call and returns how many
// frames ran. At 30 frames a second, 0.05 seconds gives one step and leaves about 0.017.
uint32_t cMoviePlayer::Advance(float seconds)
{
    // Written as a negation so that a NaN is turned away along with zero and negative times.
    if (!(seconds > 0.0f) || !std::isfinite(seconds))
        return 0;
    const float frame = 1.0f / mLibrary.mStage.mFrameRate;
    mTime += seconds;
    uint32_t steps = 0;
    // The cap bounds the work, and the script calls, of a single call after a long pause.
    while (mTime >= frame && steps < kMaxSteps)
    {
        mTime -= frame;
        Step();
        ++steps;
    }
    // A long stall is not made up later.
    if (steps == kMaxSteps)
        mTime = std::min(mTime, frame);
    return steps;
}

void cMoviePlayer::Step()
{
    if (mpRoot)
        StepInstance(*mpRoot);
}

// Moves a sprite on by a frame and then its children, so a child the new frame takes away is no
// longer stepped.
void cMoviePlayer::StepInstance(cInstance& instance)
{
    if (instance.mKind == cInstance::eKind::kSprite && instance.mPlaying && instance.mpSprite->mFrames > 1)
    {
        const cSpriteSymbol& sprite = *instance.mpSprite;
        // After the last frame the sprite starts over at 1; one whose frames should not repeat
        // needs a stop.
        instance.mFrame = instance.mFrame >= sprite.mFrames ? 1 : instance.mFrame + 1;
        // The stop is set before the actions run, so an action on the same frame may set the
        // sprite playing again.
        if (std::find(sprite.mStops.begin(), sprite.mStops.end(), instance.mFrame) != sprite.mStops.end())
            instance.mPlaying = false;
        // Places come before actions, because a frame's function may read or move the children
        // that the frame brings in.
        ApplyTimeline(instance, true);
        RunActions(instance);
    }
    // A button's states have no timeline above them to switch them off, so all of them are
    // stepped, shown or not.
    for (auto& child : instance.mChildren)
        if (child && child->mActive)
            StepInstance(*child);
}

// Follows a path such as "hud/bar" from the root, one name a level. The empty path is the root
// itself, and null means that some part was not found. Only sprites are searched, so nothing
// inside a button can be reached.
cMoviePlayer::cInstance* cMoviePlayer::Find(const std::string& path) const
{
    cInstance* at = mpRoot.get();
    size_t begin = 0;
    while (at && begin < path.size())
    {
        const size_t slash = path.find('/', begin);
        const std::string part = path.substr(begin, slash == std::string::npos ? std::string::npos : slash - begin);
        cInstance* found = nullptr;
        // The loop does not stop at a match: among children of one name the last in depth order is
        // taken, the top-most.
        if (at->mKind == cInstance::eKind::kSprite)
            for (auto& child : at->mChildren)
                if (!child->mName.empty() && child->mName == part)
                    found = child.get();
        at = found;
        // A slash at the end leaves nothing more to look for, so "hud/" is the same as "hud". An
        // empty part in the middle finds nothing, since a match needs a name.
        begin = slash == std::string::npos ? path.size() : slash + 1;
    }
    return at;
}

// Works from the library alone, without a player. Children below a nameless place are left out, as
// Find could not reach them. A root with "hud" that holds "bar" gives "hud" and then "hud/bar".
std::vector<std::string> InstancePaths(const cMovieLibrary& library)
{
    std::vector<std::string> paths;
    const std::function<void(const cSpriteSymbol&, const std::string&)> walk = [&](const cSpriteSymbol& sprite,
                                                                                  const std::string& prefix) {
        // The order the player makes the sprite's children in.
        std::vector<const cPlacement*> placements;
        for (const cPlacement& place : sprite.mPlacements)
            placements.push_back(&place);
        std::sort(placements.begin(), placements.end(),
                  [](const cPlacement* a, const cPlacement* b) { return a->mDepth < b->mDepth; });
        for (const cPlacement* place : placements)
            if (!place->mName.empty())
            {
                const std::string path = prefix.empty() ? place->mName : prefix + "/" + place->mName;
                paths.push_back(path);
                if (const cSpriteSymbol* child = library.FindSprite(place->mSymbol))
                    walk(*child, path);
            }
    };
    if (const cSpriteSymbol* root = library.FindSprite(cMovieLibrary::kRoot))
        walk(*root, "");
    return paths;
}

// The namespace must be written out, since the member's name hides the free function and the call
// would otherwise not find it.
std::vector<std::string> cMoviePlayer::InstancePaths() const { return FlashKit::InstancePaths(mLibrary); }

// Sets one property by name and says whether it took. Built-in names are tried first; on the root,
// any name not handled by them is a variable of the movie.
bool cMoviePlayer::SetProperty(const std::string& path, const std::string& property, const cLoggedValue& value)
{
    cInstance* instance = Find(path);
    if (!instance)
        return false;
    // Finite and below ten million in size, so that no NaN or runaway value reaches the matrices.
    const bool number = value.mKind == kValueNumber && std::isfinite(value.mNumber) && std::fabs(value.mNumber) < 1e7;
    float* target = property == "x"       ? &instance->mState.mX
                    : property == "y"     ? &instance->mState.mY
                    : property == "sx"    ? &instance->mState.mScaleX
                    : property == "sy"    ? &instance->mState.mScaleY
                    : property == "rot"   ? &instance->mState.mRotation
                    : property == "alpha" ? &instance->mState.mAlpha
                                          : nullptr;
    if (target)
    {
        if (!number)
            return false;
        *target = float(value.mNumber);
        // The timeline gives the instance up here, so a script that sets only x also ends a tween
        // of its alpha.
        instance->mScripted = true;
        return true;
    }
    // Visibility is kept outside mState and no key sets it, so the timeline goes on moving an
    // instance that a script hides or shows.
    if (property == "visible")
    {
        if (value.mKind == kValueBoolean)
            instance->mVisible = value.mBool;
        else if (value.mKind == kValueNumber)
            instance->mVisible = value.mNumber != 0;
        else
            return false;
        return true;
    }
    if (property == "disabled")
    {
        if (instance->mKind != cInstance::eKind::kButton ||
            (value.mKind != kValueBoolean && value.mKind != kValueNumber))
            return false;
        instance->mDisabled = value.mKind == kValueBoolean ? value.mBool : value.mNumber != 0;
        // A button switched off while pressed or pointed at would otherwise stay drawn in that
        // state.
        if (instance->mDisabled)
            instance->mButton = eButtonState::kUp;
        return true;
    }
    if (property == "image")
    {
        // An empty address is accepted and brings the graphic's own bitmap back.
        if (instance->mKind != cInstance::eKind::kGraphic ||
            (value.mKind != kValueString && value.mKind != kValueStringW) || value.mText.size() > kMaxImageAddress)
            return false;
        instance->mImage = value.mText;
        return true;
    }
    if (property == "text")
    {
        // Nothing has to be marked as changed: PrepareTexts compares mText with the text last laid
        // out. A value that is no text, number or boolean empties the field.
        if (instance->mKind != cInstance::eKind::kText)
            return false;
        if (value.mKind == kValueString || value.mKind == kValueStringW)
            instance->mText = value.mText;
        else if (value.mKind == kValueNumber)
            instance->mText = NumberText(value.mNumber);
        else if (value.mKind == kValueBoolean)
            instance->mText = value.mBool ? "true" : "false";
        else
            instance->mText.clear();
        return true;
    }
    // A root variable: kept for the script (movie.get("", name)), and shown by the text fields
    // bound to it.
    if (instance == mpRoot.get())
    {
        // At the limit new names are turned away, while those already kept can still be changed.
        if (mVariables.size() < kMaxVariables || mVariables.count(property))
            mVariables[property] = value;
        // True when a text field shows it.
        bool shown = false;
        // The walk takes hidden and inactive instances as well, so a field that appears later
        // already has the value.
        const std::function<void(cInstance&)> walk = [&](cInstance& at) {
            if (at.mKind == cInstance::eKind::kText && at.mpText->mVariable == property)
            {
                at.mText = value.mKind == kValueNumber ? NumberText(value.mNumber) : value.mText;
                shown = true;
            }
            for (auto& child : at.mChildren)
                if (child)
                    walk(*child);
        };
        walk(*instance);
        // False here says that no field shows the variable; its value may well have been stored
        // above.
        return shown;
    }
    return false;
}

// The counterpart of SetProperty, with "frame" as a further name that can be read but not set.
// Undefined stands for a missing instance as well as for a property its kind does not have.
cLoggedValue cMoviePlayer::GetProperty(const std::string& path, const std::string& property) const
{
    const cInstance* instance = Find(path);
    if (!instance)
        return cLoggedValue::Undefined();
    const cKeyState& s = instance->mState;
    if (property == "x")
        return cLoggedValue::Number(s.mX);
    if (property == "y")
        return cLoggedValue::Number(s.mY);
    if (property == "sx")
        return cLoggedValue::Number(s.mScaleX);
    if (property == "sy")
        return cLoggedValue::Number(s.mScaleY);
    if (property == "rot")
        return cLoggedValue::Number(s.mRotation);
    if (property == "alpha")
        return cLoggedValue::Number(s.mAlpha);
    if (property == "visible")
        return cLoggedValue::Boolean(instance->mVisible);
    if (property == "disabled" && instance->mKind == cInstance::eKind::kButton)
        return cLoggedValue::Boolean(instance->mDisabled);
    if (property == "text" && instance->mKind == cInstance::eKind::kText)
        return cLoggedValue::String(instance->mText);
    if (property == "image" && instance->mKind == cInstance::eKind::kGraphic)
        return cLoggedValue::String(instance->mImage);
    if (property == "frame" && instance->mKind == cInstance::eKind::kSprite)
        return cLoggedValue::Number(instance->mFrame);
    // Looked up after the built-in names, so a variable of the same name as one of those cannot be
    // read here.
    if (instance == mpRoot.get())
        if (const auto found = mVariables.find(property); found != mVariables.end())
            return found->second;
    return cLoggedValue::Undefined();
}

bool cMoviePlayer::SetColourTransform(const std::string& path, const cColorTransform& transform)
{
    cInstance* instance = Find(path);
    if (!instance)
        return false;
    // All eight values are checked before any is copied, so a refused transform leaves the old one
    // whole.
    for (int i = 0; i < 4; ++i)
        if (!std::isfinite(transform.mMultiply[i]) || !std::isfinite(transform.mAdd[i]))
            return false;
    std::memcpy(instance->mState.mMultiply, transform.mMultiply, sizeof transform.mMultiply);
    std::memcpy(instance->mState.mAdd, transform.mAdd, sizeof transform.mAdd);
    instance->mScripted = true;
    return true;
}

// Moves a sprite to a frame given as a number or a label, and then plays or stops there. False
// leaves the sprite as it was.
bool cMoviePlayer::GoTo(const std::string& path, const std::string& frame, bool play)
{
    cInstance* instance = Find(path);
    if (!instance || instance->mKind != cInstance::eKind::kSprite)
        return false;
    // Stays 0 when the text is neither a number nor a known label, and the range check below
    // refuses it with the other bad frames.
    uint32_t number = 0;
    if (!ReadFrameNumber(frame, number))
        for (const cFrameLabel& label : instance->mpSprite->mLabels)
            if (label.mName == frame)
                number = label.mFrame;
    if (number < 1 || number > instance->mpSprite->mFrames)
        return false;
    // Going to the frame the sprite is on places the children again but does not repeat its
    // actions; an action that sends its sprite to its own frame would otherwise call itself
    // without end.
    const bool entered = number != instance->mFrame;
    instance->mFrame = number;
    // Set ahead of the actions, so that a frame's function has the last word on whether the sprite
    // plays.
    instance->mPlaying = play;
    ApplyTimeline(*instance, true);
    if (entered)
        RunActions(*instance);
    return true;
}

// Frames count from 1, so 0 means that there is no such sprite.
uint32_t cMoviePlayer::CurrentFrame(const std::string& path) const
{
    const cInstance* instance = Find(path);
    return instance && instance->mKind == cInstance::eKind::kSprite ? instance->mFrame : 0;
}

cMoviePlayer::eButtonState cMoviePlayer::ButtonState(const std::string& path) const
{
    const cInstance* instance = Find(path);
    return instance ? instance->mButton : eButtonState::kUp;
}

std::string cMoviePlayer::Text(const std::string& path) const
{
    const cInstance* instance = Find(path);
    return instance ? instance->mText : std::string();
}

bool cMoviePlayer::HasFunction(const std::string& name) const { return mScript.HasFunction(name); }

// The player's script calls go through here, so a failure ends as a reported line and a false, and
// a frame action or a mouse event carries on after it.
bool cMoviePlayer::Invoke(const std::string& name, const std::vector<cLoggedValue>& arguments, cLoggedValue* result)
{
    if (mScript.Call(name, arguments, result))
        return true;
    Report(mScript.Problem());
    return false;
}

void cMoviePlayer::Report(const std::string& line)
{
    const std::string text = "movie " + mName + ": " + line;
    // The list keeps the newest lines and drops the oldest, while the host is given every line as
    // it comes.
    if (mProblems.size() >= kProblemLimit)
        mProblems.erase(mProblems.begin());
    mProblems.push_back(text);
    if (mpHost)
        mpHost->Problem(text);
}

// Recognises the object that the script's "clip" function makes and returns its text, the movie's
// name and the path joined by a slash. Anything else gives an empty string.
std::string cMoviePlayer::ClipPathOf(const cLoggedValue& value)
{
    // The shape must match exactly, one member of the one name and no elements, so that an
    // ordinary table which happens to hold such a member is not taken for a clip.
    if (value.mKind != kValueObject || !value.mElements.empty() || value.mMemberNames.size() != 1 ||
        value.mMemberValues.size() != 1 || value.mMemberNames[0] != kClipMember ||
        value.mMemberValues[0].mKind != kValueString)
        return {};
    return value.mMemberValues[0].mText;
}

// Gives the script its means of reaching the instances. Except for "call", the functions answer
// false, null or 0 for a bad path or argument and do not fail, so a wrong name does not end the
// script's function.
void cMoviePlayer::AddScriptFunctions()
{
    // A missing argument, or one that is no string, becomes the empty path, which is the root.
    const auto pathOf = [](const std::vector<cLoggedValue>& arguments, size_t index) {
        return index < arguments.size() && arguments[index].mKind == kValueString ? arguments[index].mText
                                                                                   : std::string();
    };
    mScript.AddFunction("set", [this, pathOf](std::vector<cLoggedValue>& a, std::vector<cLoggedValue>& r,
                                              std::string&) {
        const std::string property = pathOf(a, 1);
        bool done = false;
        // Six arguments: the path, the property and one value for each of the four channels.
        if ((property == "mul" || property == "add") && a.size() >= 6)
        {
            cInstance* instance = Find(pathOf(a, 0));
            if (instance)
            {
                // Starts from both halves of the present transform, since SetColourTransform
                // replaces the two and the script names one of them.
                cColorTransform cx;
                std::memcpy(cx.mMultiply, instance->mState.mMultiply, sizeof cx.mMultiply);
                std::memcpy(cx.mAdd, instance->mState.mAdd, sizeof cx.mAdd);
                float* channels = property == "mul" ? cx.mMultiply : cx.mAdd;
                bool numbers = true;
                for (int i = 0; i < 4; ++i)
                {
                    // Gathered over all four channels before anything is set, so one wrong
                    // argument leaves the instance untouched.
                    numbers = numbers && a[size_t(2 + i)].mKind == kValueNumber;
                    channels[i] = float(a[size_t(2 + i)].mNumber);
                }
                done = numbers && SetColourTransform(pathOf(a, 0), cx);
            }
        }
        else if (a.size() >= 3)
            done = SetProperty(pathOf(a, 0), property, a[2]);
        r.push_back(cLoggedValue::Boolean(done));
        return true;
    });
    mScript.AddFunction("get", [this, pathOf](std::vector<cLoggedValue>& a, std::vector<cLoggedValue>& r,
                                              std::string&) {
        const cLoggedValue value = GetProperty(pathOf(a, 0), pathOf(a, 1));
        r.push_back(value.mKind == kValueUndefined ? cLoggedValue::Null() : value);
        return true;
    });
    mScript.AddFunction("goto", [this, pathOf](std::vector<cLoggedValue>& a, std::vector<cLoggedValue>& r,
                                               std::string&) {
        std::string frame;
        // A number goes through text because GoTo tells frames and labels apart by reading it.
        if (a.size() >= 2)
            frame = a[1].mKind == kValueNumber ? NumberText(a[1].mNumber) : a[1].mText;
        // Without a third argument that is the boolean true, the sprite stops on the frame.
        const bool play = a.size() >= 3 && a[2].mKind == kValueBoolean && a[2].mBool;
        r.push_back(cLoggedValue::Boolean(GoTo(pathOf(a, 0), frame, play)));
        return true;
    });
    // The two functions differ in one value, which each lambda captures as its own copy.
    for (const bool play : {true, false})
        mScript.AddFunction(play ? "play" : "stop", [this, pathOf, play](std::vector<cLoggedValue>& a,
                                                                         std::vector<cLoggedValue>& r, std::string&) {
            cInstance* instance = Find(pathOf(a, 0));
            const bool sprite = instance && instance->mKind == cInstance::eKind::kSprite;
            if (sprite)
                instance->mPlaying = play;
            r.push_back(cLoggedValue::Boolean(sprite));
            return true;
        });
    mScript.AddFunction("frame", [this, pathOf](std::vector<cLoggedValue>& a, std::vector<cLoggedValue>& r,
                                                std::string&) {
        r.push_back(cLoggedValue::Number(CurrentFrame(pathOf(a, 0))));
        return true;
    });
    mScript.AddFunction("name", [this](std::vector<cLoggedValue>&, std::vector<cLoggedValue>& r, std::string&) {
        r.push_back(cLoggedValue::String(mName));
        return true;
    });
    mScript.AddFunction("clip", [this, pathOf](std::vector<cLoggedValue>& a, std::vector<cLoggedValue>& r,
                                               std::string&) {
        const std::string path = pathOf(a, 0);
        // The root has no clip object, because its path is the empty string that also stands for a
        // missing argument.
        if (path.empty() || !Find(path))
        {
            r.push_back(cLoggedValue::Null());
            return true;
        }
        cLoggedValue clip;
        clip.mKind = kValueObject;
        clip.mMemberNames.push_back(kClipMember);
        // The movie's name goes in front, so the path still says which movie it belongs to once
        // the game holds it.
        clip.mMemberValues.push_back(cLoggedValue::String(mName + "/" + path));
        r.push_back(std::move(clip));
        return true;
    });
    mScript.AddFunction("call", [this](std::vector<cLoggedValue>& a, std::vector<cLoggedValue>& r,
                                       std::string& error) {
        if (a.empty() || a[0].mKind != kValueString)
        {
            error = "movie.call needs the callback's name";
            return false;
        }
        // A copy without the callback's name, which the game may write to; entry i here is entry i
        // + 1 of the script's arguments when the values go back. The number of entries has to stay
        // the same across the call.
        std::vector<cLoggedValue> arguments(a.begin() + 1, a.end());
        r.push_back(mpHost ? mpHost->CallGame(a[0].mText, arguments) : cLoggedValue::Null());
        // What the game set on object arguments goes back into the script's tables.
        for (size_t i = 0; i < arguments.size(); ++i)
            a[i + 1] = std::move(arguments[i]);
        return true;
    });
}

// ---- Drawing -------------------------------------------------------------------------------

const cShapeMesh& cMoviePlayer::MeshOf(const cGraphicSymbol& graphic)
{
    // Each graphic is cut into triangles once, at its first draw or hit test, and found again by
    // its symbol's address.
    auto found = mMeshes.find(&graphic);
    if (found != mMeshes.end())
        return found->second;
    cShapeMesh mesh = TessellateGraphic(graphic);
    if (!mesh.mProblem.empty())
        Report(mesh.mProblem);
    // A mesh with a problem is kept as well, so it is reported once and not at each draw. The
    // parts' addresses are the keys of mRamps, so a mesh in this table must not be replaced or
    // altered.
    return mMeshes.emplace(&graphic, std::move(mesh)).first->second;
}

// Drops everything made for the present renderer. The next draw makes it again as it is needed, so
// this may be called at any time between draws.
void cMoviePlayer::ReleaseTextures()
{
    if (mpRenderer)
    {
        for (auto& [id, texture] : mBitmapTextures)
            if (texture)
                mpRenderer->ReleaseTexture(texture);
        for (auto& [part, texture] : mRamps)
            if (texture)
                mpRenderer->ReleaseTexture(texture);
        if (mpAtlasTexture)
            mpRenderer->ReleaseTexture(mpAtlasTexture);
    }
    for (auto& [id, image] : mBitmapImages)
        if (image)
            image->Release();
    mBitmapImages.clear();
    mImageCount = 0;
    mBitmapTextures.clear();
    mRamps.clear();
    mpAtlasTexture = nullptr;
    // The atlas's texels and the places of its glyphs stay in memory, so the laid-out texts remain
    // right and the atlas only has to go to the new renderer.
    mAtlasDirty = !mAtlas.empty();
    mpRenderer = nullptr;
}

// Finds the texture for a bitmap: the game's bound picture first, then what was made or loaded
// earlier, and last the library's pixels or the image loader. Null means that there is nothing to
// draw. The texture is borrowed and not to be released by the caller.
cKitTexture* cMoviePlayer::BitmapTexture(IRenderer& renderer, const std::string& id)
{
    // The game's picture bound to the bitmap's export is asked for each draw: the game may point
    // the export at another picture at any time.
    if (const auto found = mExportImages.find(id); found != mExportImages.end() && found->second->GetTexture())
        return found->second->GetTexture();
    if (const auto found = mBitmapTextures.find(id); found != mBitmapTextures.end())
        return found->second;
    // The image is kept and asked for its texture at each draw, so a texture that it gets or
    // changes later is the one drawn.
    if (const auto found = mBitmapImages.find(id); found != mBitmapImages.end())
        return found->second ? found->second->GetTexture() : nullptr;
    const cBitmapSymbol* bitmap = mLibrary.FindBitmap(id);
    if (!bitmap)
        return nullptr;
    if (!bitmap->mSource.empty())
    {
        cKitImage* image = mpImages ? mpImages->LoadImage(bitmap->mSource.c_str()) : nullptr;
        if (!image)
            Report("the bitmap \"" + id + "\" has no image " + bitmap->mSource);
        // A missing image is kept as null, so that it is looked for and reported once.
        mBitmapImages[id] = image;
        return image ? image->GetTexture() : nullptr;
    }
    cKitTexture* texture = renderer.CreateEmptyTexture();
    // Each pixel is a 32-bit colour, hence a row of width x 4 bytes. The last argument is false
    // for such pixels and true for the atlas with its one byte a texel.
    if (texture && !renderer.InitTexture(texture, bitmap->mWidth, bitmap->mHeight,
                                         reinterpret_cast<const uint8_t*>(bitmap->mPixels.data()), bitmap->mWidth * 4,
                                         false))
    {
        renderer.ReleaseTexture(texture);
        texture = nullptr;
    }
    // A failure is stored too, so the renderer is not asked for the same texture at each draw.
    mBitmapTextures[id] = texture;
    return texture;
}

// The texture for an address that a script gave a graphic. Null makes DrawMesh fall back to the
// graphic's bitmap.
cKitTexture* cMoviePlayer::ImageTexture(const std::string& address)
{
    // Kept apart from the bitmaps' images by a first character no bitmap id has.
    const std::string key = '\x01' + address;
    if (const auto found = mBitmapImages.find(key); found != mBitmapImages.end())
    {
        // An address the game did not have yet is asked again each draw, so its picture
        // shows once the game has its texture; the problem was reported once.
        if (!found->second && mpImages)
            found->second = mpImages->LoadImage(address.c_str());
        return found->second ? found->second->GetTexture() : nullptr;
    }
    if (mImageCount >= kMaxImages)
    {
        // The count goes one past the limit here, so the line is reported at the first refusal and
        // not again at the draws that follow.
        if (mImageCount++ == kMaxImages)
            Report("more than " + std::to_string(kMaxImages) + " images asked for: " + address + " and later ones are not shown");
        return nullptr;
    }
    // Counts the addresses asked for, found or not, since both take up an entry.
    ++mImageCount;
    cKitImage* image = mpImages ? mpImages->LoadImage(address.c_str()) : nullptr;
    if (!image)
        Report("no image " + address);
    mBitmapImages[key] = image;
    return image ? image->GetTexture() : nullptr;
}

cKitTexture* cMoviePlayer::RampTexture(IRenderer& renderer, const cMeshPart& part)
{
    // Kept by the part's address, which stays put because the meshes do. A null from a failed
    // attempt is found here as well, and the part is then skipped.
    if (const auto found = mRamps.find(&part); found != mRamps.end())
        return found->second;
    // Mixes the two colours one byte at a time, alpha included, and rounds to the nearest: halfway
    // between 0 and 255 is 127.5, which becomes 128.
    const auto mix = [&part](float t) {
        uint32_t colour = 0;
        for (int shift = 0; shift < 32; shift += 8)
        {
            const float a = float((part.mFill.mColours[0] >> shift) & 0xFF);
            const float b = float((part.mFill.mColours[1] >> shift) & 0xFF);
            colour |= uint32_t(std::lround(a + (b - a) * t)) << shift;
        }
        return colour;
    };
    // A linear ramp of 256 texels, or a radial square of 64: the first colour at its centre, the
    // second from 31 texels out (so the outermost texels, which clamping repeats, hold it).
    const bool radial = part.mFill.mKind == cFillStyle::eKind::kRadial;
    const uint32_t width = radial ? kRadialSide : 256, height = radial ? kRadialSide : 1;
    std::vector<uint32_t> ramp(size_t(width) * height);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
        {
            const float half = float(kRadialSide) / 2.0f;
            // Both kinds measure at the middle of a texel, hence the half: texel 127 of the linear
            // ramp holds the mix at 127.5 / 256, about 0.498. The radial distance is cut off at 1,
            // so the corners hold the second colour.
            const float t = radial ? std::min(1.0f, std::hypot(float(x) + 0.5f - half, float(y) + 0.5f - half) /
                                                        (half - 1.0f))
                                   : (float(x) + 0.5f) / 256.0f;
            ramp[size_t(y) * width + x] = mix(t);
        }
    cKitTexture* texture = renderer.CreateEmptyTexture();
    if (texture &&
        !renderer.InitTexture(texture, width, height, reinterpret_cast<const uint8_t*>(ramp.data()), width * 4, false))
    {
        renderer.ReleaseTexture(texture);
        texture = nullptr;
    }
    mRamps[&part] = texture;
    return texture;
}

// Draws the movie as it stands and does not move time on. The order matters: the camera decides
// the root matrix, the root matrix decides the size at which texts are laid out, and the texts
// must be ready before the tree is drawn.
void cMoviePlayer::Draw(IRenderer& renderer)
{
    // Textures belong to the renderer that made them, so a change of renderer lets the old ones go
    // through the old one first.
    if (mpRenderer != &renderer)
    {
        ReleaseTextures();
        mpRenderer = &renderer;
    }
    if (!mpRoot)
        return;
    mDrawn3D = false;
    if (mPlaced3D)
    {
        // The renderer writes its camera's perspective and view into the kit's matrices; left
        // at zero, there is no camera.
        std::fill(std::begin(mPerspective3D), std::end(mPerspective3D), 0.0f);
        std::fill(std::begin(mView3D), std::end(mView3D), 0.0f);
        renderer.SetPerspective3D(mPerspective3D);
        renderer.SetView3D(mView3D);
        // A perspective left all zero would put every point at w = 0, so the movie is then drawn
        // flat at its ordinary placement.
        mDrawn3D = std::any_of(std::begin(mPerspective3D), std::end(mPerspective3D), [](float v) { return v != 0.0f; });
    }
    PrepareTexts(renderer);
    mMaskLevel = 0;
    if (mDrawn3D)
        renderer.SetWorld3D(mWorld3D);
    cDrawState state;
    state.mMatrix = RootMatrix();
    DrawInstance(renderer, *mpRoot, state);
    // DrawChildren brings the level back to 0 by itself; this keeps a level left over from masking
    // what is drawn after the movie.
    if (mMaskLevel != 0)
        renderer.DisableMask();
    mMaskLevel = 0;
    // The world matrix is taken back, so that what the renderer draws next is not placed by this
    // movie's.
    if (mDrawn3D)
        renderer.SetWorld3D(nullptr);
}

// Puts the movie on a plane in space, or back on the display when world is null. The sixteen
// floats are copied. A new placement reaches the hit tests with the next Draw, which reads the
// camera; taking it away counts at once.
void cMoviePlayer::SetPlacement3D(const float* world)
{
    mPlaced3D = world != nullptr;
    if (world)
        std::memcpy(mWorld3D, world, sizeof mWorld3D);
    else
        mDrawn3D = false;
}

// In space the world matrix does the placing and the movie's own coordinates go out as they are.
// Drawing, text layout and hit tests all start from this matrix, which keeps them in agreement.
cRenderMatrix cMoviePlayer::RootMatrix() const { return mDrawn3D ? cRenderMatrix{} : mPlacement; }

// Gives the point in the coordinates that RootMatrix expects: unchanged on the display, or moved
// back through the camera onto the movie's plane. False means that no point of the plane lies
// under the mouse, which the callers take as a miss.
bool cMoviePlayer::HitPoint(float x, float y, float& outX, float& outY) const
{
    outX = x;
    outY = y;
    if (!mDrawn3D)
        return true;
    if (mDisplayWidth <= 0.0f || mDisplayHeight <= 0.0f)
        return false;
    // A point (u, v) of the movie's plane reaches the clip space at (u, v, 0, 1) world view
    // perspective (row vectors): each clip coordinate is a u + b v + c, so the plane's points
    // and the display's are one projective map apart, which is inverted here.
    float wv[16], all[16];
    Multiply4(mWorld3D, mView3D, wv);
    Multiply4(wv, mPerspective3D, all);
    // h[i][j]: clip coordinate i (x, y, w) of the plane's term j (u, v, 1).
    const int rows[3] = {0, 1, 3};
    // The plane's third coordinate is 0 and the clip depth plays no part, so a 3 x 3 map is left
    // of the 4 x 4 one. It is worked in double, since the products below subtract numbers of
    // nearly the same size.
    double h[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            h[i][j] = all[rows[j] * 4 + (i == 2 ? 3 : i)];
    // The display point in normalised device coordinates (y up).
    const double nx = 2.0 * x / mDisplayWidth - 1.0, ny = 1.0 - 2.0 * y / mDisplayHeight;
    // (u, v, 1) is proportional to the inverse of h times (nx, ny, 1): the adjugate's rows.
    const double a[3][3] = {{h[1][1] * h[2][2] - h[1][2] * h[2][1], h[0][2] * h[2][1] - h[0][1] * h[2][2],
                             h[0][1] * h[1][2] - h[0][2] * h[1][1]},
                            {h[1][2] * h[2][0] - h[1][0] * h[2][2], h[0][0] * h[2][2] - h[0][2] * h[2][0],
                             h[0][2] * h[1][0] - h[0][0] * h[1][2]},
                            {h[1][0] * h[2][1] - h[1][1] * h[2][0], h[0][1] * h[2][0] - h[0][0] * h[2][1],
                             h[0][0] * h[1][1] - h[0][1] * h[1][0]}};
    // The adjugate differs from the inverse by the determinant alone, and that factor cancels when
    // the first two results are divided by the third, so it is not worked out.
    const double p[3] = {nx, ny, 1.0};
    double q[3];
    for (int i = 0; i < 3; ++i)
        q[i] = a[i][0] * p[0] + a[i][1] * p[1] + a[i][2] * p[2];
    // The line of sight runs along the plane and meets it nowhere within reach.
    if (std::fabs(q[2]) < 1e-12)
        return false;
    const double u = q[0] / q[2], v = q[1] / q[2];
    // The plane's point must lie before the eye: its clip w positive.
    const double w = h[2][0] * u + h[2][1] * v + h[2][2];
    // A point behind the eye solves the same equations, and without this test the movie could be
    // hit while it is out of sight. The negated comparison refuses a NaN too.
    if (!(w > 0.0) || !std::isfinite(u) || !std::isfinite(v))
        return false;
    outX = float(u);
    outY = float(v);
    return true;
}

// Draws an instance and what lies below it, with the parent's matrix and colours applied on the
// left of its own. A hidden or inactive instance takes its whole branch with it.
void cMoviePlayer::DrawInstance(IRenderer& renderer, cInstance& instance, const cDrawState& parent)
{
    if (!instance.mVisible || !instance.mActive)
        return;
    cDrawState state;
    state.mMatrix = Multiply(parent.mMatrix, LocalMatrix(instance.mState));
    state.mCx = Combine(parent.mCx, instance.mState);
    // Lowers the alpha after the colours are combined, so the fading passes to the state that is
    // shown and to all within it.
    if (instance.mDisabled)
        state.mCx.mMultiply[3] *= kDisabledAlpha;
    const int32_t blend = instance.mpPlacement ? instance.mpPlacement->mBlend : 0;
    // Each push needs the pop at the end of the function, so nothing between the two may return
    // early.
    if (blend > 0)
        renderer.PushBlendMode(blend);
    switch (instance.mKind)
    {
    case cInstance::eKind::kGraphic:
        if (instance.mpGraphic)
            DrawMesh(renderer, MeshOf(*instance.mpGraphic), state, false, &instance.mImage);
        break;
    case cInstance::eKind::kText: DrawText(renderer, instance, state); break;
    case cInstance::eKind::kSprite: DrawChildren(renderer, instance, state); break;
    case cInstance::eKind::kButton:
    {
        // A state the button lacks falls back toward the up state: down to over and then to up,
        // over to up. A button without an up state may show nothing.
        cInstance* shown = instance.mChildren[0].get();
        if (instance.mButton == eButtonState::kDown)
            shown = instance.mChildren[2] ? instance.mChildren[2].get()
                    : instance.mChildren[1] ? instance.mChildren[1].get()
                                            : shown;
        else if (instance.mButton == eButtonState::kOver && instance.mChildren[1])
            shown = instance.mChildren[1].get();
        if (shown)
            DrawInstance(renderer, *shown, state);
        break;
    }
    }
    if (blend > 0)
        renderer.PopBlendMode();
}

// Draws the children from back to front. A child that masks is not drawn itself; it limits the
// children after it, up to the depth it names.
void cMoviePlayer::DrawChildren(IRenderer& renderer, cInstance& sprite, const cDrawState& state)
{
    for (size_t i = 0; i < sprite.mChildren.size(); ++i)
    {
        cInstance& child = *sprite.mChildren[i];
        const uint32_t maskUpTo = child.mpPlacement ? child.mpPlacement->mMaskUpTo : 0;
        if (maskUpTo == 0)
        {
            DrawInstance(renderer, child, state);
            continue;
        }
        // The mask and the children it covers; an inactive or hidden mask shows them plainly.
        size_t last = i;
        // The children stand in depth order, so the covered ones follow the mask directly. A mask
        // at depth 2 that reaches to 5 covers those at 3, 4 and 5, and one at 6 ends the run.
        while (last + 1 < sprite.mChildren.size() && sprite.mChildren[last + 1]->mpPlacement->mDepth <= maskUpTo)
            ++last;
        const bool masking = child.mActive && child.mVisible;
        if (masking)
        {
            // A mask inside a masked sprite adds to the one in force rather than replace it, so
            // the inner children are cut by both.
            renderer.BeginSubmitMask(mMaskLevel == 0 ? eMaskMode::kNew : eMaskMode::kIncrement);
            DrawMask(renderer, child, state);
            renderer.EndSubmitMask();
            ++mMaskLevel;
        }
        for (size_t j = i + 1; j <= last; ++j)
            DrawInstance(renderer, *sprite.mChildren[j], state);
        if (masking)
        {
            // The same shapes are drawn once more to take this mask away and leave an outer one
            // standing, so nothing may move the mask between the two passes.
            renderer.BeginSubmitMask(eMaskMode::kDecrement);
            DrawMask(renderer, child, state);
            renderer.EndSubmitMask();
            if (--mMaskLevel == 0)
                renderer.DisableMask();
        }
        // The covered children are done; the loop's own step goes to the first one after them.
        i = last;
    }
}

// Draws the plain shapes of a branch into the mask, without colours or blend modes. Text adds
// nothing, and a button counts by its up state. Below the mask itself the visible flag is not
// looked at; a child is left out only when it is inactive.
void cMoviePlayer::DrawMask(IRenderer& renderer, cInstance& instance, const cDrawState& parent)
{
    if (!instance.mActive)
        return;
    cDrawState state;
    state.mMatrix = Multiply(parent.mMatrix, LocalMatrix(instance.mState));
    if (instance.mKind == cInstance::eKind::kGraphic && instance.mpGraphic)
        DrawMesh(renderer, MeshOf(*instance.mpGraphic), state, true);
    else if (instance.mKind == cInstance::eKind::kSprite)
        for (auto& child : instance.mChildren)
            DrawMask(renderer, *child, state);
    else if (instance.mKind == cInstance::eKind::kButton && instance.mChildren[0])
        DrawMask(renderer, *instance.mChildren[0], state);
}

// Draws the parts of a mesh in turn, each with its own fill. For a mask the fills do not matter
// and all parts are drawn in one opaque colour. A part whose texture cannot be had is skipped and
// the others are still drawn.
void cMoviePlayer::DrawMesh(IRenderer& renderer, const cShapeMesh& mesh, const cDrawState& state, bool mask,
                            const std::string* image)
{
    if (mesh.mParts.empty())
        return;
    // The vertices are 16-bit whole numbers in fractions of a pixel; this brings them back to
    // pixels, both in the matrix and in the texture matrices below.
    const float unit = 1.0f / cShapeMesh::kUnitsPerPixel;
    cRenderMatrix scale;
    scale.m[0][0] = scale.m[1][1] = unit;
    renderer.SetMatrix(Multiply(state.mMatrix, scale));
    // A mask takes the untouched transform, so a clip that is faded still covers in full.
    renderer.SetColorTransform(mask ? cColorTransform{} : state.mCx);
    for (const cMeshPart& part : mesh.mParts)
    {
        if (mask)
            renderer.FillStyleColor(0xFFFFFFFF);
        else if (part.mStroke)
            renderer.FillStyleColor(part.mStrokeColour);
        else
            switch (part.mFill.mKind)
            {
            case cFillStyle::eKind::kSolid: renderer.FillStyleColor(part.mFill.mColours[0]); break;
            case cFillStyle::eKind::kLinear:
            {
                cFillTexture fill;
                fill.texture = RampTexture(renderer, part);
                if (!fill.texture)
                    continue;
                // u runs from 0 at the first point to 1 at the second along their line; the
                // vertices are in units, the points in pixels.
                const float dx = part.mFill.mX1 - part.mFill.mX0, dy = part.mFill.mY1 - part.mFill.mY0;
                // Dividing by the squared length projects a point on the line and makes the second
                // end 1. From (10, 0) to (110, 0), a point at x = 60 has u = 60 x 100 / 10000 - 10
                // x 100 / 10000 = 0.5.
                const float length2 = dx * dx + dy * dy;
                fill.textureMatrix.m[0][0] = dx / length2 * unit;
                fill.textureMatrix.m[0][1] = dy / length2 * unit;
                fill.textureMatrix.m[0][2] = -(part.mFill.mX0 * dx + part.mFill.mY0 * dy) / length2;
                fill.textureMatrix.m[1][0] = 0;
                fill.textureMatrix.m[1][1] = 0;
                // The ramp is a single texel high, so v stays at its middle for every vertex.
                fill.textureMatrix.m[1][2] = 0.5f;
                renderer.FillStyleBitmap(fill);
                break;
            }
            case cFillStyle::eKind::kRadial:
            {
                cFillTexture fill;
                fill.texture = RampTexture(renderer, part);
                if (!fill.texture)
                    continue;
                // The texture is the square around the centre whose texels at 31 from its middle
                // are at the radius.
                const float half = float(kRadialSide) / 2.0f;
                // For a radial fill mX1 is the radius. A radius of 31 gives 62 x 32 / 31 = 64
                // pixels, one a texel, so the second colour is reached exactly at the radius; the
                // centre lies at 0.5 of the square.
                const float side = 2.0f * part.mFill.mX1 * half / (half - 1.0f);
                fill.textureMatrix.m[0][0] = unit / side;
                fill.textureMatrix.m[0][1] = 0;
                fill.textureMatrix.m[0][2] = 0.5f - part.mFill.mX0 / side;
                fill.textureMatrix.m[1][0] = 0;
                fill.textureMatrix.m[1][1] = unit / side;
                fill.textureMatrix.m[1][2] = 0.5f - part.mFill.mY0 / side;
                renderer.FillStyleBitmap(fill);
                break;
            }
            case cFillStyle::eKind::kBitmap:
            {
                const cBitmapSymbol* bitmap = mLibrary.FindBitmap(part.mFill.mBitmap);
                cFillTexture fill;
                fill.wrap = part.mFill.mRepeat;
                // An image the loader has not got leaves the bitmap in its place.
                fill.texture = image && !image->empty() ? ImageTexture(*image) : nullptr;
                if (!fill.texture)
                    fill.texture = BitmapTexture(renderer, part.mFill.mBitmap);
                // The bitmap symbol is needed even when another picture is drawn, because its size
                // decides the area below.
                if (!fill.texture || !bitmap)
                    continue;
                // For a bitmap fill mX1 and mY1 are scales. A bitmap 64 wide at scale 0.5 placed
                // at x = 10 covers 32 pixels, and x = 26 gives u = 26 / 32 - 10 / 32 = 0.5.
                // Another picture stretches to the same area, as u and v run from 0 to 1 whatever
                // its size.
                const float width = part.mFill.mX1 * float(bitmap->mWidth);
                const float height = part.mFill.mY1 * float(bitmap->mHeight);
                fill.textureMatrix.m[0][0] = unit / width;
                fill.textureMatrix.m[0][1] = 0;
                fill.textureMatrix.m[0][2] = -part.mFill.mX0 / width;
                fill.textureMatrix.m[1][0] = 0;
                fill.textureMatrix.m[1][1] = unit / height;
                fill.textureMatrix.m[1][2] = -part.mFill.mY0 / height;
                renderer.FillStyleBitmap(fill);
                break;
            }
            case cFillStyle::eKind::kNone: continue;
            }
        // The mesh's own memory is passed, so it has to stay until the draw is done. Indices of 16
        // bits limit a part to 65536 vertices.
        renderer.SetVertexData(part.mVertices.data(), uint32_t(part.mVertices.size()), eVertexFormat::kXY16i);
        renderer.SetIndexData(part.mIndices.data(), uint32_t(part.mIndices.size()), eIndexFormat::k16);
        renderer.DrawIndexedTriList(0, 0, uint32_t(part.mVertices.size()), 0, uint32_t(part.mIndices.size() / 3));
    }
    // Takes the pointers to the mesh back from the renderer, so that later draws do not read them.
    renderer.SetVertexData(nullptr, 0, eVertexFormat::kNone);
    renderer.SetIndexData(nullptr, 0, eIndexFormat::kNone);
}

uint32_t cMoviePlayer::BoldSpread(float size)
{
    // A sixteenth of the size, rounded, and at least a pixel so that small text still looks bold:
    // size 12 gives 1 and size 40 gives 3.
    return uint32_t(std::max(1L, std::lround(size / 16.0f)));
}

// Finds a glyph in the atlas, or makes it and puts it there, and gives back its measures and a
// quad at the origin for the caller to place. False means nothing to draw. A blank still sets its
// advance then; a glyph that the font lacks leaves all the outputs as they were.
bool cMoviePlayer::PlaceGlyph(const std::string& font, float size, char32_t character, bool bold, uint32_t outline,
                              cBitmapDesc& quad, float& advance, float& left, float& top)
{
    // Everything that changes the picture is in the key, with a separator between the parts so
    // that size 1 and character 23 cannot read as size 12 and character 3. The literals before "b"
    // and "o" are split because a hex escape would take in a letter that is a hex digit.
    const std::string key = font + '\x1f' + NumberText(size) + '\x1f' + std::to_string(uint32_t(character)) +
                            (bold ? "\x1f" "b" : "") + (outline ? "\x1f" "o" + std::to_string(outline) : "");
    auto found = mAtlasGlyphs.find(key);
    if (found == mAtlasGlyphs.end())
    {
        cKitGlyph glyph;
        if (!mpGlyphs || (outline ? !mpGlyphs->GetOutlineGlyph(font, size, character, outline, glyph)
                                  : !mpGlyphs->GetGlyph(font, size, character, glyph)))
            return false;
        if (bold && std::isfinite(size) && size > 0 && size <= 512)
        {
            // Emboldened: each row's coverage spread to the right (the most of a pixel and the
            // spread before it), the glyph and its advance that much wider.
            const uint32_t spread = BoldSpread(size);
            // Blanks have no coverage to widen, but their advance still grows below, so bold words
            // keep their spacing.
            if (glyph.mWidth > 0 && glyph.mHeight > 0 && glyph.mCoverage.size() >= size_t(glyph.mWidth) * glyph.mHeight)
            {
                const uint32_t width = glyph.mWidth + spread;
                std::vector<uint8_t> wider(size_t(width) * glyph.mHeight, 0);
                for (uint32_t y = 0; y < glyph.mHeight; ++y)
                    for (uint32_t x = 0; x < width; ++x)
                    {
                        uint8_t most = 0;
                        // With a spread of 1, a row of 0 200 0 becomes 0 200 200 0: each pixel
                        // takes the most of its own coverage and that of the pixel to its left.
                        for (uint32_t k = 0; k <= spread; ++k)
                            if (x >= k && x - k < glyph.mWidth)
                                most = std::max(most, glyph.mCoverage[size_t(y) * glyph.mWidth + x - k]);
                        wider[size_t(y) * width + x] = most;
                    }
                glyph.mWidth = width;
                glyph.mCoverage = std::move(wider);
            }
            glyph.mAdvance += float(spread);
        }
        cAtlasGlyph placed;
        placed.mAdvance = glyph.mAdvance;
        placed.mLeft = glyph.mLeft;
        placed.mTop = glyph.mTop;
        placed.mWidth = float(glyph.mWidth);
        placed.mHeight = float(glyph.mHeight);
        // A glyph without a picture takes no room in the atlas; its measures are kept all the
        // same, so the font is not asked for it again.
        if (glyph.mWidth > 0 && glyph.mHeight > 0 && glyph.mCoverage.size() >= size_t(glyph.mWidth) * glyph.mHeight)
        {
            // Would not fit even an empty atlas, and starting the atlas again for it would throw
            // out all the others for nothing.
            if (glyph.mWidth + 2 > kAtlasSide || glyph.mHeight + 2 > kAtlasSide)
                return false;
            if (mAtlas.empty())
                mAtlas.assign(size_t(kAtlasSide) * kAtlasSide, 0);
            // Glyphs stand side by side on shelves. One that does not fit the rest of the shelf
            // opens a new one below the tallest glyph so far.
            if (mShelfX + glyph.mWidth + 1 > kAtlasSide)
            {
                mShelfY += mShelfHeight + 1;
                mShelfX = 0;
                mShelfHeight = 0;
            }
            if (mShelfY + glyph.mHeight + 1 > kAtlasSide)
            {
                // Full: start again; every text lays out anew.
                std::fill(mAtlas.begin(), mAtlas.end(), uint8_t(0));
                // The old places now point at emptied texels. The rise in the generation tells
                // each text that its quads are out of date.
                mAtlasGlyphs.clear();
                mShelfX = mShelfY = mShelfHeight = 0;
                ++mAtlasGeneration;
            }
            // One texel is left empty between neighbours, so that a scaled glyph does not pick up
            // the edge of the next one.
            const uint32_t x = mShelfX + 1, y = mShelfY + 1;
            for (uint32_t row = 0; row < glyph.mHeight; ++row)
                std::memcpy(&mAtlas[size_t(y + row) * kAtlasSide + x], &glyph.mCoverage[size_t(row) * glyph.mWidth],
                            glyph.mWidth);
            mShelfX += glyph.mWidth + 1;
            mShelfHeight = std::max(mShelfHeight, glyph.mHeight + 1);
            const float side = float(kAtlasSide);
            placed.mUv = cRenderRect{float(x) / side, float(y) / side, float(x + glyph.mWidth) / side,
                                     float(y + glyph.mHeight) / side};
            placed.mEmpty = false;
            mAtlasDirty = true;
        }
        // Added after any restart of the atlas above, so the new glyph is not among those thrown
        // out.
        found = mAtlasGlyphs.emplace(key, placed).first;
    }
    const cAtlasGlyph& placed = found->second;
    advance = placed.mAdvance;
    left = placed.mLeft;
    top = placed.mTop;
    quad.textureCoords = placed.mUv;
    quad.coords = cRenderRect{0, 0, placed.mWidth, placed.mHeight};
    return !placed.mEmpty;
}

// Turns a field's text into quads in display pixels. Glyphs gather in line until the line is known
// to be complete, and then flush aligns them and sends them out. When the field may show no more
// lines, the layout ends there and the rest of the text is not shown.
void cMoviePlayer::LayOut(cInstance& instance, float scaleX, float scaleY)
{
    const cTextFieldSymbol& field = *instance.mpText;
    instance.mQuads.clear();
    instance.mOutlineQuads.clear();
    // Noted before any early return, so a text whose font gives no measures is not tried again at
    // each frame.
    instance.mLaidText = instance.mText;
    instance.mLaidGeneration = mAtlasGeneration;
    instance.mLaidScaleX = scaleX;
    instance.mLaidScaleY = scaleY;
    // The glyphs are the font's at the size the display shows, one texel a pixel; the field's
    // box is the display's too.
    const float size = field.mSize * scaleY, fieldWidth = field.mWidth * scaleX;
    float ascent = size, lineHeight = size * 1.2f;
    if (!mpGlyphs || !mpGlyphs->GetLineMetrics(field.mFont, size, ascent, lineHeight))
        return;
    std::vector<cRunCharacter> characters = Characters(instance.mText, field.mColour, field.mHtml, field.mBold);
    // Replaced after tags and entities are read, so the stars count the characters shown and not
    // the source's. Line breaks become stars as well, which keeps the field from showing where
    // they were.
    if (field.mPassword)
        for (cRunCharacter& c : characters)
            c.mCharacter = U'*';
    // A glyph waiting in the present line. Its pen positions are kept apart from its quads, so
    // that a word moved to the next line can be placed anew and rounded there again.
    struct cPlaced
    {
        cBitmapDesc mQuad;
        cBitmapDesc mOutline;
        float mStart; // the pen where the glyph begins, from its line's left edge
        float mLeft, mTop, mOutlineLeft, mOutlineTop;
        // The pen after the glyph; on the last one that is not blank it is the width of the line.
        float mPen;
        bool mDrawn;
        bool mOutlined;
        bool mBlank;
        // The glyph's images at its pen on the baseline, each on whole pixels.
        void Place(float baseline)
        {
            // Moves a quad and keeps its size. On whole pixels each texel of the glyph meets one
            // pixel, which keeps the text sharp.
            const auto put = [](cBitmapDesc& q, float x, float y) {
                const float width = q.coords.right - q.coords.left, height = q.coords.bottom - q.coords.top;
                q.coords = cRenderRect{x, y, x + width, y + height};
            };
            put(mQuad, std::round(mStart + mLeft), std::round(baseline - mTop));
            put(mOutline, std::round(mStart + mOutlineLeft), std::round(baseline - mOutlineTop));
        }
        // Along the line only: an aligned line keeps its baseline.
        void ShiftX(float dx)
        {
            for (cBitmapDesc* q : {&mQuad, &mOutline})
            {
                q->coords.left += dx;
                q->coords.right += dx;
            }
        }
    };
    std::vector<cPlaced> line;
    // The first baseline lies one ascent down, so the top of the tallest letters meets the top of
    // the field.
    float pen = 0.0f, baseline = ascent;
    size_t lastBreak = SIZE_MAX; // the index in line after the last blank
    uint32_t lineCount = 1;      // the lines begun so far
    // A limit of 0 means that the field shows any number of lines.
    const auto mayBeginLine = [&]() { return field.mLines == 0 || lineCount < field.mLines; };
    const auto flush = [&](size_t count) {
        // The line's first count glyphs go out, aligned by their width without trailing blanks.
        size_t end = count;
        while (end > 0 && line[end - 1].mBlank)
            --end;
        const float width = end ? line[end - 1].mPen : 0.0f;
        float offset = 0.0f;
        if (field.mAlign == cTextFieldSymbol::eAlign::kCentre)
            offset = std::round((fieldWidth - width) * 0.5f);
        else if (field.mAlign == cTextFieldSymbol::eAlign::kRight)
            offset = std::round(fieldWidth - width);
        for (size_t i = 0; i < count; ++i)
        {
            // A copy is shifted, so the glyphs in line keep positions measured from the line's
            // left edge.
            cPlaced placed = line[i];
            placed.ShiftX(offset);
            if (placed.mOutlined)
                instance.mOutlineQuads.push_back(placed.mOutline);
            if (placed.mDrawn)
                instance.mQuads.push_back(placed.mQuad);
        }
    };
    const auto beginLine = [&](size_t count) {
        // The line's first count glyphs go out and the pen starts the next line, unless the field
        // shows no more lines.
        flush(count);
        if (!mayBeginLine())
            return false;
        ++lineCount;
        line.clear();
        lastBreak = SIZE_MAX;
        pen = 0.0f;
        baseline += lineHeight;
        return true;
    };
    const auto moveWord = [&]() {
        // The word after the last blank moves to the next line, or goes with the rest of the
        // text when the field shows no more lines.
        std::vector<cPlaced> rest(line.begin() + std::ptrdiff_t(lastBreak), line.end());
        // Read before beginLine empties the line and sets the pen back. With the blank ending at
        // 40 and the word at 70, the word begins at 0 on the new line and the pen goes to 30.
        const float start = line[lastBreak - 1].mPen, end = pen;
        if (!beginLine(lastBreak))
            return false;
        // Each moved glyph is placed as if the new line had begun with its word.
        for (cPlaced& moved : rest)
        {
            moved.mStart -= start;
            moved.mPen -= start;
            moved.Place(baseline);
            line.push_back(moved);
        }
        pen = end - start;
        return true;
    };
    // A word's first letter that crosses the field's edge waits for the next one to move with
    // it; a one-letter word ends before that comes, and moves by itself when its word ends.
    const auto oneLetterCrosses = [&]() {
        return field.mWrap && lastBreak != SIZE_MAX && lastBreak + 1 == line.size() && line.back().mPen > fieldWidth;
    };
    const uint32_t generation = mAtlasGeneration;
    for (const cRunCharacter& c : characters)
    {
        const bool endsWord = c.mCharacter == U' ' || c.mCharacter == U'\n' || c.mCharacter == U'\r';
        // Runs before the character is handled, since a line break would flush the letter on the
        // line it crosses.
        if (endsWord && oneLetterCrosses() && !moveWord())
            return;
        if (c.mCharacter == U'\n' || c.mCharacter == U'\r')
        {
            if (!beginLine(line.size()))
                return;
            continue;
        }
        cBitmapDesc quad, outline;
        float advance = 0, left = 0, top = 0;
        const bool drawn = PlaceGlyph(field.mFont, size, c.mCharacter, c.mBold, 0, quad, advance, left, top);
        float outlineAdvance = 0, outlineLeft = 0, outlineTop = 0;
        const bool outlined = field.mOutline > 0 && PlaceGlyph(field.mFont, size, c.mCharacter, c.mBold, field.mOutline,
                                                               outline, outlineAdvance, outlineLeft, outlineTop);
        // Either of the two glyphs may have restarted the atlas, which leaves the quads made
        // earlier for this text pointing at old places.
        if (mAtlasGeneration != generation)
        {
            // The atlas started again under this text: lay it out once more next frame.
            instance.mLaidGeneration = UINT32_MAX;
            instance.mQuads.clear();
            instance.mOutlineQuads.clear();
            return;
        }
        // Measured with the advance that the pen will take. The line must hold something already,
        // so in a field narrower than a letter each line still gets one and the text moves on.
        if (field.mWrap && c.mCharacter != U' ' && pen + (outlined ? outlineAdvance : advance) > fieldWidth &&
            lastBreak == SIZE_MAX && !line.empty())
        {
            // A word wider than the field by itself breaks before the letter that would cross its
            // edge, rather than spill out of the field: the letter begins the next line.
            if (!beginLine(line.size()))
                return;
        }
        if (outlined)
        {
            // The outlined glyph sets the pen's step; the glyph itself lies where the outline
            // moved it, right by what the outline adds to its advance.
            outline.colour = field.mOutlineColour;
            // If the glyph's advance is 10 and the outlined one's 12, the glyph goes 2 to the
            // right.
            left += outlineAdvance - advance;
            advance = outlineAdvance;
        }
        // A letter crossing the edge takes its word down to the next line first, and is placed
        // there after it.
        if (field.mWrap && c.mCharacter != U' ' && pen + advance > fieldWidth && lastBreak != SIZE_MAX &&
            lastBreak < line.size() && !moveWord())
            return;
        quad.colour = c.mColour;
        // Made after the line breaks above, because they change both the pen and the baseline.
        cPlaced placed{quad, outline, pen, left, top, outlineLeft, outlineTop, 0.0f, drawn, outlined,
                       c.mCharacter == U' '};
        placed.Place(baseline);
        pen += advance;
        placed.mPen = pen;
        line.push_back(placed);
        if (c.mCharacter == U' ')
            lastBreak = line.size();
    }
    // The end of the text ends the last word too, so a single letter left over the edge moves down
    // here.
    if (oneLetterCrosses() && !moveWord())
        return;
    flush(line.size());
}

// Lays out the texts that changed and brings the atlas to the renderer. DrawText makes no layout
// itself, so a text that does not get one here is not drawn this frame.
void cMoviePlayer::PrepareTexts(IRenderer& renderer)
{
    if (!mpGlyphs)
        return;
    // Every shown text is laid out, and the atlas made, before anything draws: a texture remade
    // while a draw of it waits in the renderer's batch would be gone when the batch goes out.
    for (int pass = 0; pass < 2; ++pass)
    {
        // A restart of the atlas during the walk spoils the texts laid out before it. The second
        // pass lays those out again; if it restarts too, the texts still out of date wait for a
        // later frame.
        const uint32_t generation = mAtlasGeneration;
        const std::function<void(cInstance&, const cRenderMatrix&)> walk = [&](cInstance& instance,
                                                                               const cRenderMatrix& parent) {
            if (!instance.mVisible || !instance.mActive)
                return;
            const cRenderMatrix matrix = Multiply(parent, LocalMatrix(instance.mState));
            if (instance.mKind == cInstance::eKind::kText)
            {
                float scaleX = 1.0f, scaleY = 1.0f;
                DisplayScale(matrix, scaleX, scaleY);
                // A tween changes the scale at each frame, and a new layout each time would fill
                // the atlas with glyphs of passing sizes.
                const bool moving = scaleX != instance.mSeenScaleX || scaleY != instance.mSeenScaleY;
                instance.mSeenScaleX = scaleX;
                instance.mSeenScaleY = scaleY;
                const bool rescaled = instance.mLaidScaleX != scaleX || instance.mLaidScaleY != scaleY;
                // A changed text or a restarted atlas cannot wait and is laid out at once, even
                // while the scale is moving.
                if (instance.mLaidText != instance.mText || instance.mLaidGeneration != mAtlasGeneration ||
                    (rescaled && !moving))
                    LayOut(instance, scaleX, scaleY);
            }
            // All the states of a button are walked, so the text of one is ready when the mouse
            // brings it up.
            for (auto& child : instance.mChildren)
                if (child)
                    walk(*child, matrix);
        };
        walk(*mpRoot, RootMatrix());
        if (generation == mAtlasGeneration)
            break;
    }
    // The second case comes up after a failed attempt, when nothing in the atlas changed but there
    // is still no texture.
    if (mAtlasDirty || (!mpAtlasTexture && !mAtlas.empty()))
    {
        if (!mpAtlasTexture)
            mpAtlasTexture = renderer.CreateEmptyTexture();
        if (mpAtlasTexture && !renderer.InitTexture(mpAtlasTexture, kAtlasSide, kAtlasSide, mAtlas.data(), kAtlasSide, true))
        {
            renderer.ReleaseTexture(mpAtlasTexture);
            mpAtlasTexture = nullptr;
        }
        mAtlasDirty = false;
    }
}

void cMoviePlayer::DrawText(IRenderer& renderer, cInstance& instance, const cDrawState& state)
{
    // Laid out this frame by PrepareTexts (a text that is not waits for the next).
    if (!mpAtlasTexture || instance.mQuads.empty() || instance.mLaidText != instance.mText ||
        instance.mLaidGeneration != mAtlasGeneration)
        return;
    // The quads are display pixels: the matrix keeps only what the layout's scale leaves.
    cRenderMatrix matrix = state.mMatrix;
    // Divides what the layout already contains out of the scale and leaves the shift alone. Laid
    // out at 1.5 and now shown at 1.5 the rest is 1; a tween that has reached 1.8 draws the old
    // quads at 1.2.
    for (int r = 0; r < 2; ++r)
    {
        matrix.m[r][0] /= instance.mLaidScaleX;
        matrix.m[r][1] /= instance.mLaidScaleY;
    }
    if (!instance.mOutlineQuads.empty())
    {
        // The outline keeps its own colour (a text the game colours stays outlined in black);
        // it fades with the text.
        cColorTransform faded;
        faded.mMultiply[3] = state.mCx.mMultiply[3];
        faded.mAdd[3] = state.mCx.mAdd[3];
        renderer.SetColorTransform(faded);
        renderer.DrawBitmaps(instance.mOutlineQuads.data(), 0, uint32_t(instance.mOutlineQuads.size()), mpAtlasTexture,
                             matrix);
    }
    renderer.SetColorTransform(state.mCx);
    renderer.DrawBitmaps(instance.mQuads.data(), 0, uint32_t(instance.mQuads.size()), mpAtlasTexture, matrix);
}

// ---- The mouse -------------------------------------------------------------------------------

struct cHitWalk
{
    using cInstance = cMoviePlayer::cInstance;
    // Gives the mesh of a graphic. The walk goes through the instances by reference and owns
    // nothing, and its methods answer for one point in the coordinates that the root matrix leads
    // to.
    std::function<const cShapeMesh*(const cGraphicSymbol&)> mMeshOf;

    // Whether the point is on anything shown in the branch. The point stays as it is and the
    // matrix gathers on the way down; at a leaf the point is taken back into the leaf's own space,
    // where its shape is known.
    bool Shapes(const cInstance& instance, const cRenderMatrix& parent, float x, float y) const
    {
        if (!instance.mVisible || !instance.mActive)
            return false;
        const cRenderMatrix matrix = Multiply(parent, LocalMatrix(instance.mState));
        switch (instance.mKind)
        {
        case cInstance::eKind::kGraphic:
        {
            float lx = 0, ly = 0;
            const cShapeMesh* mesh = instance.mpGraphic ? mMeshOf(*instance.mpGraphic) : nullptr;
            return mesh && Unproject(matrix, x, y, lx, ly) && mesh->Contains(lx, ly);
        }
        case cInstance::eKind::kText:
        {
            // A text field is hit anywhere in its box, between the letters and when it is empty.
            float lx = 0, ly = 0;
            return Unproject(matrix, x, y, lx, ly) && lx >= 0 && ly >= 0 && lx <= instance.mpText->mWidth &&
                   ly <= instance.mpText->mHeight;
        }
        case cInstance::eKind::kSprite:
            for (const auto& child : instance.mChildren)
                if (Shapes(*child, matrix, x, y))
                    return true;
            return false;
        case cInstance::eKind::kButton:
        {
            // Without a hit state the up state is the area, whichever state shows, so the area
            // does not change as the button reacts to the mouse.
            const cInstance* hit = instance.mChildren[3] ? instance.mChildren[3].get() : instance.mChildren[0].get();
            if (!hit)
                return false;
            // The hit state counts whether it shows or not.
            const bool visible = hit->mVisible;
            const_cast<cInstance*>(hit)->mVisible = true;
            const bool on = Shapes(*hit, matrix, x, y);
            const_cast<cInstance*>(hit)->mVisible = visible;
            return on;
        }
        }
        return false;
    }

    // The top-most input text field under the point.
    const cInstance* Input(const cInstance& instance, const cRenderMatrix& parent, float x, float y) const
    {
        if (!instance.mVisible || !instance.mActive)
            return nullptr;
        if (instance.mKind == cInstance::eKind::kText)
            return instance.mpText->mInput && Shapes(instance, parent, x, y) ? &instance : nullptr;
        if (instance.mKind != cInstance::eKind::kSprite)
            return nullptr;
        const cRenderMatrix matrix = Multiply(parent, LocalMatrix(instance.mState));
        // Backwards, as the last child is drawn on top. The index is compared before it is
        // lowered, so the unsigned count ends properly at 0 and an empty list is passed by.
        for (size_t i = instance.mChildren.size(); i-- > 0;)
            if (const cInstance* found = Input(*instance.mChildren[i], matrix, x, y))
                return found;
        return nullptr;
    }

    // The top-most button under the point.
    const cInstance* Button(const cInstance& instance, const cRenderMatrix& parent, float x, float y) const
    {
        if (!instance.mVisible || !instance.mActive)
            return nullptr;
        // A disabled button is passed over, so an enabled one behind it can answer. Only buttons
        // are asked: a graphic drawn over a button does not keep the mouse from it.
        if (instance.mKind == cInstance::eKind::kButton)
            return !instance.mDisabled && Shapes(instance, parent, x, y) ? &instance : nullptr;
        if (instance.mKind != cInstance::eKind::kSprite)
            return nullptr;
        const cRenderMatrix matrix = Multiply(parent, LocalMatrix(instance.mState));
        for (size_t i = instance.mChildren.size(); i-- > 0;)
            if (const cInstance* found = Button(*instance.mChildren[i], matrix, x, y))
                return found;
        return nullptr;
    }
};

// The walk holds a pointer to this player, so it must not outlast it.
cHitWalk cMoviePlayer::HitWalk() const
{
    // Hit tests make a graphic's mesh the first time they meet it, as drawing does.
    auto* self = const_cast<cMoviePlayer*>(this);
    return cHitWalk{[self](const cGraphicSymbol& graphic) { return &self->MeshOf(graphic); }};
}

// Climbs from the instance to the root, whose own name is left out, so the root's path is empty.
// For a chain of named instances the result leads Find back: "bar" in "hud" gives "hud/bar".
std::string cMoviePlayer::PathOf(const cInstance* instance)
{
    std::string path;
    for (const cInstance* at = instance; at && at->mpParent; at = at->mpParent)
        path = at->mName + (path.empty() ? "" : "/" + path);
    return path;
}

// The top-most enabled button under a point of the display, or null. HitPoint and RootMatrix must
// be used together, since each depends on whether the last Draw was in space.
cMoviePlayer::cInstance* cMoviePlayer::ButtonAt(float x, float y) const
{
    if (!mpRoot)
        return nullptr;
    float hx = 0, hy = 0;
    if (!HitPoint(x, y, hx, hy))
        return nullptr;
    const cHitWalk walk = HitWalk();
    return const_cast<cInstance*>(walk.Button(*mpRoot, RootMatrix(), hx, hy));
}

cMoviePlayer::cInstance* cMoviePlayer::InputAt(float x, float y) const
{
    if (!mpRoot)
        return nullptr;
    float hx = 0, hy = 0;
    if (!HitPoint(x, y, hx, hy))
        return nullptr;
    const cHitWalk walk = HitWalk();
    return const_cast<cInstance*>(walk.Input(*mpRoot, RootMatrix(), hx, hy));
}

// Tells the game when the keyboard is wanted and when it is not. The same field again sends
// nothing, while a move from one field to another sends true once more.
void cMoviePlayer::SetFocus(cInstance* field)
{
    if (field == mpFocus)
        return;
    // Set before the game hears of it, so a key the game sends from within the call goes to the
    // new field.
    mpFocus = field;
    if (mpHost)
    {
        std::vector<cLoggedValue> arguments{cLoggedValue::Boolean(field != nullptr)};
        mpHost->CallGame("TextInputFocus", arguments);
    }
}

// Edits the text of the field that has the focus. True means that a field took the key, even when
// the character changed nothing; false leaves the key to others.
bool cMoviePlayer::TypeCharacter(char32_t character)
{
    if (!mpFocus)
        return false;
    std::string& text = mpFocus->mText;
    if (character == 8)
    {
        // The last UTF-8 character: its continuation bytes and its lead.
        while (!text.empty() && (static_cast<unsigned char>(text.back()) & 0xC0) == 0x80)
            text.pop_back();
        if (!text.empty())
            text.pop_back();
    }
    else if (character == 13)
    {
        // Asked first because Invoke reports a function that is not there, and a movie need not
        // have this one. The text stays in the field.
        if (HasFunction("OnTextEntered"))
            Invoke("OnTextEntered", {cLoggedValue::String(PathOf(mpFocus)), cLoggedValue::String(text)});
    }
    else if (character >= 32 && character != 127 && character < 0x110000 && !(character >= 0xD800 && character < 0xE000) &&
             text.size() < 4096)
    {
        // Writes the character as UTF-8: 0xE9 is above 0x7F and below 0x800 and becomes 0xC3 0xA9.
        // The limit is tested before the bytes are added, so the last character may take the text
        // up to 3 bytes past it.
        const uint32_t c = character;
        if (c < 0x80)
            text += char(c);
        else if (c < 0x800)
            text += {char(0xC0 | (c >> 6)), char(0x80 | (c & 0x3F))};
        else if (c < 0x10000)
            text += {char(0xE0 | (c >> 12)), char(0x80 | ((c >> 6) & 0x3F)), char(0x80 | (c & 0x3F))};
        else
            text += {char(0xF0 | (c >> 18)), char(0x80 | ((c >> 12) & 0x3F)), char(0x80 | ((c >> 6) & 0x3F)),
                     char(0x80 | (c & 0x3F))};
    }
    return true;
}

bool cMoviePlayer::HitTest(float x, float y) const
{
    if (!mpRoot)
        return false;
    float hx = 0, hy = 0;
    if (!HitPoint(x, y, hx, hy))
        return false;
    const cHitWalk walk = HitWalk();
    return walk.Shapes(*mpRoot, RootMatrix(), hx, hy);
}

// Finds the button under the mouse, tells the scripts of a change and sets the states. MouseDown
// and MouseUp begin with it, so a press or release works from the place it is given.
bool cMoviePlayer::MouseMove(float x, float y)
{
    cInstance* under = ButtonAt(x, y);
    if (under != mpOver)
    {
        cInstance* left = mpOver;
        if (left)
            left->mButton = eButtonState::kUp;
        // The new button is noted before the scripts run, so a call that comes back into the
        // player does not see the old one.
        mpOver = under;
        // The scripts hear the mouse leave one button, then come over the next.
        if (left && !left->mpButton->mLeave.empty())
            Invoke(left->mpButton->mLeave, {cLoggedValue::String(PathOf(left))});
        if (under && !under->mpButton->mHover.empty())
            Invoke(under->mpButton->mHover, {cLoggedValue::String(PathOf(under))});
    }
    // A pressed button looks pressed only while the mouse is on it. With a press held elsewhere,
    // the button under the mouse shows as over.
    if (mpOver)
        mpOver->mButton = mpPressed == nullptr ? eButtonState::kOver
                          : mpPressed == mpOver ? eButtonState::kDown
                                                : eButtonState::kOver;
    return mpOver != nullptr;
}

// True when the press landed on a button or an input field. A press on a button leaves the focus
// where it is, so a button beside a field can be used while typing.
bool cMoviePlayer::MouseDown(float x, float y)
{
    MouseMove(x, y);
    if (!mpOver)
    {
        // A press on an input field gives it the keyboard, a press elsewhere takes it away.
        cInstance* field = InputAt(x, y);
        SetFocus(field);
        return field != nullptr;
    }
    mpPressed = mpOver;
    mpPressed->mButton = eButtonState::kDown;
    return true;
}

bool cMoviePlayer::MouseUp(float x, float y)
{
    // The press is still noted during this call, so the states are set as for a move with the
    // button held.
    MouseMove(x, y);
    cInstance* pressed = mpPressed;
    // Forgotten before any script runs, so the press cannot count twice if the function leads to
    // another mouse event.
    mpPressed = nullptr;
    if (!pressed)
        return mpOver != nullptr;
    // The mouse was moved off the button, or the button was hidden or disabled meanwhile: the
    // press is dropped without a call.
    if (pressed != mpOver)
    {
        pressed->mButton = eButtonState::kUp;
        return mpOver != nullptr;
    }
    // The button goes back to over before its function runs, so what the function sets on the
    // button afterwards stays.
    pressed->mButton = eButtonState::kOver;
    if (!pressed->mpButton->mPress.empty())
        Invoke(pressed->mpButton->mPress, {cLoggedValue::String(PathOf(pressed))});
    return true;
}

} // namespace FlashKit
