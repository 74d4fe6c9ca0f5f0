/*
 * Checks the export of string tables as UTF-8 text with a byte-order mark: for each entry a line
 * with the id, then a line with the text. The first two tests call the export directly with pairs
 * of id and offset into a pool of zero-terminated texts, and the last goes through the string
 * manager.
 */
#include "Core/AxlKernel/io/MemoryStream.h"
#include "app/kernel/StringManager.h"
#include "app/kernel/StringTable.h"
#include "app/kernel/StringTableExport.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// A stream that grows as the export writes.
class Output
{
public:
    Output() { mStream.SetOption(Zo::IO::MemoryStream::kOptionResizable, 1); }
    Zo::IO::IStream* Stream() { return &mStream; }
    uint32_t GetSize() { return mStream.GetSize(); }
    const void* GetData() const { return mStream.GetData(); }

private:
    Zo::IO::MemoryStream mStream;
};

std::string Contents(Output& stream)
{
    // Built with the size, so a zero byte in the output would not cut the comparison short.
    return std::string(static_cast<const char*>(stream.GetData()), stream.GetSize());
}

TEST(StringTableExportTest, EntriesBecomeIdLinesAndEscapedTexts)
{
    // "A\nB" at 0, "" at 4, "x\n\ny" at 5, "\u00e9\u20ac" at 10.
    const std::u16string pool = std::u16string(u"A\nB") + u'\0' + u'\0' + u"x\n\ny" + u'\0' + u"\u00e9\u20ac" + u'\0';
    // Offsets count UTF-16 units with the closing zeros: three units and a zero put the empty text
    // at 4, its zero puts the next at 5, and four units and a zero lead to 10. The ids are out of
    // order on purpose, as the export keeps the order of the entries.
    const std::vector<std::pair<uint32_t, uint32_t>> entries = {{42, 0}, {1, 4}, {0xDEADBEEF, 5}, {7, 10}};
    Output out;
    ASSERT_TRUE(ExportStringTableText(entries.data(), entries.size(), pool.data(), pool.size(), out.Stream()));
    EXPECT_EQ(Contents(out), "\xEF\xBB\xBF"
                             "0x0000002A\r\nA\\nB\r\n"
                             "0x00000001\r\n\r\n"
                             "0xDEADBEEF\r\nx\\n\\ny\r\n"
                             "0x00000007\r\n\xC3\xA9\xE2\x82\xAC\r\n");
}

TEST(StringTableExportTest, TextsOutsideThePoolFailBeforeAnythingIsWritten)
{
    const std::u16string pool = std::u16string(u"ok") + u'\0' + u"open";
    struct Case
    {
        uint32_t offset;
        bool ok;
    };
    // The pool has 7 units. Offset 2 is the zero after "ok", a valid empty text; 3 starts "open",
    // which has no closing zero; 7 is just past the end.
    for (const Case& c : {Case{0, true}, Case{2, true}, Case{3, false}, Case{7, false}, Case{0xFFFFFFFF, false}})
    {
        // The first entry is good, so an export that checked while writing would leave bytes
        // behind.
        const std::vector<std::pair<uint32_t, uint32_t>> entries = {{1, 0}, {2, c.offset}};
        Output out;
        EXPECT_EQ(ExportStringTableText(entries.data(), entries.size(), pool.data(), pool.size(), out.Stream()), c.ok)
            << c.offset;
        if (!c.ok)
        {
            EXPECT_EQ(out.GetSize(), 0u) << c.offset;
        }
    }
}

TEST(StringTableExportTest, ManagerExportsOnlyStringTables)
{
    cStringManager manager;
    auto* table = new cStringTable;
    table->SetString(42, u"A\nB");
    Output out;
    // The table is real, but the type id given with it is not the string table's, and that alone
    // is enough to refuse.
    EXPECT_FALSE(manager.ExportStringTable({table, out.Stream(), 0x2F4E681B}));
    EXPECT_EQ(out.GetSize(), 0u);
    EXPECT_FALSE(manager.ExportStringTable({nullptr, out.Stream(), cStringTable::kTypeId}));
    ASSERT_TRUE(manager.ExportStringTable({table, out.Stream(), cStringTable::kTypeId}));
    EXPECT_EQ(Contents(out), "\xEF\xBB\xBF"
                             "0x0000002A\r\nA\\nB\r\n");
    table->Release();
}

} // namespace
