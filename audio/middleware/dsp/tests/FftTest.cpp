/*
 * Exercises the FFT through its public calls and checks table layout, failure results, known
 * spectra, numpy reference data, concurrent set-up and scratch use. Instance creates and
 * initialises a transform and checks on destruction that nothing stays allocated, while Scratch
 * supplies the stack that selects the vectorised form; a null stack selects the scalar one.
 * Transforms work in place on interleaved real and imaginary floats. A real instance made with
 * log2 + 1 and a complex one made with log2 both work on n = 2^log2 complex points, which is why
 * the tests pair them that way.
 */
#include "audio/middleware/core/ScratchStack.h"
#include "audio/middleware/dsp/Fft.h"
#include "audio/middleware/tests/support/RecordingAllocator.h"
#include "Core/AxlKernel/tests/ScratchDirectory.h"
#include "compat/dsound/tests/support/ReferenceTools.h"
#include "testing/paths/TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
// Clang reports the sanitizer through __has_feature and GCC through __SANITIZE_ADDRESS__; both
// lead to one macro, so the heap test needs a single condition. Defining it twice with the same
// value is legal.
#define FFT_TEST_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define FFT_TEST_ASAN 1
#endif
#if defined(FFT_TEST_ASAN)
#include <sanitizer/allocator_interface.h>
#endif

namespace tz::audio::dsp {
namespace {

std::filesystem::path DataFolder()
{
    // The environment variable takes precedence over the configured test path, so the reference
    // script can be taken from another folder without a rebuild.
    if (const char* folder = std::getenv("QM_TEST_DATA"))
        return folder;
    return QmTest::TestPath("QM_DSP_TEST_DATA");
}

// An instance made and initialised from a recording allocator, freed at the end.
class Instance
{
public:
    Instance(uint32_t log2Size, bool complex)
    {
        // Fatal assertions cannot be used in a constructor, so a failed creation is only recorded
        // and initialisation is skipped. The dereference operator must not be used after such a
        // failure, because the pointer is then null.
        EXPECT_EQ(CreateFftInstance(mAllocator, log2Size, complex, &mBlock), 0);
        if (mBlock.mpInstance) {
            EXPECT_EQ(InitFftInstance(mBlock.mpInstance), 0);
        }
    }
    ~Instance()
    {
        // The block has to go back before the count is read. Each test that builds an Instance
        // thereby also checks for a leak.
        DestroyFftInstance(mAllocator, &mBlock);
        EXPECT_EQ(mAllocator.LiveCount(), 0u);
    }
    const FftInstance& operator*() const { return *mBlock.mpInstance; }
    test::RecordingAllocator mAllocator;
    FftBlock mBlock;
};

// Scratch memory as the System gives it to the mixing thread.
struct Scratch
{
    // The largest transform run on this stack has 4,096 complex points and needs 4,096 * 8 =
    // 32,768 bytes, half of the 64 KiB, so the vectorised form is not refused for want of room.
    Scratch() { stack.Attach(memory.data(), uint32_t(memory.size())); }
    alignas(128) std::array<uint8_t, 64 * 1024> memory{};
    core::ScratchStack stack;
};

TEST(Fft, InstanceHeadTablesAndSizes)
{
    // n counts complex points: a real instance of 2^4 = 16 values works on 8 of them, a complex
    // one on 16.
    struct Case
    {
        uint32_t log2Size;
        bool complex;
        int32_t n;
    };
    for (const Case& c : {Case{4, false, 8}, Case{4, true, 16}, Case{12, false, 2048}, Case{12, true, 4096}}) {
        Instance instance(c.log2Size, c.complex);
        const FftInstance& f = *instance;
        // For n = 8, t is 5: the cosines start at byte 24, the sines at 24 + 20 = 44 and the
        // bit-reverse table at 64. Its n + 2 = 10 entries end at byte 104, which equals 4 * (8 +
        // 10 + 8).
        const int32_t t = c.n / 2 + 1;
        EXPECT_EQ(f.mSize, c.n);
        EXPECT_EQ(1 << f.mLog2, c.n);
        EXPECT_EQ(f.mTwiddles, t);
        EXPECT_EQ(f.mCosineOffset, 24);
        EXPECT_EQ(f.mSineOffset, 24 + 4 * t);
        EXPECT_EQ(f.mBitReverseOffset, 24 + 8 * t);
        EXPECT_EQ(instance.mBlock.mBytes, uint32_t(4 * (c.n + 2 * t + 8)));
        // Head and tables share one allocation, so a single call of exactly the reported size is
        // expected.
        const auto calls = instance.mAllocator.Calls();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].name, "FFT instance");
        EXPECT_EQ(calls[0].alignment, 128u);
        EXPECT_EQ(calls[0].size, instance.mBlock.mBytes);
        const int32_t* reverse = f.BitReverse();
        // Two entries past the permutation map to themselves. Within it, index 1 has only its
        // lowest bit set and so goes to n / 2, while n - 1 is all ones and stays put.
        EXPECT_EQ(reverse[c.n], c.n);
        EXPECT_EQ(reverse[c.n + 1], c.n + 1);
        EXPECT_EQ(reverse[1], c.n / 2);
        EXPECT_EQ(reverse[c.n - 1], c.n - 1);
        EXPECT_EQ(f.Cosine()[0], 1.0f);
        EXPECT_NEAR(f.Cosine()[t - 1], 0.0f, 1e-7f);
        EXPECT_EQ(f.Sine()[t - 1], 1.0f);
    }
    // N = 8: entry 3 (011) reversed in three bits is 6 (110).
    Instance small(3, true);
    const std::vector<int32_t> expected = {0, 4, 2, 6, 1, 5, 3, 7, 8, 9};
    EXPECT_EQ(std::vector<int32_t>((*small).BitReverse(), (*small).BitReverse() + 10), expected);
}

