/*
 * Builds the page on which one background map is chosen and overlays are switched and reordered.
 * SetOverlays leads through Display to the two fill methods, and AddRow stores each overlay's
 * address and display state in the row under the cOverlay roles. TOverlayRowDelegate paints from
 * those roles alone, while the click handlers get the overlay back with OverlayOf, change it and
 * write the new state into the row. A drop runs from dropEvent through DropRow to
 * lbSettingsDragChange, which moves the overlay before the list moves its row. Rows hold plain
 * pointers, so the overlays must outlive the rows that show them.
 */
#include "uFrameSettings_charts.h"

#include "uDM_Language.h"
#include "uFormat.h"
#include "uGuardedCall.h"
#include "uOverlays.h"
#include "uPalette.h"

#include <QDropEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QUrl>
#include <QUrlQuery>
#include <QVBoxLayout>

namespace {

QLabel* TextLabel(QWidget* aParent, bool aCentred = false) {
    auto* label = new QLabel(aParent);
    label->setWordWrap(true);
    // Plain text keeps overlay names, descriptions and addresses from being read as markup in the
    // labels made here.
    label->setTextFormat(Qt::PlainText);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(CssColor(TPalette::TitleText)));
    if (aCentred)
        label->setAlignment(Qt::AlignCenter);
    return label;
}

// aText as far as it fits wrapped into aRect, the last line that fits ending in "…" when there
// is more.
QString WrappedToFit(const QString& aText, const QFontMetrics& aMetrics, const QRect& aRect) {
    // The flags must match those paint() uses to draw the result, otherwise the height measured
    // here is not the height that gets drawn.
    const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;
    if (aMetrics.boundingRect(aRect, flags, aText).height() <= aRect.height())
        return aText;
    // Whole lines only: a height of 40 with a line spacing of 16 gives 2 lines, the first broken
    // at a space and the second cut off with the ellipsis. A rectangle lower than one line still
    // gets one.
    const int lines = std::max(1, aRect.height() / aMetrics.lineSpacing());
    QString fitted;
    QString rest = aText;
    for (int line = 0; line < lines && !rest.isEmpty(); ++line) {
        if (line == lines - 1) {
            fitted += aMetrics.elidedText(rest, Qt::ElideRight, aRect.width());
            break;
        }
        // The longest start of the rest that fills one line, broken at a space.
        int take = rest.size();
        // Each pass steps back to the previous space, or by one character when there is none, so a
        // single word wider than the row is broken inside the word. The candidate gets shorter on
        // each pass, which ends the loop.
        while (take > 0 && aMetrics.horizontalAdvance(rest.left(take)) > aRect.width()) {
            const int space = rest.lastIndexOf(u' ', take - 1);
            take = space > 0 ? space : take - 1;
        }
        fitted += rest.left(take) + u'\n';
        // Trimming drops the space at the break, so the next line does not start with an indent.
        rest = rest.mid(take).trimmed();
    }
    return fitted;
}

