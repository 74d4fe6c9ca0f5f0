/*
 * Converts gait sets to and from the binary GAIT image. Reading checks the header, then walks the
 * step-length, gait-group and root-movement sections with one ImageCursor, whose failure flag
 * sticks, so a truncated image is caught even where single reads aren't tested. Writing makes two
 * passes over the set, one to add up the size that the header needs and one to emit the data.
 * Reader, size pass and write pass all spell out the same layout, so a change to one has to be
 * made in the others.
 */
#include "animation/procedural/gait/GaitImage.h"

#include "animation/procedural/gait/GaitSet.h"

#include "Core/AxlKernel/io/IStream.h"

#include <cstring>

namespace ProceduralAnim::Gait {

namespace {

// A bounded little-endian cursor: a read past the end fails and the cursor stays failed.
class ImageCursor
{
public:
    explicit ImageCursor(std::span<const uint8_t> bytes, size_t offset) : mBytes(bytes), mOffset(offset)
    {
        mFailed = offset > bytes.size();
    }

    bool Failed() const { return mFailed; }
    size_t Remaining() const { return mFailed ? 0 : mBytes.size() - mOffset; }

    uint32_t U32()
    {
        // Assembled from single bytes, so the result doesn't depend on the host's byte order.
        // After a failure the bytes are zero and so is the value.
        uint8_t b[4] = {};
        Bytes(b, 4);
        return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    }
    int32_t I32() { return int32_t(U32()); }
    float F32()
    {
        const uint32_t bits = U32();
        float value;
        std::memcpy(&value, &bits, 4);
        return value;
    }
    void Bytes(void* out, size_t n)
    {
        // Compares with the bytes left instead of adding n to the offset, which could wrap. The
        // subtraction can't go below zero, because a cursor that hasn't failed never stands past
        // the end.
        if (mFailed || n > mBytes.size() - mOffset)
        {
            mFailed = true;
            std::memset(out, 0, n);
            return;
        }
        std::memcpy(out, mBytes.data() + mOffset, n);
        mOffset += n;
    }
    // True when count records of recordSize bytes can still follow (checked before anything
    // is reserved for them).
    bool Holds(uint64_t count, uint64_t recordSize)
    {
        // The product is formed in 64 bits: a 32-bit count times a record of at most 124 bytes
        // can't overflow. Ten step keys, for example, need 80 bytes to be left. A count that
        // doesn't fit fails the whole cursor, not just this check.
        if (mFailed || count * recordSize > Remaining())
            mFailed = true;
        return !mFailed;
    }

private:
    std::span<const uint8_t> mBytes;
    size_t mOffset;
    bool mFailed = false;
};

void ReadChannel(ImageCursor& in, KeyChannel& c)
{
    c.inSlope = in.F32();
    c.outSlope = in.F32();
    // The last 8 of a channel's 16 bytes: two modes, a 16-bit word with its low byte first, and 4
    // bytes carried through unchanged.
    uint8_t rest[8];
    in.Bytes(rest, 8);
    c.inMode = rest[0];
    c.outMode = rest[1];
    c.tangentWord = uint16_t(rest[2] | rest[3] << 8);
    std::memcpy(c.reserved12, rest + 4, 4);
}

// Reads keys of any value count, which is taken from the Key type. imageSize is the size in the
// image, not sizeof(Key): two words plus 4 bytes and a 16-byte channel per value, so 8 + 3 x 20 =
// 68 for positions, 8 + 4 x 20 = 88 for rotations and 8 + 20 = 28 for bnd keys. Keys already in
// out are replaced.
template <class Key> bool ReadKeys(ImageCursor& in, uint32_t count, size_t imageSize, std::vector<Key>& out)
{
    constexpr size_t kValues = sizeof(Key::value) / sizeof(float);
    if (!in.Holds(count, imageSize))
        return false;
    out.clear();
    out.reserve(count);
    for (uint32_t k = 0; k < count; ++k)
    {
        Key key{};
        in.U32(); // no defined content
        key.time = in.U32();
        for (size_t v = 0; v < kValues; ++v)
            key.value[v] = in.F32();
        for (size_t v = 0; v < kValues; ++v)
            ReadChannel(in, key.tangents[v]);
        out.push_back(key);
    }
    return !in.Failed();
}

bool ReadPath(ImageCursor& in, GaitPath& path)
{
    // All three counts come before the first key. Declarators in one declaration are initialized
    // from left to right, so the words are read in this order.
    const uint32_t pos = in.U32(), rot = in.U32(), bnd = in.U32();
    path.marker = kGaitPathMarker;
    return ReadKeys(in, pos, kGaitImagePosKeySize, path.posKeys) &&
           ReadKeys(in, rot, kGaitImageRotKeySize, path.rotKeys) &&
           ReadKeys(in, bnd, kGaitImageBndKeySize, path.bndKeys);
}

bool ReadSections(GaitSet& set, ImageCursor& in, uint32_t s, uint32_t g, uint32_t r)
{
    if (!in.Holds(s, kGaitImageStepKeySize))
        return false;
    set.stepLengthKeys.reserve(set.stepLengthKeys.size() + s);
    for (uint32_t i = 0; i < s; ++i)
    {
        StepLengthKey key;
        key.speed = in.F32();
        key.steplength = in.F32();
        // Adds to the track the set already holds, so default keys take part in the result
        // alongside those from the image.
        StepLengthKeys::Insert(set.stepLengthKeys, key);
    }

    // Covers only the fixed part of each group: 3 words, 26 tuning floats and 2 counts make 31 x 4
    // = 124 bytes. Feet and paths vary in number and are checked separately once their counts are
    // known.
    if (!in.Holds(g, kGaitImageGroupKeySize))
        return false;
    set.gaitGroupKeys.reserve(set.gaitGroupKeys.size() + g);
    for (uint32_t i = 0; i < g; ++i)
    {
        GaitGroupKey key;
        key.speed = in.F32();
        key.params.stepheight = in.F32();
        key.params.taxon = in.I32();
        for (float& value : key.params.tuning)
            value = in.F32();
        key.params.exact = 1;
        const uint32_t feet = in.U32(), paths = in.U32();
        if (!in.Holds(feet, kGaitImageFootSize))
            return false;
        key.params.feet.reserve(feet);
        for (uint32_t f = 0; f < feet; ++f)
        {
            GaitFoot foot;
            foot.trigger = in.F32();
            foot.dutyfactor = in.F32();
            // The image stores no path index. With 4 feet and 4 paths the feet take paths 0 to 3;
            // with 4 feet and any other number of paths they all take path 0. A different
            // assignment in a written set is therefore not kept.
            foot.pathIndex = feet == paths ? int32_t(f) : 0;
            key.params.feet.push_back(foot);
        }
        // Checks the 12-byte path headers alone, which is enough to bound the reserve below;
        // ReadKeys checks the keys of each path.
        if (!in.Holds(paths, kGaitImagePathHeaderSize))
            return false;
        key.params.paths.reserve(paths);
        for (uint32_t p = 0; p < paths; ++p)
        {
            GaitPath path;
            if (!ReadPath(in, path))
                return false;
            key.params.paths.push_back(std::move(path));
        }
        GaitGroupKeys::Insert(set.gaitGroupKeys, key);
    }

    if (!in.Holds(r, kGaitImageRootKeyHeaderSize))
        return false;
    for (uint32_t i = 0; i < r; ++i)
    {
        RootMovementKey key;
        key.speed = in.F32();
        const uint32_t pos = in.U32(), rot = in.U32();
        in.U32(); // no defined content
        // The image has no such flags, so each root key that is read counts as defined.
        key.path.defined = 1;
        key.path.hold = 0;
        key.path.exact = 1;
        if (!ReadKeys(in, pos, kGaitImagePosKeySize, key.path.path.posKeys) ||
            !ReadKeys(in, rot, kGaitImageRotKeySize, key.path.path.rotKeys))
            return false;
        RootMovementKeys::Insert(set.rootMovementKeys, key);
    }
    return !in.Failed();
}

// A little-endian writer into a buffer sized beforehand.
class ImageWriter
{
public:
    // Appends to a vector owned by the caller, which must outlive the writer. Reserving beforehand
    // only saves reallocations; the output doesn't depend on it.
    explicit ImageWriter(std::vector<uint8_t>& out) : mOut(out) {}
    void U32(uint32_t v)
    {
        const uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
        mOut.insert(mOut.end(), b, b + 4);
    }
    void F32(float f)
    {
        uint32_t bits;
        std::memcpy(&bits, &f, 4);
        U32(bits);
    }
    void Channel(const KeyChannel& c)
    {
        F32(c.inSlope);
        F32(c.outSlope);
        mOut.push_back(c.inMode);
        mOut.push_back(c.outMode);
        mOut.push_back(uint8_t(c.tangentWord));
        mOut.push_back(uint8_t(c.tangentWord >> 8));
        mOut.insert(mOut.end(), c.reserved12, c.reserved12 + 4);
    }
    template <class Key> void Keys(const std::vector<Key>& keys)
    {
        constexpr size_t kValues = sizeof(Key::value) / sizeof(float);
        for (const Key& key : keys)
        {
            // Fills the word that ReadKeys skips, keeping the key at its full image size.
            U32(0);
            U32(key.time);
            for (size_t v = 0; v < kValues; ++v)
                F32(key.value[v]);
            for (size_t v = 0; v < kValues; ++v)
                Channel(key.tangents[v]);
        }
    }

private:
    std::vector<uint8_t>& mOut;
};

// The first root key decides for the whole section. If it is defined, later undefined keys are
// written too and come back as defined when read.
bool RootSectionWritten(const GaitSet& set)
{
    return !set.rootMovementKeys.empty() && set.rootMovementKeys.front().path.defined;
}

} // namespace

GaitImageResult ReadGaitImage(GaitSet& set, std::span<const uint8_t> image)
{
    ImageCursor header(image, 0);
    const uint32_t magic = header.U32();
    const uint32_t size = header.U32();
    const uint32_t version = header.U32();
    // The cursor yields zeros after a short read, so failure is tested along with the magic before
    // any header value is relied on.
    if (header.Failed() || magic != kGaitImageMagic)
        return GaitImageResult::Malformed;
    if (version != 11 && version != 12)
        return GaitImageResult::BadVersion;
    const uint32_t headerSize = version == 12 ? kGaitImageHeaderSize : kGaitImageHeaderSizeV11;
    if (size < headerSize || size > image.size())
        return GaitImageResult::Malformed;
    // Bytes after the declared size are cut off here, so a count can't reach into them even when
    // the buffer is longer.
    const std::span<const uint8_t> declared = image.first(size);
    // Offset 16 passes over magic, size, version and the fourth word, which is not examined.
    // Version 11 ends after two counts, so its root count is taken as 0.
    ImageCursor counts(declared, 16);
    const uint32_t s = counts.U32();
    const uint32_t g = counts.U32();
    const uint32_t r = version == 12 ? counts.U32() : 0;
    ImageCursor in(declared, headerSize);
    if (counts.Failed() || !ReadSections(set, in, s, g, r))
    {
        // Sections are inserted as they are read, so a failure late in the image leaves some keys
        // behind; resetting drops them.
        set.SetDefaults();
        return GaitImageResult::Malformed;
    }
    return GaitImageResult::Read;
}

std::vector<uint8_t> BuildGaitImage(const GaitSet& set)
{
    const bool roots = RootSectionWritten(set);
    // Summed in 64 bits so that the limit check below sees the true total. A set with one
    // step-length key and nothing else takes 28 + 8 = 36 bytes.
    uint64_t size = kGaitImageHeaderSize + kGaitImageStepKeySize * set.stepLengthKeys.size();
    uint32_t groups = 0;
    for (const GaitGroupKey& key : set.gaitGroupKeys)
    {
        // The write pass skips the same groups. If the two tests differed, the group count and
        // total size in the header would not match the data.
        if (key.params.taxon == -1)
            continue;
        ++groups;
        size += kGaitImageGroupKeySize + kGaitImageFootSize * key.params.feet.size();
        for (const GaitPath& path : key.params.paths)
            size += kGaitImagePathHeaderSize + kGaitImagePosKeySize * path.posKeys.size() +
                    kGaitImageRotKeySize * path.rotKeys.size() + kGaitImageBndKeySize * path.bndKeys.size();
    }
    if (roots)
        for (const RootMovementKey& key : set.rootMovementKeys)
            size += kGaitImageRootKeyHeaderSize + kGaitImagePosKeySize * key.path.path.posKeys.size() +
                    kGaitImageRotKeySize * key.path.path.rotKeys.size();
    // The header's size field has 32 bits. The empty vector signals failure, since a built image
    // has at least its 28-byte header.
    if (size > 0xFFFFFFFFu)
        return {};

    std::vector<uint8_t> out;
    out.reserve(size_t(size));
    ImageWriter w(out);
    w.U32(kGaitImageMagic);
    w.U32(uint32_t(size));
    w.U32(kGaitImageVersion);
    w.U32(1);
    w.U32(uint32_t(set.stepLengthKeys.size()));
    w.U32(groups);
    w.U32(roots ? uint32_t(set.rootMovementKeys.size()) : 0);
    for (const StepLengthKey& key : set.stepLengthKeys)
    {
        w.F32(key.speed);
        w.F32(key.steplength);
    }
    for (const GaitGroupKey& key : set.gaitGroupKeys)
    {
        const GaitParams& p = key.params;
        if (p.taxon == -1)
            continue;
        w.F32(key.speed);
        w.F32(p.stepheight);
        w.U32(uint32_t(p.taxon));
        for (float value : p.tuning)
            w.F32(value);
        w.U32(uint32_t(p.feet.size()));
        w.U32(uint32_t(p.paths.size()));
        for (const GaitFoot& foot : p.feet)
        {
            w.F32(foot.trigger);
            w.F32(foot.dutyfactor);
        }
        for (const GaitPath& path : p.paths)
        {
            w.U32(uint32_t(path.posKeys.size()));
            w.U32(uint32_t(path.rotKeys.size()));
            w.U32(uint32_t(path.bndKeys.size()));
            w.Keys(path.posKeys);
            w.Keys(path.rotKeys);
            w.Keys(path.bndKeys);
        }
    }
    if (roots)
        for (const RootMovementKey& key : set.rootMovementKeys)
        {
            w.F32(key.speed);
            w.U32(uint32_t(key.path.path.posKeys.size()));
            w.U32(uint32_t(key.path.path.rotKeys.size()));
            // Fourth word of the 16-byte root key header, which the reader discards.
            w.U32(0);
            w.Keys(key.path.path.posKeys);
            w.Keys(key.path.path.rotKeys);
        }
    return out;
}

// Builds the complete image before touching the stream, so a set too large for the format writes
// nothing.
bool WriteGaitBinary(const GaitSet& set, Zo::IO::IStream* stream)
{
    if (!stream)
        return false;
    const std::vector<uint8_t> image = BuildGaitImage(set);
    if (image.empty())
        return false;
    return stream->Write(image.data(), uint32_t(image.size()));
}

} // namespace ProceduralAnim::Gait
