/*
 * Provides the frame, title bar, buttons, paging, automatic hiding and placement of an info box on
 * the chart, and leaves the content to _DisplayContent. The ShowInfo overloads reset the paging
 * state and hand a shape to DisplayItem, which stores it, has the content filled in, applies the
 * button options, shows the box, corrects its width and places it. The flag fPlaced lets a box
 * keep its spot while the user pages or the text is refreshed. HideBox ends the cycle by releasing
 * the item and reporting through OnClose.
 */
#include "uFrameInfoboxCustom.h"

#include "uDM_Language.h"
#include "uECNativeMap.h"
#include "uLogging.h"
#include "uPalette.h"

#include <QClipboard>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

// The pair "\r\n" must be replaced first, or it would become two breaks. "a\r\nb\nc" gives
// "a<br>b<br>c".
QString CleanLineBreaks(const QString& aValue) {
    QString result = aValue;
    result.replace(QLatin1String("\r\n"), QLatin1String("<br>"));
    result.replace(QLatin1Char('\r'), QLatin1String("<br>"));
    result.replace(QLatin1Char('\n'), QLatin1String("<br>"));
    return result;
}

// Measures the longest piece between <br> tags, so "ab<br>cdef" gives 4. Only that exact spelling
// splits a line; other tags and entities count with all their characters.
int GetMaxLineLength(const QString& aValue) {
    int result = 0;
    if (aValue.isEmpty())
        return 0;
    for (const QString& piece : aValue.split(QStringLiteral("<br>")))
        result = std::max(result, static_cast<int>(piece.size()));
    return result;
}

namespace {

// The title of the box: a long marker name is cut short with "…" instead of pushing the
// buttons beside it out of the box, and the whole name is in its hint.
class TTitleLabel : public QLabel {
public:
    using QLabel::QLabel;
    // A minimum width of 0 lets the layout squeeze the title below its text width. The height
    // still comes from QLabel.
    QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const QRect area = contentsRect();
        // The text is shortened only while painting. text() and the size hint keep the whole name,
        // which FitTitle needs to find out how much room it would take.
        const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, area.width());
        style()->drawItemText(&painter, area, static_cast<int>(alignment()), palette(), isEnabled(), shown,
                              foregroundRole());
    }
};