// An overlay row: name and description, the check mark and (in expert mode) the information
// button at the right.
class TOverlayRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The height is fixed whatever the text, because FillBackgrounds works out the height of the
    // panel as cRowHeight times the number of rows.
    QSize sizeHint(const QStyleOptionViewItem& aOption, const QModelIndex& aIndex) const override {
        return {QStyledItemDelegate::sizeHint(aOption, aIndex).width(), TFrameSettings_Charts::cRowHeight};
    }
    // Draws the whole row itself without calling the base class, so no selection or focus colour
    // appears. Pen, font and brush change along the way; the save and restore around them keep one
    // row's settings from reaching the next.
    void paint(QPainter* aPainter, const QStyleOptionViewItem& aOption,
               const QModelIndex& aIndex) const override {
        aPainter->save();
        aPainter->setRenderHint(QPainter::Antialiasing);
        const QRect r = aOption.rect;
        aPainter->fillRect(r, Qt::white);
        aPainter->setPen(TPalette::RowDivider);
        aPainter->drawLine(r.bottomLeft(), r.bottomRight());
        QFont bold = aOption.font;
        bold.setBold(true);
        aPainter->setFont(bold);
        aPainter->setPen(TPalette::HeadingText);
        const QFontMetrics titleMetrics(bold);
        // The 90 pixels kept free at the right hold both glyphs: the information button starts 66
        // pixels from the right edge and the check mark 34, so text never runs under them, whether
        // they are shown or not.
        const QRect text = r.adjusted(12, 6, -90, 0);
        aPainter->drawText(
            text.left(), text.top(), text.width(), titleMetrics.height(), Qt::AlignLeft | Qt::AlignTop,
            titleMetrics.elidedText(aIndex.data(Qt::DisplayRole).toString(), Qt::ElideRight, text.width()));
        // The description wraps in the room under the title; only what is still left over ends
        // in "…", and the row's hint holds it whole.
        aPainter->setFont(aOption.font);
        aPainter->setPen(TPalette::AreaDetailText);
        const QRect detail = r.adjusted(12, 6 + titleMetrics.height() + 1, -90, -3);
        aPainter->drawText(
            detail, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
            WrappedToFit(aIndex.data(cOverlayDetailRole).toString(), aOption.fontMetrics, detail));
        if (aIndex.data(cOverlayCheckRole).toBool()) {
            const QRect mark(r.right() - 34, r.center().y() - 11, 22, 22);
            aPainter->setPen(QPen(TPalette::Accent, 3));
            aPainter->drawPolyline(QPolygon({QPoint(mark.left() + 3, mark.center().y()),
                                             QPoint(mark.left() + 9, mark.bottom() - 4),
                                             QPoint(mark.right() - 2, mark.top() + 3)}));
        }
        if (aIndex.data(cOverlayInfoVisibleRole).toBool()) {
            // This box has to stay equal to InfoRect, which decides whether a press hits the
            // button. When one moves without the other, the drawn button and the place that reacts
            // drift apart.
            const QRect info(r.right() - 66, r.center().y() - 11, 22, 22);
            aPainter->setPen(Qt::NoPen);
            aPainter->setBrush(TPalette::BusyGlyph);
            aPainter->drawEllipse(info);
            aPainter->setPen(Qt::white);
            aPainter->drawText(info, Qt::AlignCenter, QStringLiteral("i"));
        }
        aPainter->restore();
    }
};

// A match anywhere in the name is enough, in upper or lower case: "ApiKey" and "access_token"
// count as secret, and so does "design", through "sig". The expression is static, so it is built
// once.
bool IsSecretName(const QString& aName) {
    static const QRegularExpression cSecret(QStringLiteral("key|token|secret|sig|pass|auth|credential"),
                                            QRegularExpression::CaseInsensitiveOption);
    return cSecret.match(aName).hasMatch();
}

} // namespace

TOverlayListBox::TOverlayListBox(QWidget* aParent) : QListWidget(aParent) {}

// Does nothing for a missing row or a row dropped on itself. Without an OnDragChange handler the
// move is allowed; with one, the handler can refuse it and the list stays as it was.
void TOverlayListBox::DropRow(QListWidgetItem* aSource, QListWidgetItem* aDest) {
    if (!aSource || !aDest || aSource == aDest)
        return;
    bool allow = true;
    if (OnDragChange)
        OnDragChange(aSource, aDest, allow);
    if (!allow)
        return;
    // The target row is read before the source is taken out, so the moved row ends at the index
    // the target had. With rows A B C D, dropping A on C gives B C A D, and dropping D on B gives
    // A D B C.
    const int destRow = row(aDest);
    // takeItem hands the item over without deleting it, and insertItem gives it back to the list,
    // so the item and its roles survive the move.
    QListWidgetItem* moved = takeItem(row(aSource));
    insertItem(destRow, moved);
    setCurrentItem(moved);
}

void TOverlayListBox::dropEvent(QDropEvent* aEvent) {
    QListWidgetItem* source = currentItem();
    QListWidgetItem* dest = itemAt(aEvent->position().toPoint());
    // DropRow moves the row itself. Reporting a move action would make Qt's drag code remove the
    // dragged row afterwards as well, so the action is set to ignore and the base class is not
    // called. A drop below the last row finds no item, and DropRow then returns at once.
    aEvent->setDropAction(Qt::IgnoreAction);
    aEvent->accept();
    RunLogged("TFrameSettings_Charts.lbSettingsDragChange", [&] { DropRow(source, dest); });
}

