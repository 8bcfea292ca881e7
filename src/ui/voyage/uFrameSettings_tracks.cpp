#include "uFrameSettings_tracks.h"

#include "uDM_Language.h"
#include "uDlgTrash.h"
#include "uFMX.GraphicsUtils.h"
#include "uFormat.h"
#include "uGuardedCall.h"
#include "uLogging.h"
#include "uPalette.h"
#include "uRoutes.h"
#include "uSettingsFactory.h"
#include "uSettingsObject.h"
#include "uTrackHelpers.h"
#include "uTracks.h"
#include "uTrash.h"

#include <QAction>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolButton>

namespace {

const QString cStyleSelected = QStringLiteral("pro_listboxitem_track_selected");
const QString cStyleUnselected = QStringLiteral("pro_listboxitem_track_unselected");

// A track row: the title with its detail line under it, the selected row on a light band.
// The check box of the check mode is the style's own.
class TTrackRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& aOption, const QModelIndex& aIndex) const override {
        return {QStyledItemDelegate::sizeHint(aOption, aIndex).width(),
                TFrameSettings_Customlist::cRowHeight};
    }

    void paint(QPainter* aPainter, const QStyleOptionViewItem& aOption,
               const QModelIndex& aIndex) const override {
        QStyleOptionViewItem option(aOption);
        initStyleOption(&option, aIndex);
        const bool selected = aIndex.data(TFrameSettings_Tracks::cRoleStyle).toString() == cStyleSelected;
        aPainter->save();
        aPainter->fillRect(option.rect, selected ? TPalette::TrackSelectedFill : QColor(Qt::white));
        const QString title = option.text;
        option.text.clear();
        option.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
        option.backgroundBrush = Qt::NoBrush;
        const QWidget* widget = option.widget;
        QStyle* style = widget ? widget->style() : nullptr;
        QRect text = option.rect.adjusted(12, 6, -8, -6);
        if (style) {
            style->drawControl(QStyle::CE_ItemViewItem, &option, aPainter, widget);
            const QRect styled = style->subElementRect(QStyle::SE_ItemViewItemText, &option, widget);
            text.setLeft(std::max(text.left(), styled.left() + 4));
        }
        // The buttons of the selected row sit at its right.
        if (selected)
            text.setRight(text.right() - 80);
        const int half = text.height() / 2;
        QFont font = option.font;
        font.setBold(true);
        aPainter->setFont(font);
        aPainter->setPen(TPalette::TitleText);
        aPainter->drawText(QRect(text.left(), text.top(), text.width(), half),
                           Qt::AlignLeft | Qt::AlignVCenter,
                           aPainter->fontMetrics().elidedText(title, Qt::ElideRight, text.width()));
        font.setBold(false);
        font = ScaledFont(font, 0.9);
        aPainter->setFont(font);
        aPainter->setPen(TPalette::TrackDetailText);
        aPainter->drawText(
            QRect(text.left(), text.top() + half, text.width(), text.height() - half),
            Qt::AlignLeft | Qt::AlignVCenter,
            aPainter->fontMetrics().elidedText(aIndex.data(TFrameSettings_Tracks::cRoleDetail).toString(),
                                               Qt::ElideRight, text.width()));
        aPainter->setPen(TPalette::Divider);
        aPainter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
        aPainter->restore();
    }
};

QAction* SortAction(QMenu* aMenu, int aOrder) {
    QAction* action = aMenu->addAction(QString());
    action->setData(aOrder);
    action->setCheckable(true);
    return action;
}

} // namespace

