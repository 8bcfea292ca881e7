/*
 * Turns a schedule given as JSON into a scrolling column of blocks, one per period object and one
 * for the source line, below a header and an optional note that stay in place. LoadFromJSON parses
 * the text and LoadSchedule builds the blocks inside rectContent, whose negative y is the scroll
 * position driven by sbVertical. A resize of the frame goes through a timer to Relayout(true),
 * which measures the blocks again; a block that reports a new height leads to Relayout(false),
 * which just restacks them. Both end by scrolling to an anchor period if there is one, and
 * fResizing keeps one pass from starting inside another. Option changes are applied to the
 * existing blocks, without a new load.
 */
#include "uFrameOperatingService.h"

#include "uDM_Language.h"
#include "uDateTime.h"
#include "uFormat.h"
#include "uFormatSettings.h"
#include "uGuardedCall.h"
#include "uHTMLText.h"
#include "uLogging.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>

namespace {

constexpr int cHeaderHeight = 30;
// Taken off the width of the content whether or not the bar is visible, so the bar can come and go
// without changing the width of the blocks.
constexpr int cBarColumnWidth = 20;
constexpr int cWheelStep = 20;

const QColor cSteelBlue(0x46, 0x82, 0xB4);
const QColor cOutline(0xFF, 0x00, 0x00);

// "sourcemodified" as "d mmm yyyy": empty for an absent or empty value; a space may stand for
// the "T" and a value with a zone offset is shown in UTC. Raises EConvertError for a value
// that is no ISO 8601 date.
QString SourceModifiedText(const TJSONValue& aSchedule) {
    const auto it = aSchedule.find("sourcemodified");
    if (it == aSchedule.end() || it->is_null())
        return QString();
    if (!it->is_string())
        throw EConvertError(QStringLiteral("\"sourcemodified\" is not a text"));
    QString text = QString::fromStdString(it->get<std::string>()).trimmed();
    if (text.isEmpty())
        return QString();
    // Just the first space is replaced, which is the one between date and time: "2024-03-05
    // 23:30:00-02:00" becomes "2024-03-05T23:30:00-02:00".
    const qsizetype space = text.indexOf(u' ');
    if (space >= 0)
        text[space] = u'T';
    QDateTime value = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!value.isValid()) {
        const QDate date = QDate::fromString(text, Qt::ISODate);
        if (date.isValid())
            value = date.startOfDay();
    }
    if (!value.isValid())
        throw EConvertError(QStringLiteral("'%1' is not a valid ISO 8601 date").arg(text));
    // The change to UTC can move the date: 23:30 on 5 March at -02:00 is 01:30 on 6 March, so the
    // 6th is shown. A value without a zone is local time and keeps its date.
    if (value.timeSpec() == Qt::OffsetFromUTC || value.timeSpec() == Qt::UTC)
        value = value.toUTC();
    return FormatDateTime(QStringLiteral("d mmm yyyy"), DateTimeFromQt(value), ProgramFormatSettings());
}

// Lenient on purpose of display: an absent key, a null and a value of another type all give an
// empty string, so a wrong type here does not stop the load.
QString Text(const TJSONValue& aSchedule, const char* aKey) {
    const auto it = aSchedule.find(aKey);
    return it != aSchedule.end() && it->is_string() ? QString::fromStdString(it->get<std::string>())
                                                    : QString();
}

} // namespace

void TOperatingServiceOptions::Changed(TOperatingServiceOption aOption) {
    if (OnOptionsChanged)
        OnOptionsChanged(this, aOption);
}

// All four setters work alike: an equal value returns early and causes no work in the frame, and
// the field is stored before Changed because the handler reads the new value back through the
// getter.
void TOperatingServiceOptions::SetDisplayColumnHeadings(bool aValue) {
    if (aValue == fDisplayColumnHeadings)
        return;
    fDisplayColumnHeadings = aValue;
    Changed(TOperatingServiceOption::osDisplayColumnHeadings);
}

void TOperatingServiceOptions::SetDisplayHeader(bool aValue) {
    if (aValue == fDisplayHeader)
        return;
    fDisplayHeader = aValue;
    Changed(TOperatingServiceOption::osDisplayHeader);
}