TEST(Fft, FailingAllocatorOrBadSizeReportsMinusOneAndAnEmptyPair)
{
    test::RecordingAllocator allocator;
    allocator.FailAll(true);
    // The pair starts with a non-null pointer and a size of 7, so the checks pass only if the
    // failing call itself overwrites both. The pointer is never dereferenced.
    FftBlock block{reinterpret_cast<FftInstance*>(&allocator), 7};
    EXPECT_EQ(CreateFftInstance(allocator, 11, false, &block), -1);
    EXPECT_EQ(block.mpInstance, nullptr);
    EXPECT_EQ(block.mBytes, 0u);
    // The allocator works again here, so the failures that follow come from the size alone.
    allocator.FailAll(false);
    for (uint32_t log2Size : {0u, 1u, 30u}) {
        block = {reinterpret_cast<FftInstance*>(&allocator), 7};
        EXPECT_EQ(CreateFftInstance(allocator, log2Size, false, &block), -1) << log2Size;
        EXPECT_EQ(block.mpInstance, nullptr);
        EXPECT_EQ(block.mBytes, 0u);
    }
    EXPECT_EQ(allocator.LiveCount(), 0u);
}

TEST(Fft, RealForwardOfAUnitImpulseIsOneInEveryBin)
{
    Instance instance(10, false);
    Scratch scratch;
    for (core::ScratchStack* stack : {static_cast<core::ScratchStack*>(nullptr), &scratch.stack}) {
        // 1,024 real values give bins 0 to 512, that is 513 complex numbers or 1,026 floats; the
        // two extra floats hold the last bin.
        std::vector<float> data(1024 + 2, 0.0f);
        data[0] = 1.0f;
        FftRealForward(*instance, data.data(), stack);
        for (uint32_t k = 0; k <= 512; ++k) {
            EXPECT_NEAR(data[2 * k], 1.0f, 1e-6f) << k;
            EXPECT_NEAR(data[2 * k + 1], 0.0f, 1e-6f) << k;
        }
        EXPECT_EQ(scratch.stack.GetUsed(), 0u);
    }
}

TEST(Fft, RoundTripsReturnTwiceTheRealInputAndTheComplexInput)
{
    Scratch scratch;
    for (uint32_t log2 : {2u, 6u, 11u}) {
        Instance real(log2 + 1, false), complex(log2, true);
        const uint32_t n = 1u << log2;
        std::vector<float> x(2 * n + 2), z(2 * n);
        // The largest i is 4,095, whose square of about 16.8 million fits in 32 bits. The two
        // floats of x past 2 n stay zero as room for the last bin.
        for (uint32_t i = 0; i < 2 * n; ++i)
            x[i] = z[i] = std::sin(0.37f * float(i * i % 101)) - 0.2f;
        std::vector<float> a = x, b = z;
        FftRealForward(*real, a.data(), &scratch.stack);
        FftRealInverse(*real, a.data(), &scratch.stack);
        FftComplexForward(*complex, b.data(), &scratch.stack);
        FftComplexInverse(*complex, b.data(), &scratch.stack);
        for (uint32_t i = 0; i < 2 * n; ++i) {
            // The real inverse leaves a factor of 2 in place, whereas the complex inverse already
            // includes the division by n, so only the first comparison doubles its input.
            EXPECT_NEAR(a[i], 2.0f * x[i], 2e-5f) << n << " " << i;
            EXPECT_NEAR(b[i], z[i], 1e-5f) << n << " " << i;
        }
    }
}

