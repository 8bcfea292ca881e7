/*
 * Builds and drives the search bar: one edit field whose text is taken as a command, a position or
 * a search, with a result list that unfolds below it. Typing searches at once, Enter or the find
 * button runs the whole text, and both go through SearchFor, which fills the list and grows the
 * bar. Rows of the list widget and entries of fListed run parallel, and fListed only borrows the
 * engine's results, so a result is checked with IsLive before it is used. The engine can go before
 * the bar does, so fEngineAlive is tested before the engine is called. Choices leave the bar
 * through its callbacks, which may be unset.
 */
#include "uFrameSearchbar.h"

#include "FMX.PlatformServiceUtilities.h"

#include "uChartViewGlobals.h"
#include "uCoordinateParser.h"
#include "uDM_Language.h"
#include "uFMX.GraphicsUtils.h"
#include "uGuardedCall.h"
#include "uLogging.h"
#include "uPalette.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QScopeGuard>
#include <QStyledItemDelegate>
#include <QToolButton>

#include <cmath>

namespace {

constexpr int cMargin = 4;
constexpr int cButton = 36;
const QColor cAccent(0x1F, 0x5F, 0x9E);
const QColor cDisabled(0xB0, 0xB4, 0xBA);

// The bar's pictures, drawn once per state: "Menu", "Search", "Route", "Close", "home".
QIcon BarIcon(const QString& aName, bool aEnabled = true) {
    // The shapes below use the coordinates of this 48x48 image; the button scales it to its icon
    // size, so the 4.5 wide pen shows at about 2.25 pixels on a 24 pixel icon. A name that matches
    // no branch gives an empty, transparent icon.
    QImage image(48, 48, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(aEnabled ? cAccent : cDisabled, 4.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    if (aName == QLatin1String("Menu")) {
        for (int y : {14, 24, 34})
            p.drawLine(10, y, 38, y);
    } else if (aName == QLatin1String("Search")) {
        p.drawEllipse(QPointF(20, 20), 11, 11);
        // The circle has radius 11 around (20, 20); (28, 28) lies about 11.3 from that centre, so
        // the handle starts at the rim.
        p.drawLine(28, 28, 39, 39);
    } else if (aName == QLatin1String("Close")) {
        p.drawLine(14, 14, 34, 34);
        p.drawLine(34, 14, 14, 34);
    } else if (aName == QLatin1String("Route")) {
        QPainterPath path(QPointF(10, 38));
        path.cubicTo(QPointF(10, 20), QPointF(38, 28), QPointF(38, 10));
        p.drawPath(path);
        // The brush is set only after the curve is drawn: drawPath would otherwise fill the area
        // under the curve as well.
        p.setBrush(p.pen().color());
        p.drawEllipse(QPointF(10, 38), 3, 3);
        p.drawEllipse(QPointF(38, 10), 3, 3);
    } else if (aName == QLatin1String("home")) {
        p.drawPolyline(QPolygonF({QPointF(8, 24), QPointF(24, 10), QPointF(40, 24)}));
        p.drawRect(QRectF(14, 24, 20, 15));
    }
    return QIcon(QPixmap::fromImage(image));
}

QToolButton* MakeButton(QWidget* aParent, const QString& aHint, const QString& aImage) {
    auto* button = new QToolButton(aParent);
    button->setToolTip(InlineText(aHint));
    button->setIcon(BarIcon(aImage));
    button->setIconSize(QSize(24, 24));
    button->setAutoRaise(true);
    button->setFixedSize(cButton, cButton);
    // Without a focus policy a click on the button leaves the keyboard focus in the edit field.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

QFrame* MakeLine(QWidget* aParent, bool aVertical) {
    auto* line = new QFrame(aParent);
    line->setStyleSheet(QStringLiteral("background: %1;").arg(CssColor(TPalette::SearchDivider)));
    line->setFixedSize(aVertical ? 1 : 10, aVertical ? 28 : 1);
    return line;
}

// One entry: the icon, the title with the detail line under it, and the VHF channel at the right.
class TResultDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // FillResults stores the parts of an entry under these roles and paint reads them back; the
    // title itself uses Qt::DisplayRole.
    enum { rDetail = Qt::UserRole + 1, rDetail2, rIcon };

    void paint(QPainter* aPainter, const QStyleOptionViewItem& aOption,
               const QModelIndex& aIndex) const override {
        aPainter->save();
        const QRect r = aOption.rect.adjusted(cMargin, 0, -cMargin, 0);
        if (aOption.state & (QStyle::State_Selected | QStyle::State_MouseOver))
            aPainter->fillRect(aOption.rect, TPalette::SearchSelectedFill);
        int left = r.left() + 4;
        const QImage icon = aIndex.data(rIcon).value<QImage>();
        if (!icon.isNull()) {
            // Fits the picture into 32x32 and keeps its proportions: 48x24 becomes 32x16 and is
            // drawn from 8 pixels above the middle of the row.
            const QSize size = icon.size().scaled(32, 32, Qt::KeepAspectRatio);
            aPainter->drawImage(QRect(QPoint(left, r.center().y() - size.height() / 2), size), icon);
        }
        // Added with or without a picture, so that the titles of all rows start at the same x.
        left += 40;
        const QString channel = aIndex.data(rDetail2).toString();
        int right = r.right() - 4;
        QFont font = aOption.font;
        // The channel is laid out first because its width decides how much room the title gets: a
        // text 50 pixels wide moves the right limit in by 58, and title and detail are cut off
        // with an ellipsis there.
        if (!channel.isEmpty()) {
            font = ScaledFont(font, 0.9);
            aPainter->setFont(font);
            aPainter->setPen(cAccent);
            const QString text = QStringLiteral("VHF %1").arg(channel);
            // Measured with the painter's font, so the smaller font has to be set on the painter
            // before this.
            const int width = aPainter->fontMetrics().horizontalAdvance(text);
            aPainter->drawText(QRect(right - width, r.top(), width, r.height()), Qt::AlignVCenter, text);
            right -= width + 8;
            font = aOption.font;
        }
        const QString detail = aIndex.data(rDetail).toString();
        font.setBold(true);
        aPainter->setFont(font);
        aPainter->setPen(TPalette::SearchResultText);
        // With a detail line the title takes the pixels from 6 to 30 of the row and the detail
        // starts at 32; without one the title is centred over the row height less 6 above and
        // below.
        const QRect titleBox(left, r.top() + 6, right - left, detail.isEmpty() ? r.height() - 12 : 24);
        aPainter->drawText(titleBox, Qt::AlignLeft | (detail.isEmpty() ? Qt::AlignVCenter : Qt::AlignBottom),
                           aPainter->fontMetrics().elidedText(aIndex.data(Qt::DisplayRole).toString(),
                                                              Qt::ElideRight, titleBox.width()));
        if (!detail.isEmpty()) {
            font.setBold(false);
            aPainter->setFont(font);
            aPainter->setPen(TPalette::SearchDetailText);
            const QRect detailBox(left, r.top() + 32, right - left, 22);
            aPainter->drawText(detailBox, Qt::AlignLeft | Qt::AlignTop,
                               aPainter->fontMetrics().elidedText(detail, Qt::ElideRight, detailBox.width()));
        }
        aPainter->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        // NeededHeight counts the same cEntryHeight for an entry. If the two differ, the unfolded
        // list no longer fits its rows.
        return QSize(100, TFrameSearchbar::cEntryHeight);
    }
};

} // namespace

TFrameSearchbar::TFrameSearchbar(QWidget* aOwner) : QFrame(aOwner) {
    setObjectName(QStringLiteral("TFrameSearchbar"));
    rectSearchBar = new QFrame(this);
    rectSearchBar->setObjectName(QStringLiteral("rectSearchBar"));
    rectSearchBar->setStyleSheet(
        QStringLiteral("#rectSearchBar { background: white; border: 1px solid %1; border-radius: 8px; }")
            .arg(CssColor(TPalette::SearchBorder)));

    layoutSearchbar = new QWidget(rectSearchBar);
    btnMenu = MakeButton(layoutSearchbar, QStringLiteral("Menu"), QStringLiteral("Menu"));
    // A child of the menu button, so it moves along with it; x = 36 - 22 = 14 puts its right edge
    // on that of the button.
    circleBadge = new QFrame(btnMenu);
    circleBadge->setObjectName(QStringLiteral("circleBadge"));
    circleBadge->setStyleSheet(QStringLiteral("#circleBadge { background: %1; border-radius: 9px; }")
                                   .arg(CssColor(TPalette::Badge)));
    circleBadge->setGeometry(cButton - 22, 0, 22, 18);
    lblBadge = new QLabel(circleBadge);
    lblBadge->setAlignment(Qt::AlignCenter);
    lblBadge->setStyleSheet(QStringLiteral("color: white; font-size: 10px; font-weight: bold;"));
    lblBadge->setGeometry(0, 0, 22, 18);

    editSearch = new QLineEdit(layoutSearchbar);
    editSearch->setFrame(false);
    editSearch->setPlaceholderText(InlineText(QStringLiteral("Waar zoek je naar?")));
    editSearch->installEventFilter(this);
    // The clear button sits inside the edit field; PlaceChildren keeps its strip free of text with
    // a text margin.
    btnClear = MakeButton(editSearch, QStringLiteral("Wis tekst"), QStringLiteral("Close"));
    btnClear->setFixedSize(28, 28);
    btnClear->setIconSize(QSize(16, 16));
    btnFind = MakeButton(layoutSearchbar, QStringLiteral("Zoeken"), QStringLiteral("Search"));
    Line1 = MakeLine(layoutSearchbar, true);
    btnRoute = MakeButton(layoutSearchbar, QStringLiteral("Route"), QStringLiteral("Route"));

    layoutHomeHarbour = new QWidget(rectSearchBar);
    btnHomeHarbour = new QToolButton(layoutHomeHarbour);
    btnHomeHarbour->setText(InlineText(QStringLiteral("Thuishaven")));
    btnHomeHarbour->setIcon(BarIcon(QStringLiteral("home")));
    btnHomeHarbour->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    btnHomeHarbour->setAutoRaise(true);
    btnHomeHarbour->setFocusPolicy(Qt::NoFocus);
    // Hidden explicitly, because NeededHeight and PlaceChildren test isHidden(), which stays
    // meaningful while the bar itself is not on screen.
    layoutHomeHarbour->hide();

    layoutResults = new QWidget(rectSearchBar);
    lbResults = new QListWidget(layoutResults);
    lbResults->setObjectName(QStringLiteral("pro_listboxitem"));
    lbResults->setFrameShape(QFrame::NoFrame);
    // A view does not take ownership of its delegate; the list as parent makes sure it is freed.
    lbResults->setItemDelegate(new TResultDelegate(lbResults));
    lbResults->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    lbResults->setFocusPolicy(Qt::NoFocus);
    Line2 = MakeLine(layoutResults, false);

    connect(editSearch, &QLineEdit::textEdited, this, [this](const QString& aText) {
        RunLogged("TFrameSearchbar.editSearchChangeTracking", [&] { editSearchChangeTracking(aText); });
    });
    connect(btnClear, &QToolButton::clicked, this, [this] {
        ClearResults();
        HideResults();
    });
    connect(btnFind, &QToolButton::clicked, this,
            [this] { RunLogged("TFrameSearchbar.btnFindClick", [&] { StartSearch(); }); });
    connect(btnRoute, &QToolButton::clicked, this,
            [this] { RunLogged("TFrameSearchbar.btnRouteClick", [&] { btnRouteClick(); }); });
    connect(btnHomeHarbour, &QToolButton::clicked, this, [this] {
        if (OnHomePortBtnClick)
            OnHomePortBtnClick(this);
    });
    // The click's handling empties the list and so frees the entry clicked: it runs after the
    // list's own click handling has returned.
    connect(lbResults, &QListWidget::itemClicked, this, [this](QListWidgetItem* aItem) {
        // The row number is carried over instead of the item pointer, since the item may be
        // deleted before the queued call runs. ResultClicked checks the row and the result again.
        const int row = lbResults->row(aItem);
        // Queued on this object, so Qt drops the call when the bar is destroyed first.
        QMetaObject::invokeMethod(
            this, [this, row] { RunLogged("TFrameSearchbar.ResultClick", [&] { ResultClicked(row); }); },
            Qt::QueuedConnection);
    });

    SetBadgeValue(0);
    EmptyList();
    HideResults();
}

// The listener registered with the engine captures this bar and must not outlive it. An engine
// that is already gone is recognised by its expired token and is not touched.
TFrameSearchbar::~TFrameSearchbar() {
    if (fSearchEngine && !fEngineAlive.expired())
        fSearchEngine->RemoveClearedListener(this);
}

// Switches to another engine, or to none with null. The old engine's listener is removed while
// fSearchEngine still points to that engine, and the list is emptied because its entries belong to
// the old engine's results.
void TFrameSearchbar::SetSearchEngine(TSearchEngine* Value) {
    if (fSearchEngine && !fEngineAlive.expired())
        fSearchEngine->RemoveClearedListener(this);
    fSearchEngine = Value;
    fEngineAlive = Value ? Value->AliveToken() : std::weak_ptr<int>();
    fSearchResults = nullptr;
    EmptyList();
    if (!fSearchEngine)
        return;
    // Results freed by anyone's search (the route panel's too) leave the list at once.
    fSearchEngine->AddClearedListener(this, [this] { EmptyList(); });
    // Shows the engine's previous argument in the field without searching for it again.
    SetTextQuietly(fSearchEngine->PrevArgument());
    SetMenuItems();
}

void TFrameSearchbar::SetTextQuietly(const QString& aText) {
    // setText raises no textEdited: a change made here starts no search.
    editSearch->setText(aText);
    // As textEdited stays silent, editSearchChangeTracking does not run, and the buttons have to
    // be brought up to date here.
    SetMenuItems();
}

// Runs on each edit by the user. Commands and positions are not carried out while they are being
// typed; they only fold the list away and wait for Enter or a button.
void TFrameSearchbar::editSearchChangeTracking(const QString& aText) {
    SetMenuItems();
    switch (ArgumentType(aText)) {
    case TArgumentKind::atCommand:
    case TArgumentKind::atCoordinate:
        EmptyList();
        HideResults();
        break;
    case TArgumentKind::atSearch:
        // An empty text and a lone "*" are searched despite their length. Any other text shorter
        // than MinSizeSpeedsearch leaves the list as it stands.
        if (aText.isEmpty() || aText == QLatin1String("*") || aText.size() >= MinSizeSpeedsearch)
            SearchFor(aText);
        break;
    }
}

// Carries out a command or a search, according to what ArgumentType makes of the text. Called
// while typing as well as from StartSearch.
void TFrameSearchbar::SearchFor(const QString& Value) {
    SetCursor(Qt::WaitCursor);
    // The guard puts the arrow back on every way out, also when a callback or the search throws.
    const auto restore = qScopeGuard([] { SetCursor(Qt::ArrowCursor); });
    switch (ArgumentType(Value)) {
    case TArgumentKind::atCommand:
        // A line that carries a key is kept out of the history (stored in the clear) and the log.
        if (THistoryItems::MayRecord(Value)) {
            fHistoryItems.AddOrUpdate(Value);
            Log(QStringLiteral("TFrameSearchbar.SearchFor: command %1").arg(Value));
        }
        if (OnRunCommand)
            OnRunCommand(Value);
        if (OnAfterCommand)
            OnAfterCommand(this);
        break;
    case TArgumentKind::atSearch:
        // Without a living engine the search is skipped and the list and history stay unchanged.
        if (!fSearchEngine || fEngineAlive.expired())
            break;
        fHistoryItems.AddOrUpdate(Value);
        // The engine keeps ownership of the results; only their address is held here. FillResults
        // has to follow directly, as a later search can free them.
        fSearchResults = &fSearchEngine->Search(Value, cSearchResultLimit);
        FillResults();
        ShowResults();
        if (OnAfterSearch)
            OnAfterSearch(this);
        break;
    case TArgumentKind::atCoordinate:
        // Nothing happens for a position here; editSearchKeyDown sends it to LocateCoordinate on
        // Enter.
        break;
    }
    SetMenuItems();
}

void TFrameSearchbar::StartSearch() {
    // The text is copied first, so the test below still sees what was run when a callback changes
    // the field meanwhile.
    const QString text = editSearch->text();
    SearchFor(text);
    // A command is removed from the field once it has run; a search text stays next to its
    // results.
    if (text.startsWith(cCmdSwitch))
        EmptySearchbar();
}

// Clears both sides of the row pairing together. The results themselves are not freed, and the
// height of the bar does not change.
void TFrameSearchbar::EmptyList() {
    fListed.clear();
    lbResults->clear();
}

void TFrameSearchbar::FillResults() {
    // Holds back repainting until all rows are in.
    lbResults->setUpdatesEnabled(false);
    EmptyList();
    if (fSearchResults)
        for (const auto& group : fSearchResults->Groups)
            for (const auto& result : group->Data) {
                // Passing the list as parent appends the item at the end. Groups are flattened in
                // order: after a group of three, the first result of the next group is row 3, in
                // the widget and in fListed alike.
                auto* item = new QListWidgetItem(result->Title, lbResults);
                item->setData(TResultDelegate::rDetail, result->Detail);
                item->setData(TResultDelegate::rDetail2, result->Detail2);
                item->setData(TResultDelegate::rIcon, result->Bitmap);
                item->setToolTip(result->Detail);
                fListed.push_back(result.get());
            }
    lbResults->setUpdatesEnabled(true);
}

// Gives the height at which nothing has to scroll, and must match PlaceChildren. With 3 entries
// the part below the rows above it is 4 + 3 * cEntryHeight + 5; PlaceChildren takes 9 off again
// for line and margins, which leaves the list exactly 3 * cEntryHeight.
int TFrameSearchbar::NeededHeight() const {
    int height = cSearchRowHeight;
    if (!layoutHomeHarbour->isHidden())
        height += cHomeRowHeight + 2;
    if (lbResults->count() > 0)
        height += cMargin + lbResults->count() * cEntryHeight + (1 + cMargin);
    return height + 2 * cMargin;
}

// Unfolds the bar for what it holds now, so the list and the home harbour row must be set before
// the call. It also counts as unfolded with an empty list.
void TFrameSearchbar::ShowResults() {
    fShowingResults = true;
    const int needed = NeededHeight();
    QWidget* parent = parentWidget();
    // A bar that would fill or exceed its parent stays 8 pixels short of it and the list scrolls:
    // a needed height of 500 in a parent of 400 gives 392.
    if (parent && parent->height() <= needed)
        resize(width(), parent->height() - 8);
    else
        resize(width(), needed);
    SetMenuItems();
    update();
}

// Folds the bar by its height alone. The entries and the home harbour row keep their state and are
// merely cut off by the smaller frame.
void TFrameSearchbar::HideResults() {
    resize(width(), cSearchRowHeight + 2 * cMargin);
    fShowingResults = false;
    SetMenuItems();
    update();
}

// Pulls an unfolded bar back in when its parent has become smaller: a bar of 392 in a parent now
// 300 high becomes 292. A bar lower than its parent is left alone.
void TFrameSearchbar::ResizeResults() {
    QWidget* parent = parentWidget();
    if (fShowingResults && parent && height() >= parent->height())
        resize(width(), parent->height() - 8);
}

// Empties list and text but leaves the height; the callers here follow it with HideResults.
void TFrameSearchbar::ClearResults() {
    EmptyList();
    EmptySearchbar();
}

void TFrameSearchbar::EmptySearchbar() {
    SetTextQuietly(QString());
}

void TFrameSearchbar::LocateCoordinate(const QString& Value) {
    // X holds the longitude and Y the latitude, while the callback takes the latitude first.
    TPointF point;
    if (!TCoordinateParser::TryParse(Value, point) || !OnLocateOnMap)
        return;
    // The parser reads "lat 91 lon 200" as written; the chart has no such place.
    if (std::fabs(point.Y) > 90.0 || std::fabs(point.X) > 180.0) {
        LogWarning(QStringLiteral("TFrameSearchbar.LocateCoordinate: position out of range"));
        return;
    }
    OnLocateOnMap(this, static_cast<double>(point.Y), static_cast<double>(point.X));
}

// Derives the state of the buttons from the text and the map mode at the moment of the call, so it
// has to be called after either changes. The icons are rebuilt because BarIcon paints the enabled
// or disabled colour into the picture.
void TFrameSearchbar::SetMenuItems() {
    const bool hasText = !editSearch->text().isEmpty();
    btnFind->setEnabled(hasText);
    btnFind->setIcon(BarIcon(QStringLiteral("Search"), hasText));
    const bool normal = gMapModus == TMapModus::mmNone;
    btnRoute->setEnabled(normal);
    btnRoute->setIcon(BarIcon(QStringLiteral("Route"), normal));
    btnClear->setVisible(hasText);
}

void TFrameSearchbar::SetBadgeValue(int Value) {
    // 99 is shown as it is, 100 and up as "99+"; zero and below hide the badge.
    lblBadge->setText(Value >= 100 ? QStringLiteral("99+") : QString::number(Value));
    circleBadge->setVisible(Value > 0);
}

QString TFrameSearchbar::GetTextPrompt() const {
    return editSearch->placeholderText();
}

void TFrameSearchbar::SetTextPrompt(const QString& Value) {
    editSearch->setPlaceholderText(Value);
}

void TFrameSearchbar::SetHomeHarbourVisible(bool aValue) {
    layoutHomeHarbour->setVisible(aValue);
    // Showing or hiding the row does not resize the bar, so no resizeEvent would move the list to
    // its new top.
    PlaceChildren();
}

// Runs from the event loop after the click, so the list may have changed since. Without an
// OnItemClick handler the bar stays as it is.
void TFrameSearchbar::ResultClicked(int aRow) {
    if (aRow < 0 || aRow >= static_cast<int>(fListed.size()) || !OnItemClick)
        return;
    TSearchResult* result = fListed[static_cast<size_t>(aRow)];
    // Freed or gone meanwhile (another search, a reloaded layer, a deleted note): nothing to open.
    if (!fSearchEngine || fEngineAlive.expired() || !fSearchEngine->IsLive(result)) {
        EmptyList();
        return;
    }
    // Clears only the list widget and the borrowed pointers and starts no search, so result still
    // belongs to the engine when the callback gets it below.
    ClearResults();
    HideResults();
    OnItemClick(this, result);
}

// Passes a chosen result to the route callback, or null to start without one. Folded, it acts only
// while the field is empty; unfolded without entries it clears the bar and passes null.
void TFrameSearchbar::btnRouteClick() {
    if (!OnRouteBtnClick)
        return;
    if (!fShowingResults) {
        if (editSearch->text().isEmpty())
            OnRouteBtnClick(this, nullptr);
        return;
    }
    if (lbResults->count() == 0) {
        ClearResults();
        HideResults();
        OnRouteBtnClick(this, nullptr);
        return;
    }
    // currentRow() is -1 while no entry is selected; the first entry is then taken.
    int row = lbResults->currentRow();
    if (row < 0)
        row = 0;
    TSearchResult* result =
        row < static_cast<int>(fListed.size()) ? fListed[static_cast<size_t>(row)] : nullptr;
    if (!fSearchEngine || fEngineAlive.expired() || !fSearchEngine->IsLive(result)) {
        EmptyList();
        return;
    }
    // The callback gets a copy held by the bar, so the pointer remains valid when a later search
    // frees the original. The next route click with an entry replaces the copy.
    fSRClone = result->Clone();
    ClearResults();
    HideResults();
    OnRouteBtnClick(this, fSRClone.get());
}

// Returns true for a key that is used up here, which keeps the edit field from handling it too.
bool TFrameSearchbar::editSearchKeyDown(int aKey) {
    switch (aKey) {
    case Qt::Key_Down:
    case Qt::Key_Up:
        // Down goes to the next history item and Up to the previous one. Without an item the text
        // stays, but the key is still used up.
        if (THistoryItem* item = aKey == Qt::Key_Down ? fHistoryItems.Next() : fHistoryItems.Prev()) {
            SetTextQuietly(item->Argument);
            // Puts the cursor behind the last character without selecting anything.
            editSearch->end(false);
        }
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (ArgumentType(editSearch->text()) == TArgumentKind::atCoordinate)
            LocateCoordinate(editSearch->text());
        else
            StartSearch();
        // Giving up the focus lets the next click raise FocusIn again, which refreshes the home
        // harbour row.
        editSearch->clearFocus();
        return true;
    case Qt::Key_Escape:
        ClearResults();
        HideResults();
        return true;
    default:
        return false;
    }
}

bool TFrameSearchbar::eventFilter(QObject* aWatched, QEvent* aEvent) {
    if (aWatched == editSearch) {
        switch (aEvent->type()) {
        case QEvent::KeyPress: {
            // Set only when the handler returns, so a handler that throws leaves it false.
            bool handled = false;
            RunLogged("TFrameSearchbar.editSearchKeyDown",
                      [&] { handled = editSearchKeyDown(static_cast<QKeyEvent*>(aEvent)->key()); });
            if (handled)
                return true;
            break;
        }
        // Needed besides FocusIn: after Escape or the clear button the field can still have the
        // focus, and a click then brings no FocusIn to unfold the bar.
        case QEvent::MouseButtonPress:
            // Drawn by the next paint; no pending events are run from inside this click.
            raise();
            ShowResults();
            break;
        case QEvent::FocusIn:
            raise();
            // Old entries can remain under an emptied field, for example when a command is
            // recalled from the history and run; they must not reappear with the bar.
            if (editSearch->text().isEmpty())
                EmptyList();
            // Asked again at each focus, and the row stays hidden without a handler. This comes
            // before ShowResults because the row counts in the height.
            SetHomeHarbourVisible(OnQueryHomeHarbour && OnQueryHomeHarbour());
            ShowResults();
            break;
        default:
            break;
        }
    }
    // The mouse and focus cases end here too, so the edit field still handles those events itself.
    return QFrame::eventFilter(aWatched, aEvent);
}

void TFrameSearchbar::resizeEvent(QResizeEvent* aEvent) {
    QFrame::resizeEvent(aEvent);
    PlaceChildren();
}

// Lays out by hand, from the right edge inwards, each step using the position set before it. For w
// = 300 the route button is at 260, the line at 255 and the find button at 215; the edit field
// starts at 44 and gets 215 - 4 - 44 = 167.
void TFrameSearchbar::PlaceChildren() {
    rectSearchBar->setGeometry(rect().adjusted(cMargin, cMargin, -cMargin, -cMargin));
    const int w = rectSearchBar->width();
    layoutSearchbar->setGeometry(0, 0, w, cSearchRowHeight);
    const int y = (cSearchRowHeight - cButton) / 2;
    btnMenu->move(4, y);
    btnRoute->move(w - 4 - cButton, y);
    Line1->move(btnRoute->x() - 4 - Line1->width(), (cSearchRowHeight - Line1->height()) / 2);
    btnFind->move(Line1->x() - 4 - cButton, y);
    const int editLeft = btnMenu->x() + cButton + 4;
    // The field keeps at least 40 pixels, even if it then overlaps the find button in a very
    // narrow bar.
    editSearch->setGeometry(editLeft, y, std::max(40, btnFind->x() - 4 - editLeft), cButton);
    // These coordinates are relative to the edit field, the parent of the clear button.
    btnClear->move(editSearch->width() - btnClear->width(), (editSearch->height() - btnClear->height()) / 2);
    editSearch->setTextMargins(0, 0, btnClear->width(), 0);
    int top = cSearchRowHeight;
    if (!layoutHomeHarbour->isHidden()) {
        layoutHomeHarbour->setGeometry(0, top, w, cHomeRowHeight);
        btnHomeHarbour->setGeometry(8, 2, w - 16, cHomeRowHeight - 4);
        top += cHomeRowHeight + 2;
    }
    // In a folded bar with a home harbour row, top lies below the frame's end; the difference is
    // negative and is held at 0.
    layoutResults->setGeometry(0, top, w, std::max(0, rectSearchBar->height() - top));
    Line2->setGeometry(cMargin, 0, w - 2 * cMargin, 1);
    lbResults->setGeometry(cMargin, 1 + cMargin, w - 2 * cMargin,
                           std::max(0, layoutResults->height() - 1 - 2 * cMargin));
}