void TOperatingServiceOptions::SetCurrentColor(const QColor& aValue) {
    if (aValue == fCurrentColor)
        return;
    fCurrentColor = aValue;
    Changed(TOperatingServiceOption::osCurrentColor);
}

void TOperatingServiceOptions::SetShowBorders(bool aValue) {
    if (aValue == fShowBorders)
        return;
    fShowBorders = aValue;
    Changed(TOperatingServiceOption::osShowBorders);
}

// ---------------------------------------------------------------------------------------------

TFrameOperatingService::TFrameOperatingService(QWidget* aOwner)
    : QFrame(aOwner), fOptions(std::make_unique<TOperatingServiceOptions>()),
      fTranslatableStrings(std::make_unique<TTranslatableStrings>()) {
    // From here on a changed option calls DoOptionsChanged at once, in the setter's own call.
    fOptions->OnOptionsChanged = [this](TObject* aSender, TOperatingServiceOption aOption) {
        DoOptionsChanged(aSender, aOption);
    };

    rectHeader = new TRoundedRect(this);
    rectHeader->setObjectName(QStringLiteral("rectHeader"));
    rectHeader->SetCornerRadius(6);
    rectHeader->SetFill(cSteelBlue);
    rectHeader->SetMargins(QMargins(4, 4, 4, 1));
    rectHeader->setCursor(Qt::PointingHandCursor);
    rectHeader->installEventFilter(this);
    lblHeader = new QLabel(rectHeader);
    // The source name comes from the schedule, so plain text keeps any markup in it from being
    // interpreted by the label.
    lblHeader->setTextFormat(Qt::PlainText);
    lblHeader->setAlignment(Qt::AlignCenter);
    QFont font = lblHeader->font();
    font.setPixelSize(16);
    lblHeader->setFont(font);
    QPalette palette = lblHeader->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    lblHeader->setPalette(palette);

    layoutScrollbox = new QWidget(this);
    layoutScrollbox->setObjectName(QStringLiteral("layoutScrollbox"));
    layoutScrollbox->installEventFilter(this);
    rectContent = new TRoundedRect(layoutScrollbox);
    rectContent->setObjectName(QStringLiteral("rectContent"));
    rectContent->SetStroke(cOutline, false);
    // A sibling of rectContent and not its child: scrolling moves rectContent, and the bar must
    // stay where it is.
    layoutVertical = new QWidget(layoutScrollbox);
    sbVertical = new QScrollBar(Qt::Vertical, layoutVertical);
    sbVertical->installEventFilter(this);
    sbVertical->setRange(0, 0);
    sbVertical->setVisible(false);
    connect(sbVertical, &QScrollBar::valueChanged, this, [this](int aValue) { sbVerticalChange(aValue); });

    ResizeTimer = new QTimer(this);
    // Single shot with 100 ms: together with the restart in RequestResizeContent, a run of resize
    // events ends in one layout, 100 ms after the last of them.
    ResizeTimer->setSingleShot(true);
    ResizeTimer->setInterval(100);
    connect(ResizeTimer, &QTimer::timeout, this, [this] { ResizeTimerTimer(); });
}

// The base class deletes child widgets after the members of this class are gone. Blocks left to it
// would still hold the pointer to fTranslatableStrings when that object no longer exists, hence
// the explicit ClearContent.
TFrameOperatingService::~TFrameOperatingService() {
    ResizeTimer->stop();
    // The blocks call back into the frame when they change; they go before the options do.
    ClearContent();
}

void TFrameOperatingService::resizeEvent(QResizeEvent* aEvent) {
    QFrame::resizeEvent(aEvent);
    // The outer parts follow the new size immediately; measuring the blocks is the costly part and
    // waits for the timer.
    AlignControls();
    RequestResizeContent();
}

