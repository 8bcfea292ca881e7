/*
 * Shows the products of a TNautiloft catalogue as a list with search box, filter popup and refresh
 * button, and passes clicks on to the map through its events. Display chooses between the list and
 * the no-content tab; FillCatalog rebuilds the rows from the filtered catalogue. An update runs
 * from UpdateCatalog through the availability answer to handlers set on the facade, which empty
 * the list before the products are swapped and refill it afterwards. Rows point at catalogue
 * items, so they must not outlive them. fHoldsView and fViewReleased keep the page's BeginView and
 * EndView calls paired until Detach.
 */
#include "uFrameSettings_nautiloft.h"

#include "uDM_Language.h"
#include "uFormat.h"
#include "uFrameNautiloftFilter.h"
#include "uGlobalParams.h"
#include "uGuardedCall.h"
#include "uLanguageUtils.h"
#include "uPalette.h"
#include "uSharedUtils.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString cSearchBoxStyle = QStringLiteral("pro_searchbox");
const QString cSearchBoxActiveStyle = QStringLiteral("pro_searchbox_active");
const QString cItemStyle = QStringLiteral("pro_listboxitem_catalogitem_unselected");
// The shop's blue: the check mark of a product on the map and the frame of a search box whose
// filters are in use.
const QColor cShopBlue(0x00, 0x9A, 0xDA);

QIcon CheckMarkIcon() {
    // Built on the first call and then shared. A QPixmap needs the running QGuiApplication, so it
    // cannot be made as a namespace constant.
    static const QIcon icon = [] {
        QPixmap pixmap(20, 20);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(cShopBlue, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPolyline(QPolygonF({QPointF(3, 10), QPointF(8, 15), QPointF(17, 4)}));
        return QIcon(pixmap);
    }();
    return icon;
}

QIcon EmptyIcon() {
    // Has the same size as the check mark, so that a row's text does not shift when its mark comes
    // or goes.
    static const QIcon icon = [] {
        QPixmap pixmap(20, 20);
        pixmap.fill(Qt::transparent);
        return QIcon(pixmap);
    }();
    return icon;
}

TCatalogItem* CatalogItemOf(const QListWidgetItem* aItem) {
    // Gives null when the row's object is not a catalogue item; callers test for that instead of
    // assuming the type.
    return dynamic_cast<TCatalogItem*>(TFrameSettings_Customlist::TagObjectOf(aItem));
}

} // namespace

