/*
 * Shows one route alternative as rows of counts and verdicts, with a list of the objects behind a
 * verdict under the expanded row. Display fills the rows from the alternative's summary and
 * decides which of them react to a click. Such a click runs ShowRouteItems, which builds the list
 * and calls Display again so that the expanders and the list's place follow the new state. Both go
 * by the same pair of fields for the open kind, which Collapse resets. The list keeps raw marker
 * pointers, so Clear has to run before the alternative or its markers go away.
 */
#include "uFrameAdvisedRouteDetails.h"

#include "uAdvisedRoutesTexts.h"
#include "uDM_Language.h"
#include "uECShapes.h"
#include "uFormat.h"
#include "uNotices.h"
#include "uPalette.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QString L(const char* aDutch) {
    return InlineText(QString::fromUtf8(aDutch));
}

// Name, detail and marker are stored on the list item itself, so that they can be read back
// without going through the labels of its cell. The roles start at Qt::UserRole because lower
// numbers belong to Qt.
constexpr int cNameRole = Qt::UserRole;
constexpr int cDetailRole = Qt::UserRole + 1;
constexpr int cMarkerRole = Qt::UserRole + 2;

// The words stay untranslated Dutch literals and go through L at the moment they are shown, so a
// change of language reaches them at the next Display.
struct TKindWords {
    const char* Singular;
    const char* Plural;
    const char* AllPassable;
    const char* SomeIncomplete;
    const char* SomeNotPassable;
    const char* Both;
    const char* NotAssessed;
    const char* Unnamed; // the name of an object without one
};

// Indexed by KindIndex: fixed bridge, movable bridge, lock. Notices have index 3 and no entry
// here, so code that may handle a notice has to test for that before it indexes.
const TKindWords cKinds[3] = {
    {"vaste brug", "vaste bruggen", "Alle vaste bruggen zijn passeerbaar",
     "Een of meer vaste bruggen konden niet volledig worden beoordeeld",
     "Een of meer vaste bruggen zijn niet passeerbaar",
     "Een of meer vaste bruggen zijn niet passeerbaar; een of meer konden niet volledig worden beoordeeld",
     "De passeerbaarheid van de vaste bruggen kon niet worden beoordeeld", "Vaste brug"},
    {"beweegbare brug", "beweegbare bruggen", "Alle beweegbare bruggen zijn passeerbaar",
     "Een of meer beweegbare bruggen konden niet volledig worden beoordeeld",
     "Een of meer beweegbare bruggen zijn niet passeerbaar",
     "Een of meer beweegbare bruggen zijn niet passeerbaar; een of meer konden niet volledig worden "
     "beoordeeld",
     "De passeerbaarheid van de beweegbare bruggen kon niet worden beoordeeld", "Beweegbare brug"},
    {"sluis", "sluizen", "Alle sluizen zijn passeerbaar",
     "Een of meer sluizen konden niet volledig worden beoordeeld",
     "Een of meer sluizen zijn niet passeerbaar",
     "Een of meer sluizen zijn niet passeerbaar; een of meer konden niet volledig worden beoordeeld",
     "De passeerbaarheid van de sluizen kon niet worden beoordeeld", "Sluis"},
};

// The state glyph: 0 passable (green), 1 not fully assessed (orange), 2 not passable (red).
void SetGlyph(QLabel* aGlyph, int aImage) {
    // The index is used as it comes, so aImage must be 0, 1 or 2.
    static constexpr QColor colors[3] = {TPalette::GoodFill, TPalette::FairRating, TPalette::ErrorRed};
    aGlyph->setText(QStringLiteral("\u25CF"));
    aGlyph->setStyleSheet(QStringLiteral("color: %1;").arg(CssColor(colors[aImage])));
    aGlyph->show();
}

// A lock or bridge is listed when its verdict asks for attention; without the assessment the
// summary's two facts tell it.
bool NeedsAttention(const TPointsOnRoutePreviewItem& aItem) {
    // The full assessment takes precedence over the item's own flags. Without it, an item with
    // Evaluated and DataMissing set is listed, while one that was not evaluated at all is left out
    // even if NotPassable is set.
    if (aItem.Assessment.Evaluated)
        return AssessmentNeedsAttention(aItem.Assessment);
    return aItem.Evaluated && (aItem.NotPassable || aItem.DataMissing);
}