// Places header, note and scroll area from top to bottom; the scroll area gets the height that is
// left, but not less than 0. With margins of 4 above and 1 below, a visible header puts the next
// part at y = 4 + 30 + 1 = 35. Blocks in the column are not touched, that is the work of
// StackContent.
void TFrameOperatingService::AlignControls() {
    const int w = width();
    int y = 0;
    if (!rectHeader->isHidden()) {
        const QMargins m = rectHeader->Margins();
        rectHeader->setGeometry(m.left(), m.top(), std::max(w - m.left() - m.right(), 0), cHeaderHeight);
        lblHeader->setGeometry(0, 0, rectHeader->width(), rectHeader->height());
        y = m.top() + cHeaderHeight + m.bottom();
    }
    if (fNoteBlock && !fNoteBlock->isHidden()) {
        const QMargins m = fNoteBlock->Margins();
        fNoteBlock->setGeometry(m.left(), y + m.top(), std::max(w - m.left() - m.right(), 0),
                                fNoteBlock->height());
        y += fNoteBlock->HeightWithMargins();
    }
    layoutScrollbox->setGeometry(0, y, w, std::max(height() - y, 0));
    layoutVertical->setGeometry(std::max(w - cBarColumnWidth, 0), 0, cBarColumnWidth,
                                layoutScrollbox->height());
    sbVertical->setGeometry(0, 0, cBarColumnWidth, layoutVertical->height());
}

void TFrameOperatingService::LoadFromJSON(const QString& aJSON) {
    fLoading = true;
    TJSONValue schedule;
    const bool parsed = TryParseJSONValue(aJSON, schedule, [&aJSON](const QString& aMessage) {
        LogError(Format(QStringLiteral("TFrameOperatingService.LoadFromJSON: %s"), {aMessage}));
        LogError(aJSON);
    });
    // Text that cannot be parsed, or whose root is no object, leaves the schedule shown so far
    // untouched. Errors found later, in LoadSchedule, clear the content instead, since the old
    // blocks are already gone by then.
    if (!parsed || !schedule.is_object()) {
        if (parsed)
            LogError(QStringLiteral("TFrameOperatingService.LoadFromJSON: the schedule is not an object"));
        fLoading = false;
        return;
    }
    try {
        LoadSchedule(schedule);
    } catch (const std::exception& e) {
        LogError(Format(QStringLiteral("TFrameOperatingService.LoadFromJSON: unexpected error (%s: %s)"),
                        {ExceptionClassName(e), ExceptionMessage(e)}));
        ClearContent();
    } catch (...) {
        LogCurrentException("TFrameOperatingService.LoadFromJSON");
        ClearContent();
    }
    // An exception thrown in the middle of Relayout would leave this flag set, and each later
    // layout would return at once.
    fResizing = false;
    fLoading = false;
}

// Expects rectContent to be as high as the blocks placed before. The height starts at 0 and is set
// once the block has its content; the 8 taken off the width are the left and right margins of 4.
void TFrameOperatingService::PlaceInContent(TRoundedRect* aBlock) {
    aBlock->SetMargins(QMargins(4, 1, 4, 1));
    // Placed under everything that is already there, at the width of the column.
    const int w = std::max(rectContent->width() - 8, 0);
    aBlock->setGeometry(4, rectContent->height() + 1, w, 0);
    fContentBlocks.push_back(aBlock);
    aBlock->show();
}