// Three stacks carry the alternatives: tcMain switches between content and no content,
// tcBackgrounds between server list, empty text and the built-in map, and tcOverlays between list
// and empty text. The page starts on the no-content panel and stays there until Display finds
// overlays.
TFrameSettings_Charts::TFrameSettings_Charts(QWidget* aOwner) : TFrameSettings_Custom(aOwner) {
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    tcMain = new QStackedWidget(this);
    page->addWidget(tcMain);
    tiMain = new QWidget(tcMain);
    tiMainNoContent = new QWidget(tcMain);
    tcMain->addWidget(tiMain);
    tcMain->addWidget(tiMainNoContent);
    auto* noContent = new QVBoxLayout(tiMainNoContent);
    Label1 = TextLabel(tiMainNoContent, true);
    noContent->addWidget(Label1);

    auto* main = new QVBoxLayout(tiMain);
    main->setContentsMargins(0, 0, 0, 0);
    layoutBackgrounds = new QWidget(tiMain);
    layoutBackgrounds->setFixedHeight(cDesignedBackgroundsHeight);
    auto* backgrounds = new QVBoxLayout(layoutBackgrounds);
    backgrounds->setContentsMargins(0, 0, 0, 0);
    backgrounds->setSpacing(0);
    lblBackgroundsTitle = TextLabel(layoutBackgrounds);
    lblBackgroundsTitle->setContentsMargins(10, 6, 10, 6);
    backgrounds->addWidget(lblBackgroundsTitle);
    tcBackgrounds = new QStackedWidget(layoutBackgrounds);
    tiBackgrounds = new QWidget(tcBackgrounds);
    tiBackgroundsNoContent = new QWidget(tcBackgrounds);
    tiBackgroundsOSM = new QWidget(tcBackgrounds);
    tcBackgrounds->addWidget(tiBackgrounds);
    tcBackgrounds->addWidget(tiBackgroundsNoContent);
    tcBackgrounds->addWidget(tiBackgroundsOSM);
    auto* servers = new QVBoxLayout(tiBackgrounds);
    servers->setContentsMargins(0, 0, 0, 0);
    lbTileServers = new QListWidget(tiBackgrounds);
    lbTileServers->setFrameShape(QFrame::NoFrame);
    lbTileServers->setItemDelegate(new TOverlayRowDelegate(lbTileServers));
    lbTileServers->setSelectionMode(QAbstractItemView::NoSelection);
    // Mouse presses on a list arrive at its viewport and not at the list widget, so the filter is
    // installed there, and eventFilter compares against the viewport too.
    lbTileServers->viewport()->installEventFilter(this);
    servers->addWidget(lbTileServers);
    auto* serversEmpty = new QVBoxLayout(tiBackgroundsNoContent);
    lblBackgroundsNoContent = TextLabel(tiBackgroundsNoContent, true);
    serversEmpty->addWidget(lblBackgroundsNoContent);
    auto* osm = new QVBoxLayout(tiBackgroundsOSM);
    lblBackgroundsOSM = TextLabel(tiBackgroundsOSM, true);
    btnAbortOSM = new QPushButton(tiBackgroundsOSM);
    btnAbortOSM->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none;"
                                              " border-radius: 12px; padding: 6px 14px; }")
                                   .arg(CssColor(TPalette::Accent)));
    osm->addWidget(lblBackgroundsOSM);
    osm->addWidget(btnAbortOSM, 0, Qt::AlignHCenter);
    backgrounds->addWidget(tcBackgrounds, 1);
    main->addWidget(layoutBackgrounds);

    layoutOverlays = new QWidget(tiMain);
    auto* overlays = new QVBoxLayout(layoutOverlays);
    overlays->setContentsMargins(0, 0, 0, 0);
    lblOverlaysTitle_A = TextLabel(layoutOverlays);
    lblOverlaysTitle_B = TextLabel(layoutOverlays);
    lblOverlaysTitle_A->setContentsMargins(10, 6, 10, 0);
    lblOverlaysTitle_B->setContentsMargins(10, 0, 10, 0);
    overlays->addWidget(lblOverlaysTitle_A);
    auto* line = new QFrame(layoutOverlays);
    line->setFrameShape(QFrame::HLine);
    overlays->addWidget(line);
    overlays->addWidget(lblOverlaysTitle_B);
    auto* header = new QHBoxLayout;
    header->addStretch(1);
    btnAllowDragItems = new QToolButton(layoutOverlays);
    btnAllowDragItems->setProperty("styleLookup", QStringLiteral("pro_btnlabel"));
    btnAllowDragItems->setAutoRaise(true);
    header->addWidget(btnAllowDragItems);
    overlays->addLayout(header);
    tcOverlays = new QStackedWidget(layoutOverlays);
    tiOverlays = new QWidget(tcOverlays);
    tiOverlaysNoContent = new QWidget(tcOverlays);
    tcOverlays->addWidget(tiOverlays);
    tcOverlays->addWidget(tiOverlaysNoContent);
    auto* overlayList = new QVBoxLayout(tiOverlays);
    overlayList->setContentsMargins(0, 0, 0, 0);
    lbOverlays = new TOverlayListBox(tiOverlays);
    lbOverlays->setFrameShape(QFrame::NoFrame);
    lbOverlays->setItemDelegate(new TOverlayRowDelegate(lbOverlays));
    lbOverlays->viewport()->installEventFilter(this);
    lbOverlays->OnDragChange = [this](QListWidgetItem* aSource, QListWidgetItem* aDest, bool& aAllow) {
        lbSettingsDragChange(aSource, aDest, aAllow);
    };
    overlayList->addWidget(lbOverlays);
    auto* overlaysEmpty = new QVBoxLayout(tiOverlaysNoContent);
    lblOverlaysNoContent = TextLabel(tiOverlaysNoContent, true);
    overlaysEmpty->addWidget(lblOverlaysNoContent);
    overlays->addWidget(tcOverlays, 1);
    main->addWidget(layoutOverlays, 1);

    // A popup window closes by itself when the user clicks outside it, so no other code here has
    // to hide it while the page is in use.
    popupOverlayInfo = new QFrame(this, Qt::Popup);
    popupOverlayInfo->setStyleSheet(QStringLiteral("QFrame { background: white; border: 1px solid %1; }")
                                        .arg(CssColor(TPalette::OverlayBorder)));
    auto* info = new QVBoxLayout(popupOverlayInfo);
    lblOverlayName = TextLabel(popupOverlayInfo);
    lblOverlayDesc = TextLabel(popupOverlayInfo);
    lblOverlayURL = TextLabel(popupOverlayInfo);
    info->addWidget(lblOverlayName);
    info->addWidget(lblOverlayDesc);
    info->addWidget(lblOverlayURL);

    connect(lbTileServers, &QListWidget::itemClicked, this, [this](QListWidgetItem* aItem) {
        RunLogged("TFrameSettings_Charts.lbTileServersItemClick", [&] { lbTileServersItemClick(aItem); });
    });
    connect(lbOverlays, &QListWidget::itemClicked, this, [this](QListWidgetItem* aItem) {
        RunLogged("TFrameSettings_Charts.lbOverlaysItemClick", [&] { lbOverlaysItemClick(aItem); });
    });
    connect(btnAllowDragItems, &QToolButton::clicked, this, [this] { btnAllowDragItemsClick(); });
    connect(btnAbortOSM, &QPushButton::clicked, this, [this] { btnAbortOSMClick(); });
    // Must come after all labels and buttons exist, since it writes to them without testing for
    // null.
    TranslateDesignTexts();
    tcMain->setCurrentWidget(tiMainNoContent);
}