TFrameSettings_Nautiloft::TFrameSettings_Nautiloft(QWidget* aOwner) : TFrameSettings_Customlist(aOwner) {
    // The list tab's header: refresh button, update time and count, the shop's picture.
    layoutCatalogTop = new QWidget(tiList);
    auto* top = new QHBoxLayout(layoutCatalogTop);
    top->setContentsMargins(4, 2, 4, 2);
    layoutRefresh = new QWidget(layoutCatalogTop);
    auto* refresh = new QHBoxLayout(layoutRefresh);
    refresh->setContentsMargins(0, 0, 0, 0);
    btnUpdateCatalog = new QToolButton(layoutRefresh);
    btnUpdateCatalog->setProperty("styleLookup", QStringLiteral("refreshtoolbutton"));
    btnUpdateCatalog->setText(QStringLiteral("\u21BB"));
    btnUpdateCatalog->setAutoRaise(true);
    refresh->addWidget(btnUpdateCatalog);
    layoutText = new QWidget(layoutCatalogTop);
    auto* text = new QVBoxLayout(layoutText);
    text->setContentsMargins(0, 0, 0, 0);
    text->setSpacing(0);
    lblLastUpdate = new QLabel(layoutText);
    lblLastUpdate->setTextFormat(Qt::PlainText);
    lblItemCount = new QLabel(layoutText);
    lblItemCount->setTextFormat(Qt::PlainText);
    text->addWidget(lblLastUpdate);
    text->addWidget(lblItemCount);
    imgNautiloft = new QLabel(layoutCatalogTop);
    top->addWidget(layoutRefresh);
    top->addWidget(layoutText, 1);
    top->addWidget(imgNautiloft);
    // Index 0 puts the header above what the base already placed in the tab.
    if (auto* list = qobject_cast<QVBoxLayout*>(tiList->layout()))
        list->insertWidget(0, layoutCatalogTop);

    SearchBox->setProperty("styleLookup", cSearchBoxStyle);
    btnFilter = SearchBox->addAction(QIcon(), QLineEdit::TrailingPosition);
    btnFilter->setText(QStringLiteral("\u2630"));
    {
        QPixmap pixmap(16, 16);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setPen(QPen(TPalette::FilterGlyph, 2));
        for (int y : {4, 8, 12})
            painter.drawLine(3, y, 13, y);
        btnFilter->setIcon(QIcon(pixmap));
    }
    SetSearchBoxActive(false);

    // The no-content tab: picture, message, fetch button.
    Image1 = new QLabel(tiNoContent);
    layoutButton = new QWidget(tiNoContent);
    auto* button = new QHBoxLayout(layoutButton);
    btnFetchCatalog = new QPushButton(layoutButton);
    btnFetchCatalog->setProperty("styleLookup", QStringLiteral("pro_btnUpdates"));
    button->addStretch(1);
    button->addWidget(btnFetchCatalog);
    button->addStretch(1);
    if (auto* empty = qobject_cast<QVBoxLayout*>(tiNoContent->layout())) {
        empty->insertWidget(0, Image1, 0, Qt::AlignHCenter);
        empty->addWidget(layoutButton);
    }

    // The filter popup at the search box.
    PopupFilter = new QFrame(this, Qt::Popup);
    auto* popup = new QVBoxLayout(PopupFilter);
    popup->setContentsMargins(4, 4, 4, 4);
    calloutFilter = new QFrame(PopupFilter);
    calloutFilter->setObjectName(QStringLiteral("calloutFilter"));
    // The selector names this one frame. A bare rule would be inherited by the child widgets and
    // give each of them a border.
    calloutFilter->setStyleSheet(
        QStringLiteral("#calloutFilter { background: white; border: 1px solid %1; border-radius: 6px; }")
            .arg(CssColor(TPalette::Border)));
    popup->addWidget(calloutFilter);
    auto* callout = new QVBoxLayout(calloutFilter);
    callout->setContentsMargins(4, 4, 4, 4);
    layoutAreaFilter = new QWidget(calloutFilter);
    layoutAreaFilter->setFixedHeight(28);
    auto* caption = new QHBoxLayout(layoutAreaFilter);
    caption->setContentsMargins(4, 0, 4, 0);
    lblFilterCaption = new QLabel(layoutAreaFilter);
    lblFilterCaption->setTextFormat(Qt::PlainText);
    btnFilterClose = new QToolButton(layoutAreaFilter);
    btnFilterClose->setProperty("styleLookup", QStringLiteral("cleareditbutton"));
    btnFilterClose->setText(QStringLiteral("\u2715"));
    btnFilterClose->setAutoRaise(true);
    caption->addWidget(lblFilterCaption, 1);
    caption->addWidget(btnFilterClose);
    callout->addWidget(layoutAreaFilter);
    layoutFilter = new QWidget(calloutFilter);
    auto* filter = new QVBoxLayout(layoutFilter);
    filter->setContentsMargins(0, 4, 0, 4);
    fFrameNautiloftFilter = new TFrameNautiloftFilter(layoutFilter);
    filter->addWidget(fFrameNautiloftFilter);
    callout->addWidget(layoutFilter, 1);
    // Each change in the panel refills the list at once, while the popup stays open.
    fFrameNautiloftFilter->OnFilter = [this](TObject*) { FillCatalog(); };

    connect(btnUpdateCatalog, &QToolButton::clicked, this, [this] { btnUpdateCatalogClick(); });
    connect(btnFetchCatalog, &QPushButton::clicked, this, [this] { btnFetchCatalogClick(); });
    connect(btnFilterClose, &QToolButton::clicked, this, [this] { btnFilterCloseClick(); });
    connect(btnFilter, &QAction::triggered, this, [this] { DoFilterClick(); });
    connect(lbSettings, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* aItem) { lbSettingsItemClick(aItem); });

    SetEditEnabled(false);
    SetMoreEnabled(false);
    // The captions of the page's own controls can be set only now that those controls exist.
    TranslateDesignTexts();
    btnUpdateCatalog->setVisible(true);
}