void TFrameOperatingService::LoadSchedule(const TJSONValue& aSchedule) {
    rectHeader->setVisible(fOptions->DisplayHeader());
    rectHeader->SetFill(fOptions->CurrentColor());
    lblHeader->setText(Text(aSchedule, "sourcename"));
    // Has to come before the new blocks are made, as it deletes the old ones and sets the column
    // back to height 0.
    ClearContent();
    // Stays set until the next Relayout(true), which then scrolls to the current period even if it
    // runs well after the load.
    fScrollToCurrentPending = true;

    // The key alone decides: a note that is empty or no string still gets a block, with empty
    // text. The note is measured before AlignControls runs, because its height determines where
    // the scroll area starts. It belongs to the frame and is not in fContentBlocks, so it does not
    // scroll.
    if (aSchedule.contains("note")) {
        fNoteBlock = new TNoteBlock(this);
        fNoteBlock->SetMargins(QMargins(4, 1, 4, 1));
        fNoteBlock->SetTranslatableStrings(fTranslatableStrings.get());
        fNoteBlock->SetStrokeVisible(fOptions->ShowBorders());
        fNoteBlock->resize(std::max(width() - 8, 0), 0);
        fNoteBlock->SetText(Text(aSchedule, "note"));
        fNoteBlock->ResizeBlock();
        fNoteBlock->show();
    }
    AlignControls();
    rectContent->resize(std::max(layoutScrollbox->width() - cBarColumnWidth, 0), 0);

    const auto periods = aSchedule.find("periods");
    if (periods != aSchedule.end() && periods->is_array()) {
        int i = 0;
        for (const TJSONValue& period : *periods) {
            if (!period.is_object()) {
                LogWarning(Format(
                    QStringLiteral(
                        "TFrameOperatingService.LoadFromJSON: period item %d is not an object, skipped"),
                    {i}));
                // Skipped items count too, so the number in the warning is the position in the
                // array, starting at 0.
                ++i;
                continue;
            }
            auto* block = new TPeriodBlock(rectContent);
            // Set before the block gets its data, so a height change it reports while it is being
            // filled already reaches the frame.
            block->OnHeightChanged = [this](TObject* aSender) { DoHeightChanged(aSender); };
            PlaceInContent(block);
            block->SetTranslatableStrings(fTranslatableStrings.get());
            block->SetCurrentColor(fOptions->CurrentColor());
            block->SetPeriod(period);
            block->SetShowHeaders(fOptions->DisplayColumnHeadings());
            block->SetShowBorders(fOptions->ShowBorders());
            // Grows the column so that the next block lands below this one: after a first block
            // that takes 102 with its margins, PlaceInContent puts the second at y = 103. If
            // several periods are current, the last one is kept as fCurrentPeriodBlock.
            rectContent->resize(rectContent->width(), rectContent->height() + block->HeightWithMargins());
            if (block->IsCurrent())
                fCurrentPeriodBlock = block;
            ++i;
        }
    } else if (periods != aSchedule.end()) {
        // Also reached for a null value. LoadFromJSON catches it, logs it and clears the content;
        // a schedule without the key is accepted and simply has no periods.
        throw EJSONException(QStringLiteral("\"periods\" is not an array"));
    }

    const QString sourceName = Text(aSchedule, "sourcename");
    const QString url = Text(aSchedule, "sourceurl");
    if (!sourceName.isEmpty()) {
        // Without a source line the date is never shown, so only then can it spoil the schedule.
        const QString modified = SourceModifiedText(aSchedule);
        auto* source = new TSourceBlock(rectContent);
        source->OnHeightChanged = [this](TObject* aSender) { DoHeightChanged(aSender); };
        PlaceInContent(source);
        source->SetTranslatableStrings(fTranslatableStrings.get());
        source->SetStrokeVisible(fOptions->ShowBorders());
        source->SetText(sourceName);
        source->SetModifiedText(modified);
        source->SetURL(url);
        source->resize(rectContent->width() - 8, source->height());
        source->ResizeBlock();
        rectContent->resize(rectContent->width(), rectContent->height() + source->HeightWithMargins());
    }
    // The blocks stand in their order even while no layout runs (a frame still too narrow).
    StackContent();
}

// Can be called with nothing loaded, since deleting a null pointer does nothing. Pointers to
// blocks are invalid afterwards, which is why fNoteBlock and fCurrentPeriodBlock are reset here.
void TFrameOperatingService::ClearContent() {
    delete fNoteBlock;
    fNoteBlock = nullptr;
    std::vector<TRoundedRect*> blocks;
    // The list is emptied before the first block is deleted, so code that walks fContentBlocks in
    // the meantime cannot meet a deleted block.
    blocks.swap(fContentBlocks);
    for (TRoundedRect* block : blocks)
        delete block;
    fCurrentPeriodBlock = nullptr;
    sbVertical->setVisible(false);
    rectContent->setGeometry(0, 0, std::max(layoutScrollbox->width() - cBarColumnWidth, 0), 0);
    AlignControls();
    update();
}

void TFrameOperatingService::RequestResizeContent() {
    // A request made during a layout is dropped, not postponed; otherwise size changes made by the
    // layout itself could start the next one.
    if (fResizing || !fEnableResize)
        return;
    ResizeTimer->stop();
    ResizeTimer->start();
}

