/*
 * Adds layer visibility to the settings list. A click on a row or on the header button goes
 * through the virtual visibility methods, and their answer is stored as row data, which the row
 * delegate reads to paint the marks. UpdateControls then counts again by asking the objects, not
 * the marks, and sets the caption of the header button, which in turn decides what its next click
 * does. The pop-up gets its texts at the moment it is shown, from the number of checked rows.
 */
#include "uFrameSettings_customlayerslist.h"

#include "uDM_Language.h"
#include "uFormat.h"
#include "uPalette.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QToolButton>

namespace {

// A layer row: the base look with the image, then at the right the loading, error and check
// marks.
class TLayerRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& aOption, const QModelIndex& aIndex) const override {
        return {QStyledItemDelegate::sizeHint(aOption, aIndex).width(),
                TFrameSettings_Customlist::cRowHeight};
    }
    void paint(QPainter* aPainter, const QStyleOptionViewItem& aOption,
               const QModelIndex& aIndex) const override {
        const bool header = aIndex.data(cStyleLookupRole).toString() == QLatin1String("pro_listboxheader");
        // The fill comes before the base painting; done after it, it would cover the row's text.
        if (header)
            aPainter->fillRect(aOption.rect, TPalette::GroupTitleFill);
        QStyledItemDelegate::paint(aPainter, aOption, aIndex);
        // A 22 by 22 square, centred in the height: in a row with right edge 299, top 0 and bottom
        // 59 it starts at x 265, y 18.
        QRect mark(aOption.rect.right() - 34, aOption.rect.center().y() - 11, 22, 22);
        aPainter->save();
        aPainter->setRenderHint(QPainter::Antialiasing);
        if (aIndex.data(cAccessoryCheckRole).toBool()) {
            aPainter->setPen(QPen(TPalette::Accent, 3));
            aPainter->drawPolyline(QPolygon({QPoint(mark.left() + 3, mark.center().y()),
                                             QPoint(mark.left() + 9, mark.bottom() - 4),
                                             QPoint(mark.right() - 2, mark.top() + 3)}));
        }
        // The shift is made whether or not a check was drawn, so the error mark keeps its own
        // place: with the check at x 265 it stands at 237.
        mark.translate(-28, 0);
        if (aIndex.data(cErrorRole).toBool()) {
            aPainter->setPen(Qt::NoPen);
            aPainter->setBrush(TPalette::DeleteFill);
            aPainter->drawEllipse(mark);
            aPainter->setPen(Qt::white);
            aPainter->drawText(mark, Qt::AlignCenter, QStringLiteral("!"));
            // Only a drawn error mark moves the next one on: the loading mark stands at 209 beside
            // an error and at 237 without one.
            mark.translate(-28, 0);
        }
        if (aIndex.data(cLoadingRole).toBool()) {
            aPainter->setPen(QPen(TPalette::BusyGlyph, 3));
            // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock.
            // The arc starts at the top and runs 270 degrees, leaving the upper right quarter
            // open.
            aPainter->drawArc(mark.adjusted(3, 3, -3, -3), 90 * 16, 270 * 16);
        }
        aPainter->restore();
    }
};

} // namespace

TFrameSettings_CustomLayersList::TFrameSettings_CustomLayersList(QWidget* aOwner)
    : TFrameSettings_Customlist(aOwner) {
    btnShowAll = new QToolButton(lbSettingsHeader);
    btnShowAll->setProperty("styleLookup", QStringLiteral("pro_btnlabel"));
    btnShowAll->setAutoRaise(true);
    btnShowAll->setCursor(Qt::PointingHandCursor);
    // The base fills the header with six entries, the last two being btnSort and btnMore, so index
    // 6 - 2 = 4 puts the button after the stretch and before btnSort.
    if (auto* header = qobject_cast<QBoxLayout*>(lbSettingsHeader->layout()))
        header->insertWidget(header->count() - 2, btnShowAll);
    connect(btnShowAll, &QToolButton::clicked, this, [this] { btnShowAllClick(); });
    // Takes the place of the base's row delegate. The view does not own a delegate; the parent
    // given here does.
    lbSettings->setItemDelegate(new TLayerRowDelegate(lbSettings));
    PopupList->installEventFilter(this);
    fShowAllEnabled = true;
    // The base constructor ran only its own version of this method, because virtual calls do not
    // reach a derived class that is still being built.
    TranslateDesignTexts();
}

void TFrameSettings_CustomLayersList::TranslateDesignTexts() {
    TFrameSettings_Customlist::TranslateDesignTexts();
    if (btnShowAll)
        btnShowAll->setText(InlineText(u"Toon alles"));
}

QString TFrameSettings_CustomLayersList::GetItemsSelected_None() {
    return InlineText(u"Selecteer items in de lijst voor deze verwerkingen");
}
QString TFrameSettings_CustomLayersList::GetItemsSelected_One() {
    return InlineText(u"Pas deze acties toe op het geselecteerde item");
}
QString TFrameSettings_CustomLayersList::GetItemsSelected_More() {
    return InlineText(u"Pas deze acties toe op de %d items die je hebt geselecteerd");
}
QString TFrameSettings_CustomLayersList::GetDeleteItems_None() {
    return InlineText(u"Verwijder de items");
}
QString TFrameSettings_CustomLayersList::GetDeleteItems_One() {
    return InlineText(u"Verwijder het item");
}
QString TFrameSettings_CustomLayersList::GetDeleteItems_More() {
    return InlineText(u"Verwijder de %d items");
}