// Largest |got - expected| over the largest |expected|.
double RelativeError(const std::vector<float>& got, const double* expected, size_t count)
{
    // Dividing by the overall peak keeps bins that are nearly zero from dominating the result. If
    // the expected data were all zero, the quotient would be NaN or infinite and the callers'
    // less-than checks would fail.
    double peak = 0.0, error = 0.0;
    for (size_t i = 0; i < count; ++i) {
        peak = std::max(peak, std::fabs(expected[i]));
        error = std::max(error, std::fabs(double(got[i]) - expected[i]));
    }
    return error / peak;
}

TEST(Fft, EveryTransformEqualsNumpyInBothForms)
{
    const std::string folder = Zo::Test::MakeTemporaryFolder("qm_fft_");
    ASSERT_FALSE(folder.empty());
    const std::string script = (DataFolder() / "fft_reference.py").string();
    // Error output is merged into the captured text, so a script that runs without printing yields
    // an empty string and a failing one shows its message in the assertion.
    ASSERT_EQ(compat::dsound::test::RunCommand("/usr/bin/python3 '" + script + "' '" + folder + "' 2>&1"), "");
    Scratch scratch;
    for (uint32_t log2 = 6; log2 <= 12; ++log2) {
        const uint32_t n = 1u << log2;
        const std::vector<uint8_t> bytes =
            compat::dsound::test::ReadWholeFile(folder + "/fft_" + std::to_string(n) + ".f64");
        // Seven arrays of 2 n doubles, two of them with an extra complex bin: for n = 64 that is 7
        // * 128 + 4 = 900 doubles or 7,200 bytes. The size is asserted first because the pointers
        // below are plain offsets into the data.
        ASSERT_EQ(bytes.size(), (7 * 2 * n + 4) * sizeof(double));
        std::vector<double> ref(bytes.size() / sizeof(double));
        std::memcpy(ref.data(), bytes.data(), bytes.size());
        const double* z = ref.data();
        const double* fft = z + 2 * n;
        const double* ifft = fft + 2 * n;
        const double* x = ifft + 2 * n;
        const double* rfft = x + 2 * n;
        const double* y = rfft + 2 * n + 2;
        const double* irfft = y + 2 * n + 2;
        Instance complex(log2, true), real(log2 + 1, false);
        for (core::ScratchStack* stack : {static_cast<core::ScratchStack*>(nullptr), &scratch.stack}) {
            const char* form = stack ? "vectorised" : "scalar";
            // Each transform overwrites its buffer, so the input is copied afresh from the
            // doubles, and narrowed to float, before each call.
            std::vector<float> data(z, z + 2 * n);
            FftComplexForward(*complex, data.data(), stack);
            EXPECT_LT(RelativeError(data, fft, 2 * n), 1e-5) << form << " fft " << n;
            data.assign(z, z + 2 * n);
            FftComplexInverse(*complex, data.data(), stack);
            EXPECT_LT(RelativeError(data, ifft, 2 * n), 1e-5) << form << " ifft " << n;
            data.assign(x, x + 2 * n);
            data.resize(2 * n + 2);
            FftRealForward(*real, data.data(), stack);
            EXPECT_LT(RelativeError(data, rfft, 2 * n + 2), 1e-5) << form << " rfft " << n;
            data.assign(y, y + 2 * n + 2);
            FftRealInverse(*real, data.data(), stack);
            EXPECT_LT(RelativeError(data, irfft, 2 * n), 1e-5) << form << " irfft " << n;
        }
        // The two forms agree to float rounding on the same input.
        std::vector<float> scalar(z, z + 2 * n), vector = scalar, temporary(2 * n);
        FftComplexScalar(*complex, scalar.data(), false);
        FftComplexVector(*complex, vector.data(), false, temporary.data());
        // This tolerance is absolute, so it grows with n as the unscaled forward sums do: 6.4e-4
        // at n = 64.
        for (uint32_t i = 0; i < 2 * n; ++i)
            EXPECT_NEAR(vector[i], scalar[i], 1e-5f * float(n)) << n << " " << i;
        // The four-lane form (of processors without AVX) equals numpy too, and gives the
        // vectorised form's values exactly.
        for (const bool inverse : {false, true}) {
            std::vector<float> four(z, z + 2 * n), chosen = four;
            FftComplexVectorFourLanes(*complex, four.data(), inverse, temporary.data());
            FftComplexVector(*complex, chosen.data(), inverse, temporary.data());
            EXPECT_LT(RelativeError(four, inverse ? ifft : fft, 2 * n), 1e-5) << "four lanes " << n;
            EXPECT_EQ(four, chosen) << n;
        }
        // So do the real transforms on it: their split and merge too.
        std::vector<float> four(x, x + 2 * n), chosen = four;
        four.resize(2 * n + 2);
        chosen.resize(2 * n + 2);
        FftRealForwardFourLanes(*real, four.data(), temporary.data());
        FftRealForward(*real, chosen.data(), &scratch.stack);
        EXPECT_LT(RelativeError(four, rfft, 2 * n + 2), 1e-5) << "four lanes rfft " << n;
        EXPECT_EQ(four, chosen) << n;
        four.assign(y, y + 2 * n + 2);
        chosen = four;
        FftRealInverseFourLanes(*real, four.data(), temporary.data());
        FftRealInverse(*real, chosen.data(), &scratch.stack);
        // The inverse yields 2 n values from 2 n + 2 floats of spectrum. The last two floats are
        // not output, so they are cut off before the exact comparison.
        four.resize(2 * n);
        chosen.resize(2 * n);
        EXPECT_LT(RelativeError(four, irfft, 2 * n), 1e-5) << "four lanes irfft " << n;
        EXPECT_EQ(four, chosen) << n;
    }
    EXPECT_EQ(scratch.stack.GetUsed(), 0u);
    std::filesystem::remove_all(folder);
}