TFrameSettings_Nautiloft::~TFrameSettings_Nautiloft() {
    BeginDestroy();
    PopupFilter->hide();
    // The list is destroyed by the base classes, after this page's members are gone, so its
    // signals must be cut off first.
    QObject::disconnect(lbSettings, nullptr, this, nullptr);
    // Takes the page's handlers off the facade and ends its view; the facade would otherwise call
    // into a deleted page.
    Detach();
}

void TFrameSettings_Nautiloft::ReleaseFacadeHandlers() {
    if (!fNautiloft)
        return;
    // Another page may have put its own handlers on the same facade since. target() gives null for
    // a different kind of callable, and the Page comparison leaves another page's handler in
    // place.
    const auto mine = [this](const TNotifyEvent& aEvent) {
        const TPageHandler* handler = aEvent.target<TPageHandler>();
        return handler && handler->Page == this;
    };
    if (mine(fNautiloft->OnBeforeUpdate))
        fNautiloft->OnBeforeUpdate = {};
    if (mine(fNautiloft->OnAfterUpdate))
        fNautiloft->OnAfterUpdate = {};
    if (mine(fNautiloft->OnBeforeNewCatalog))
        fNautiloft->OnBeforeNewCatalog = OnBeforeNewCatalog;
    if (mine(fNautiloft->OnAfterNewCatalog))
        fNautiloft->OnAfterNewCatalog = OnAfterNewCatalog;
}

TFrameSettings_Nautiloft* TFrameSettings_Nautiloft::Edit(QWidget* aOwner, TNautiloft* aNautiloft) {
    auto* page = new TFrameSettings_Nautiloft(aOwner);
    page->SetEditEnabled(false);
    page->SetMoreEnabled(false);
    // Must come before Display, which without a facade shows the "restart" message and logs an
    // error.
    page->SetNautiloft(aNautiloft);
    page->Display();
    return page;
}

void TFrameSettings_Nautiloft::TranslateDesignTexts() {
    TFrameSettings_Customlist::TranslateDesignTexts();
    if (!btnFetchCatalog)
        return; // the base's construction: the page's own controls come later
    SearchBox->setPlaceholderText(InlineText(QStringLiteral("Zoek in Nautiloft")));
    btnFetchCatalog->setText(InlineText(QStringLiteral("Haal de catalogus op")));
    lblFilterCaption->setText(InlineText(QStringLiteral("Filters")));
}

void TFrameSettings_Nautiloft::UpdateLanguage() {
    TFrameSettings_Customlist::UpdateLanguage();
    TranslateDesignTexts();
    fFrameNautiloftFilter->UpdateLanguage();
    // The update time and item count are formatted in FillCatalog, so a refill is what brings them
    // into the new language.
    Display();
}

void TFrameSettings_Nautiloft::SetNautiloft(TNautiloft* aNautiloft) {
    // An answer about the former facade is not wanted.
    fAvailabilityContext.reset();
    fNautiloft = aNautiloft;
    // fHoldsView records that a BeginView is owed an EndView. Without a catalogue it is not set,
    // and Detach then ends nothing.
    if (fNautiloft && fNautiloft->Catalog()) {
        fNautiloft->Catalog()->BeginView();
        fHoldsView = true;
    }
}

void TFrameSettings_Nautiloft::Detach() {
    fAvailabilityContext.reset();
    ReleaseFacadeHandlers();
    // If the page goes between DoBeforeNewCatalog and DoAfterNewCatalog, its view has already been
    // ended and fViewReleased prevents a second EndView. A repeated Detach finds no facade and
    // does nothing.
    if (fNautiloft && fNautiloft->Catalog() && fHoldsView && !fViewReleased)
        fNautiloft->Catalog()->EndView();
    fHoldsView = false;
    fViewReleased = false;
    fNautiloft = nullptr;
}

