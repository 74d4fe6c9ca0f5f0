// vp6_probe: measures the VP6 format's AC update probabilities through an outside VP6
// decoder (Debian's ffmpeg, run as a program on streams of our test encoder) and writes them
// into sharing/vp6/VP6AcUpdateMeasured.inc; also writes the fuzz corpus of vp6_frame.
//
//   vp6_probe measure <output .inc>
//   vp6_probe check
//   vp6_probe corpus <folder>
//
// One probability p is measured at a time, in reading order, with every earlier one known.
// A key frame sends no update up to it, codes its update decision as 1 with a candidate
// probability c, then its value and nothing else: the code value sits exactly at the interval's
// low end, so that every later decision reads 0 whatever its probability. When c and p give
// the same split, the outside decoder sets the entry to the value sent, and so every later
// entry of that node; the coefficient partition exercises that node and the picture is the
// one our decoder makes. Otherwise the decision or the value read after it differs and
// the tokens come out otherwise. Streams that reach the decision with different ranges
// (through different DC updates before it) leave one candidate that matches in all of them.
// "vp6_probe check" measures the rows the format's description gives, as a check.
#include "sharing/vp6/VP6FormatData.h"
#include "sharing/vp6/VP6State.h"
#include "sharing/vp6/tests/support/VP6AviWriter.h"
#include "sharing/vp6/tests/support/VP6TestDecoding.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <random>
#include <map>
#include <set>
#include <string>
#include <unistd.h>

using namespace vp6;
using namespace vp6test;

