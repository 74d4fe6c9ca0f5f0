// The text edit and the console against plain containers doing the same bookkeeping:
// - typing 10,000 characters into a multi-line edit, each a Replace recorded for undo and
//   followed by the layout it makes stale, beside std::u16string appends of the same text;
// - one keystroke in a wrapped paragraph of 20,000 characters, of English words alone and with
//   Hebrew and Arabic words among them (the typesetter benchmark has HarfBuzz's shaping and a
//   greedy fill of such paragraphs beside it);
// - 100,000 AddLine calls on an attached console of 64 KiB (each line measured), beside a
//   std::deque of strings kept to the same line and byte limits.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <deque>
#include <string>

#include "text/fonts/FontServer.h"
#include "text/layout/StyleManager.h"
#include "ui/controls/console/ConsoleWindow.h"
#include "ui/controls/framework/WinClassFactory.h"
#include "ui/controls/framework/WindowManager.h"
#include "ui/controls/framework/testing/TextTestFonts.h"
#include "ui/controls/textedit/WinTextEdit.h"

namespace {

using namespace Zo::AxlWin;

constexpr uint32_t kStyleId = 0x5EED00B0u;
constexpr int kCharacters = 10000;
constexpr int kLines = 100000;

struct Host
{
    Host()
    {
        manager.SetTextLayout(&fonts.mTypesetter);
        manager.PostScreenSize(800.0f, 600.0f);
        manager.ProcessMessages();
        root->AddRef();
        manager.SetMainWindow(root, false);
        ZoText::GetStyleManager(true)->AddStyle(kStyleId, fonts.mStyle);
        ZoText::GetStyleManager(true)->AddStyle(kConsoleStyleId, fonts.mStyle);
    }
    ~Host()
    {
        manager.Shutdown();
        root->Release();
    }
    Testing::cTextTestFonts fonts;
    WindowManager manager;
    Window* root = Window::Create(nullptr);
};

char16_t Typed(int i)
{
    // Words of five letters, a line break every 60 characters.
    return i % 60 == 59 ? u'\n' : i % 6 == 5 ? u' ' : char16_t(u'a' + i % 26);
}

void BM_TypeIntoMultiLineEdit(benchmark::State& state)
{
    Host host;
    for (auto _ : state)
    {
        auto* edit = NewAllocated<WinTextEdit>("bench/WinTextEdit", nullptr);
        edit->AddRef();
        edit->SetTextStyleID(kStyleId);
        edit->SetArea({0, 0, 600, 400});
        edit->SetLineMode(2);
        host.root->AddChild(edit);
        float width = 0, height = 0;
        for (int i = 0; i < kCharacters; ++i)
        {
            const char16_t c = Typed(i);
            edit->ReplaceSelection(&c, 1, true);
            edit->GetContentSize(width, height);
        }
        benchmark::DoNotOptimize(height);
        host.root->DestroyChild(edit);
        edit->Release();
    }
    state.SetItemsProcessed(state.iterations() * kCharacters);
}
BENCHMARK(BM_TypeIntoMultiLineEdit)->Iterations(1)->Unit(benchmark::kMillisecond);

// One paragraph of 20,000 characters of words wrapped in the edit's box; each iteration types
// one letter in its middle and asks for the layout the keystroke made stale.
void KeystrokeInTwentyThousandWrappedCharacters(benchmark::State& state, bool mixed)
{
    Host host;
    auto* edit = NewAllocated<WinTextEdit>("bench/WinTextEdit", nullptr);
    edit->AddRef();
    edit->SetTextStyleID(kStyleId);
    edit->SetArea({0, 0, 600, 400});
    edit->SetLineMode(2);
    edit->SetMaximumLength(1u << 20);
    host.root->AddChild(edit);
    // With mixed, every third word is Hebrew and every fifth Arabic.
    std::u16string text;
    for (int i = 0; text.size() < 20000; ++i)
        if (mixed && i % 3 == 0)
            text += std::u16string(size_t(1 + (i * 7) % 12), char16_t(0x05D0 + i % 27)) + u" ";
        else if (mixed && i % 5 == 0)
            text += std::u16string(size_t(1 + (i * 7) % 12), char16_t(0x0628 + i % 19)) + u" ";
        else
            text += std::u16string(size_t(1 + (i * 7) % 12), char16_t(u'a' + i % 26)) + u" ";
    text.resize(20000);
    edit->SetText(text, false);
    float width = 0, height = 0;
    edit->GetContentSize(width, height);
    uint32_t typed = 0;
    for (auto _ : state)
    {
        const char16_t c = char16_t(u'a' + typed++ % 26);
        edit->SetCaret(10000, false);
        edit->ReplaceSelection(&c, 1, true);
        edit->GetContentSize(width, height);
        benchmark::DoNotOptimize(height);
    }
    host.root->DestroyChild(edit);
    edit->Release();
}

void BM_KeystrokeInTwentyThousandWrappedCharacters(benchmark::State& state)
{
    KeystrokeInTwentyThousandWrappedCharacters(state, false);
}
BENCHMARK(BM_KeystrokeInTwentyThousandWrappedCharacters)->Unit(benchmark::kMillisecond);

void BM_KeystrokeInTwentyThousandMixedDirectionCharacters(benchmark::State& state)
{
    KeystrokeInTwentyThousandWrappedCharacters(state, true);
}
BENCHMARK(BM_KeystrokeInTwentyThousandMixedDirectionCharacters)->Unit(benchmark::kMillisecond);

void BM_TypeIntoU16String(benchmark::State& state)
{
    for (auto _ : state)
    {
        std::u16string text;
        for (int i = 0; i < kCharacters; ++i)
            text.insert(text.size(), 1, Typed(i));
        benchmark::DoNotOptimize(text.data());
    }
    state.SetItemsProcessed(state.iterations() * kCharacters);
}
BENCHMARK(BM_TypeIntoU16String)->Iterations(1)->Unit(benchmark::kMillisecond);

std::u16string LineOf(int i)
{
    std::u16string line = u"message ";
    for (char c : std::to_string(i))
        line += char16_t(c);
    line.append(size_t(i % 40), u'.');
    return line;
}

void BM_ConsoleAddLine(benchmark::State& state)
{
    Host host;
    for (auto _ : state)
    {
        auto* console = NewAllocated<ConsoleWindow>("bench/ConsoleWindow", nullptr, true);
        console->AddRef();
        console->SetArea({0, 0, 600, 400});
        host.root->AddChild(console);
        console->SetBufferSize(64 * 1024);
        for (int i = 0; i < kLines; ++i)
            console->AddLine(LineOf(i), "bench");
        benchmark::DoNotOptimize(console->GetLineCount());
        host.root->DestroyChild(console);
        console->Release();
    }
    state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_ConsoleAddLine)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_DequeOfStrings(benchmark::State& state)
{
    for (auto _ : state)
    {
        std::deque<std::u16string> lines;
        size_t bytes = 0;
        const auto cost = [](const std::u16string& s) { return (sizeof(ConsoleLine) + 2 * s.size() + 7) / 8 * 8; };
        for (int i = 0; i < kLines; ++i)
        {
            std::u16string line = LineOf(i);
            while (!lines.empty() && (lines.size() >= ConsoleWindow::kMaxLines || bytes + cost(line) > 64 * 1024))
            {
                bytes -= cost(lines.front());
                lines.pop_front();
            }
            bytes += cost(line);
            lines.push_back(std::move(line));
        }
        benchmark::DoNotOptimize(lines.size());
    }
    state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_DequeOfStrings)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