TFrameSettings_Charts::~TFrameSettings_Charts() {
    BeginDestroy();
    // The pop-up is a window of its own on screen although the page is its parent, so it is taken
    // off the screen before the page's children are destroyed.
    popupOverlayInfo->hide();
}

TFrameSettings_Charts* TFrameSettings_Charts::Edit(QWidget* aOwner, TOverlays* aOverlays) {
    auto* page = new TFrameSettings_Charts(aOwner);
    page->SetOverlays(aOverlays);
    page->setVisible(true);
    return page;
}

void TFrameSettings_Charts::Register() {
    RegisterSettingsPage(
        TSettingsType::stMaps,
        [](QObject* aOwner, TObject* aObject) -> TSettingsPage* {
            // Both casts give null for an object of another type. A null overlay list is accepted:
            // the page then shows its no-content panel.
            return Edit(qobject_cast<QWidget*>(aOwner), dynamic_cast<TOverlays*>(aObject));
        },
        [](TObject* aObject) { return dynamic_cast<TOverlays*>(aObject) != nullptr; });
}

void TFrameSettings_Charts::TranslateDesignTexts() {
    Label1->setText(InlineText(u"Geen informatie gevonden"));
    lblBackgroundsTitle->setText(InlineText(u"Kies de service die als achtergrond kaart wordt gebruikt"));
    lblBackgroundsNoContent->setText(InlineText(u"Geen informatie gevonden"));
    lblBackgroundsOSM->setText(InlineText(u"De ingebouwde Open Streetmap achtergrond kaart is actief"));
    btnAbortOSM->setText(InlineText(u"Toon beschikbare achtergrond kaarten"));
    lblOverlaysTitle_A->setText(InlineText(u"Kies overlays die over de achtergrond kaart worden gelegd."));
    lblOverlaysTitle_B->setText(InlineText(u"Versleep regels om de tekenvolgorde te veranderen."));
    lblOverlaysNoContent->setText(InlineText(u"Geen informatie gevonden"));
    // The caption follows the current mode, so translating again while rows are being reordered
    // does not put the button back to its first text.
    btnAllowDragItems->setText(fDragMode ? InlineText(u"Klaar") : InlineText(u"Verander volgorde"));
}

