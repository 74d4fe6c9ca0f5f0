#pragma once
// A list control of the window layer as its neighbours reach it (a window's interface
// kUIRowListInterface): rows of text in column 0, each with a 32-bit data word, one selected
// row, and scrolling a row into view.

#include <cstdint>

inline constexpr uint32_t kUIRowListInterface = 0xAF1EE902u;

class IUIRowList
{
public:
    // Appends a row with the text; its index, -1 when it could not be added.
    virtual int32_t AddRow(const char16_t* text) = 0;
    virtual bool SetRowData(int32_t row, uint32_t data) = 0;
    // 0 for a row that does not exist.
    virtual uint32_t GetRowData(int32_t row) = 0;
    virtual int32_t GetRowCount() = 0;
    // -1 without a selection.
    virtual int32_t GetSelectedRow() = 0;
    // The row becomes the only selection; false for a row that does not exist.
    virtual bool SelectRow(int32_t row) = 0;
    virtual bool ScrollToRow(int32_t row) = 0;

protected:
    ~IUIRowList() = default;
};