// A row of one object kind; a click on it (when it can expand) toggles its list.
class TDetailsRow : public QWidget {
public:
    using QWidget::QWidget;
    // An empty function means that the row is not clickable; both mouse handlers below go by that.
    std::function<void()> OnClick;

protected:
    void mouseReleaseEvent(QMouseEvent* aEvent) override {
        // The release counts only while the pointer is still over the row, so pressing and then
        // dragging off cancels the click.
        if (aEvent->button() == Qt::LeftButton && OnClick && rect().contains(aEvent->position().toPoint())) {
            aEvent->accept();
            // The click leads through ShowRouteItems to Display, which sets OnClick to null while
            // this call is still running. Without the copy the lambda would be destroyed during
            // its own execution.
            const auto click = OnClick; // the handler may reconfigure this row
            click();
            return;
        }
        QWidget::mouseReleaseEvent(aEvent);
    }
    void mousePressEvent(QMouseEvent* aEvent) override {
        // Accepting the press makes Qt send the matching release to this row. A row that cannot
        // expand leaves the press to the default handling.
        if (OnClick)
            aEvent->accept();
        else
            QWidget::mousePressEvent(aEvent);
    }
};

// The enum's values serve as array indexes and must stay fixed bridge 0, movable bridge 1, lock 2
// and notification 3. Display also casts back from the index to the kind.
int KindIndex(TPointsOnRouteObjectKind aKind) {
    return static_cast<int>(aKind);
}

} // namespace

// Creates the rows, the list and the message once and leaves them hidden; later calls only change
// their texts, visibility and order.
TFrameAdvisedRouteDetails::TFrameAdvisedRouteDetails(QWidget* aParent) : QWidget(aParent) {
    auto* details = new QVBoxLayout(this);
    details->setContentsMargins(4, 2, 4, 2);
    details->setSpacing(2);
    for (int k = 0; k < 4; ++k) {
        layoutRows[k] = new TDetailsRow(this);
        auto* row = new QHBoxLayout(layoutRows[k]);
        row->setContentsMargins(0, 2, 0, 2);
        glyphExpanders[k] = new QLabel(layoutRows[k]);
        // The three labels of a row let the mouse through, so that a click on a text or glyph
        // reaches the row's own handlers.
        glyphExpanders[k]->setAttribute(Qt::WA_TransparentForMouseEvents);
        glyphExpanders[k]->setFixedWidth(12);
        glyphExpanders[k]->setStyleSheet(
            QStringLiteral("color: %1;").arg(CssColor(TPalette::UnselectedText)));
        lblCounts[k] = new QLabel(layoutRows[k]);
        lblCounts[k]->setWordWrap(true);
        lblCounts[k]->setAttribute(Qt::WA_TransparentForMouseEvents);
        glyphStates[k] = new QLabel(layoutRows[k]);
        glyphStates[k]->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(glyphExpanders[k]);
        row->addWidget(lblCounts[k], 1);
        row->addWidget(glyphStates[k]);
        details->addWidget(layoutRows[k]);
        layoutRows[k]->hide();
    }
    layoutDetails = new QWidget(this);
    layoutDetails->setObjectName(QStringLiteral("layoutDetails"));
    auto* list = new QVBoxLayout(layoutDetails);
    list->setContentsMargins(0, 2, 0, 2);
    lbDetails = new QListWidget(layoutDetails);
    lbDetails->setObjectName(QStringLiteral("lbDetails"));
    lbDetails->setFrameShape(QFrame::NoFrame);
    lbDetails->setUniformItemSizes(false); // a long reason makes its object taller
    lbDetails->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    lbDetails->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Without a horizontal bar the texts have to wrap within the viewport, which is the width
    // FitItemHeights measures with.
    lbDetails->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Items still report itemClicked without being selectable, so a click leaves no highlight
    // behind.
    lbDetails->setSelectionMode(QAbstractItemView::NoSelection);
    lbDetails->setStyleSheet(QStringLiteral("QListWidget#lbDetails { background: %1; border-radius: 4px; }")
                                 .arg(CssColor(TPalette::ListFill)));
    list->addWidget(lbDetails);
    details->addWidget(layoutDetails);
    layoutDetails->hide();
    QObject::connect(lbDetails, &QListWidget::itemClicked, this,
                     [this](QListWidgetItem* aItem) { DoDetailsItemClick(aItem); });
    lblNoPointsFound = new QLabel(this);
    lblNoPointsFound->hide();
    details->addWidget(lblNoPointsFound);
    ConfigureDetailsClickTargets();
    Translate();
}