void TFrameSettings_Nautiloft::SetFilters(const std::vector<TCustomFilter*>& aFilters) {
    fFilters = aFilters;
    // The panel gets its rows first, because the refill in Display updates the counters on them.
    fFrameNautiloftFilter->SetFilters(fFilters);
    Display();
}

void TFrameSettings_Nautiloft::GotoNoContent(const QString& aMessage) {
    lblNoContent->setText(aMessage);
    // The fetch button appears with exactly this message. The comparison is made on the translated
    // text, so callers must build it from the same literal; the texts "Herstart de app" and "wordt
    // opgehaald" hide the button.
    layoutButton->setVisible(aMessage == InlineText(QStringLiteral("Geen informatie gevonden")));
    TabControl->setCurrentWidget(tiNoContent);
}

void TFrameSettings_Nautiloft::Display() {
    TFrameSettings_Customlist::Display();
    if (!fNautiloft) {
        GotoNoContent(InlineText(QStringLiteral("Geen informatie gevonden. Herstart de app.")));
        Log(QStringLiteral("TFrameSettings_Nautiloft - TNautiloft object not found"), TLogLevel::llError);
        return;
    }
    TCatalogItems* catalog = fNautiloft->Catalog();
    if (catalog && !catalog->IsEmpty()) {
        const TDisplayingGuard guard(*this);
        // While this is set, DoAfterSort does not write the order back: the sort in FillCatalog
        // applies the catalogue's own order and is no choice of the user.
        fDisplaying = true;
        FillCatalog();
        TabControl->setCurrentWidget(tiList);
        fDisplaying = false;
        return;
    }
    GotoNoContent(InlineText(QStringLiteral("Geen informatie gevonden")));
}

bool TFrameSettings_Nautiloft::HasOtherViewers() const {
    TCatalogItems* catalog = fNautiloft ? fNautiloft->Catalog() : nullptr;
    if (!catalog)
        return false;
    // The page's own view is subtracted: with it held, a count of 2 means another viewer, a count
    // of 1 does not. After DoBeforeNewCatalog has given it up, a count of 1 is already somebody
    // else.
    const int mine = fHoldsView && !fViewReleased ? 1 : 0;
    return catalog->ViewersCount() > mine;
}

void TFrameSettings_Nautiloft::MarkItem(QListWidgetItem* aItem, bool aChecked) {
    if (aItem)
        aItem->setIcon(aChecked ? CheckMarkIcon() : EmptyIcon());
    // An icon cannot be asked whether it is the check mark, so the state is kept in this role too,
    // where HasCheckMark and lbSettingsItemClick read it.
    if (aItem)
        aItem->setData(Qt::UserRole + 20, aChecked);
}

bool TFrameSettings_Nautiloft::HasCheckMark(const TCatalogItem* aCatalogItem) const {
    // A product that is filtered out has no row and so counts as unmarked.
    QListWidgetItem* item = ItemByTagobject(aCatalogItem);
    return item && item->data(Qt::UserRole + 20).toBool();
}