TEST(FftThreads, TheFirstInstancesOfASizeSetUpOnTwoThreadsAtOnceTransformRight)
{
    // A size no other test uses, so both threads' instances are its first. A unit impulse at 1
    // transforms to e^(-2 pi i k / N).
    constexpr uint32_t kLog2 = 14, kN = 1u << kLog2;
    // Both threads prepare their buffers first and then wait here, so that the instance set-ups
    // start as close together as possible. Each thread writes only its own results element, and
    // the join comes before either is read.
    std::latch start(2);
    std::vector<float> results[2];
    auto run = [&](int t) {
        std::vector<float> data(2 * kN, 0.0f), temporary(2 * kN);
        data[2] = 1.0f;
        start.arrive_and_wait();
        Instance instance(kLog2, true);
        FftComplexVector(*instance, data.data(), false, temporary.data());
        results[t] = std::move(data);
    };
    std::thread other(run, 1);
    run(0);
    other.join();
    for (const std::vector<float>& result : results) {
        for (uint32_t k = 0; k < kN; ++k) {
            const double angle = -2.0 * M_PI * double(k) / double(kN);
            ASSERT_NEAR(result[2 * k], std::cos(angle), 1e-5) << k;
            ASSERT_NEAR(result[2 * k + 1], std::sin(angle), 1e-5) << k;
        }
    }
}

TEST(Fft, TheFirstTransformOfASizeAllocatesNothingOnceAnInstanceIsSetUp)
{
#if defined(FFT_TEST_ASAN)
    // A size no other test uses. Its eighths table, 3 (8 M - 4) floats with M = N / 8, is
    // 393,168 bytes; the transform itself takes nothing from the heap.
    constexpr uint32_t kLog2 = 15, kN = 1u << kLog2;
    Instance instance(kLog2, true);
    std::vector<float> data(2 * kN, 0.0f), temporary(2 * kN);
    data[2] = 1.0f;
    // Read after the instance and both buffers exist, so the difference covers the transform call
    // alone.
    const size_t before = __sanitizer_get_current_allocated_bytes();
    FftComplexVector(*instance, data.data(), false, temporary.data());
    EXPECT_EQ(__sanitizer_get_current_allocated_bytes(), before);
    EXPECT_NEAR(data[2 * 1], std::cos(2.0 * M_PI / double(kN)), 1e-5);
#else
    GTEST_SKIP() << "the heap's count is read from the address sanitizer";
#endif
}

TEST(Fft, AFullScratchStackFallsBackToTheScalarForm)
{
    Instance instance(8, true);
    alignas(128) std::array<uint8_t, 1024> small{};
    core::ScratchStack stack;
    stack.Attach(small.data(), uint32_t(small.size())); // 256 complex values need 2,048 bytes
    std::vector<float> a(512), b;
    for (uint32_t i = 0; i < 512; ++i)
        a[i] = float(i % 7) - 3.0f;
    // The copy is taken before the transform runs in place. Exact equality is expected because the
    // fallback should run the very same scalar code, and the refused request must leave the stack
    // unused.
    b = a;
    FftComplexForward(*instance, a.data(), &stack);
    FftComplexScalar(*instance, b.data(), false);
    EXPECT_EQ(a, b);
    EXPECT_EQ(stack.GetUsed(), 0u);
}

} // namespace
} // namespace tz::audio::dsp