// Sets only the fixed message. Counts and hints are translated when Display writes them, and list
// entries when ShowRouteItems adds them.
void TFrameAdvisedRouteDetails::Translate() {
    lblNoPointsFound->setText(L("Geen aandachtspunten gevonden op deze route"));
}

QWidget* TFrameAdvisedRouteDetails::Row(TPointsOnRouteObjectKind aKind) const {
    return layoutRows[KindIndex(aKind)];
}

QLabel* TFrameAdvisedRouteDetails::CountLabel(TPointsOnRouteObjectKind aKind) const {
    return lblCounts[KindIndex(aKind)];
}

QLabel* TFrameAdvisedRouteDetails::Expander(TPointsOnRouteObjectKind aKind) const {
    return glyphExpanders[KindIndex(aKind)];
}

// Enabled: the expander shows whether this kind is the expanded one and a click on the row
// toggles its list. Disabled: no expander, no click, no hint.
void TFrameAdvisedRouteDetails::ConfigureDetailsClickTarget(TPointsOnRouteObjectKind aKind, bool aEnabled) {
    // The cast holds because the constructor makes each of the four rows a TDetailsRow.
    auto* row = static_cast<TDetailsRow*>(layoutRows[KindIndex(aKind)]);
    QLabel* expander = glyphExpanders[KindIndex(aKind)];
    if (aEnabled) {
        // Reads the expansion fields, so they have to be up to date before this runs;
        // ShowRouteItems therefore sets them before its closing Display.
        const bool expanded = fHasExpandedObjectKind && fExpandedObjectKind == aKind;
        expander->setText(expanded ? QStringLiteral("\u25BE") : QStringLiteral("\u25B8"));
        expander->show();
        row->OnClick = [this, aKind] { ShowRouteItems(aKind); };
        row->setCursor(Qt::PointingHandCursor);
    } else {
        expander->clear();
        expander->hide();
        row->OnClick = nullptr;
        row->unsetCursor();
        // This also wipes the verdict hint, which is why Display sets the tooltip after
        // configuring the click target. The other way round, a row whose objects are all passable
        // would lose its hint.
        row->setToolTip(QString());
    }
}

// Puts the rows in the disabled state first, so that a row which Display does not configure keeps
// no handler from an earlier summary.
void TFrameAdvisedRouteDetails::ConfigureDetailsClickTargets() {
    for (TPointsOnRouteObjectKind kind :
         {TPointsOnRouteObjectKind::porokFixedBridge, TPointsOnRouteObjectKind::porokMovableBridge,
          TPointsOnRouteObjectKind::porokLock, TPointsOnRouteObjectKind::porokNotification})
        ConfigureDetailsClickTarget(kind, false);
}

// Clearing the list deletes its items with their cells, and so drops the stored marker pointers.
// fExpandedObjectKind keeps its old value and means something only while the flag is set.
// Expanders and layout are not refreshed here; the callers in this class do that afterwards
// through Display or LayoutChanged.
void TFrameAdvisedRouteDetails::Collapse() {
    layoutDetails->hide();
    lbDetails->clear();
    fHasExpandedObjectKind = false;
}

void TFrameAdvisedRouteDetails::Clear() {
    Collapse();
    fDisplayedRoute = nullptr;
    ConfigureDetailsClickTargets();
    for (QWidget* row : layoutRows)
        row->hide();
    lblNoPointsFound->hide();
    LayoutChanged();
}