// The three defaults answer false, so a page that overrides none of them gets rows without a check
// mark.
bool TFrameSettings_CustomLayersList::SetItemTagObjectVisibility(QListWidgetItem*, bool) {
    return false;
}
bool TFrameSettings_CustomLayersList::GetItemTagObjectVisibility(QListWidgetItem*) {
    return false;
}
bool TFrameSettings_CustomLayersList::ToggleItemTagObjectVisibility(QListWidgetItem*) {
    return false;
}

void TFrameSettings_CustomLayersList::SetAccessoryCheck(QListWidgetItem* aItem, bool aValue) {
    if (aItem)
        aItem->setData(cAccessoryCheckRole, aValue);
}

bool TFrameSettings_CustomLayersList::AccessoryCheck(const QListWidgetItem* aItem) {
    return aItem && aItem->data(cAccessoryCheckRole).toBool();
}

void TFrameSettings_CustomLayersList::ToggleItemVisibility(QListWidgetItem* aItem) {
    if (!aItem)
        return;
    // The mark takes the state that the toggle returns, not the opposite of the old mark, so it
    // follows the object when a toggle is refused.
    SetAccessoryCheck(aItem, ToggleItemTagObjectVisibility(aItem));
}

void TFrameSettings_CustomLayersList::Display() {
    TFrameSettings_Customlist::Display();
    btnShowAll->setVisible(fShowAllEnabled);
}

int TFrameSettings_CustomLayersList::ItemsCount() const {
    int n = 0;
    for (int i = 0; i < lbSettings->count(); ++i)
        n += TagObjectOf(lbSettings->item(i)) != nullptr;
    return n;
}

int TFrameSettings_CustomLayersList::ItemsSelectedCount() {
    int n = 0;
    for (int i = 0; i < lbSettings->count(); ++i)
        n += TagObjectOf(lbSettings->item(i)) && GetItemTagObjectVisibility(lbSettings->item(i));
    return n;
}

void TFrameSettings_CustomLayersList::ShowAllItems(bool aValue) {
    // Each changed mark makes the list report a changed item; inside the update pair these reports
    // do not start a re-count of the checked rows.
    BeginListUpdate();
    for (int i = 0; i < lbSettings->count(); ++i) {
        QListWidgetItem* item = lbSettings->item(i);
        if (TagObjectOf(item))
            SetAccessoryCheck(item, SetItemTagObjectVisibility(item, aValue));
    }
    EndListUpdate();
}

void TFrameSettings_CustomLayersList::UpdateControls() {
    TFrameSettings_Customlist::UpdateControls();
    const int n = ItemsCount();
    const int s = ItemsSelectedCount();
    btnShowAll->setVisible(fShowAllEnabled && n > 1);
    // With 3 layer rows, 3 visible gives the hide caption and 2 visible the show caption. With no
    // layer rows both counts are 0, but the button is hidden then.
    btnShowAll->setText(s == n ? InlineText(u"Verberg alles") : InlineText(u"Toon alles"));
    btnSort->setVisible(SortEnabled() && n > 1);
}

// The base selects the row first, or clears the selection when the click is below the last row;
// only a real row is toggled. The update at the end is needed because one toggle can change the
// caption of btnShowAll.
void TFrameSettings_CustomLayersList::lbSettingsMouseDown(const QPoint& aViewportPos) {
    TFrameSettings_Customlist::lbSettingsMouseDown(aViewportPos);
    if (QListWidgetItem* item = lbSettings->itemAt(aViewportPos))
        ToggleItemVisibility(item);
    UpdateControls();
}

void TFrameSettings_CustomLayersList::btnShowAllClick() {
    // The caption serves as the state: both sides go through the same lexicon lookup, so the two
    // texts must stay equal to those set in UpdateControls.
    ShowAllItems(btnShowAll->text() == InlineText(u"Toon alles"));
    UpdateControls();
}

void TFrameSettings_CustomLayersList::PopupListPopup() {
    const int c = CheckedItemsCount();
    lblPopupTitle->setText(c == 0   ? GetItemsSelected_None()
                           : c == 1 ? GetItemsSelected_One()
                                    : Format(GetItemsSelected_More(), {c}));
    btnSelectionDelete->setEnabled(c > 0);
    btnSelectionDelete->setText(c == 0   ? GetDeleteItems_None()
                                : c == 1 ? GetDeleteItems_One()
                                         : Format(GetDeleteItems_More(), {c}));
}

bool TFrameSettings_CustomLayersList::eventFilter(QObject* aWatched, QEvent* aEvent) {
    if (aWatched == lbSettings->viewport() && aEvent->type() == QEvent::MouseButtonPress) {
        // The layer lists' own handling, in place of the base's selection alone.
        lbSettingsMouseDown(static_cast<QMouseEvent*>(aEvent)->position().toPoint());
        // False lets the list handle the press as well, while returning here skips the base
        // filter, which would select the row a second time.
        return false;
    }
    if (aWatched == PopupList && aEvent->type() == QEvent::Show)
        PopupListPopup();
    return TFrameSettings_Customlist::eventFilter(aWatched, aEvent);
}