TFrameSettings_Tracks::TFrameSettings_Tracks(QWidget* aOwner) : TFrameSettings_Customlist(aOwner) {
    setObjectName(QStringLiteral("FrameSettings_Tracks"));
    SetSettingsType(TSettingsType::stTracks);
    SetSortEnabled(true);
    SetEditEnabled(true);
    SetMoreEnabled(true);
    lbSettings->setItemDelegate(new TTrackRowDelegate(lbSettings));

    PopupItem = new QMenu(this);
    PopupItem->setToolTipsVisible(true);
    btnCreateRouteFromTrack = PopupItem->addAction(QString());
    btnDeleteTrack = PopupItem->addAction(QString());
    connect(btnCreateRouteFromTrack, &QAction::triggered, this, [this] { btnCreateRouteFromTrackClick(); });
    connect(btnDeleteTrack, &QAction::triggered, this, [this] { btnDeleteTrackClick(); });

    btnShowTrash = new QPushButton(coList);
    btnShowTrash->setObjectName(QStringLiteral("btnShowTrash"));
    btnShowTrash->setProperty("styleLookup", QStringLiteral("pro_btnPopupAction"));
    coList->layout()->addWidget(btnShowTrash);
    btnShowTrash2 = new QPushButton(tiNoContent);
    btnShowTrash2->setObjectName(QStringLiteral("btnShowTrash2"));
    tiNoContent->layout()->addWidget(btnShowTrash2);
    tiNoContent->layout()->setAlignment(btnShowTrash2, Qt::AlignHCenter | Qt::AlignTop);
    connect(btnShowTrash, &QPushButton::clicked, this, [this] { btnShowTrashClick(); });
    connect(btnShowTrash2, &QPushButton::clicked, this, [this] { btnShowTrashClick(); });

    itemSort_OldestFirst = SortAction(popupSort, static_cast<int>(TSortOrder::soOldestFirst));
    itemSort_NewestFirst = SortAction(popupSort, static_cast<int>(TSortOrder::soNewestFirst));
    itemSort_LongestFirst = SortAction(popupSort, static_cast<int>(TSortOrder::soLongestFirst));
    itemSort_ShortestFirst = SortAction(popupSort, static_cast<int>(TSortOrder::soShortestFirst));
    for (QAction* action :
         {itemSort_OldestFirst, itemSort_NewestFirst, itemSort_LongestFirst, itemSort_ShortestFirst})
        connect(action, &QAction::triggered, this, [this, action] { DoSortList(action); });
    // After the base has checked its own two items.
    connect(popupSort, &QMenu::aboutToShow, this, [this] { popupSortPopup(); });
    connect(lbSettings, &QListWidget::itemClicked, this, [this](QListWidgetItem* aItem) {
        RunLogged("TFrameSettings_Tracks.DoPreviewTrack", [&] { DoPreviewTrack(aItem); });
    });
    PopupList->installEventFilter(this);
    TranslateDesignTexts();
}

TFrameSettings_Tracks::~TFrameSettings_Tracks() {
    BeginDestroy();
    RunLogged("TFrameSettings_Tracks.Destroy", [this] { ClearPreview(); });
    ItemPopup_Hide();
    fPlayButton = nullptr;
    fMoreButton = nullptr;
}

void TFrameSettings_Tracks::TranslateDesignTexts() {
    TFrameSettings_Customlist::TranslateDesignTexts();
    lblNoContent->setText(InlineText(QStringLiteral("Geen eerdere reizen gevonden")));
    lblPopupTitle->setText(
        InlineText(QStringLiteral("Pas deze acties toe op alle tracks die je hebt geselecteerd")));
    btnSelectionDelete->setText(InlineText(QStringLiteral("Verwijder de tracks")));
    if (!btnCreateRouteFromTrack)
        return; // the base's constructor: the page's own controls come later
    btnCreateRouteFromTrack->setText(InlineText(QStringLiteral("Maak route van opgenomen track")));
    btnDeleteTrack->setText(InlineText(QStringLiteral("Verwijder deze track")));
    btnShowTrash->setText(InlineText(QStringLiteral("Toon verwijderde tracks")));
    btnShowTrash2->setText(InlineText(QStringLiteral("Toon verwijderde tracks")));
    itemSort_OldestFirst->setText(InlineText(QStringLiteral("Oudste eerst")));
    itemSort_NewestFirst->setText(InlineText(QStringLiteral("Nieuwste eerst")));
    itemSort_LongestFirst->setText(InlineText(QStringLiteral("Langste eerst")));
    itemSort_ShortestFirst->setText(InlineText(QStringLiteral("Kortste eerst")));
}