void TFrameAdvisedRouteDetails::Display(TAdvisedRoute* aRoute) {
    // Null leaves the present contents standing; emptying the frame is the work of Clear.
    if (!aRoute)
        return;
    // Displaying the same alternative again keeps an open list, which ShowRouteItems relies on
    // when it calls back here. The open list is not rebuilt in that case.
    if (aRoute != fDisplayedRoute) {
        Collapse();
        fDisplayedRoute = aRoute;
    }
    ConfigureDetailsClickTargets();
    for (int k = 0; k < 4; ++k) {
        layoutRows[k]->hide();
        glyphStates[k]->hide();
    }
    // The notices row has a count but no verdict, so its state glyph stays empty and hidden.
    glyphStates[3]->clear();
    const TPointsOnRouteSummary& s = aRoute->PointsOnRouteSummary;
    const bool ready = s.State == TPointsOnRouteSummaryState::porsReady;
    // While the summary is not ready neither the message nor a row is shown, so that an unfinished
    // count does not pass for a route without points.
    lblNoPointsFound->setVisible(ready && s.TotalCount == 0);
    if (!ready)
        Collapse();
    if (ready && s.TotalCount > 0) {
        // Rows of this table follow the kind index; the columns are the total, the not passable
        // and the incompletely assessed objects.
        const int counts[3][3] = {
            {s.FixedBridgeCount, s.FixedBridgeNotPassableCount, s.FixedBridgeIncompleteAssessmentCount},
            {s.MovableBridgeCount, s.MovableBridgeNotPassableCount, s.MovableBridgeIncompleteAssessmentCount},
            {s.LockCount, s.LockNotPassableCount, s.LockIncompleteAssessmentCount}};
        for (int k = 0; k < 3; ++k) {
            const int n = counts[k][0], np = counts[k][1], ic = counts[k][2];
            const TKindWords& w = cKinds[k];
            const auto kind = static_cast<TPointsOnRouteObjectKind>(k);
            layoutRows[k]->setVisible(n > 0);
            if (s.PassabilityEvaluated) {
                lblCounts[k]->setText(FormatPassabilitySummary(n, np, ic, L(w.Singular), L(w.Plural)));
                ConfigureDetailsClickTarget(kind, np > 0 || ic > 0);
                // Not passable outranks incomplete. With n=5, np=1, ic=2 the glyph is red, the
                // hint is Both and the row can expand. With np=0, ic=2 it is orange with
                // SomeIncomplete, and with np=0, ic=0 it is green with AllPassable and no
                // expander.
                const int image = np >= 1 ? 2 : ic >= 1 ? 1 : 0;
                const char* hint = np < 1 && ic < 1 ? w.AllPassable
                                   : np < 1         ? w.SomeIncomplete
                                   : ic < 1         ? w.SomeNotPassable
                                                    : w.Both;
                SetGlyph(glyphStates[k], image);
                layoutRows[k]->setToolTip(L(hint));
            } else {
                // Without a passability verdict the row gives the bare count and stays disabled
                // from the reset above; ShowRouteItems refuses these kinds in that state too.
                lblCounts[k]->setText(FormatRouteObjectCount(n, L(w.Singular), L(w.Plural)));
                SetGlyph(glyphStates[k], 1);
                layoutRows[k]->setToolTip(L(w.NotAssessed));
            }
        }
        const int notices = s.NotificationCount;
        layoutRows[3]->setVisible(notices > 0);
        lblCounts[3]->setText(
            notices <= 0   ? QString()
            : notices == 1 ? L("1 scheepvaartbericht van toepassing op deze route")
                           : Format(L("%d scheepvaartberichten van toepassing op deze route"), {notices}));
        // A notice has no verdict to filter on, so one notice is enough to make the row
        // expandable.
        ConfigureDetailsClickTarget(TPointsOnRouteObjectKind::porokNotification, notices > 0);
    }
    // Comes after the visibility of rows and list is settled, since the list's place depends on
    // it. The owner is told last, when the new heights can be measured.
    RestoreTripDetailsLayoutOrder();
    LayoutChanged();
}