void TFrameSettings_Nautiloft::FillCatalog() {
    TCatalogItems* catalog = fNautiloft ? fNautiloft->Catalog() : nullptr;
    const TDateTime lastUpdate = catalog ? catalog->LastUpdate() : 0;
    lblLastUpdate->setText(
        Format(InlineText(QStringLiteral("Laatst bijgewerkt op %s")),
               {GetDateTimeStr(lastUpdate, TLanguageHelper::AsISO(ProgramLanguage()), false)}));
    // Refreshing is barred while an update runs or while someone else is viewing the catalogue
    // whose products would be replaced.
    btnUpdateCatalog->setEnabled(fNautiloft && !fNautiloft->IsUpdating() && !HasOtherViewers());

    bool renewShapes = false;
    // The products are collected during the fill and drawn at the end, so the map's handlers run
    // only after the list is complete again.
    TCatalogItemList forMap;
    BeginListUpdate();
    ClearList();
    if (fNautiloft && catalog) {
        // DoAfterUpdate sets fKeepMapItems after a swap; the refill then leaves the shapes on the
        // map as they are.
        renewShapes = !fKeepMapItems;
        std::unique_ptr<TCatalogItemList> filtered = catalog->Filtered(fFilters);
        QListWidgetItem* backup = nullptr;
        for (TCatalogItem* item : *filtered) {
            QString text = item->Name();
            if (!item->ProductPromotion().isEmpty())
                text += QLatin1Char('\n') + item->ProductPromotion();
            TSettingsListItem* row = AddItem(text, item);
            row->setData(Qt::UserRole + 21, cItemStyle);
            MarkItem(row, item->VisibleOnMap());
            // DoBeforeNewCatalog saved the ID because the item's address does not survive the
            // swap. The matching new product gets the selection back.
            if (!fBackupCatalogItemID.isEmpty() && item->ID() == fBackupCatalogItemID)
                backup = row;
            if (fApplyFilter || paramNautiloftShowPolygons)
                forMap.push_back(item);
        }
        if (backup) {
            // Restoring the selection is no user action, so the list's signals stay silent.
            const QSignalBlocker blocker(lbSettings);
            SelectItem(backup);
        }
        // Valid for one fill only: if the product is no longer in the list, the selection is
        // dropped and not revived by a later filter change.
        fBackupCatalogItemID.clear();
        Sort(catalog->SortOrder());
        fFrameNautiloftFilter->UpdateFilterCounters();
    }
    const std::size_t total = catalog ? catalog->Count() : 0;
    // As many rows as products means that nothing is filtered out. With 120 products, 120 rows
    // give the plain count and a normal box, while 40 rows give "40 van 120" and the blue frame.
    // An empty catalogue counts as unfiltered.
    if (static_cast<std::size_t>(lbSettings->count()) == total) {
        lblItemCount->setText(
            Format(InlineText(QStringLiteral("Aantal artikelen: %d")), {static_cast<qlonglong>(total)}));
        SetSearchBoxActive(false);
    } else {
        lblItemCount->setText(Format(InlineText(QStringLiteral("Aantal artikelen: %d van %d")),
                                     {lbSettings->count(), static_cast<qlonglong>(total)}));
        SetSearchBoxActive(true);
    }
    SetActiveTab();
    EndListUpdate();
    // The old shapes are hidden before the new ones are shown. If forMap is empty, the map just
    // loses its shapes.
    if (renewShapes) {
        if (OnHideShapesOnMap)
            OnHideShapesOnMap(this);
        if (OnShowShapeOnMap)
            for (TCatalogItem* item : forMap)
                OnShowShapeOnMap(this, item);
    }
    ShowSearchBox();
}

void TFrameSettings_Nautiloft::SetSearchBoxActive(bool aActive) {
    SearchBox->setProperty("styleLookup", aActive ? cSearchBoxActiveStyle : cSearchBoxStyle);
    SearchBox->setStyleSheet(
        aActive
            ? QStringLiteral("QLineEdit { border: 2px solid %1; border-radius: 4px; }").arg(cShopBlue.name())
            : QStringLiteral("QLineEdit { border: 1px solid %1; border-radius: 4px; }")
                  .arg(CssColor(TPalette::Border)));
}

void TFrameSettings_Nautiloft::ShowSearchBox() {
    // An unset "tag" property reads as 0, so the box is shown unless someone has set another
    // value.
    SearchBox->setVisible(SearchBox->property("tag").toInt() == 0);
}

bool TFrameSettings_Nautiloft::eventFilter(QObject* aWatched, QEvent* aEvent) {
    // The base has to run first: its decision about the search box on a resize is then overruled
    // below.
    const bool result = TFrameSettings_Customlist::eventFilter(aWatched, aEvent);
    // The base shows the search box only when the rows do not fit; this page always shows it.
    if (aWatched == lbSettings && aEvent->type() == QEvent::Resize)
        ShowSearchBox();
    return result;
}