TFrameSettings_Tracks* TFrameSettings_Tracks::Edit(QWidget* aOwner, TTracks* aTracks) {
    auto* page = new TFrameSettings_Tracks(aOwner);
    if (aOwner && aOwner->layout())
        aOwner->layout()->addWidget(page);
    page->SetTracks(aTracks);
    page->show();
    return page;
}

void TFrameSettings_Tracks::Register() {
    RegisterSettingsPage(
        TSettingsType::stTracks,
        [](QObject* aOwner, TObject* aObject) -> TSettingsPage* {
            return Edit(qobject_cast<QWidget*>(aOwner), dynamic_cast<TTracks*>(aObject));
        },
        [](TObject* aObject) { return dynamic_cast<TTracks*>(aObject) != nullptr; });
}

void TFrameSettings_Tracks::SetTracks(TTracks* aValue) {
    fTracks = aValue;
    Display();
}

TTrack* TFrameSettings_Tracks::TrackOf(const QListWidgetItem* aItem) {
    return dynamic_cast<TTrack*>(TagObjectOf(aItem));
}

bool TFrameSettings_Tracks::Listed(const TTrack& aTrack) {
    return !aTrack.TrackingStates().Contains(TTrackingState::tsTracking);
}

int TFrameSettings_Tracks::ListedCount(const TTracks* aTracks) {
    if (!aTracks)
        return 0;
    int count = 0;
    for (const auto& track : aTracks->Tracks())
        if (track && Listed(*track))
            ++count;
    return count;
}

bool TFrameSettings_Tracks::IsActive(const TTrack* aTrack) const {
    if (!aTrack)
        return false;
    if (aTrack->TrackingStates().Contains(TTrackingState::tsTracking))
        return true;
    if (fTracks && fTracks->IsTrackActive(aTrack))
        return true;
    const TTrack* open = OnGetActiveTrack ? OnGetActiveTrack() : nullptr;
    return open && open->GUID() == aTrack->GUID();
}

void TFrameSettings_Tracks::Display() {
    ClearPreview();
    ItemPopup_Hide();
    const TSortOrder order = fTracks ? fTracks->SortOrder() : TSortOrder::soNone;
    const TTrack* active = OnGetActiveTrack ? OnGetActiveTrack() : nullptr;
    DisplayList(
        order,
        [this] {
            if (!fTracks)
                return;
            for (const auto& track : fTracks->Tracks()) {
                if (!Listed(*track))
                    continue;
                QListWidgetItem* item = AddItem(track->Title(), track.get());
                item->setData(cRoleDetail, TTrackHelper::DetailText(track.get()));
            }
        },
        active);
}

int TFrameSettings_Tracks::SortCompare(const QListWidgetItem* aItem1, const QListWidgetItem* aItem2) const {
    TTrack* a = TrackOf(aItem1);
    TTrack* b = TrackOf(aItem2);
    if (SortOrder() == TSortOrder::soNone || !a || !b)
        return 0;
    auto compare = [](double x, double y) { return x < y ? -1 : (x > y ? 1 : 0); };
    int result = 0;
    switch (SortOrder()) {
    case TSortOrder::soAZ:
        result = QString::localeAwareCompare(a->Title(), b->Title());
        break;
    case TSortOrder::soZA:
        result = -QString::localeAwareCompare(a->Title(), b->Title());
        break;
    case TSortOrder::soOldestFirst:
        result = compare(a->DateCreated(), b->DateCreated());
        break;
    case TSortOrder::soNewestFirst:
        result = -compare(a->DateCreated(), b->DateCreated());
        break;
    case TSortOrder::soLongestFirst:
        result = -compare(a->GetRouteDistance(), b->GetRouteDistance());
        break;
    case TSortOrder::soShortestFirst:
        result = compare(a->GetRouteDistance(), b->GetRouteDistance());
        break;
    case TSortOrder::soNone:
        break;
    }
    // Equal entries go by title, then by file name, both ascending whatever the order.
    if (result == 0)
        result = QString::localeAwareCompare(a->Title(), b->Title());
    if (result == 0)
        result = QString::localeAwareCompare(a->Filename(), b->Filename());
    return result;
}

