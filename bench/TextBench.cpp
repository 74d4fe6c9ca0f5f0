// The formatter against the C library's snprintf, and the number parsers against strtod,
// strtoll and std::from_chars, on the same inputs.
#include "Core/AxlKernel/text/NumberText.h"
#include "Core/AxlKernel/text/Sprintf.h"

#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Formatting and parsing benchmarks in matching sets: the members of a set run the same format
// string or the same table of texts, and differ only in the function called. Results go through
// DoNotOptimize so that the calls are not removed as unused. The parsing loops go through a whole
// table in one iteration, so their reported time is for ten texts and not for one. The formatting
// loops change their arguments with a counter, so no two neighbouring calls print the same line.
constexpr const char* kNumbers[] = {"0", "1.5", "-273.15", "3.141592653589793", "6.02214076e23",
                                    "1e-7", "123456789", "0.000123", "42.0", "-9.75e-3"};
// The table reaches the ends of both widths: -2147483648 is the smallest 32-bit value and
// 9223372036854775807 the largest 64-bit one, so a parser needs 64 bits, and no entry overflows.
constexpr const char* kIntegers[] = {"0", "7", "-42", "65535", "123456789", "-2147483648",
                                     "9223372036854775807", "31337", "1000000", "-1"};

void FormatLine_Ours(benchmark::State& state)
{
    char buffer[256];
    int i = 0;
    for (auto _ : state) {
        ++i;
        // With i = 1 the line reads "entity #1 at beef0001:  0.01% (1.5) [tag     ]", which
        // exercises zero padding, width, precision and left alignment in one call.
        benchmark::DoNotOptimize(Zo::StdC::Snprintf(buffer, sizeof buffer, "%s #%d at %08x: %5.2f%% (%g) [%-8s]",
                                                    "entity", i, 0xBEEF0000u + i, i * 0.01, i * 1.5, "tag"));
    }
}
BENCHMARK(FormatLine_Ours);

void FormatLine_Snprintf(benchmark::State& state)
{
    char buffer[256];
    int i = 0;
    for (auto _ : state) {
        ++i;
        benchmark::DoNotOptimize(std::snprintf(buffer, sizeof buffer, "%s #%d at %08x: %5.2f%% (%g) [%-8s]",
                                               "entity", i, 0xBEEF0000u + i, i * 0.01, i * 1.5, "tag"));
    }
}
BENCHMARK(FormatLine_Snprintf);

void FormatIntegers_Ours(benchmark::State& state)
{
    char buffer[128];
    int i = 0;
    for (auto _ : state) {
        ++i;
        // The LL suffix makes the last product 64 bits wide, as %lld requires; i = 3 prints "3 21
        // 3 3000009".
        benchmark::DoNotOptimize(Zo::StdC::Snprintf(buffer, sizeof buffer, "%d %u %x %lld", i, i * 7u, i, i * 1000003LL));
    }
}
BENCHMARK(FormatIntegers_Ours);

void FormatIntegers_Snprintf(benchmark::State& state)
{
    char buffer[128];
    int i = 0;
    for (auto _ : state) {
        ++i;
        benchmark::DoNotOptimize(std::snprintf(buffer, sizeof buffer, "%d %u %x %lld", i, i * 7u, i, i * 1000003LL));
    }
}
BENCHMARK(FormatIntegers_Snprintf);

void ParseDouble_Atof(benchmark::State& state)
{
    for (auto _ : state)
        for (const char* text : kNumbers)
            benchmark::DoNotOptimize(Zo::StdC::Atof(text));
}
BENCHMARK(ParseDouble_Atof);

void ParseDouble_Strtod(benchmark::State& state)
{
    for (auto _ : state)
        for (const char* text : kNumbers)
            benchmark::DoNotOptimize(std::strtod(text, nullptr));
}
BENCHMARK(ParseDouble_Strtod);

void ParseDouble_FromChars(benchmark::State& state)
{
    for (auto _ : state)
        for (const char* text : kNumbers) {
            double value = 0;
            // from_chars takes an end pointer where strtod stops at the terminator, so the strlen
            // is part of the time measured here.
            std::from_chars(text, text + std::strlen(text), value);
            benchmark::DoNotOptimize(value);
        }
}
BENCHMARK(ParseDouble_FromChars);

void ParseInteger_StrtoI64(benchmark::State& state)
{
    for (auto _ : state)
        for (const char* text : kIntegers)
            benchmark::DoNotOptimize(Zo::StdC::StrtoI64(text, nullptr, 10));
}
BENCHMARK(ParseInteger_StrtoI64);

void ParseInteger_Strtoll(benchmark::State& state)
{
    for (auto _ : state)
        for (const char* text : kIntegers)
            benchmark::DoNotOptimize(std::strtoll(text, nullptr, 10));
}
BENCHMARK(ParseInteger_Strtoll);

void ParseInteger_FromChars(benchmark::State& state)
{
    for (auto _ : state)
        for (const char* text : kIntegers) {
            long long value = 0;
            // from_chars leaves value alone when it fails, hence the zero set before it. It
            // accepts a leading minus but no plus sign or blanks, and the table has neither.
            std::from_chars(text, text + std::strlen(text), value);
            benchmark::DoNotOptimize(value);
        }
}
BENCHMARK(ParseInteger_FromChars);

} // namespace

BENCHMARK_MAIN();