void TFrameAdvisedRouteDetails::ShowRouteItems(TPointsOnRouteObjectKind aKind) {
    // The planner's choice may have moved on since the row was drawn; the click is then ignored
    // rather than answered with objects of another alternative.
    TAdvisedRoute* chosen = ChosenRoute ? ChosenRoute() : fDisplayedRoute;
    // Only the alternative shown here: after Clear nothing is.
    if (!chosen || chosen != fDisplayedRoute)
        return;
    const TPointsOnRouteSummary& s = chosen->PointsOnRouteSummary;
    const bool notices = aKind == TPointsOnRouteObjectKind::porokNotification;
    if (s.State != TPointsOnRouteSummaryState::porsReady || (!notices && !s.PassabilityEvaluated))
        return;
    if (fHasExpandedObjectKind && fExpandedObjectKind == aKind) {
        Collapse();
        Display(chosen);
        return;
    }
    // Drops the list of another kind before filling. If nothing gets listed below, the state is
    // already the collapsed one.
    Collapse();
    lbDetails->setUpdatesEnabled(false);
    if (s.PreviewItems)
        for (const TPointsOnRoutePreviewItem& item : *s.PreviewItems) {
            // Entries without a marker shape are skipped because a click could not show them on
            // the map. The list can therefore be shorter than the count in the row.
            if (item.ObjectKind != aKind || !item.Marker || item.Marker->Kind() != TECShapeKind::skMarker)
                continue;
            if (!notices && !NeedsAttention(item))
                continue;
            QString name = item.Marker->Name();
            if (name.isEmpty())
                name = notices ? L("Scheepvaartbericht") : L(cKinds[KindIndex(aKind)].Unnamed);
            QString detail = notices ? NoticeDetail(item.Marker) : FormatAssessmentReasons(item.Assessment);
            if (detail.isEmpty())
                detail =
                    notices ? L("Geen nadere informatie beschikbaar") : L("Geen nadere reden beschikbaar");
            AddItem(name, detail, item.Marker);
        }
    lbDetails->setUpdatesEnabled(true);
    if (lbDetails->count() == 0) {
        Display(chosen); // nothing to expand; the expanders show that nothing is
        return;
    }
    // The list has to be visible before it is measured: a layout gives hidden widgets no space, so
    // the viewport width would not be the real one.
    layoutDetails->show();
    // Objects of 44, 44 and 70 pixels make 158, plus the frame above and below. If RoomForList
    // then gives 120, the list becomes 120 high and scrolls; zero or a negative room sets no
    // limit.
    int height = FitItemHeights() + 2 * lbDetails->frameWidth();
    if (RoomForList) {
        const int room = RoomForList();
        if (room > 0 && height > room)
            height = room;
    }
    lbDetails->setFixedHeight(height);
    // Set only now that the list has content, and before Display, which reads both fields for the
    // expander and for the list's place.
    fExpandedObjectKind = aKind;
    fHasExpandedObjectKind = true;
    Display(chosen);
}

// Each listed object is as high as its name and wrapped reasons need at the list's width, at
// least cItemHeight: a long reason is not cut off. Gives the height of the first
// cMaxVisibleItems objects.
int TFrameAdvisedRouteDetails::FitItemHeights() {
    // Carries out pending layout work at once, so that the viewport width read below is current.
    // The outer layout goes first because it determines the width of layoutDetails.
    if (layout())
        layout()->activate();
    if (layoutDetails->layout())
        layoutDetails->layout()->activate();
    int width = lbDetails->viewport()->width();
    // Beyond cMaxVisibleItems the scroll bar takes part of the width. With six objects, a viewport
    // of 300 and a bar of 16, the texts are wrapped at 284; measured at 300 they could come out
    // too low.
    if (lbDetails->count() > cMaxVisibleItems)
        width -= lbDetails->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, lbDetails);
    int visible = 0;
    for (int i = 0; i < lbDetails->count(); ++i) {
        QListWidgetItem* item = lbDetails->item(i);
        const QWidget* cell = lbDetails->itemWidget(item);
        int height = cItemHeight;
        if (cell && cell->layout() && width > 0)
            height = std::max(height, cell->layout()->totalHeightForWidth(width));
        item->setSizeHint(QSize(0, height));
        // Later objects get their height too but do not count in the result: seven objects of 44
        // give 5 * 44 = 220, and the last two are reached by scrolling.
        if (i < cMaxVisibleItems)
            visible += height;
    }
    return visible;
}