void TFrameSettings_Charts::SetOverlays(TOverlays* aValue) {
    fOverlays = aValue;
    Display();
}

// Updates the rows already present in place, which keeps their order and check marks. Rows added
// later get the same value from ExpertModus() in AddRow. The cast gives both list pointers one
// type, which the braced list in the loop needs.
void TFrameSettings_Charts::SetExpertModus(bool aValue) {
    TFrameSettings_Custom::SetExpertModus(aValue);
    for (QListWidget* list : {lbTileServers, static_cast<QListWidget*>(lbOverlays)})
        for (int i = 0; i < list->count(); ++i)
            list->item(i)->setData(cOverlayInfoVisibleRole, aValue);
}

void TFrameSettings_Charts::Display() {
    // Count() covers background maps and overlays together. With overlays but no maps the main
    // panel is still shown, and FillBackgrounds puts the empty text in its own part.
    if (fOverlays && fOverlays->Count() > 0) {
        tcMain->setCurrentWidget(tiMain);
        FillBackgrounds();
        FillOverlays();
    } else {
        tcMain->setCurrentWidget(tiMainNoContent);
    }
}

// Returns null for a null item and also for an item without the role, because a missing value
// converts to 0. The pointer is as stored by AddRow; nothing checks that the overlay still exists,
// so refill the lists after overlays are removed.
TOverlay* TFrameSettings_Charts::OverlayOf(const QListWidgetItem* aItem) {
    return aItem ? reinterpret_cast<TOverlay*>(aItem->data(cOverlayRole).value<quintptr>()) : nullptr;
}

QListWidgetItem* TFrameSettings_Charts::AddRow(QListWidget* aList, TOverlay* aOverlay, bool aChecked) {
    // Giving the list to the constructor appends the item and makes the list its owner.
    auto* item = new QListWidgetItem(aOverlay->Displayname(), aList);
    item->setData(cOverlayRole, QVariant::fromValue(reinterpret_cast<quintptr>(aOverlay)));
    item->setData(cOverlayDetailRole, aOverlay->Description());
    item->setToolTip(aOverlay->Description());
    item->setData(cOverlayCheckRole, aChecked);
    item->setData(cOverlayInfoVisibleRole, ExpertModus());
    return item;
}

// Rebuilds the list from the overlays of type otMap, in their order in fOverlays. fFilling is
// above zero during the rebuild, which makes lbTileServersItemClick ignore clicks; as a counter it
// also stands nested fills.
void TFrameSettings_Charts::FillBackgrounds() {
    ++fFilling;
    lbTileServers->clear();
    if (fOverlays)
        for (const auto& overlay : fOverlays->Overlays())
            if (overlay->OverlayType() == TOverlayType::otMap)
                AddRow(lbTileServers, overlay.get(), overlay->IsDefaultTileServer());
    const int rows = lbTileServers->count();
    // While the built-in map is active its panel stays in front, and a refill only renews the rows
    // behind it.
    if (!fInternalOSMIsActive)
        tcBackgrounds->setCurrentWidget(rows == 0 ? tiBackgroundsNoContent : tiBackgrounds);
    --fFilling;
    // Four or five rows get a panel that fits them: 4 rows take 240 pixels and 5 take 300, plus
    // title and margins. Up to three rows (180) fit in the designed 250, and from six rows (360)
    // the list scrolls within that height.
    if (rows == 4 || rows == 5) {
        const QMargins title = lblBackgroundsTitle->contentsMargins();
        const QMargins list = lbTileServers->contentsMargins();
        layoutBackgrounds->setFixedHeight(lblBackgroundsTitle->sizeHint().height() + title.top() +
                                          title.bottom() + cRowHeight * rows + list.top() + list.bottom());
    } else {
        layoutBackgrounds->setFixedHeight(cDesignedBackgroundsHeight);
    }
}