// The parent owns the button through Qt. The fixed size keeps the layout from squeezing it when
// the title is long.
QToolButton* MakeBoxButton(QWidget* aParent, const QString& aText, const QString& aStyle,
                           const QString& aHint) {
    auto* button = new QToolButton(aParent);
    button->setFixedSize(32, 32);
    button->setAutoRaise(true);
    button->setText(aText);
    button->setProperty("styleLookup", aStyle);
    button->setToolTip(aHint);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

// Builds the box once and leaves it hidden; the same widgets are refilled for each item. A derived
// constructor can rely on rectTop, rectInfoBox and layoutBody being there.
TFrameInfoboxCustom::TFrameInfoboxCustom(QWidget* aOwner) : QFrame(aOwner) {
    setAttribute(Qt::WA_TranslucentBackground);
    resize(432, 120);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    rectInfoBox = new QFrame(this);
    rectInfoBox->setObjectName(QStringLiteral("rectInfoBox"));
    rectInfoBox->setStyleSheet(
        QStringLiteral("#rectInfoBox { background: rgba(255, 255, 255, 239); border-radius: 8px; }"));
    outer->addWidget(rectInfoBox);
    auto* card = new QVBoxLayout(rectInfoBox);
    card->setContentsMargins(0, 0, 0, 4);
    card->setSpacing(0);

    layoutTop = new QWidget(rectInfoBox);
    auto* top = new QVBoxLayout(layoutTop);
    top->setContentsMargins(0, 0, 0, 0);
    rectTop = new QFrame(layoutTop);
    rectTop->setObjectName(QStringLiteral("rectTop"));
    rectTop->setFixedHeight(36);
    SetTitleBarColor(TPalette::InfoboxTitleFill);
    top->addWidget(rectTop);
    auto* bar = new QHBoxLayout(rectTop);
    bar->setContentsMargins(0, 0, 2, 0);
    bar->setSpacing(0);

    layoutNavigation = new QWidget(rectTop);
    layoutNavigation->setFixedWidth(100);
    auto* navigation = new QHBoxLayout(layoutNavigation);
    navigation->setContentsMargins(0, 0, 0, 0);
    btnPrevItem =
        MakeBoxButton(layoutNavigation, QStringLiteral("\u25C0"), QStringLiteral("arrowlefttoolbutton"),
                      InlineText(QStringLiteral("Vorig bericht")));
    lblNavigation = new QLabel(layoutNavigation);
    lblNavigation->setAlignment(Qt::AlignCenter);
    btnNextItem =
        MakeBoxButton(layoutNavigation, QStringLiteral("\u25B6"), QStringLiteral("arrowrighttoolbutton"),
                      InlineText(QStringLiteral("Volgend bericht")));
    navigation->addWidget(btnPrevItem);
    navigation->addWidget(lblNavigation, 1);
    navigation->addWidget(btnNextItem);
    // Stays hidden until ShowInfo receives more than one shape.
    layoutNavigation->setVisible(false);

    lblTitle = new TTitleLabel(rectTop);
    lblTitle->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    lblTitle->setTextFormat(Qt::PlainText); // marker names come from layer files
    lblTitle->setStyleSheet(QStringLiteral("color: %1; font-size: 16px;").arg(CssColor(TPalette::TitleText)));
    lblTitle->setContentsMargins(8, 0, 8, 0);

    layoutButtons = new QWidget(rectTop);
    auto* buttons = new QHBoxLayout(layoutButtons);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(0);
    btnCopyToClipboard = MakeBoxButton(layoutButtons, QStringLiteral("\u2398"), QString(),
                                       InlineText(QStringLiteral("Kopieer naar klembord")));
    btnMore = MakeBoxButton(layoutButtons, QStringLiteral("\u25B6"), QStringLiteral("arrowrighttoolbutton"),
                            InlineText(QStringLiteral("Meer informatie")));
    btnInfo = MakeBoxButton(layoutButtons, QStringLiteral("i"), QStringLiteral("infotoolbutton"),
                            InlineText(QStringLiteral("Informatie")));
    btnClose = MakeBoxButton(layoutButtons, QStringLiteral("\u2715"), QStringLiteral("cleareditbutton"),
                             InlineText(QStringLiteral("Sluit venster")));
    for (QToolButton* button : {btnCopyToClipboard, btnMore, btnInfo, btnClose})
        buttons->addWidget(button);
    bar->addWidget(layoutNavigation);
    // The title has the only stretch in the bar, so it takes up the spare width and gives way
    // first when there is too little.
    bar->addWidget(lblTitle, 1);
    bar->addWidget(layoutButtons);
    card->addWidget(layoutTop);

    layoutBody = new QVBoxLayout;
    layoutBody->setContentsMargins(0, 0, 0, 0);
    card->addLayout(layoutBody, 1);

    Timer.setSingleShot(false);
    Timer.setInterval(5000);
    // The timer repeats, and HideBox returns before its own stop when the box is already hidden,
    // so it is stopped here first.
    connect(&Timer, &QTimer::timeout, this, [this] {
        Timer.stop();
        HideBox();
    });
    connect(btnClose, &QToolButton::clicked, this, [this] { HideBox(); });
    connect(btnMore, &QToolButton::clicked, this, [this] {
        if (OnMoreClick)
            OnMoreClick(this, Item());
    });
    connect(btnInfo, &QToolButton::clicked, this, [this] { ShowInfoEx(); });
    connect(btnCopyToClipboard, &QToolButton::clicked, this,
            [this] { CopyToClipboard(GetClipboardContent()); });
    connect(btnNextItem, &QToolButton::clicked, this, [this] { NextItem(); });
    connect(btnPrevItem, &QToolButton::clicked, this, [this] { PrevItem(); });
    setVisible(false);
}

TFrameInfoboxCustom::~TFrameInfoboxCustom() {
    Timer.stop();
    fItem.reset();
}

// The #rectTop selector keeps the background off the child widgets. HexArgb writes the alpha too,
// so opaque red becomes #ffff0000 and a translucent colour stays translucent.
void TFrameInfoboxCustom::SetTitleBarColor(const QColor& aColour) {
    rectTop->setStyleSheet(QStringLiteral("#rectTop { background: %1; border-top-left-radius: 8px;"
                                          " border-top-right-radius: 8px; }")
                               .arg(aColour.name(QColor::HexArgb)));
}

void TFrameInfoboxCustom::SetTitle(const QString& aText) {
    lblTitle->setText(aText);
    lblTitle->setToolTip(aText);
}

// Leaves array mode. With a count of 0 and an index of -1 both paging methods return at once:
// NextItem compares -1 with -1, PrevItem finds -1 below 1.
void TFrameInfoboxCustom::ShowInfo(const std::shared_ptr<TECShape>& aShape) {
    layoutNavigation->setVisible(false);
    fArray.clear();
    fItemCount = 0;
    fCurrArrayItem = -1;
    fIsArray = false;
    fPlaced = false;
    DisplayItem(aShape);
}

// Starts at the first shape and keeps the array for paging. An empty array displays nothing new:
// the box stays shown or hidden as it was, just without navigation.
void TFrameInfoboxCustom::ShowInfo(const TECShapeArray& aShapes) {
    fArray = aShapes;
    fItemCount = static_cast<int>(fArray.size());
    fIsArray = true;
    fPlaced = false;
    fCurrArrayItem = -1;
    layoutNavigation->setVisible(fItemCount > 1);
    if (fItemCount > 0) {
        fCurrArrayItem = 0;
        DisplayItem(fArray[0]);
        UpdateNavigation();
    }
}

// A null list is ignored and leaves the paging state untouched.
void TFrameInfoboxCustom::ShowInfo(const TECShapeList* aList) {
    if (aList)
        ShowInfo(aList->ReadSnapshot());
}

// The index counts from 0 and the label from 1: index 0 of 3 shows "1 / 3" with only the next
// button enabled.
void TFrameInfoboxCustom::UpdateNavigation() {
    btnPrevItem->setEnabled(fCurrArrayItem > 0);
    btnNextItem->setEnabled(fCurrArrayItem < fItemCount - 1);
    lblNavigation->setText(QStringLiteral("%1 / %2").arg(fCurrArrayItem + 1).arg(fItemCount));
}

// Does nothing on the last item. fPlaced is not cleared, so the box keeps its position while
// paging and the buttons stay under the mouse.
void TFrameInfoboxCustom::NextItem() {
    if (fCurrArrayItem >= fItemCount - 1)
        return;
    ++fCurrArrayItem;
    DisplayItem(fArray[static_cast<std::size_t>(fCurrArrayItem)]);
    UpdateNavigation();
}

void TFrameInfoboxCustom::PrevItem() {
    if (fCurrArrayItem < 1)
        return;
    --fCurrArrayItem;
    DisplayItem(fArray[static_cast<std::size_t>(fCurrArrayItem)]);
    UpdateNavigation();
}

// Both showing and refreshing end up here. Without an item or a map only the title changes; the
// stored item and the visibility stay as they are.
void TFrameInfoboxCustom::DisplayItem(const std::shared_ptr<TECShape>& aItem) {
    if (!aItem || !fMap) {
        if (!Item())
            Log(QStringLiteral("TFrameInfoboxCustom.DisplayItem - no item to display"), TLogLevel::llInfo);
        if (!fMap)
            Log(QStringLiteral("TFrameInfoboxCustom.DisplayItem - no map assigned"), TLogLevel::llInfo);
        SetTitle(InlineText(QStringLiteral("Geen informatie")));
        return;
    }
    Log(QStringLiteral("TFrameInfoboxCustom.DisplayItem"), TLogLevel::llInfo);
    // Ends the countdown of the previous item, so that it cannot hide the new one.
    Timer.stop();
    // Must be set before _DisplayContent, which reads the current item instead of taking a
    // parameter.
    fItem = aItem;
    const int n = _DisplayContent();
    // Applied after the content, because _DisplayContent may change the options, as it does for
    // the copy button.
    btnClose->setVisible(fOptions.fHasClose);
    btnMore->setVisible(fOptions.fHasMore);
    btnInfo->setVisible(fOptions.fHasInfo);
    btnCopyToClipboard->setVisible(fOptions.fHasCopyToClipboard);
    FitButtonBar();
    if (fOptions.fAutoHide) {
        // With a close button the user gets 100 ms per character and at least 10 seconds: 250
        // characters stay for 25 seconds, 40 for 10. Without one the box goes after 5 seconds.
        Timer.setInterval(fOptions.fHasClose ? std::max(n * 100, 10000) : 5000);
        Timer.start();
    }
    // The order matters: the title is measured once the box is shown, and the position comes last
    // because it depends on the final size.
    MakeVisible();
    FitTitle();
    SetPosition();
}

// The content measured the button bar before the options showed or hid its buttons (the More
// button of a marker without further information, say): measured again, the box grows or
// shrinks with the bar, so that the title is cut short, never the close button.
void TFrameInfoboxCustom::FitButtonBar() {
    if (layoutButtons->minimumWidth() != layoutButtons->maximumWidth())
        return; // the content left the bar to its layout
    int shown = 0;
    // isHidden looks at the button's own flag, which is needed here because the box may not be
    // visible yet.
    for (const QToolButton* button : {btnCopyToClipboard, btnMore, btnInfo, btnClose})
        if (!button->isHidden()) {
            const QMargins m = button->contentsMargins();
            shown += button->width() + m.left() + m.right();
        }
    // Negative when a measured button was hidden afterwards: a bar fixed at 96 with two buttons of
    // 32 left gives 64 - 96 = -32, and the box shrinks by 32.
    const int grow = shown - layoutButtons->maximumWidth();
    if (grow == 0)
        return;
    layoutButtons->setFixedWidth(shown);
    int boxWidth = width() + grow;
    if (const QWidget* parent = parentWidget(); parent && parent->width() > 16)
        boxWidth = std::min(boxWidth, parent->width() - 16);
    resize(boxWidth, height());
}

// Shown, the title has the font of its style sheet: the box is widened (within the chart) when
// the name in that font needs more room than the content measured.
void TFrameInfoboxCustom::FitTitle() {
    const int need = rectTop->layout()->sizeHint().width();
    // Only widens, never narrows. With a width of 300, a need of 420 and a parent of 400 the
    // result is 384; a box already wider than that limit keeps its width.
    int boxWidth = std::max(width(), need);
    if (const QWidget* parent = parentWidget(); parent && parent->width() > 16)
        boxWidth = std::min(boxWidth, std::max(width(), parent->width() - 16));
    if (boxWidth != width())
        resize(boxWidth, height());
}

// The early return means OnClose is called once for each time the box goes from shown to hidden.
void TFrameInfoboxCustom::HideBox() {
    if (isHidden())
        return;
    Timer.stop();
    setVisible(false);
    // Releasing the item also keeps a later language or units refresh from opening the box again,
    // since those redisplay only when there is an item. OnClose runs after this, so a handler
    // cannot read the item from the box.
    fItem.reset();
    if (OnClose)
        OnClose(this);
}

// Computes the shift from the point to the top left corner of the box. By default the box hangs to
// the right of and below the point; it flips to the other side when it would come within 8 pixels
// of the far edge. At x 500, width 300 and parent width 600, 800 exceeds 592, so the shift is -300
// and the box starts at 200.
void TFrameInfoboxCustom::DetermineOffsetIn(int aX, int aY, int aWidth, int aHeight, int aParentWidth,
                                            int aParentHeight, int& aOffsetX, int& aOffsetY) {
    aOffsetX = 0;
    aOffsetY = 0;
    if (aX + aWidth > aParentWidth - 8)
        aOffsetX = -aWidth;
    if (aY + aHeight > aParentHeight - 8)
        aOffsetY = -aHeight;
    // Checked after the flips, so top and left win when neither side has room. At y 50, height 120
    // and parent height 150 the flip would give -70; the shift becomes -42 and the top lands on 8.
    if (aY + aOffsetY < 8)
        aOffsetY = 8 - aY;
    if (aX + aOffsetX < 8)
        aOffsetX = 8 - aX;
}

void TFrameInfoboxCustom::DetermineOffset(int aX, int aY, int& aOffsetX, int& aOffsetY) const {
    aOffsetX = 0;
    aOffsetY = 0;
    const QWidget* parent = parentWidget();
    if (!parent)
        return;
    DetermineOffsetIn(aX, aY, width(), height(), parent->width(), parent->height(), aOffsetX, aOffsetY);
}

// Places the box next to its item once; later calls return until ShowInfo or MovePosition clears
// fPlaced.
void TFrameInfoboxCustom::SetPosition() {
    const std::shared_ptr<TECShape> item = CurrentItem();
    if (fPlaced || !item || !parentWidget() || !fMap)
        return;
    const QPointF control = fMap->MapToControl(fMap->LatLngToXY(item->Latitude(), item->Longitude()));
    // The map reports positions in its own coordinates, while move() expects those of the parent.
    // mapTo requires the box's parent to be the map itself or one of its ancestors.
    const QPointF inParent = QPointF(fMap->mapTo(parentWidget(), QPoint(0, 0))) + control;
    const int x = static_cast<int>(std::lround(inParent.x()));
    const int y = static_cast<int>(std::lround(inParent.y()));
    int offsetX = 0, offsetY = 0;
    DetermineOffset(x, y, offsetX, offsetY);
    MoveTo(x + offsetX, y + offsetY);
    fPlaced = true;
}

// Forces a new placement at the item's current spot on the map. Without an item nothing moves and
// fPlaced stays false.
void TFrameInfoboxCustom::MovePosition() {
    fPlaced = false;
    SetPosition();
}

void TFrameInfoboxCustom::MoveTo(int aX, int aY) {
    setUpdatesEnabled(false);
    move(aX, aY);
    setUpdatesEnabled(true);
}

// raise() puts the box above its sibling widgets on the chart.
void TFrameInfoboxCustom::MakeVisible() {
    setVisible(true);
    raise();
}

void TFrameInfoboxCustom::UpdateLanguage() {
    btnPrevItem->setToolTip(InlineText(QStringLiteral("Vorig bericht")));
    btnNextItem->setToolTip(InlineText(QStringLiteral("Volgend bericht")));
    btnCopyToClipboard->setToolTip(InlineText(QStringLiteral("Kopieer naar klembord")));
    btnMore->setToolTip(InlineText(QStringLiteral("Meer informatie")));
    btnInfo->setToolTip(InlineText(QStringLiteral("Informatie")));
    btnClose->setToolTip(InlineText(QStringLiteral("Sluit venster")));
    // The title and description hold translated text as well, so the item is built again. This
    // also restarts the countdown when automatic hiding is on.
    if (const std::shared_ptr<TECShape> item = CurrentItem())
        DisplayItem(item);
}

void TFrameInfoboxCustom::UpdateUnitsAndFormats() {
    if (const std::shared_ptr<TECShape> item = CurrentItem())
        DisplayItem(item);
}

// An invalid value leaves the clipboard as it was; a valid but empty one replaces its content with
// empty text.
void TFrameInfoboxCustom::CopyToClipboard(const QVariant& aValue) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard || !aValue.isValid())
        return;
    clipboard->setText(aValue.toString());
}

void TFrameInfoboxCustom::changeEvent(QEvent* aEvent) {
    QFrame::changeEvent(aEvent);
    // Qt sends this event when a translator is installed or removed, so the box follows a language
    // change without being called directly.
    if (aEvent->type() == QEvent::LanguageChange)
        UpdateLanguage();
}

// Sets the button's sign and the caller's index together, so the two cannot disagree.
void SetRouteButtonAddMode(QToolButton* aButton, int& aImageIndex, bool aAddToRoute) {
    aImageIndex = aAddToRoute ? 2 : 1;
    aButton->setText(aAddToRoute ? QStringLiteral("+") : QStringLiteral("\u21AA"));
}

// Disabling also drops the add mode: index 2 goes back to 1 and stays there after enabling, until
// SetRouteButtonAddMode is called again.
void EnableRouteButton(QToolButton* aButton, int& aImageIndex, bool aEnabled) {
    aButton->setEnabled(aEnabled);
    if (!aEnabled)
        SetRouteButtonAddMode(aButton, aImageIndex, false);
}
