#pragma once

// The operating-times viewer: the schedule of a lock or bridge (the JSON its marker layer's
// operating service writes) as a scrollable column of rounded blocks, one per period, with
// the period that is current today in the current colour, the general note above the column
// and the source line under it.
//
// Layout is deferred: every resize of the frame restarts a 100 ms one-shot timer and only its
// expiry re-lays the column, so a burst of resizes gives one layout. Nothing is laid out
// while resizing is disabled (a schedule being loaded, a page being closed) or while the
// frame is narrower than MinWidth. A schedule that cannot be read is logged and shown as far
// as it goes; nothing here raises.

#include "uOperatingServiceBlocks.h"
#include "uPalette.h"

#include <QColor>
#include <QFrame>

#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QScrollBar;
class QTimer;

enum class TOperatingServiceOption {
    osDisplayHeader,
    osDisplayColumnHeadings,
    osCurrentColor,
    osShowBorders
};
using TOptionsChangedEvent = std::function<void(TObject* aSender, TOperatingServiceOption aOption)>;

class TOperatingServiceOptions : public TObject {
public:
    bool DisplayColumnHeadings() const { return fDisplayColumnHeadings; }
    void SetDisplayColumnHeadings(bool aValue);
    bool DisplayHeader() const { return fDisplayHeader; }
    void SetDisplayHeader(bool aValue);
    QColor CurrentColor() const { return fCurrentColor; }
    void SetCurrentColor(const QColor& aValue);
    bool ShowBorders() const { return fShowBorders; }
    void SetShowBorders(bool aValue);

    TOptionsChangedEvent OnOptionsChanged;

private:
    void Changed(TOperatingServiceOption aOption);

    bool fDisplayColumnHeadings = true;
    bool fDisplayHeader = true;
    QColor fCurrentColor = TPalette::Accent;
    bool fShowBorders = false;
};

class TFrameOperatingService : public QFrame, public TObject {
public:
    explicit TFrameOperatingService(QWidget* aOwner);
    ~TFrameOperatingService() override;

    // Shows the schedule. Text that is no JSON object leaves the previous content; a schedule
    // with a faulty period or source date is cleared; both are logged.
    void LoadFromJSON(const QString& aJSON);
    void EnableResize() { fEnableResize = true; }
    void DisableResize() { fEnableResize = false; }
    bool ResizeEnabled() const { return fEnableResize; }
    // Restarts the deferred layout (when not laying out and resizing is enabled).
    void RequestResizeContent();
    void ResizeContent();
    // Scrolls the column so the block's top stands at the top of the visible area, as far as
    // the scroll range allows; null does nothing.
    void ScrollTo(TPeriodBlock* aPeriodBlock);
    void ScrollToCurrent() { ScrollTo(fCurrentPeriodBlock); }
    // Re-labels the blocks of the column from the translatable strings.
    void Translate();
    void ClearContent();

    TOperatingServiceOptions& Options() { return *fOptions; }
    TTranslatableStrings& TranslatableStrings() { return *fTranslatableStrings; }
    float MinWidth() const { return fMinWidth; }
    void SetMinWidth(float aValue) { fMinWidth = aValue; }
    TPeriodBlock* CurrentPeriodBlock() const { return fCurrentPeriodBlock; }
    TNoteBlock* NoteBlock() const { return fNoteBlock; }
    // The blocks of the column in their order: period blocks, then the source block.
    const std::vector<TRoundedRect*>& ContentBlocks() const { return fContentBlocks; }

    TRoundedRect* rectHeader = nullptr;
    QLabel* lblHeader = nullptr;
    QWidget* layoutScrollbox = nullptr;
    TRoundedRect* rectContent = nullptr;
    QWidget* layoutVertical = nullptr;
    QScrollBar* sbVertical = nullptr;
    QTimer* ResizeTimer = nullptr;

protected:
    void resizeEvent(QResizeEvent* aEvent) override;
    bool eventFilter(QObject* aWatched, QEvent* aEvent) override;

private:
    void DoOptionsChanged(TObject* aSender, TOperatingServiceOption aOption);
    void DoHeightChanged(TObject* aSender);
    void ResizeTimerTimer();
    void sbVerticalChange(int aValue);
    void MouseWheel(int aDelta);
    // The column re-laid: with aResizeBlocks every block re-sizes itself first, else only
    // their heights are summed.
    void Relayout(bool aResizeBlocks);
    // Places the header, the general note and the scroll area in the frame.
    void AlignControls();
    // Puts the visible blocks of the column under each other; returns the column's height.
    int StackContent();
    TPeriodBlock* FirstVisibleBlock() const;
    void LoadSchedule(const TJSONValue& aSchedule);
    void PlaceInContent(TRoundedRect* aBlock);

    TNoteBlock* fNoteBlock = nullptr;
    bool fResizing = false;
    std::unique_ptr<TOperatingServiceOptions> fOptions;
    float fMinWidth = 326;
    std::unique_ptr<TTranslatableStrings> fTranslatableStrings;
    TPeriodBlock* fCurrentPeriodBlock = nullptr;
    bool fLoading = false;
    bool fEnableResize = false;
    // Set by a load, cleared by the first layout after it, which scrolls to the current period.
    bool fScrollToCurrentPending = false;
    std::vector<TRoundedRect*> fContentBlocks;
};