namespace {

std::string gTemp;

// Node of the visible entry that a target entry's node shows through.
struct Target
{
    uint32_t type, plane, band, node;
};

uint32_t FirstPosition(uint32_t band)
{
    static const uint32_t kFirst[6] = {1, 2, 5, 11, 22, 37};
    return kFirst[band];
}

// Two tokens that pass a node of the token tree (as magnitudes; 0 = end of block, -1 = a run).
void TokensThrough(uint32_t node, int32_t out[2])
{
    static const int32_t kTokens[11][2] = {{1, 2},  {0, -1}, {1, 2},  {2, 5},   {2, 3},  {3, 4},
                                           {5, 11}, {5, 7},  {11, 35}, {11, 19}, {35, 67}};
    out[0] = kTokens[node][0];
    out[1] = kTokens[node][1];
}

// Blocks of the target's plane that reach the visible node (type, band, node) many times.
void DesignBlocks(FrameDescription& f, const Target& t)
{
    Target v = t;
    if (t.type == 0 && t.band >= 1 && t.node <= 1)
        v = Target{1, t.plane, 0, t.node};  // not read there: seen through the working value
    const uint32_t pos = FirstPosition(v.band);
    int32_t tokens[2];
    TokensThrough(v.node, tokens);
    int k = 0;
    for (auto& mb : f.mMacroblocks)
        for (int b = 0; b < 6; ++b)
        {
            if ((b < 4 ? 0u : 1u) != t.plane)
                continue;
            int16_t* c = mb.mBlocks[b].mCoefficients;
            const int32_t token = tokens[k++ % 2];
            // Negative values only: a sign of 0 could leave the half-probability state.
            if (v.type == 0)
            {
                c[0] = 0;
                if (pos > 1)
                    c[0] = -1;
            }
            else
            {
                c[0] = static_cast<int16_t>(v.type == 1 ? -1 : -2);
                if (pos > 1)
                    c[pos - 1] = static_cast<int16_t>(v.type == 1 ? -1 : -2);
            }
            if (token > 0)
                c[pos] = static_cast<int16_t>(-token);
            else if (token < 0)
                c[std::min<uint32_t>(pos + 2, 63)] = -1;  // a zero run first
            if (pos + 4 < 64)
                c[pos + 4] = -3;
        }
}

std::vector<Planes> Ffmpeg(const std::vector<std::vector<uint8_t>>& frames, uint32_t width, uint32_t height)
{
    const std::string avi = gTemp + "/probe.avi";
    const std::string yuv = gTemp + "/probe.yuv";
    WriteFile(avi, WrapInAvi(frames, width, height, std::vector<bool>(frames.size(), true)));
    const std::string command =
        "ffmpeg -hide_banner -loglevel quiet -y -skip_loop_filter all -i " + avi + " -f rawvideo -pix_fmt yuv420p " + yuv;
    std::vector<Planes> pictures;
    if (std::system(command.c_str()) != 0)
        return pictures;
    const std::vector<uint8_t> bytes = ReadFile(yuv);
    const size_t luma = static_cast<size_t>(width) * height;
    for (size_t at = 0; at + luma * 3 / 2 <= bytes.size(); at += luma * 3 / 2)
    {
        Planes p;
        p.mWidth = static_cast<int32_t>(width);
        p.mHeight = static_cast<int32_t>(height);
        auto flip = [&](size_t offset, uint32_t w, uint32_t h, std::vector<uint8_t>& plane) {
            for (uint32_t y = 0; y < h; ++y)
            {
                const uint8_t* row = bytes.data() + at + offset + static_cast<size_t>(h - 1 - y) * w;
                plane.insert(plane.end(), row, row + w);
            }
        };
        flip(0, width, height, p.mY);
        flip(luma, width / 2, height / 2, p.mU);
        flip(luma + luma / 4, width / 2, height / 2, p.mV);
        pictures.push_back(p);
    }
    return pictures;
}

// The DC updates that give each stream its own range at the measured decision.
const std::map<uint32_t, uint32_t> kVariants[6] = {
    {}, {{0, 37}}, {{4, 5}, {21, 93}}, {{1, 64}}, {{2, 17}, {13, 90}}, {{6, 111}}};

constexpr uint32_t kProbeValue = 77;

FrameDescription ProbeFrame(const Target& t, uint32_t variant)
{
    FrameDescription f = KeyFrame(2, 2);
    f.mQuantizer = 40;
    f.mDcUpdates = kVariants[variant];
    // 77 (probability 154): an update read from a wrong place is rarely this value, while
    // the value 0 (probability 1) comes out of one often.
    f.mAcUpdates[((t.type * 2 + t.plane) * 6 + t.band) * 11 + t.node] = kProbeValue;
    f.mFirstPartitionPadding = 24;
    DesignBlocks(f, t);
    return f;
}

bool Measure(FormatData& format, const Target& t, uint8_t& result, std::string& note)
{
    std::set<uint32_t> common;
    for (uint32_t c = 0; c < 256; ++c)
        common.insert(c);
    uint32_t used = 0;
    for (uint32_t variant = 0; variant < 6 && (used < 3 || common.size() > 1); ++variant)
    {
        std::vector<std::vector<uint8_t>> frames;
        std::vector<uint32_t> candidates;
        Planes clean;
        bool lazy = false;
        for (uint32_t c = 1; c < 256; ++c)
        {
            FormatData candidate = format;
            candidate.mAcUpdate[t.type][t.plane][t.band][t.node] = static_cast<uint8_t>(c);
            cVP6Encoder encoder(&candidate);
            frames.push_back(encoder.EncodeFrame(ProbeFrame(t, variant)));
            candidates.push_back(c);
            lazy = lazy || encoder.LastFrameReachedLazyState();
            if (c == 1)
            {
                cTestDecoder decoder(32, 32);
                VP6_UseFormatData(decoder.Get(), &candidate);
                if (decoder.Decode(frames.back()) != kVP6Decoded)
                    return false;
                clean = decoder.Picture();
            }
        }
        if (lazy)
            continue;
        const std::vector<Planes> pictures = Ffmpeg(frames, 32, 32);
        if (pictures.size() != frames.size())
        {
            note = "the outside decoder gave " + std::to_string(pictures.size()) + " pictures";
            return false;
        }
        // The true probability gives our picture in every stream; candidates of the same split
        // do too, and a wrong one now and then by chance: both differ from stream to stream.
        std::set<uint32_t> group;
        for (size_t i = 0; i < frames.size(); ++i)
            if (pictures[i] == clean)
                group.insert(candidates[i]);
        if (std::getenv("VP6_PROBE_VERBOSE"))
        {
            std::fprintf(stderr, "stream %u matches:", variant);
            for (uint32_t g : group)
                std::fprintf(stderr, " %u", g);
            std::fprintf(stderr, "\n");
        }
        std::set<uint32_t> both;
        std::set_intersection(common.begin(), common.end(), group.begin(), group.end(), std::inserter(both, both.end()));
        common = both;
        ++used;
    }
    if (common.size() != 1 || used < 2)
    {
        note = std::to_string(common.size()) + " candidates left after " + std::to_string(used) + " streams";
        return false;
    }
    result = static_cast<uint8_t>(*common.begin());
    return true;
}

int MeasureAll(const char* output)
{
    // Rows not measured yet hold stand-ins our decoder may read: after the measured decision
    // every decision of a probe frame reads 0 whatever its probability.
    FormatData format = DescribedFormatData();
    for (auto& type : format.mAcRowConfirmed)
        for (auto& plane : type)
            for (bool& row : plane)
                row = true;
    bool measured[3][2][6] = {};
    bool stop = false;
    for (uint32_t type = 0; type < 3 && !stop; ++type)
        for (uint32_t plane = 0; plane < 2 && !stop; ++plane)
            for (uint32_t band = 0; band < 6 && !stop; ++band)
            {
                if (DescribedFormatData().mAcRowConfirmed[type][plane][band])
                    continue;
                for (uint32_t node = 0; node < 11; ++node)
                {
                    uint8_t value = 0;
                    std::string note;
                    if (!Measure(format, Target{type, plane, band, node}, value, note))
                    {
                        std::fprintf(stderr, "vp6_probe: type %u plane %u band %u node %u not measured: %s\n", type,
                                     plane, band, node, note.c_str());
                        stop = true;
                        break;
                    }
                    format.mAcUpdate[type][plane][band][node] = value;
                }
                if (!stop)
                {
                    measured[type][plane][band] = true;
                    std::fprintf(stderr, "vp6_probe: type %u plane %u band %u measured\n", type, plane, band);
                }
            }
    FILE* out = std::fopen(output, "w");
    if (!out)
        return 1;
    std::string version = "unknown";
    if (FILE* v = popen("ffmpeg -hide_banner -version 2>/dev/null | head -1 | cut -d' ' -f1-3", "r"))
    {
        char line[256] = {};
        if (std::fgets(line, sizeof(line), v))
            version = std::string(line).substr(0, std::strcspn(line, "\n"));
        pclose(v);
    }
    std::fprintf(out, "// AC update probability rows measured by tools/vp6_probe through an outside VP6 decoder\n");
    std::fprintf(out, "// run as a program (Debian's %s). One row a line: token type, plane type,\n", version.c_str());
    std::fprintf(out, "// band, the 11 node probabilities. Written by \"vp6_probe measure\"; do not edit.\n");
    for (uint32_t type = 0; type < 3; ++type)
        for (uint32_t plane = 0; plane < 2; ++plane)
            for (uint32_t band = 0; band < 6; ++band)
            {
                if (!measured[type][plane][band])
                    continue;
                std::fprintf(out, "{%u, %u, %u, {", type, plane, band);
                for (uint32_t n = 0; n < 11; ++n)
                    std::fprintf(out, "%s%u", n ? ", " : "", format.mAcUpdate[type][plane][band][n]);
                std::fprintf(out, "}},\n");
            }
    std::fclose(out);
    return stop ? 2 : 0;
}

// Streams for the fuzz target vp6_frame: frames after a 16-bit big-endian length.
int WriteCorpus(const std::string& folder)
{
    std::mt19937 random(17);
    auto textured = [&](FrameDescription f, int spread) {
        for (auto& mb : f.mMacroblocks)
        {
            mb.mField = random() % 2 == 0;
            for (auto& b : mb.mBlocks)
                for (int i = 0; i < 64; i += 1 + static_cast<int>(random() % 10))
                    b.mCoefficients[i] = static_cast<int16_t>(static_cast<int>(random() % (2 * spread + 1)) - spread);
        }
        return f;
    };
    struct Stream
    {
        const char* name;
        bool huffman, interlaced;
    };
    const Stream streams[] = {{"bool_progressive", false, false},
                              {"huffman_progressive", true, false},
                              {"bool_interlaced", false, true},
                              {"huffman_interlaced", true, true}};
    for (const Stream& s : streams)
    {
        cVP6Encoder encoder;
        cTestDecoder decoder(48, 32);
        bool decodes = true;
        std::vector<uint8_t> bytes;
        auto add = [&](const std::vector<uint8_t>& frame) {
            decodes = decodes && decoder.Decode(frame) == kVP6Decoded;
            bytes.push_back(static_cast<uint8_t>(frame.size() >> 8));
            bytes.push_back(static_cast<uint8_t>(frame.size()));
            bytes.insert(bytes.end(), frame.begin(), frame.end());
        };
        FrameDescription key = textured(KeyFrame(2, 3), 20);
        key.mHuffman = s.huffman;
        key.mInterlaced = s.interlaced;
        key.mDcUpdates[3] = 40;
        key.mAcUpdates[100] = 12;
        add(encoder.EncodeFrame(key));
        for (int n = 0; n < 3; ++n)
        {
            FrameDescription f = textured(InterFrame(2, 3, 0), 6);
            f.mHuffman = s.huffman;
            f.mGoldenRefresh = n == 1;
            f.mPreset[0] = n == 2 ? 15 : -1;
            f.mCountDeltas[1][4] = 8;
            f.mVectorUpdates[3] = 50;
            for (auto& mb : f.mMacroblocks)
            {
                mb.mMode = random() % 10;
                mb.mDifference = {static_cast<int16_t>(static_cast<int>(random() % 81) - 40),
                                  static_cast<int16_t>(static_cast<int>(random() % 81) - 40)};
                for (int b = 0; b < 4; ++b)
                {
                    static const uint8_t kBlockModes[4] = {0, 2, 3, 4};
                    mb.mBlockModes[b] = kBlockModes[random() % 4];
                    mb.mBlockDifference[b] = {static_cast<int16_t>(static_cast<int>(random() % 9) - 4), 3};
                }
            }
            add(encoder.EncodeFrame(f));
        }
        FrameDescription resize = textured(KeyFrame(3, 2), 10);  // a size change at a key frame
        resize.mHuffman = s.huffman;
        resize.mInterlaced = s.interlaced;
        add(encoder.EncodeFrame(resize));
        if (!decodes)
        {
            std::fprintf(stderr, "vp6_probe: a frame of %s does not decode\n", s.name);
            return 1;
        }
        if (!WriteFile(folder + "/" + s.name, bytes))
            return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || (argc < 3 && std::string(argv[1]) != "check"))
    {
        std::fprintf(stderr, "usage: vp6_probe measure <file.inc> | corpus <folder>\n");
        return 1;
    }
    char dir[] = "/tmp/vp6_probe_XXXXXX";
    if (!mkdtemp(dir))
        return 1;
    gTemp = dir;
    int result = 1;
    if (std::string(argv[1]) == "measure")
        result = MeasureAll(argv[2]);
    else if (std::string(argv[1]) == "corpus")
        result = WriteCorpus(argv[2]);
    else if (std::string(argv[1]) == "check")
    {
        // Measures the rows given with the format (token type 0, luma, bands 0 and 1) as a
        // check of the method.
        FormatData format = DescribedFormatData();
        for (auto& type : format.mAcRowConfirmed)
            for (auto& plane : type)
                for (bool& row : plane)
                    row = true;
        result = 0;
        for (uint32_t band = 0; band < 2; ++band)
            for (uint32_t node = 0; node < 11; ++node)
            {
                uint8_t value = 0;
                std::string note;
                const bool ok = Measure(format, Target{0, 0, band, node}, value, note);
                const uint8_t expected = DescribedFormatData().mAcUpdate[0][0][band][node];
                std::fprintf(stderr, "band %u node %u: %s %u (given %u) %s\n", band, node, ok ? "measured" : "failed",
                             value, expected, note.c_str());
                result |= !ok || value != expected;
            }
    }
    std::system(("rm -rf " + gTemp).c_str());
    return result;
}