void TFrameSettings_Tracks::DoAfterSort() {
    if (fTracks)
        fTracks->SetSortOrder(SortOrder());
}

void TFrameSettings_Tracks::popupSortPopup() {
    const TSortOrder order = SortOrder();
    itemSort_AZ->setChecked(order == TSortOrder::soAZ);
    itemSort_ZA->setChecked(order == TSortOrder::soZA);
    itemSort_OldestFirst->setChecked(order == TSortOrder::soOldestFirst);
    itemSort_NewestFirst->setChecked(order == TSortOrder::soNewestFirst);
    itemSort_LongestFirst->setChecked(order == TSortOrder::soLongestFirst);
    itemSort_ShortestFirst->setChecked(order == TSortOrder::soShortestFirst);
}

bool TFrameSettings_Tracks::CanDeleteItem(QListWidgetItem* aItem) {
    const TTrack* track = TrackOf(aItem);
    return track && !IsActive(track);
}

int TFrameSettings_Tracks::DeleteTagObject(TObject* aObject) {
    const int result = TFrameSettings_Customlist::DeleteTagObject(aObject);
    auto* track = dynamic_cast<TTrack*>(aObject);
    if (!track || !fTracks)
        return result;
    const QString title = track->Title();
    const QString file = track->Filename();
    if (IsActive(track)) {
        Log(Format(QStringLiteral("Unable to delete Track %s (%s)"), {title, file}), TLogLevel::llInfo);
        return -1;
    }
    RemoveTrackFromMap();
    const QString full = track->GetFullFilename();
    track->SaveToTrash();
    // A file that is still there under its own name did not go to the trash: the track stays.
    const int index = QFileInfo::exists(full) ? -1 : fTracks->Tracks().Remove(track);
    if (index == -1)
        Log(Format(QStringLiteral("Unable to delete Track %s (%s)"), {title, file}), TLogLevel::llInfo);
    return index;
}

void TFrameSettings_Tracks::DeleteCheckedItems() {
    TFrameSettings_Customlist::DeleteCheckedItems();
    if (!fTracks)
        return;
    // Exactly the tracks of the checked entries, and none that is open on the chart. The
    // track being recorded is never listed, so it never goes here.
    std::vector<TTrack*> checked;
    for (int i = 0; i < lbSettings->count(); ++i) {
        QListWidgetItem* item = lbSettings->item(i);
        if (!item->data(Qt::CheckStateRole).isValid() || item->checkState() != Qt::Checked)
            continue;
        if (TTrack* track = TrackOf(item); track && !IsActive(track))
            checked.push_back(track);
    }
    for (TTrack* track : checked)
        if (fTracks->Tracks().IndexOf(track) >= 0) {
            if (QListWidgetItem* item = ItemByTagobject(track))
                DeleteItem(item);
            else
                DeleteTagObject(track);
        }
}

void TFrameSettings_Tracks::StyleItem(QListWidgetItem* aItem, bool aSelected) {
    if (!aItem)
        return;
    aItem->setData(cRoleStyle, aSelected ? cStyleSelected : cStyleUnselected);
}

