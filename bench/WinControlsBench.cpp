// The text edit and the console against plain containers doing the same bookkeeping:
// - typing 10,000 characters into a multi-line edit, each a Replace recorded for undo and
//   followed by the layout it makes stale, beside std::u16string appends of the same text;
// - one keystroke in a wrapped paragraph of 20,000 characters, of English words alone and with
//   Hebrew and Arabic words among them (the typesetter benchmark has HarfBuzz's shaping and a
//   greedy fill of such paragraphs beside it);
// - 100,000 AddLine calls on an attached console of 64 KiB (each line measured), beside a
//   std::deque of strings kept to the same line and byte limits.
// Beside each of the first and last, the same job done plainly on the same typesetter: a string
// with undo records and the changed paragraph laid out again; a deque with each line measured.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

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

// The typing's job done plainly: each character inserted at the caret of a std::u16string with
// an undo record kept as the edit keeps them (a deque of ten), and the paragraph it changed laid
// out again into lines by the same typesetter, style (wrapping at words) and width as the
// edit's text box (600 less the 4-pixel margins and the caret); the content height is the sum
// of each paragraph's lines.
void BM_TypeWithUndoAndParagraphLayout(benchmark::State& state)
{
    Host host;
    ZoText::Typesetter& ts = host.fonts.mTypesetter;
    ZoText::TextStyle style = host.fonts.mStyle;
    style.mWrap = 4u;
    const float width = 600.0f - 8.0f - 1.0f;
    for (auto _ : state)
    {
        std::u16string text;
        std::deque<std::unique_ptr<UndoAction>> undo;
        std::vector<uint32_t> paragraphLines{1};
        size_t paragraph = 0; // where the caret's paragraph starts
        uint32_t lines = 1;
        for (int i = 0; i < kCharacters; ++i)
        {
            const char16_t c = Typed(i);
            const uint32_t at = uint32_t(text.size());
            auto action = std::make_unique<UndoAction>();
            action->mPosition = at;
            action->mInserted.assign(1, c);
            action->mCaretBefore = action->mAnchorBefore = at;
            action->mCaretAfter = action->mAnchorAfter = at + 1;
            text.insert(text.begin() + at, c);
            undo.push_front(std::move(action));
            while (undo.size() > 10)
                undo.pop_back();
            if (c == u'\n')
            {
                paragraph = text.size();
                paragraphLines.push_back(1);
                ++lines;
                continue;
            }
            ts.Reset(true);
            ts.SetBounds(width, 0.0f, 0.0f);
            ts.SetStyle(&style);
            ts.AddText(text.data() + paragraph, uint32_t(text.size() - paragraph));
            uint32_t laid = 0;
            while (ts.GetState() != ZoText::Typesetter::kStateFinished)
            {
                const uint32_t before = ts.GetLaidOutCount();
                ts.ProcessLine();
                ++laid;
                ts.NextLine(false);
                if (ts.GetLaidOutCount() == before && ts.GetState() != ZoText::Typesetter::kStateFinished)
                    break;
            }
            lines += laid - paragraphLines.back();
            paragraphLines.back() = laid;
        }
        benchmark::DoNotOptimize(lines);
        benchmark::DoNotOptimize(text.data());
    }
    state.SetItemsProcessed(state.iterations() * kCharacters);
}
BENCHMARK(BM_TypeWithUndoAndParagraphLayout)->Iterations(1)->Unit(benchmark::kMillisecond);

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

// The console's job done plainly: the same deque kept to the same limits, each line measured
// by the same typesetter in the console's line box with its style, the glyphs appended as the
// console asks, its height summed.
void BM_DequeOfMeasuredStrings(benchmark::State& state)
{
    Host host;
    auto* console = NewAllocated<ConsoleWindow>("bench/ConsoleWindow", nullptr, true);
    console->AddRef();
    console->SetArea({0, 0, 600, 400});
    host.root->AddChild(console);
    const float left = console->LineBoxLeft(), right = console->LineBoxRight();
    host.root->DestroyChild(console);
    console->Release();
    ZoText::Typesetter& ts = host.fonts.mTypesetter;
    ZoText::TextStyle style;
    ZoText::GetStyleManager(true)->GetStyle(kConsoleStyleId, &style);
    ZoText::LineLayout layout;
    for (auto _ : state)
    {
        std::deque<std::u16string> lines;
        std::deque<uint32_t> heights;
        size_t bytes = 0;
        uint64_t height = 0;
        const auto cost = [](const std::u16string& s) { return (sizeof(ConsoleLine) + 2 * s.size() + 7) / 8 * 8; };
        for (int i = 0; i < kLines; ++i)
        {
            std::u16string line = LineOf(i);
            while (!lines.empty() && (lines.size() >= ConsoleWindow::kMaxLines || bytes + cost(line) > 64 * 1024))
            {
                bytes -= cost(lines.front());
                height -= heights.front();
                lines.pop_front();
                heights.pop_front();
            }
            layout.Reset();
            ts.LayoutInRect(line.data(), uint32_t(line.size()), left, 4.0f, right, 100000.0f, &style, &layout,
                            ZoText::LineLayout::kAppendAll);
            const uint32_t h = uint32_t(std::lround((layout.mAscent - layout.mDescent) * float(layout.mLineCount)));
            heights.push_back(h);
            height += h;
            bytes += cost(line);
            lines.push_back(std::move(line));
        }
        benchmark::DoNotOptimize(lines.size());
        benchmark::DoNotOptimize(height);
    }
    state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_DequeOfMeasuredStrings)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