void TFrameOperatingService::ResizeTimerTimer() {
    ResizeTimer->stop();
    ResizeContent();
}

void TFrameOperatingService::ResizeContent() {
    Relayout(true);
}

void TFrameOperatingService::DoHeightChanged(TObject*) {
    Relayout(false);
}

// Finds the first period whose top edge lies in the view. With tops at 1, 201 and 401 and a scroll
// value of 150, they appear at -149, 51 and 251, so the second is returned. Gives null if no top
// edge is in view, for example when one long period fills it.
TPeriodBlock* TFrameOperatingService::FirstVisibleBlock() const {
    const int visible = layoutScrollbox->height();
    for (TRoundedRect* block : fContentBlocks) {
        auto* period = dynamic_cast<TPeriodBlock*>(block);
        if (!period || period->isHidden())
            continue;
        const int top = period->y() + rectContent->y();
        if (top >= 0 && top <= visible)
            return period;
    }
    return nullptr;
}

// Sets positions and widths but keeps each block's height, so heights must be up to date before
// the call. Hidden blocks take no space. Returns the total height of the blocks it placed.
int TFrameOperatingService::StackContent() {
    int y = 0;
    for (TRoundedRect* block : fContentBlocks) {
        if (block->isHidden())
            continue;
        const QMargins m = block->Margins();
        block->setGeometry(m.left(), y + m.top(), std::max(rectContent->width() - m.left() - m.right(), 0),
                           block->height());
        y += block->HeightWithMargins();
    }
    return y;
}

// Does nothing while a layout is running or the frame is narrower than fMinWidth. With
// aResizeBlocks the blocks are measured again for the current width; without it their present
// heights are taken as they are.
void TFrameOperatingService::Relayout(bool aResizeBlocks) {
    if (fResizing || width() < fMinWidth)
        return;
    fResizing = true;
    // The anchor is chosen before anything moves, because FirstVisibleBlock reads the old
    // positions. A full pass keeps the reader's place, except during or right after a load, when
    // it goes to the current period. A pass for a changed height prefers the current period.
    TPeriodBlock* anchor = nullptr;
    if (aResizeBlocks)
        anchor = fLoading || fScrollToCurrentPending ? fCurrentPeriodBlock : FirstVisibleBlock();
    else
        anchor = fCurrentPeriodBlock ? fCurrentPeriodBlock : FirstVisibleBlock();
    // Cleared by a full pass only, and after the anchor has been chosen from it; a height change
    // in between leaves the request standing.
    fScrollToCurrentPending = fScrollToCurrentPending && !aResizeBlocks;

    int visibleHeight = layoutScrollbox->height();
    sbVertical->setVisible(rectContent->height() > visibleHeight);
    rectContent->resize(std::max(layoutScrollbox->width() - cBarColumnWidth, 0), rectContent->height());

    // A new width can change the height of the note, which moves the scroll area and changes its
    // height, so the visible height is read again before the range is worked out.
    if (fNoteBlock) {
        fNoteBlock->resize(std::max(width() - 8, 0), fNoteBlock->height());
        fNoteBlock->ResizeBlock();
        AlignControls();
        visibleHeight = layoutScrollbox->height();
    }

    int contentHeight = 0;
    for (TRoundedRect* block : fContentBlocks) {
        if (aResizeBlocks) {
            block->resize(std::max(rectContent->width() - 8, 0), block->height());
            if (auto* period = dynamic_cast<TPeriodBlock*>(block))
                period->ResizeBlock();
            else if (auto* note = dynamic_cast<TNoteBlock*>(block))
                note->ResizeBlock();
        }
        contentHeight += block->HeightWithMargins();
    }
    StackContent();
    rectContent->resize(rectContent->width(), contentHeight);

    // Leaves some room below the last block: 5 blocks with a total height of 900 in a view of 400
    // give 900 - 400 + 10 + 10 = 520, so at the end the content stops 20 above the lower edge.
    // Content much shorter than the view gives a negative number, which becomes 0.
    const int maximum = contentHeight - visibleHeight + 2 * static_cast<int>(fContentBlocks.size()) + 10;
    sbVertical->setRange(0, std::max(maximum, 0));
    sbVertical->setPageStep(std::max(visibleHeight, 1));
    sbVertical->setSingleStep(cWheelStep);
    sbVertical->setVisible(contentHeight > visibleHeight);
    // The column follows the bar, also when the range shrank under the value.
    sbVerticalChange(sbVertical->value());
    fResizing = false;
    if (anchor)
        ScrollTo(anchor);
}