// Background maps are skipped, so a row number here is not an index in fOverlays;
// lbSettingsDragChange looks the indices up for that reason.
void TFrameSettings_Charts::FillOverlays() {
    ++fFilling;
    lbOverlays->clear();
    if (fOverlays)
        for (const auto& overlay : fOverlays->Overlays())
            if (overlay->OverlayType() == TOverlayType::otOverlay)
                AddRow(lbOverlays, overlay.get(), overlay->Visible());
    tcOverlays->setCurrentWidget(lbOverlays->count() == 0 ? tiOverlaysNoContent : tiOverlays);
    --fFilling;
}

// Clears the marks in the rows only. The default tile server in fOverlays stays what it was.
void TFrameSettings_Charts::UnCheckBackgrounds() {
    for (int i = 0; i < lbTileServers->count(); ++i)
        lbTileServers->item(i)->setData(cOverlayCheckRole, false);
}

// Called when the built-in map takes over: no tile server shows a mark any more and the server
// list goes behind the explanation with its button.
void TFrameSettings_Charts::InternalOSMIsActive() {
    fInternalOSMIsActive = true;
    UnCheckBackgrounds();
    tcBackgrounds->setCurrentWidget(tiBackgroundsOSM);
}

// Only brings the server list back into view. fInternalOSMIsActive stays set, which lets
// lbTileServersItemClick accept a click on the server that is still the default one.
void TFrameSettings_Charts::btnAbortOSMClick() {
    tcBackgrounds->setCurrentWidget(lbTileServers->count() == 0 ? tiBackgroundsNoContent : tiBackgrounds);
}

void TFrameSettings_Charts::lbTileServersItemClick(QListWidgetItem* aItem) {
    TOverlay* overlay = OverlayOf(aItem);
    if (fFilling > 0 || !overlay || !fOverlays)
        return;
    // A click on the current default changes nothing, except while the built-in map is active:
    // then the same server can be chosen again to replace that map.
    if (!fInternalOSMIsActive && fOverlays->GetDefaultTileserver() == overlay)
        return;
    // All marks go first and the clicked row gets its own after that, so exactly one row is marked
    // without having to know the previous one.
    UnCheckBackgrounds();
    aItem->setData(cOverlayCheckRole, true);
    fOverlays->SetDefaultTileServer(overlay, true);
}

// In drag mode a click serves to pick up a row, so it does not switch the overlay.
void TFrameSettings_Charts::lbOverlaysItemClick(QListWidgetItem* aItem) {
    TOverlay* overlay = OverlayOf(aItem);
    if (fDragMode || !overlay)
        return;
    overlay->SetVisible(!overlay->Visible());
    // The mark is read back from the overlay, so the row shows the state the overlay really has
    // after the call.
    aItem->setData(cOverlayCheckRole, overlay->Visible());
}

// Dragging works only between two clicks on this button. InternalMove keeps the rows within this
// list, and outside drag mode NoDragDrop leaves clicks free for switching overlays.
void TFrameSettings_Charts::btnAllowDragItemsClick() {
    fDragMode = !fDragMode;
    lbOverlays->setDragEnabled(fDragMode);
    lbOverlays->setAcceptDrops(fDragMode);
    lbOverlays->setDragDropMode(fDragMode ? QAbstractItemView::InternalMove : QAbstractItemView::NoDragDrop);
    btnAllowDragItems->setText(fDragMode ? InlineText(u"Klaar") : InlineText(u"Verander volgorde"));
}