int TFrameSettings_Nautiloft::SortCompare(const QListWidgetItem* aItem1,
                                          const QListWidgetItem* aItem2) const {
    const TCatalogItem* item1 = CatalogItemOf(aItem1);
    const TCatalogItem* item2 = CatalogItemOf(aItem2);
    if (!item1 || !item2)
        return 0;
    int result = 0;
    if (SortOrder() == TSortOrder::soAZ)
        result = QString::localeAwareCompare(item1->Name(), item2->Name());
    else if (SortOrder() == TSortOrder::soZA)
        result = QString::localeAwareCompare(item2->Name(), item1->Name());
    // Products with equal names are ordered by ID, so their order does not change from one fill to
    // the next. The ID also decides alone when the sort order is neither A to Z nor Z to A; it
    // runs upwards in both directions.
    if (result == 0)
        result = QString::localeAwareCompare(item1->ID(), item2->ID());
    return result;
}

void TFrameSettings_Nautiloft::DoAfterSort() {
    if (fDisplaying || !fNautiloft || !fNautiloft->Catalog())
        return;
    // Keeps the user's order in the catalogue, where the next FillCatalog picks it up.
    fNautiloft->Catalog()->SetSortOrder(SortOrder());
}

void TFrameSettings_Nautiloft::SelectItem(TCatalogItem* aCatalogItem) {
    // Sets the check mark of a product shown on the map, not the list's selection. A product
    // without a row is passed over, as MarkItem ignores null.
    MarkItem(ItemByTagobject(aCatalogItem), true);
}

void TFrameSettings_Nautiloft::UnselectItem(TCatalogItem* aCatalogItem) {
    MarkItem(ItemByTagobject(aCatalogItem), false);
}

void TFrameSettings_Nautiloft::UnselectItems() {
    // Removes the marks only; OnHideProductOnMap is not called.
    for (int row = 0; row < lbSettings->count(); ++row)
        MarkItem(lbSettings->item(row), false);
}

void TFrameSettings_Nautiloft::lbSettingsItemClick(QListWidgetItem* aItem) {
    TCatalogItem* item = CatalogItemOf(aItem);
    if (!item)
        return;
    // A click toggles: a marked product is taken off the map, an unmarked one is put on it. The
    // mark follows even if no handler is set.
    if (aItem->data(Qt::UserRole + 20).toBool()) {
        if (OnHideProductOnMap)
            OnHideProductOnMap(this, item);
        MarkItem(aItem, false);
    } else {
        if (OnShowProductOnMap)
            OnShowProductOnMap(this, item);
        MarkItem(aItem, true);
    }
}

void TFrameSettings_Nautiloft::btnFilterCloseClick() {
    PopupFilter->hide();
}

void TFrameSettings_Nautiloft::btnApplyFilterClick() {
    PopupFilter->hide();
    Display();
}

void TFrameSettings_Nautiloft::DoFilterClick() {
    int needed = cMinPopupHeight;
    if (fFrameNautiloftFilter) {
        const QMargins filterMargins = layoutFilter->layout()->contentsMargins();
        // GetMaxHeight counts the values of closed groups too, so opening a group later does not
        // call for a larger popup.
        needed = fFrameNautiloftFilter->GetMaxHeight() + filterMargins.top() + filterMargins.bottom() +
                 layoutAreaFilter->height() + calloutFilter->layout()->contentsMargins().top() +
                 calloutFilter->layout()->contentsMargins().bottom();
    }
    int height = std::max(needed, cMinPopupHeight);
    // The popup should stay within the list: with a list 400 high and a header of 30 the limit is
    // 362, so a need of 500 becomes 362. The floor of 100 is applied last and wins over that limit
    // when the list is very low.
    height = std::min(height, lbSettings->height() - lbSettingsHeader->height() - 8);
    height = std::max(height, 100);
    PopupFilter->resize(std::max(SearchBox->width(), 280), height);
    // A popup is a window of its own, so its position is in screen coordinates: just below the
    // search box.
    PopupFilter->move(SearchBox->mapToGlobal(QPoint(0, SearchBox->height())));
    PopupFilter->show();
}

void TFrameSettings_Nautiloft::UpdateCatalog() {
    // A click while the question is out adds nothing: its answer starts the one update.
    if (!fNautiloft || fNautiloft->IsUpdating() || fAvailabilityContext)
        return;
    // Serves as the context of the request and, while it exists, as the sign that a question is
    // out.
    fAvailabilityContext = std::make_unique<QObject>();
    fNautiloft->RequestAvailable(fAvailabilityContext.get(), [this](bool aAvailable) {
        // The answer may be delivered to its context: that goes once the delivery is over.
        fAvailabilityContext.release()->deleteLater();
        // The context pointer is null again by now, so after a failed attempt the next click can
        // ask anew.
        AvailabilityAnswered(aAvailable);
    });
}