void TFrameSettings_Tracks::SelectItemStyle(QListWidgetItem* aItem) {
    TFrameSettings_Customlist::SelectItemStyle(aItem);
    StyleItem(aItem, true);
    TTrack* track = TrackOf(aItem);
    if (!track)
        return;
    // The row's buttons: play (a recorded track only) and more.
    auto* row = new QWidget;
    row->setAttribute(Qt::WA_TranslucentBackground);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 8, 0);
    h->addStretch(1);
    auto* play = new QToolButton(row);
    play->setObjectName(QStringLiteral("btnPlay"));
    play->setText(QStringLiteral("\u25B6"));
    play->setAutoRaise(true);
    play->setCursor(Qt::PointingHandCursor);
    play->setToolTip(InlineText(QStringLiteral("Afspelen")));
    const TTrack* open = OnGetActiveTrack ? OnGetActiveTrack() : nullptr;
    play->setVisible(track->GetRecorded());
    play->setEnabled(!(open && open->GUID() == track->GUID()));
    auto* more = new QToolButton(row);
    more->setObjectName(QStringLiteral("btnItemMore"));
    more->setText(QStringLiteral("\u22EF"));
    more->setAutoRaise(true);
    more->setCursor(Qt::PointingHandCursor);
    h->addWidget(play);
    h->addWidget(more);
    connect(play, &QToolButton::clicked, this, [this, track] {
        RunLogged("TFrameSettings_Tracks.DoItemBtnPlayClick", [&] { DoItemBtnPlayClick(track); });
    });
    connect(more, &QToolButton::clicked, this, [this] { DoItemBtnMoreClick(); });
    lbSettings->setItemWidget(aItem, row);
    fPlayButton = play;
    fMoreButton = more;
}

void TFrameSettings_Tracks::UnSelectItemStyle(QListWidgetItem* aItem) {
    TFrameSettings_Customlist::UnSelectItemStyle(aItem);
    StyleItem(aItem, false);
    if (QWidget* row = aItem ? lbSettings->itemWidget(aItem) : nullptr) {
        row->hide(); // the list frees it later
        lbSettings->removeItemWidget(aItem);
        fPlayButton = nullptr;
        fMoreButton = nullptr;
    }
}

void TFrameSettings_Tracks::UpdateTotals() {
    TFrameSettings_Customlist::UpdateTotals();
    if (OnUpdateTotals)
        OnUpdateTotals(this, fTracks);
}

void TFrameSettings_Tracks::PopupListPopup() {
    int checked = 0;
    bool activeChecked = false;
    for (int i = 0; i < lbSettings->count(); ++i) {
        QListWidgetItem* item = lbSettings->item(i);
        if (!item->data(Qt::CheckStateRole).isValid() || item->checkState() != Qt::Checked)
            continue;
        ++checked;
        activeChecked = activeChecked || IsActive(TrackOf(item));
    }
    if (checked == 0)
        lblPopupTitle->setText(
            InlineText(QStringLiteral("Selecteer items in de lijst voor deze verwerkingen")));
    else if (checked == 1)
        lblPopupTitle->setText(InlineText(QStringLiteral("Pas deze acties toe op de geselecteerde track")));
    else
        lblPopupTitle->setText(
            Format(InlineText(QStringLiteral("Pas deze acties toe op de %d tracks die je hebt geselecteerd")),
                   {checked}));
    const bool enabled = checked > 0 && !activeChecked;
    btnSelectionDelete->setEnabled(enabled);
    btnSelectionDelete->setToolTip(
        enabled || checked == 0
            ? QString()
            : InlineText(QStringLiteral("Ontvink de actieve track om de selectie te kunnen verwijderen")));
    if (checked == 0)
        btnSelectionDelete->setText(InlineText(QStringLiteral("Verwijder de tracks")));
    else if (checked == 1)
        btnSelectionDelete->setText(InlineText(QStringLiteral("Verwijder de track")));
    else
        btnSelectionDelete->setText(Format(InlineText(QStringLiteral("Verwijder de %d tracks")), {checked}));
    PopupList->adjustSize();
}

bool TFrameSettings_Tracks::eventFilter(QObject* aWatched, QEvent* aEvent) {
    if (aWatched == PopupList && aEvent->type() == QEvent::Show)
        RunLogged("TFrameSettings_Tracks.PopupListPopup", [this] { PopupListPopup(); });
    return TFrameSettings_Customlist::eventFilter(aWatched, aEvent);
}