// Runs as the OnDragChange handler of lbOverlays, before the row moves. Setting aAllow to false
// leaves both the list and fOverlays untouched.
void TFrameSettings_Charts::lbSettingsDragChange(QListWidgetItem* aSourceItem, QListWidgetItem* aDestItem,
                                                 bool& aAllow) {
    TOverlay* source = OverlayOf(aSourceItem);
    TOverlay* dest = OverlayOf(aDestItem);
    aAllow = source && dest && fOverlays;
    if (!aAllow)
        return;
    // Indices count all overlays, background maps included. With map, A, map, B in fOverlays,
    // dropping A on B is row 0 to row 1 in the list, but index 1 to index 3 here.
    int sourceIndex = -1;
    int destIndex = -1;
    for (int i = 0; i < fOverlays->Count(); ++i) {
        if (fOverlays->Overlay(i) == source)
            sourceIndex = i;
        if (fOverlays->Overlay(i) == dest)
            destIndex = i;
    }
    fOverlays->MoveOverlay(sourceIndex, destIndex);
    // The chart's layers follow only when a layer order was set and both overlays have a layer.
    // The target's layer position is read before the move, as moving may shift it.
    if (fLayerOrder) {
        const int sourceLayer = fLayerOrder->LayerIndex(source);
        const int destLayer = fLayerOrder->LayerIndex(dest);
        if (sourceLayer >= 0 && destLayer >= 0)
            fLayerOrder->MoveLayer(source, destLayer);
    }
}

QString TFrameSettings_Charts::MaskedURL(const QString& aURLMask) {
    QString result = aURLMask;
    // A password in the address ("user:password@host").
    static const QRegularExpression cUserInfo(QStringLiteral("^([a-zA-Z][a-zA-Z0-9+.-]*://[^/:@]*):[^/@]*@"));
    // The first group keeps scheme and user name, so only the password is replaced. A port number
    // is left alone, because the expression needs an "@" before the first slash.
    result.replace(cUserInfo, QStringLiteral("\\1:****@"));
    const int query = result.indexOf(QLatin1Char('?'));
    if (query < 0)
        return result;
    QStringList pairs = result.mid(query + 1).split(QLatin1Char('&'));
    for (QString& pair : pairs) {
        const int equals = pair.indexOf(QLatin1Char('='));
        // Only a pair with a name and a value is masked: "?style=a&apikey=123" becomes
        // "?style=a&apikey=****", while "apikey=" stays as it is, which shows that the value is
        // missing.
        if (equals > 0 && IsSecretName(pair.left(equals)) && equals + 1 < pair.size())
            pair = pair.left(equals + 1) + QStringLiteral("****");
    }
    return result.left(query + 1) + pairs.join(QLatin1Char('&'));
}

// The texts are set before adjustSize, so the pop-up takes the size of this overlay's texts and
// not of the previous one. The address passes through MaskedURL before it reaches the label.
void TFrameSettings_Charts::DoInfoClick(QListWidgetItem* aItem) {
    TOverlay* overlay = OverlayOf(aItem);
    if (!overlay)
        return;
    lblOverlayName->setStyleSheet(QStringLiteral("color: %1; font-weight: bold; border: none;")
                                      .arg(CssColor(TPalette::OverlayNameText)));
    lblOverlayName->setText(overlay->Name());
    lblOverlayDesc->setText(overlay->Description());
    lblOverlayURL->setText(MaskedURL(overlay->URLMask()));
    popupOverlayInfo->adjustSize();
    QListWidget* list = aItem->listWidget();
    const QRect row = list->visualItemRect(aItem);
    // The row rectangle is in viewport coordinates and a popup is placed in screen coordinates,
    // hence the mapping. The pop-up opens at the lower left corner of the information button.
    popupOverlayInfo->move(list->viewport()->mapToGlobal(InfoRect(row).bottomLeft()));
    popupOverlayInfo->show();
}

// For a first row 400 wide and 60 high, right is 399 and the centre is at y 29, so the box runs
// from x 333 to 354 and from y 18 to 39.
QRect TFrameSettings_Charts::InfoRect(const QRect& aRow) {
    return {aRow.right() - 66, aRow.center().y() - 11, 22, 22};
}

// Looks at presses only, and only in expert mode, when the button is visible. A press elsewhere in
// a row, or below the last row, goes on to the base class, so the normal item click still follows.
bool TFrameSettings_Charts::eventFilter(QObject* aWatched, QEvent* aEvent) {
    if (aEvent->type() == QEvent::MouseButtonPress && ExpertModus()) {
        for (QListWidget* list : {lbTileServers, static_cast<QListWidget*>(lbOverlays)}) {
            if (aWatched != list->viewport())
                continue;
            const QPoint pos = static_cast<QMouseEvent*>(aEvent)->position().toPoint();
            QListWidgetItem* item = list->itemAt(pos);
            if (item && InfoRect(list->visualItemRect(item)).contains(pos)) {
                DoInfoClick(item);
                return true; // the information button does not switch the row
            }
        }
    }
    return TFrameSettings_Custom::eventFilter(aWatched, aEvent);
}