void TFrameSettings_Nautiloft::AvailabilityAnswered(bool aAvailable) {
    // Time may have passed since the question: the facade can have started an update by other
    // means.
    if (!fNautiloft || fNautiloft->IsUpdating())
        return;
    if (!aAvailable) {
        ShowWarning(InlineText(QStringLiteral("Geen internet beschikbaar")));
        // The stored catalogue stays usable offline, and the refresh button must stay there to
        // try again: the warning only tells, it does not grey the list.
        EnableFunctions(true);
        Log(QStringLiteral("TFrameSettings_Nautiloft.UpdateCatalog - No internet available"),
            TLogLevel::llInfo);
        return;
    }
    HideWarning();
    fNautiloft->OnBeforeUpdate = TPageHandler{this, &TFrameSettings_Nautiloft::DoBeforeUpdate};
    fNautiloft->OnAfterUpdate = TPageHandler{this, &TFrameSettings_Nautiloft::DoAfterUpdate};
    fNautiloft->OnBeforeNewCatalog = TPageHandler{this, &TFrameSettings_Nautiloft::DoBeforeNewCatalog};
    fNautiloft->OnAfterNewCatalog = TPageHandler{this, &TFrameSettings_Nautiloft::DoAfterNewCatalog};
    // The page steps down as a viewer for the duration of the call and registers again right after
    // it. Without a view of its own it must do neither, or the calls would no longer be paired.
    const bool held = fHoldsView && !fViewReleased;
    if (held)
        fNautiloft->Catalog()->EndView();
    fNautiloft->UpdateCatalog(0);
    if (held)
        fNautiloft->Catalog()->BeginView();
}

void TFrameSettings_Nautiloft::DoBeforeUpdate() {
    // This text differs from the one GotoNoContent looks for, so no fetch button is offered during
    // the update.
    GotoNoContent(InlineText(QStringLiteral("De catalogus wordt opgehaald")));
}

void TFrameSettings_Nautiloft::DoBeforeNewCatalog() {
    // The ID has to be read while the rows still exist; FillCatalog uses it to select the same
    // product in the new catalogue.
    if (TCatalogItem* item = CatalogItemOf(SelectedItem()))
        fBackupCatalogItemID = item->ID();
    // The rows point at products that the swap frees: they go first.
    ClearList();
    if (fHoldsView && !fViewReleased && fNautiloft->Catalog()) {
        // The view belongs to the catalogue about to be replaced. fViewReleased tells
        // DoAfterNewCatalog to take one on its successor, and Detach not to end it twice.
        fNautiloft->Catalog()->EndView();
        fViewReleased = true;
    }
    if (OnBeforeNewCatalog)
        OnBeforeNewCatalog(this);
}

void TFrameSettings_Nautiloft::DoAfterNewCatalog() {
    if (fViewReleased && fNautiloft->Catalog()) {
        fNautiloft->Catalog()->BeginView();
        fViewReleased = false;
    }
    if (OnAfterNewCatalog)
        OnAfterNewCatalog(this);
    // Comes after the page's own event, so the panel is rebuilt from the filters as that handler
    // leaves them.
    fFrameNautiloftFilter->SetFilters(fFilters);
}

void TFrameSettings_Nautiloft::DoAfterUpdate() {
    // Holds for this one Display call. After a swap the refill leaves the map alone; if the
    // catalogue was not replaced, the shapes are renewed as usual.
    fKeepMapItems = fNautiloft->CatalogReplaced();
    Display();
    fKeepMapItems = false;
    // The two update events are set afresh by each AvailabilityAnswered. The new-catalogue
    // handlers stay on the facade, and ReleaseFacadeHandlers deals with them when the page
    // detaches.
    fNautiloft->OnBeforeUpdate = {};
    fNautiloft->OnAfterUpdate = {};
}