void TFrameSettings_Tracks::DoPreviewTrack(QListWidgetItem* aItem) {
    if (!aItem || aItem == fPrevPreviewedItem || CheckMode())
        return;
    TTrack* previous = fPreviewedTrack;
    TTrack* track = TrackOf(aItem);
    fPrevPreviewedItem = aItem;
    fPreviewedTrack = track;
    if (OnPreviewTrack)
        OnPreviewTrack(this, previous, track);
}

void TFrameSettings_Tracks::ClearPreview() {
    if (!fPrevPreviewedItem)
        return;
    TTrack* previous = fPreviewedTrack;
    fPrevPreviewedItem = nullptr;
    fPreviewedTrack = nullptr;
    if (OnPreviewTrack)
        OnPreviewTrack(this, previous, nullptr);
}

void TFrameSettings_Tracks::DoItemBtnMoreClick() {
    ItemPopup_Show();
}

void TFrameSettings_Tracks::DoItemBtnPlayClick(TTrack* aTrack) {
    ClearPreview();
    if (aTrack && OnPlaybackTrack)
        OnPlaybackTrack(this, aTrack);
}

void TFrameSettings_Tracks::ItemPopup_Show() {
    QListWidgetItem* item = SelectedItem();
    TTrack* track = TrackOf(item);
    if (!track)
        return;
    bool canRoute = false;
    if (TRoutes* routes = Settings ? Settings->Routes() : nullptr) {
        TTrackRouteSource source(*track);
        RunLogged("TFrameSettings_Tracks.ItemPopup_Show",
                  [&] { canRoute = routes->CanAddFromTrack(&source); });
    }
    btnCreateRouteFromTrack->setEnabled(canRoute);
    const bool active = IsActive(track);
    btnDeleteTrack->setEnabled(!active);
    btnDeleteTrack->setToolTip(
        active ? InlineText(QStringLiteral("Sluit eerst het tabblad om deze track te verwijderen"))
               : QString());
    const QRect rect = lbSettings->visualItemRect(item);
    PopupItem->popup(lbSettings->viewport()->mapToGlobal(rect.topRight()));
}

void TFrameSettings_Tracks::ItemPopup_Hide() {
    if (PopupItem)
        PopupItem->hide();
}

void TFrameSettings_Tracks::btnCreateRouteFromTrackClick() {
    ItemPopup_Hide();
    if (TTrack* track = TrackOf(SelectedItem()); track && OnCreateRouteFromTrack)
        OnCreateRouteFromTrack(this, track);
}

void TFrameSettings_Tracks::btnDeleteTrackClick() {
    // After the click: the deletion frees the row the pop-up belongs to.
    QTimer::singleShot(0, this, [this] {
        RunLogged("TFrameSettings_Tracks.btnDeleteTrackClick", [this] {
            ItemPopup_Hide();
            QListWidgetItem* item = SelectedItem();
            if (!item || !CanDeleteItem(item))
                return;
            DeleteItem(item);
            Display();
            UpdateTotals();
        });
    });
}

void TFrameSettings_Tracks::btnShowTrashClick() {
    ListPopup_Hide();
    const QPointer<TFrameSettings_Tracks> page(this);
    TDlgTrash::ShowTrash(
        TTrashType::ttTrack,
        [page](TObject* Sender, TTrashedItem* aItem) {
            if (page)
                page->DoAfterItemRestore(Sender, aItem);
        },
        nullptr, nullptr, window());
}

void TFrameSettings_Tracks::DoAfterItemRestore(TObject*, TTrashedItem* aItem) {
    if (!dynamic_cast<TTrashedTrack*>(aItem) || !fTracks)
        return;
    fTracks->AddRestoredTrack(aItem->Filename());
    Display();
    UpdateTotals();
}