void TFrameAdvisedRouteDetails::AddItem(const QString& aName, const QString& aDetail, TECShape* aMarker) {
    // Constructing the item with the list as parent appends it and makes the list its owner;
    // setItemWidget below needs it to be in the list already.
    auto* item = new QListWidgetItem(lbDetails);
    item->setData(cNameRole, aName);
    item->setData(cDetailRole, aDetail);
    // The pointer is stored as an integer and turned back in DoDetailsItemClick. It is not owned,
    // so the marker has to live as long as the item.
    item->setData(cMarkerRole, QVariant::fromValue(reinterpret_cast<quintptr>(aMarker)));
    item->setSizeHint(QSize(0, cItemHeight));
    auto* cell = new QWidget;
    // Lets clicks through to the list, which would otherwise not report itemClicked for an item
    // covered by its cell.
    cell->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* lines = new QVBoxLayout(cell);
    lines->setContentsMargins(8, 3, 8, 3);
    lines->setSpacing(0);
    auto* name = new QLabel(aName, cell);
    // Names and reasons are data, so a "<" in them must appear as it is and not be taken for rich
    // text.
    name->setTextFormat(Qt::PlainText);
    name->setStyleSheet(QStringLiteral("color: %1; font-weight: bold;").arg(CssColor(TPalette::TitleText)));
    auto* detail = new QLabel(aDetail, cell);
    detail->setTextFormat(Qt::PlainText);
    detail->setWordWrap(true);
    detail->setStyleSheet(QStringLiteral("color: %1;").arg(CssColor(TPalette::UnselectedText)));
    detail->setToolTip(aDetail);
    lines->addWidget(name);
    lines->addWidget(detail, 1);
    // The list takes ownership of the cell, which was created without a parent for that reason.
    lbDetails->setItemWidget(item, cell);
}

QString TFrameAdvisedRouteDetails::ItemName(const QListWidgetItem* aItem) {
    return aItem ? aItem->data(cNameRole).toString() : QString();
}

QString TFrameAdvisedRouteDetails::ItemDetail(const QListWidgetItem* aItem) {
    return aItem ? aItem->data(cDetailRole).toString() : QString();
}

// The first sentence of the notice's text, else its category.
QString TFrameAdvisedRouteDetails::NoticeDetail(const TECShape* aMarker) const {
    // When NoticeLookup is set its answer is final: null is not followed by a try at the marker's
    // own item. The cast gives null for an item that is not a notice.
    const TNotice* notice =
        NoticeLookup ? NoticeLookup(aMarker) : dynamic_cast<const TNotice*>(aMarker->getItem());
    if (!notice)
        return QString();
    const QString first = FirstSentence(notice->Note()).trimmed();
    // May still be empty when the category is; ShowRouteItems then puts its general text in place.
    return first.isEmpty() ? notice->Category() : first;
}

void TFrameAdvisedRouteDetails::DoDetailsItemClick(QListWidgetItem* aItem) {
    auto* marker = aItem ? reinterpret_cast<TECShape*>(aItem->data(cMarkerRole).value<quintptr>()) : nullptr;
    if (marker && OnShowMarkerDetails)
        OnShowMarkerDetails(marker);
}

// The rows in the order of the kinds, the list just below the expanded one.
void TFrameAdvisedRouteDetails::RestoreTripDetailsLayoutOrder() {
    auto* box = static_cast<QVBoxLayout*>(layout());
    // Taking the list out first keeps it from shifting the indexes. The rows are then at 0 to 3
    // and the message at 4, so an expanded lock row (2) puts the list at 3, and without expansion
    // it goes to 4, just before the message.
    box->removeWidget(layoutDetails);
    int at = box->indexOf(lblNoPointsFound);
    // isVisibleTo ignores whether the frame itself is on screen, so the order also comes out right
    // while the chooser is hidden.
    if (fHasExpandedObjectKind && layoutDetails->isVisibleTo(this))
        at = box->indexOf(layoutRows[KindIndex(fExpandedObjectKind)]) + 1;
    box->insertWidget(at, layoutDetails);
}

void TFrameAdvisedRouteDetails::LayoutChanged() {
    if (OnLayoutChanged)
        OnLayoutChanged();
}
