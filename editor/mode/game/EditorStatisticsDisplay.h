#pragma once
// cEditorStatisticsDisplay: the editor stats screen's statistics panel. Eight main bars with
// "value/maximum" texts, a preview of how a part change alters them (a gain or loss segment
// and a coloured text), per-frame easing of the shown values toward the creature's, and up to
// seventy bonus rows made on demand and stacked down the bonus panel in the order they show,
// with an overflow marker past forty. It draws into the windows of the panel it is given; the
// stats screen owns it. Main thread only.

#include <cstdint>
#include <string>
#include <vector>

class IUIWindow;

// What the display reads of an attribute snapshot.
class IStatSnapshot
{
public:
    virtual float GetValue(uint32_t attribute) const = 0;
    virtual float GetMaximum(uint32_t attribute) const = 0;
    // The flat bonus the snapshot adds to the attribute.
    virtual float GetBonusSum(uint32_t attribute) const { return (void)attribute, 0.0f; }
    // Percentage attributes show 100 times their value.
    virtual bool IsPercent(uint32_t attribute) const { return (void)attribute, false; }

protected:
    ~IStatSnapshot() = default;
};

// Makes the window of one bonus row from the row layout: its first window, given the control
// id (null when the layout has no window).
class IBonusRowFactory
{
public:
    virtual IUIWindow* CreateBonusRow(IUIWindow* panel, uint32_t controlId) = 0;

protected:
    ~IBonusRowFactory() = default;
};

struct sStatRow
{
    uint32_t mAttribute;
    uint32_t mWindow;
    uint32_t mLabel; // the bonus rows' label string id
};

class cEditorStatisticsDisplay
{
public:
    static constexpr int32_t kMainRowCount = 8;
    static constexpr int32_t kBonusRowCount = 70;
    static constexpr uint32_t kAttributeCount = 112;
    static constexpr uint32_t kStatisticsPanel = 0x0AB1A714;
    static constexpr uint32_t kMainPanel = 0x0A161308;
    static constexpr uint32_t kBonusPanel = 0x0A16130D;
    static constexpr uint32_t kOverflowMarker = 0x0A39D832;
    static constexpr uint32_t kBarBackground = 0x08ACDFC1;
    static constexpr uint32_t kBarFill = 0x08ACDFC2;
    static constexpr uint32_t kGainSegment = 0x08ACDFC3;
    static constexpr uint32_t kLossSegment = 0x0B00D36D;
    static constexpr uint32_t kChangeDetail = 0x0AEFD888;
    static constexpr uint32_t kText = 0x0A2F4F6F;
    static constexpr uint32_t kTextAnchor = 0x0B70FF3A;
    static constexpr uint32_t kBonusLabel = 0x0A401793;
    static constexpr uint32_t kTextColourInterface = 0x0F15F4BD;
    static constexpr uint32_t kLabelTable = 0x5266EA86;
    static constexpr uint32_t kMaximaProperty = 0x0B713879;
    static constexpr uint32_t kBlack = 0xFF000000;
    static constexpr uint32_t kLossColour = 0xFF6D0307;
    static constexpr uint32_t kGainColour = 0xFF106D10;
    static constexpr int32_t kOverflowRows = 40;
    static constexpr float kRowLeft = 6.0f;
    static constexpr float kRowStep = 16.0f;
    static constexpr float kRowHeight = 15.0f;
    static constexpr float kRowRightMargin = 10.0f;
    static const sStatRow kMainRows[kMainRowCount];
    static const sStatRow kBonusRows[kBonusRowCount];
    // The index into the base statistics record of each main row.
    static const int32_t kBaseField[kMainRowCount];

    // The label text of a string id of the label table; "ERROR" when it has none.
    using LabelText = std::u16string (*)(uint32_t stringId);

    explicit cEditorStatisticsDisplay(IUIWindow* statisticsPanel, IBonusRowFactory* rows = nullptr,
                                      LabelText labels = nullptr);

    // Sets the bars' full widths from the base statistics (nine floats, in the order of the
    // attributes 4, 5, 0, 1, 2, 7, unused, 9, 10) against the configured maxima (one per row;
    // only that many rows are set up), takes the text colour and shows the panel.
    void InitStatBars(const float (&base)[9], const std::vector<float>& maxima);
    void ShowStatistics(const IStatSnapshot& snapshot);
    void PreviewStats(const IStatSnapshot& current, const IStatSnapshot& preview);
    // Eases the shown values (one per attribute) toward the snapshot; changed holds one bit per
    // attribute in 32-bit words, cleared once a value has arrived.
    void Update(const IStatSnapshot& snapshot, float (&shown)[kAttributeCount], float (&speed)[kAttributeCount],
                uint32_t (&changed)[4], float seconds);
    // The pointer entered or left the main panel.
    void OnMainPanelHover(bool entered);

    IUIWindow* CreateBonusStatRow(IUIWindow* panel, uint32_t rowWindow, uint32_t label, int32_t row);
    // Places the row window as row n of the panel: left 6, top (n + 1) x 16, bottom 15 below
    // the top, right 10 inside the panel's right edge.
    static void PlaceBonusRow(IUIWindow* rowWindow, IUIWindow* panel, int32_t row);

    const std::vector<float>& GetFullBaseWidths() const { return mFullWidths; }
    uint32_t GetTextColour() const { return mTextColour; }
    bool IsHovered() const { return mHovered; }
    int32_t GetShownBonusRows() const { return mShownBonusRows; }
    int32_t GetCreatedBonusRows() const { return mCreatedBonusRows; }

private:
    IUIWindow* Row(int32_t row) const;
    float FullWidth(int32_t row) const;

    IUIWindow* mpPanel;
    IBonusRowFactory* mpRows;
    LabelText mLabels;
    std::vector<float> mFullWidths;
    uint32_t mTextColour = kBlack;
    bool mHovered = false;
    int32_t mShownBonusRows = 0;
    int32_t mCreatedBonusRows = 0;
};