void TFrameOperatingService::ScrollTo(TPeriodBlock* aPeriodBlock) {
    if (!aPeriodBlock)
        return;
    // The bar limits the value to its range, so a period near the end may stop below the top of
    // the view. The range must therefore be set before this call, as Relayout does.
    sbVertical->setValue(aPeriodBlock->y());
}

void TFrameOperatingService::sbVerticalChange(int aValue) {
    rectContent->move(0, -aValue);
}

// One event moves one step, however large the delta: at value 10 a delta of 120 gives 10 - 20 =
// -10, which is limited to 0. A delta of 0, as from purely horizontal scrolling, moves nothing.
void TFrameOperatingService::MouseWheel(int aDelta) {
    if (aDelta == 0)
        return;
    const int value = sbVertical->value() - cWheelStep * (aDelta > 0 ? 1 : -1);
    sbVertical->setValue(std::clamp(value, 0, sbVertical->maximum()));
}

bool TFrameOperatingService::eventFilter(QObject* aWatched, QEvent* aEvent) {
    // The bar is filtered as well, so its built-in wheel handling does not run and both places
    // scroll by the same step.
    if (aEvent->type() == QEvent::Wheel && (aWatched == layoutScrollbox || aWatched == sbVertical)) {
        auto* wheel = static_cast<QWheelEvent*>(aEvent);
        MouseWheel(wheel->angleDelta().y());
        wheel->accept();
        return true;
    }
    if (aWatched == rectHeader && aEvent->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(aEvent)->button() == Qt::LeftButton) {
        ScrollToCurrent();
        return true;
    }
    return QFrame::eventFilter(aWatched, aEvent);
}

void TFrameOperatingService::Translate() {
    for (TRoundedRect* block : fContentBlocks) {
        if (auto* period = dynamic_cast<TPeriodBlock*>(block))
            period->Translate();
        else if (auto* note = dynamic_cast<TNoteBlock*>(block))
            note->Translate();
    }
}

void TFrameOperatingService::DoOptionsChanged(TObject*, TOperatingServiceOption aOption) {
    switch (aOption) {
    case TOperatingServiceOption::osDisplayHeader:
        rectHeader->setVisible(fOptions->DisplayHeader());
        AlignControls();
        break;
    case TOperatingServiceOption::osDisplayColumnHeadings:
        for (TRoundedRect* block : fContentBlocks)
            if (auto* period = dynamic_cast<TPeriodBlock*>(block)) {
                period->SetShowHeaders(fOptions->DisplayColumnHeadings());
                // The headings change the height of a period, so each is measured here first; the
                // Relayout(false) that follows does not measure and relies on these heights.
                period->ResizeBlock();
            }
        DoHeightChanged(this);
        break;
    case TOperatingServiceOption::osCurrentColor:
        rectHeader->SetFill(fOptions->CurrentColor());
        for (TRoundedRect* block : fContentBlocks)
            if (auto* period = dynamic_cast<TPeriodBlock*>(block))
                period->SetCurrentColor(fOptions->CurrentColor());
        break;
    case TOperatingServiceOption::osShowBorders: {
        const bool show = fOptions->ShowBorders();
        for (TRoundedRect* block : fContentBlocks) {
            if (auto* period = dynamic_cast<TPeriodBlock*>(block))
                period->SetShowBorders(show);
            else
                block->SetStrokeVisible(show);
        }
        // Handled separately because the note is not part of fContentBlocks.
        if (fNoteBlock)
            fNoteBlock->SetStrokeVisible(show);
        rectContent->SetStrokeVisible(show);
        break;
    }
    }
    update();
}
