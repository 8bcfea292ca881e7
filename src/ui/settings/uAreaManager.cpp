/*
 * Shows the offline map areas of a catalogue as a two-level list, countries first and then the
 * areas of one country, and lets the user fetch, update, resume, cancel or delete an area.
 * DisplayCatalog builds the rows for one node, and SetListItemStyle derives each area row from
 * that area's state flags, so state changes go to the catalogue node first and the row is restyled
 * afterwards. A download begins with a question to the download service; its answer arrives in a
 * callback, and progress, error, ready and terminated callbacks then find their row again by area
 * pointer. Rows and buttons hold bare pointers to nodes the catalogue owns, so
 * DoBeforeCatalogReplace must run before those nodes go. fDestroying, fCatalogTree and
 * fAskingAreas keep late answers and repeated clicks from acting on a panel, node or download that
 * no longer fits.
 */
#include "uAreaManager.h"

#include "uAreaCatalog.h"
#include "uAreaDownloadManager.h"
#include "uAreaFilenames.h"
#include "uAreaItemRow.h"
#include "uAreaTileDbReaderCache.h"
#include "uCheckInternet.h"
#include "uDM_Language.h"
#include "uFMX.ShellUtils.h"
#include "uFormat.h"
#include "uGuardedCall.h"
#include "uLocalAreaCatalogItem.h"
#include "uLogging.h"
#include "uMapSettings.h"
#include "uPalette.h"

#include <QEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>

namespace {

QString BoolText(bool aValue) {
    return aValue ? QStringLiteral("True") : QStringLiteral("False");
}

// These two names must match the ones TAreaItemRow knows, since its buttons are looked up by name.
const QString cButton = QStringLiteral("button");
const QString cButtonDelete = QStringLiteral("buttondelete");
// Besides giving the look, this style is how CountryItemOf recognises that a row stands for a
// country.
const QString cCountryStyle = QStringLiteral("pro_areaitem_country");
// DoDownloadProgress compares a row's style with this one to see whether the row still has to be
// switched to its downloading look.
const QString cDownloadingStyle = QStringLiteral("pro_areaitem_downloading");

// Removes one file of an area; a missing file (or no name) counts as removed.
bool DeleteOneFile(const QString& aName, const QString& aDescription) {
    if (aName.isEmpty() || !QFile::exists(aName))
        return true;
    QFile file(aName);
    if (file.remove()) {
        Log(Format(QStringLiteral("Deleted %s: %s"), {aDescription, aName}), TLogLevel::llInfo);
        return true;
    }
    // The QFile that failed to remove the file is the one asked for errorString(), because the
    // reason is kept in that object.
    LogError(
        Format(QStringLiteral("Could not delete %s %s (%s)"), {aDescription, aName, file.errorString()}));
    return false;
}

// Counts how often 1024 fits, which is also the index into the unit tables. The comparison is
// strict, so 1024 stays at 0 and 1025 gives 1; zero and negative amounts give 0. The cap of 8
// keeps the result inside the nine-entry tables.
int ExponentOf(std::int64_t aBytes) {
    int e = 0;
    double limit = 1024.0;
    while (e < 8 && double(aBytes) > limit) {
        ++e;
        limit *= 1024.0;
    }
    return e;
}

// Rounds to nearest with halves away from zero, so 1.5 becomes "2" and 0.4 becomes "0".
QString WholeNumber(double aValue) {
    return QString::number(std::llround(aValue));
}

// The catalogue's replace handler of one panel; a panel removes only its own, so a panel that
// goes after its successor took the catalogue leaves the successor's handler in place.
struct TReplaceHandler {
    TFrameAreaManager* Panel;
    void operator()(TLocalAreaCatalog* aSender) const { Panel->DoBeforeCatalogReplace(aSender); }
};

void RemoveReplaceHandler(TLocalAreaCatalog* aCatalog, const TFrameAreaManager* aPanel) {
    if (!aCatalog)
        return;
    // target() gives null when the function is empty or holds another kind of callable, so a
    // handler set by other code is left alone. This works only while SetMapSettings stores a
    // TReplaceHandler itself and not a lambda around it.
    const auto* handler = aCatalog->OnBeforeReplace.target<TReplaceHandler>();
    if (handler && handler->Panel == aPanel)
        aCatalog->OnBeforeReplace = nullptr;
}

} // namespace

TFrameAreaManager::TFrameAreaManager(QWidget* aOwner) : QFrame(aOwner) {
    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(0, 0, 0, 0);
    main->setSpacing(0);

    rectHdr1 = new QFrame(this);
    rectHdr1->setStyleSheet(QStringLiteral("background: %1;").arg(CssColor(TPalette::HeaderFill)));
    auto* hdr1 = new QVBoxLayout(rectHdr1);
    lblHdr1 = new QLabel(rectHdr1);
    lblHdr1->setWordWrap(true);
    lblHdr1->setStyleSheet(QStringLiteral("color: %1;").arg(CssColor(TPalette::TitleText)));
    hdr1->addWidget(lblHdr1);
    main->addWidget(rectHdr1);

    layoutCatalogHdr = new QWidget(this);
    layoutCatalogHdr->setFixedHeight(36);
    auto* hdr = new QHBoxLayout(layoutCatalogHdr);
    hdr->setContentsMargins(4, 2, 4, 2);
    btnBack = new QPushButton(QStringLiteral("\u2039"), layoutCatalogHdr);
    btnBack->setObjectName(QStringLiteral("btnBack"));
    btnBack->setProperty("styleLookup", QStringLiteral("replytoolbutton"));
    btnBack->setFixedWidth(32);
    hdr->addWidget(btnBack);
    lblRootTitle = new QLabel(layoutCatalogHdr);
    // The title includes text from the catalogue; plain format keeps QLabel from reading such text
    // as markup.
    lblRootTitle->setTextFormat(Qt::PlainText);
    lblRootTitle->setStyleSheet(
        QStringLiteral("color: %1; font-weight: bold;").arg(CssColor(TPalette::HeadingText)));
    // QLabel has no clicked signal, so eventFilter turns a mouse release on the title into a
    // click.
    lblRootTitle->installEventFilter(this);
    hdr->addWidget(lblRootTitle, 1);
    main->addWidget(layoutCatalogHdr);

    rectLocalCatalog = new QFrame(this);
    auto* rect = new QVBoxLayout(rectLocalCatalog);
    rect->setContentsMargins(0, 0, 0, 0);
    tcLocalCatalog = new QStackedWidget(rectLocalCatalog);
    tcLocalCatalog->installEventFilter(this);
    tiLocalCatalog = new QWidget(tcLocalCatalog);
    auto* list = new QVBoxLayout(tiLocalCatalog);
    list->setContentsMargins(0, 0, 0, 0);
    lbLocalCatalog = new QListWidget(tiLocalCatalog);
    lbLocalCatalog->setFrameShape(QFrame::NoFrame);
    lbLocalCatalog->setStyleSheet(QStringLiteral("QListWidget { background: transparent; }"));
    lbLocalCatalog->setSelectionMode(QAbstractItemView::NoSelection);
    lbLocalCatalog->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    list->addWidget(lbLocalCatalog);
    tcLocalCatalog->addWidget(tiLocalCatalog);

    tiLocalCatalog_NoContent = new QWidget(tcLocalCatalog);
    auto* empty = new QVBoxLayout(tiLocalCatalog_NoContent);
    lblLocalCatalog_NoContent = new QLabel(tiLocalCatalog_NoContent);
    lblLocalCatalog_NoContent->setAlignment(Qt::AlignCenter);
    lblLocalCatalog_NoContent->setStyleSheet(QStringLiteral("color: %1;").arg(CssColor(TPalette::TitleText)));
    empty->addWidget(lblLocalCatalog_NoContent);
    layoutGetCatalog = new QWidget(tiLocalCatalog_NoContent);
    auto* get = new QVBoxLayout(layoutGetCatalog);
    btnGetCatalog = new QPushButton(layoutGetCatalog);
    btnGetCatalog->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none;"
                                                " border-radius: 12px; padding: 6px 14px; }"
                                                "QPushButton:disabled { background: %2; }")
                                     .arg(CssColor(TPalette::Accent), CssColor(TPalette::AccentDisabled)));
    get->addWidget(btnGetCatalog, 0, Qt::AlignHCenter);
    lblUpdate = new QLabel(layoutGetCatalog);
    lblUpdate->setAlignment(Qt::AlignCenter);
    lblUpdate->setStyleSheet(QStringLiteral("color: %1;").arg(CssColor(TPalette::DeleteFill)));
    get->addWidget(lblUpdate);
    empty->addWidget(layoutGetCatalog);
    empty->addStretch(1);
    tcLocalCatalog->addWidget(tiLocalCatalog_NoContent);
    rect->addWidget(tcLocalCatalog);
    main->addWidget(rectLocalCatalog, 1);

    connect(lbLocalCatalog, &QListWidget::itemClicked, this, [this](QListWidgetItem* aItem) {
        RunLogged("TFrameAreaManager.lbLocalCatalogItemClick", [&] { lbLocalCatalogItemClick(aItem); });
    });
    connect(btnBack, &QPushButton::clicked, this, [this] { btnBackClick(); });
    connect(btnGetCatalog, &QPushButton::clicked, this, [this] { btnGetCatalogClick(); });

    TranslateDesignTexts();
    SetAllowShowInExplorer(false);
    UpdateRootTitle();
    // The empty page stands until the first DisplayCatalog call finds rows to show.
    tcLocalCatalog->setCurrentWidget(tiLocalCatalog_NoContent);
    // Comes last, when the widgets that the download callbacks touch have been created.
    AttachToDownloads();
}

// fDestroying is raised first, so that a callback arriving during the teardown returns before it
// touches rows or nodes. Then the catalogue and the download manager let go of this panel, since
// the handlers given to them hold a bare pointer to it.
TFrameAreaManager::~TFrameAreaManager() {
    fDestroying = true;
    RemoveReplaceHandler(Catalog(), this);
    TAreaDownloadManager::Detach(this);
}

// Lets a panel that is created while downloads are running follow them. With no download running
// there is nothing to join; StartDownload hands over the same four callbacks for each download it
// begins.
void TFrameAreaManager::AttachToDownloads() {
    if (!TAreaDownloadManager::IsDownloading())
        return;
    TAreaDownloadManager::Attach(
        this,
        [this](TObject* S, TLocalAreaCatalogItem* A, std::int64_t M, std::int64_t V) {
            DoDownloadProgress(S, A, M, V);
        },
        [this](TObject* S, TLocalAreaCatalogItem* A, std::int32_t St, const QString& Msg) {
            DoDownloadError(S, A, St, Msg);
        },
        [this](TObject* S, TLocalAreaCatalogItem* A) { DoTerminated(S, A); },
        [this](TObject* S, TLocalAreaCatalogItem* A) { DoDownloadReady(S, A); });
}

void TFrameAreaManager::TranslateDesignTexts() {
    lblRootTitle->setToolTip(fAllowShowInExplorer ? InlineText(u"Klik om de map met bestanden te zien")
                                                  : QString());
    lblLocalCatalog_NoContent->setText(InlineText(u"Geen gebieden gevonden"));
    btnGetCatalog->setText(InlineText(u"Haal de catalogus op"));
    lblUpdate->setText(InlineText(u"Geen internet beschikbaar"));
    lblHdr1->setText(
        InlineText(u"Wanneer je geen Internet aan boord gebruikt, haal dan alvast de vaargebieden op die je "
                   u"gaat gebruiken. Bijvoorbeeld vanuit huis of in de haven."));
}

// Texts set in code don't follow a language switch by themselves, so the fixed texts and the title
// with its counts are set again here.
void TFrameAreaManager::changeEvent(QEvent* aEvent) {
    QFrame::changeEvent(aEvent);
    if (aEvent->type() == QEvent::LanguageChange && !fDestroying) {
        TranslateDesignTexts();
        UpdateRootTitle();
    }
}

bool TFrameAreaManager::eventFilter(QObject* aWatched, QEvent* aEvent) {
    if (aWatched == lblRootTitle && aEvent->type() == QEvent::MouseButtonRelease) {
        lblRootTitleClick();
        // Returning true ends the handling of the release, so the label itself doesn't get it.
        return true;
    }
    if (aWatched == tcLocalCatalog && aEvent->type() == QEvent::Resize)
        tcLocalCatalogResize();
    return QFrame::eventFilter(aWatched, aEvent);
}

// Null when there are no map settings or when their catalogue is of another class, so callers have
// to test the result.
TLocalAreaCatalog* TFrameAreaManager::Catalog() const {
    return fMapSettings ? dynamic_cast<TLocalAreaCatalog*>(fMapSettings->LocalAreaCatalog()) : nullptr;
}

void TFrameAreaManager::SetMapSettings(TMapSettings* aValue) {
    // Must come before fMapSettings changes: Catalog() looks through that field, and afterwards
    // the old catalogue could no longer be reached to take the handler off.
    RemoveReplaceHandler(Catalog(), this);
    fMapSettings = aValue;
    if (TLocalAreaCatalog* catalog = Catalog())
        catalog->OnBeforeReplace = TReplaceHandler{this};
}

void TFrameAreaManager::SetAllowShowInExplorer(bool aValue) {
    fAllowShowInExplorer = aValue;
    lblRootTitle->setCursor(aValue ? Qt::PointingHandCursor : Qt::ArrowCursor);
    lblRootTitle->setToolTip(aValue ? InlineText(u"Klik om de map met bestanden te zien") : QString());
}

// Returns to the top level of the catalogue. Without a catalogue the list stays as it is, whereas
// Refresh then falls back to the empty page.
void TFrameAreaManager::Display() {
    TLocalAreaCatalog* catalog = Catalog();
    if (!catalog)
        return;
    fDisplaying = true;
    DisplayCatalog(catalog->Root());
    fDisplaying = false;
}

void TFrameAreaManager::Refresh() {
    TLocalAreaCatalog* catalog = Catalog();
    fCurrRoot = catalog ? catalog->Root() : nullptr;
    DisplayCatalog(fCurrRoot);
    // Null tells the listener that no area is selected any more, since the rows have just been
    // rebuilt.
    DisplayCatalogItemDetails(nullptr);
}

void TFrameAreaManager::Clear() {
    DisplayCatalog(nullptr);
}

// Refused while a download runs or the list is being rebuilt, and also when the user is inside a
// country, because Refresh would throw them back to the top level. With no current root a refresh
// is allowed.
bool TFrameAreaManager::CanRefresh() const {
    if (TAreaDownloadManager::IsDownloading() || fListUpdating > 0)
        return false;
    return !fCurrRoot || fCurrRoot->IsRoot();
}

void TFrameAreaManager::DisplayCatalogItemDetails(TLocalAreaCatalogItem* aItem) {
    if (OnDisplayDetails)
        OnDisplayDetails(this, aItem);
}

// Puts the availability question to the download service. Callers can count on an answer even when
// asking throws: the catch branch supplies "not available".
void TFrameAreaManager::AskService(std::function<void(bool)> aOnAnswer) {
    try {
        // aOnAnswer is passed on without std::move because the catch branch still needs it.
        AskServiceAvailable(CheckInternet, TInternetService::isZevroDownloadAreaService, this, aOnAnswer);
    } catch (const std::exception& e) {
        LogError(Format(QStringLiteral("AreaManager: download service question failed: %s: %s"),
                        {ExceptionClassName(e), ExceptionMessage(e)}));
        // Answered as unreachable, later, as the checker would.
        QTimer::singleShot(0, this, [aOnAnswer] { aOnAnswer(false); });
    }
}

// The pointers are only compared, not followed. An area is listed from the click until its answer
// arrives or the catalogue is replaced.
bool TFrameAreaManager::Asking(const TLocalAreaCatalogItem* aArea) const {
    return std::find(fAskingAreas.begin(), fAskingAreas.end(), aArea) != fAskingAreas.end();
}

// Asks whether the service can be reached for the level now shown. With aSnapshot the answer also
// decides the download buttons of area rows; without it only the state of the "get catalogue"
// button and its notice changes, as on a level that holds nothing but countries.
void TFrameAreaManager::AskLevelService(bool aSnapshot, const QString& aReason) {
    // Only the last level's answer counts.
    AskService(fLevelQuestion.Newest([this, aSnapshot, aReason](bool aAvailable) {
        if (fDestroying)
            return;
        // The snapshot has to be stored before RestyleAreaRows runs, because SetListItemStyle
        // reads it to enable or disable the buttons.
        if (aSnapshot)
            TakeSnapshot(aAvailable, aReason);
        fUpdateServiceAvailable = aAvailable;
        LogDetailed(
            Format(QStringLiteral("TFrameAreaManager.DisplayCatalog - Area UpdateServiceAvailable = %s"),
                   {BoolText(fUpdateServiceAvailable)}));
        RestyleAreaRows();
        ShowFetchState();
    }));
}

// Three outcomes: while a question is out, the notice is hidden and the button is off; after "no",
// the notice shows and the button stays off; after "yes", the notice is hidden and the button is
// on. Call it after the flags have changed, since it derives everything from them.
void TFrameAreaManager::ShowFetchState() {
    const bool waiting = fLevelQuestion.Asking() || fCatalogRequestAsking;
    lblUpdate->setVisible(!waiting && !fUpdateServiceAvailable);
    btnGetCatalog->setEnabled(!waiting && fUpdateServiceAvailable);
}

void TFrameAreaManager::RestyleAreaRows() {
    for (int i = 0; i < lbLocalCatalog->count(); ++i) {
        QListWidgetItem* item = lbLocalCatalog->item(i);
        const TLocalAreaCatalogItem* node = NodeOf(item);
        // Country rows have their own layout, and a downloading row is skipped because
        // SetListItemStyle would put its progress bar back to zero.
        if (node && !node->HasChildren() && !node->IsDownloading())
            RestyleRow(item);
    }
}

void TFrameAreaManager::RestyleRow(QListWidgetItem* aItem) {
    TAreaItemRow* row = RowOf(aItem);
    // Read before restyling, which overwrites the detail with the text that belongs to the area's
    // state.
    const QString detail = row ? row->Detail() : QString();
    SetListItemStyle(aItem, true);
    // The notice is recognised by its shown text, so this wording has to stay the same as in
    // DoDownloadError. Any other detail is left as SetListItemStyle chose it.
    if (row && detail == InlineText(u"Onvoldoende schijfruimte beschikbaar."))
        row->SetDetail(detail);
}

// Rebuilds the list for the children of aRoot, making country rows for nodes with children and
// area rows for the others. Null gives the empty page. The question goes out before the rows are
// made, so that SetListItemStyle finds it pending and keeps their download buttons off until the
// answer restyles them.
void TFrameAreaManager::DisplayCatalog(TLocalAreaCatalogItem* aRoot) {
    if (fDestroying)
        return;
    // One childless node is enough to make this a level with download buttons, for which the
    // snapshot must be taken anew.
    bool holdsAreas = false;
    if (aRoot)
        for (const auto& child : aRoot->Children())
            holdsAreas |= !child->HasChildren();
    // The rows are shown at once; their download buttons wait for the answer.
    AskLevelService(holdsAreas, QStringLiteral("DisplayCatalog"));

    BeginListUpdate();
    // Painting is held back so that the half-filled list doesn't flicker; it is switched on again
    // after the rebuild.
    lbLocalCatalog->setUpdatesEnabled(false);
    RunLogged("TFrameAreaManager.DisplayCatalog", [&] {
        // Deletes the items and their row widgets, so item or row pointers obtained earlier must
        // not be used after this.
        lbLocalCatalog->clear();
        fCurrRoot = aRoot;
        UpdateRootTitle();
        if (aRoot)
            for (const auto& child : aRoot->Children()) {
                if (child->HasChildren()) {
                    AddCountryItem(child.get());
                    continue;
                }
                auto* item = new QListWidgetItem(lbLocalCatalog);
                // The item carries the node's address as a plain integer and doesn't own the node.
                // NodeOf turns it back, and zero reads as "no node".
                item->setData(Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(child.get())));
                item->setSizeHint(QSize(0, cItemHeight));
                // The item data must be in place before the styling call, and so must the widget:
                // SetListItemStyle returns without doing anything if either is lacking.
                lbLocalCatalog->setItemWidget(item, new TAreaItemRow);
                SetListItemStyle(item, false);
            }
        if (lbLocalCatalog->count() > 0) {
            tcLocalCatalog->setCurrentWidget(tiLocalCatalog);
            SetHeightForRows(lbLocalCatalog->count());
        } else {
            tcLocalCatalog->setCurrentWidget(tiLocalCatalog_NoContent);
            ShowFetchState();
            // The empty page has no rows to measure, so it gets the height of four.
            SetHeightForRows(4);
        }
    });
    lbLocalCatalog->setUpdatesEnabled(true);
    EndListUpdate();
}

void TFrameAreaManager::AddCountryItem(TLocalAreaCatalogItem* aCountry) {
    auto* item = new QListWidgetItem(lbLocalCatalog);
    item->setData(Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(aCountry)));
    item->setSizeHint(QSize(0, cItemHeight));
    auto* row = new TAreaItemRow;
    lbLocalCatalog->setItemWidget(item, row);
    row->SetStyleLookup(cCountryStyle);
    row->SetText(InlineText(TLocalAreaCatalogItem::Translate(aCountry->Title())));
    SetCountryDetail(row, aCountry);
    // The bar of a country shows when at least one of its areas is downloading. Progress values
    // are copied only in that case, so an idle country starts with a hidden, untouched bar.
    bool downloading = false;
    for (const auto& area : aCountry->Children())
        downloading |= area->IsDownloading();
    if (downloading)
        row->SetProgress(aCountry->ProgressMax(), aCountry->ProgressValue());
    row->SetProgressVisible(downloading);
    row->SetBadge(aCountry->HasUpdates(), aCountry->UpdateCount());
}

namespace {
// "1 gebied": a country of one area is not spoken of in the plural.
QString AreasText(bool aOne) {
    // The total number of areas picks the wording, not the number held locally: one area of which
    // none is local gives "1 gebied, 0 lokaal beschikbaar" before translation.
    return aOne ? InlineText(u"%d gebied, %d lokaal beschikbaar")
                : InlineText(u"%d gebieden, %d lokaal beschikbaar");
}
} // namespace

void TFrameAreaManager::SetCountryDetail(TAreaItemRow* aRow, TLocalAreaCatalogItem* aCountry) {
    aRow->SetDetail(
        Format(AreasText(aCountry->Count() == 1), {aCountry->Count(), aCountry->LocalAvailableCount()}));
}

// Makes the panel as high as its content, so that the surroundings can scroll instead of the list.
// Without fShowAllItems the height is left to the layout. The listener is told after the new
// height is set, so it can read it.
void TFrameAreaManager::SetHeightForRows(int aRows) {
    if (!fShowAllItems)
        return;
    const QMargins margins = lbLocalCatalog->contentsMargins();
    setFixedHeight(rectHdr1->sizeHint().height() + layoutCatalogHdr->height() + margins.top() +
                   margins.bottom() + cItemHeight * aRows + 20);
    if (OnHeightChange)
        OnHeightChange(this);
}

// Also serves to refresh the counts: deleting an area or finishing a download changes
// LocalAvailableCount, so those paths call this again.
void TFrameAreaManager::UpdateRootTitle() {
    if (!fCurrRoot || fCurrRoot->IsRoot()) {
        lblRootTitle->setText(InlineText(u"Beschikbare gebieden"));
        btnBack->setVisible(false);
    } else {
        const QString title = fCurrRoot->Count() == 1
                                  ? InlineText(u"%s - %d gebied, %d lokaal beschikbaar")
                                  : InlineText(u"%s - %d gebieden, %d lokaal beschikbaar");
        lblRootTitle->setText(Format(title, {InlineText(TLocalAreaCatalogItem::Translate(fCurrRoot->Title())),
                                             fCurrRoot->Count(), fCurrRoot->LocalAvailableCount()}));
        btnBack->setVisible(true);
    }
    // Tested apart from visibility because btnBackClick displays the parent, and a null parent
    // would lead to the empty page.
    btnBack->setEnabled(fCurrRoot && fCurrRoot->Parent());
}

TLocalAreaCatalogItem* TFrameAreaManager::NodeOf(const QListWidgetItem* aItem) const {
    return aItem ? reinterpret_cast<TLocalAreaCatalogItem*>(aItem->data(Qt::UserRole).value<quintptr>())
                 : nullptr;
}

TAreaItemRow* TFrameAreaManager::RowOf(const QListWidgetItem* aItem) const {
    // The static cast holds because only TAreaItemRow widgets are set on this list. The const_cast
    // is there because itemWidget takes a non-const item, though the item isn't changed.
    return aItem ? static_cast<TAreaItemRow*>(lbLocalCatalog->itemWidget(const_cast<QListWidgetItem*>(aItem)))
                 : nullptr;
}

// A linear search over the shown level by address. It gives null when the area is on another
// level, which callers use to tell "shown here" from "shown through its country".
QListWidgetItem* TFrameAreaManager::ItemByArea(const TLocalAreaCatalogItem* aArea) const {
    if (fDestroying || !aArea)
        return nullptr;
    for (int i = 0; i < lbLocalCatalog->count(); ++i)
        if (NodeOf(lbLocalCatalog->item(i)) == aArea)
            return lbLocalCatalog->item(i);
    return nullptr;
}

TAreaItemRow* TFrameAreaManager::RowByArea(const TLocalAreaCatalogItem* aArea) const {
    return RowOf(ItemByArea(aArea));
}

// Finds the row that stands in for an area while the country list is shown. Inside a country the
// parent has no row, so the result is null.
QListWidgetItem* TFrameAreaManager::CountryItemOf(const TLocalAreaCatalogItem* aArea) const {
    QListWidgetItem* item = aArea ? ItemByArea(aArea->Parent()) : nullptr;
    TAreaItemRow* row = RowOf(item);
    return row && row->StyleLookup() == cCountryStyle ? item : nullptr;
}

// Sets texts, style and buttons of an area row from the node's flags. The order of the tests
// matters because flags can hold together: a local area with an update whose download was
// interrupted is both partial and updatable, and it shows "Ga verder" since the partial test comes
// first. Country rows don't belong here.
void TFrameAreaManager::SetListItemStyle(QListWidgetItem* aListItem, bool aImmediate) {
    Q_UNUSED(aImmediate) // a row widget takes its look at once either way
    TLocalAreaCatalogItem* area = NodeOf(aListItem);
    TAreaItemRow* row = RowOf(aListItem);
    if (!area || !row)
        return;
    // While this bracket is open, DoDownloadProgress passes the row by, so a report can't write
    // into a half-set row.
    row->BeginUpdate();
    // Without an answer yet, or while the area's own click waits for one, its download waits.
    const bool service = fDownloadAreaServiceAvailable && !fLevelQuestion.Asking() && !Asking(area);
    const QString remoteSize = Format(InlineText(u"%d MB"), {area->RemoteSize()});
    auto download = [this](QPushButton* aSender) { DoDownload(aSender); };
    auto remove = [this](QPushButton* aSender) { DoDelete(aSender); };
    row->SetText(area->Title());
    if (area->IsDownloading()) {
        row->SetStyleLookup(cDownloadingStyle);
        // Cancelling is enabled without regard to the service, like the delete buttons below; only
        // buttons that fetch something depend on it.
        row->ConfigureButton(cButton, true, area, InlineText(u"Afbreken"),
                             [this](QPushButton* aSender) { DoCancel(aSender); });
        // The last known maximum is kept and the value returns to zero; the next progress report
        // fills in both.
        row->SetProgress(row->ProgressMax(), 0);
    } else if (area->IsPartialDownloaded()) {
        row->SetStyleLookup(QStringLiteral("pro_areaitem_resumedelete"));
        row->SetDetail(InlineText(u"De download was onderbroken."));
        row->SetSize(remoteSize);
        row->ConfigureButton(cButton, service, area, InlineText(u"Ga verder"), download);
        row->ConfigureButton(cButtonDelete, true, area, QString(), remove);
    } else if (area->IsLocalAvailable() && area->IsUpdateAvailable()) {
        row->SetStyleLookup(QStringLiteral("pro_areaitem_updateavailable"));
        row->SetDetail(area->Description());
        row->SetSize(remoteSize);
        row->ConfigureButton(cButton, service, area, InlineText(u"Update"),
                             [this](QPushButton* aSender) { DoUpdate(aSender); });
    } else if (area->IsLocalAvailable() && area->IsDiscontinued()) {
        row->SetStyleLookup(QStringLiteral("pro_areaitem_discontinued"));
        row->SetDetail(InlineText(u"Dit gebied wordt niet meer ondersteund."));
        row->SetSize(remoteSize);
        row->ConfigureButton(cButton, true, area, InlineText(u"Verwijder"), remove);
    } else if (area->IsLocalAvailable()) {
        row->SetStyleLookup(QStringLiteral("pro_areaitem_localavailable"));
        row->SetDetail(area->Description());
        row->SetSize(remoteSize);
        row->ConfigureButton(cButton, true, area, InlineText(u"Verwijder"), remove);
    } else {
        // Tells an area whose file has disappeared from one that was never fetched. Both get the
        // same button and differ only in the detail text.
        const bool lost = area->AreaStates().Contains(TAreaState::asLocalNotFoundError);
        row->SetStyleLookup(QStringLiteral("pro_areaitem_notlocalavailable"));
        row->SetDetail(lost ? InlineText(u"Dit gebied is niet meer op je computer aanwezig.")
                            : area->Description());
        row->SetSize(remoteSize);
        row->ConfigureButton(cButton, service, area, InlineText(u"Ophalen"), download);
    }
    row->EndUpdate();
}

// Unlike RestyleRow this doesn't preserve the disk-space notice, so a new download attempt clears
// it. An area that isn't shown is ignored.
void TFrameAreaManager::RestyleArea(TLocalAreaCatalogItem* aArea) {
    if (QListWidgetItem* item = ItemByArea(aArea))
        SetListItemStyle(item, true);
}

// Turns the flag off for the panel but restyles just the row whose question failed; the others
// read the flag at their next restyling.
void TFrameAreaManager::MarkServiceUnavailable(TLocalAreaCatalogItem* aArea) {
    fDownloadAreaServiceAvailable = false;
    RestyleArea(aArea);
}

void TFrameAreaManager::DoDownload(QObject* aSender) {
    AskThenDownload(aSender, false);
}

void TFrameAreaManager::DoUpdate(QObject* aSender) {
    AskThenDownload(aSender, true);
}

// Common path of fetch, resume and update: mark the area as asking, ask the service, and start
// only if the answer is yes and the area still qualifies. The state is checked at the click and
// again at the answer, because anything may have changed in between.
void TFrameAreaManager::AskThenDownload(QObject* aSender, bool aUpdate) {
    TLocalAreaCatalogItem* area = TAreaItemRow::ButtonArea(aSender);
    if (fDestroying || !area || area->HasChildren() || area->IsDownloading() || Asking(area))
        return; // a second click while the first one's question is out does nothing
    fAskingAreas.push_back(area);
    if (auto* button = qobject_cast<QPushButton*>(aSender))
        button->setEnabled(false);
    // Copied now and compared in the answer. If the count was 3 at the click and a catalogue
    // replacement made it 4, the answer is dropped without following the area pointer.
    const std::uint64_t tree = fCatalogTree;
    AskService([this, area, tree, aUpdate](bool aAvailable) {
        // A replaced catalogue took the node (and the list of asking areas) with it.
        if (fDestroying || tree != fCatalogTree)
            return;
        // Taken off the list before any restyling below, because SetListItemStyle keeps the button
        // disabled as long as Asking(area) holds.
        std::erase(fAskingAreas, area);
        if (!aAvailable) {
            MarkServiceUnavailable(area);
            return;
        }
        fDownloadAreaServiceAvailable = true;
        // Only a shown area is started, and only once.
        if (!ItemByArea(area) || area->IsDownloading()) {
            RestyleArea(area);
            return;
        }
        if (aUpdate)
            LogUsage(Format(QStringLiteral("User requested update for area %s"), {area->FullFilename()}));
        StartDownload(area);
    });
}

// Callers must have checked that the area is not downloading yet. If starting throws a standard
// exception, the downloading flag is taken back and the row restyled, so the area doesn't stay
// stuck on "Afbreken".
void TFrameAreaManager::StartDownload(TLocalAreaCatalogItem* aArea) {
    // Set before the row is restyled, which picks the cancel button from this flag, and before the
    // manager can report back. It also makes AskThenDownload ignore further clicks.
    aArea->SetIsDownloading(true);
    try {
        aArea->SetIsPartialDownloaded(false);
        RestyleArea(aArea);
        LogUsage(Format(QStringLiteral("User downloaded area %s"), {aArea->URi()}));
        TAreaDownloadManager::Download(
            aArea, this,
            [this](TObject* S, TLocalAreaCatalogItem* A, std::int64_t M, std::int64_t V) {
                DoDownloadProgress(S, A, M, V);
            },
            [this](TObject* S, TLocalAreaCatalogItem* A, std::int32_t St, const QString& Msg) {
                DoDownloadError(S, A, St, Msg);
            },
            [this](TObject* S, TLocalAreaCatalogItem* A) { DoTerminated(S, A); },
            [this](TObject* S, TLocalAreaCatalogItem* A) { DoDownloadReady(S, A); });
    } catch (const std::exception& e) {
        aArea->SetIsDownloading(false);
        aArea->SetFileStates();
        RestyleArea(aArea);
        LogError(Format(QStringLiteral("Could not start area download %s: %s"),
                        {aArea->URi(), QString::fromUtf8(e.what())}));
    }
}

// Deleting files and stopping a download need no server, so neither asks for it.
void TFrameAreaManager::DoDelete(QObject* aSender) {
    TLocalAreaCatalogItem* area = TAreaItemRow::ButtonArea(aSender);
    if (fDestroying || !area)
        return;
    LogUsage(Format(QStringLiteral("User requested deletion of area %s"), {area->FullFilename()}));
    if (DeleteAreaFile(area))
        RestyleArea(area);
}

void TFrameAreaManager::DoCancel(QObject* aSender) {
    TLocalAreaCatalogItem* area = TAreaItemRow::ButtonArea(aSender);
    if (fDestroying || !area)
        return;
    // Neither flags nor row are changed here; that is left to the callbacks of the download.
    TAreaDownloadManager::CancelDownload(area);
}

// Removes the area file and the leftovers of an interrupted download, then resets the node to "not
// fetched". It returns true only when all three files are gone or were absent, and DoDelete
// restyles the row only then. A running download is refused because it may still be writing these
// files.
bool TFrameAreaManager::DeleteAreaFile(TLocalAreaCatalogItem* aCatalogItem) {
    if (!aCatalogItem)
        return false;
    const QString F = aCatalogItem->FullFilename();
    if (aCatalogItem->IsDownloading()) {
        LogWarning(Format(QStringLiteral("DeleteAreaFile refused: area is downloading (%s)"), {F}));
        return false;
    }
    // With an empty name the two names derived below would consist of extensions alone, so nothing
    // is attempted.
    if (F.isEmpty()) {
        LogError(QStringLiteral("DeleteAreaFile failed: empty filename"));
        return false;
    }
    const QString tempFile = F + AREA_DOWNLOAD_TEMP_EXT;
    // The part file's name is built on the temp file's name, so the extensions are appended in
    // this order.
    const QString partFile = tempFile + HTTPCLIENT_PART_EXT;
    if (QFile::exists(F)) {
        // Remembered so that a failed removal can put the flag back, as the file is then still
        // there. The flag is cleared before the removal starts.
        const bool wasAvailable = aCatalogItem->IsLocalAvailable();
        aCatalogItem->SetIsLocalAvailable(false);
        bool deleted = false;
        {
            // Readers of the file are closed and refused until it is gone; the scope lets
            // them in again whatever happens.
            TDisabledDatabaseScope disabled(F);
            deleted = DeleteOneFile(F, QStringLiteral("area file"));
        }
        if (!deleted) {
            aCatalogItem->SetIsLocalAvailable(wasAvailable);
            return false;
        }
    } else {
        LogWarning(Format(QStringLiteral("DeleteAreaFile: area file was already missing: %s"), {F}));
    }
    if (!DeleteOneFile(tempFile, QStringLiteral("area temp download file")) ||
        !DeleteOneFile(partFile, QStringLiteral("area partial download file")))
        return false;
    aCatalogItem->SetVersion(-1);
    // Never downloaded now: through "available" first, so that the lost-file state goes too.
    aCatalogItem->SetIsLocalAvailable(true);
    aCatalogItem->SetIsLocalAvailable(false);
    aCatalogItem->SetIsUpdateAvailable(false);
    aCatalogItem->SetIsPartialDownloaded(false);
    aCatalogItem->SetProgress(0, 0);
    // The title counts the local areas, so it is renewed after the flags have changed.
    UpdateRootTitle();
    LogUsage(Format(QStringLiteral("Area registered as deleted: %s"), {F}));
    return true;
}

// Scales by powers of 1024 and rounds: 1536 bytes becomes "2 kB", because 1.5 rounds up, while
// exactly 1024 stays "1024 Bytes".
QString TFrameAreaManager::ConvertBytes(std::int64_t aBytes, bool aWithUnit) {
    static const std::array<const char*, 9> cUnits{"Bytes", "kB", "MB", "GB", "TB", "PB", "EB", "ZB", "YB"};
    const int e = ExponentOf(aBytes);
    const QString number = WholeNumber(double(aBytes) / std::pow(1024.0, e));
    return aWithUnit ? number + QLatin1Char(' ') + QLatin1String(cUnits[std::size_t(e)]) : number;
}

// The unit is taken from the maximum and used for both numbers, so it doesn't jump during a
// download. For 50 MB out of 200 MB the exponent is 2 and the text is "50/200 MB"; a maximum of 0
// gives "Bytes".
QString TFrameAreaManager::ProgressText(std::int64_t aValue, std::int64_t aMax) {
    static const std::array<const char*, 9> cUnits{"Bytes", "kB", "MB", "GB", "TB", "PB", "EB", "ZB", "YB"};
    const int e = ExponentOf(aMax);
    const double unit = std::pow(1024.0, e);
    return Format(QStringLiteral("%s/%s"),
                  {WholeNumber(double(aValue) / unit), WholeNumber(double(aMax) / unit)}) +
           QLatin1Char(' ') + QLatin1String(cUnits[std::size_t(e)]);
}

// Reports are dropped while the list is being rebuilt. Otherwise the report goes to the area's own
// row or, when the country list is shown, to the row of its country with the summed figures held
// by the parent node.
void TFrameAreaManager::DoDownloadProgress(TObject*, TLocalAreaCatalogItem* aArea, std::int64_t aMax,
                                           std::int64_t aValue) {
    if (fDestroying || fListUpdating > 0 || !aArea)
        return;
    QListWidgetItem* item = ItemByArea(aArea);
    TAreaItemRow* row = RowOf(item);
    if (row && !row->Updating()) {
        // A row not yet in downloading style has no such layout, so it is switched first. That
        // sets the bar to zero, which is why the reported values are written after it.
        if (row->StyleLookup() != cDownloadingStyle)
            SetListItemStyle(item, true);
        row->SetProgress(aMax, aValue);
        row->SetSize(ProgressText(aValue, aMax));
        return;
    }
    if (TAreaItemRow* country = RowOf(CountryItemOf(aArea))) {
        country->SetProgressVisible(true);
        country->SetProgress(aArea->Parent()->ProgressMax(), aArea->Parent()->ProgressValue());
    }
}

// Logs each error, but only a full disk is told to the user in the row. RestyleRow keeps that text
// when DoTerminated restyles the row afterwards.
void TFrameAreaManager::DoDownloadError(TObject*, TLocalAreaCatalogItem* aArea, std::int32_t aStatus,
                                        const QString& aMessage) {
    if (fDestroying || !aArea)
        return;
    LogError(Format(QStringLiteral("Area download Error - %s: %s (%d)"), {aArea->URi(), aMessage, aStatus}));
    if (aStatus == errDiskFull)
        if (TAreaItemRow* row = RowByArea(aArea))
            row->SetDetail(InlineText(u"Onvoldoende schijfruimte beschikbaar."));
}

// Renews what depends on the number of local areas: the title and either the area's row or the
// counts of its country. The country's progress bar is left to DoTerminated.
void TFrameAreaManager::DoDownloadReady(TObject*, TLocalAreaCatalogItem* aArea) {
    if (fDestroying || !aArea)
        return;
    UpdateRootTitle();
    if (ItemByArea(aArea))
        RestyleArea(aArea);
    else if (TAreaItemRow* country = RowOf(CountryItemOf(aArea)))
        SetCountryDetail(country, aArea->Parent());
}

void TFrameAreaManager::DoTerminated(TObject*, TLocalAreaCatalogItem* aArea) {
    if (fDestroying || !aArea)
        return;
    if (QListWidgetItem* item = ItemByArea(aArea)) {
        // A failed download keeps its disk-space notice until the row is shown again.
        RestyleRow(item);
        return;
    }
    if (TAreaItemRow* country = RowOf(CountryItemOf(aArea))) {
        // The country's bar goes only after its last download: with two areas running, the end of
        // the first leaves it visible. The finished area must have its downloading flag cleared
        // before this call, or it would itself keep the bar up.
        bool downloading = false;
        for (const auto& area : aArea->Parent()->Children())
            downloading |= area->IsDownloading();
        if (!downloading) {
            country->SetProgressVisible(false);
            country->SetProgress(0, 0);
        }
    }
}

// Cuts every tie to the nodes that are about to go. The rows stay on screen but lead nowhere,
// since NodeOf and ButtonArea now give null, until a later DisplayCatalog builds new ones.
void TFrameAreaManager::DoBeforeCatalogReplace(TLocalAreaCatalog*) {
    fCurrRoot = nullptr;
    // Makes answers to questions asked under the previous catalogue recognisable as outdated in
    // AskThenDownload.
    ++fCatalogTree;
    fAskingAreas.clear();
    for (int i = 0; i < lbLocalCatalog->count(); ++i) {
        QListWidgetItem* item = lbLocalCatalog->item(i);
        item->setData(Qt::UserRole, QVariant::fromValue(quintptr(0)));
        if (TAreaItemRow* row = RowOf(item)) {
            row->SetButtonArea(cButton, nullptr);
            row->SetButtonArea(cButtonDelete, nullptr);
        }
    }
}

void TFrameAreaManager::UpdateDownloadAreaServiceAvailabilitySnapshot(const QString& aReason) {
    if (fDestroying)
        return;
    AskLevelService(true, aReason);
    // Restyles at once, while the question is out, so the download buttons are off until the
    // answer restyles them again.
    RestyleAreaRows();
}

void TFrameAreaManager::TakeSnapshot(bool aAvailable, const QString& aReason) {
    // Compared before the new value is stored, so the log gets a line for a change and not for
    // each answer.
    if (aAvailable != fDownloadAreaServiceAvailable)
        Log(Format(QStringLiteral(
                       "AreaManager: download service availability snapshot changed to %s, reason=%s"),
                   {BoolText(aAvailable), aReason}),
            TLogLevel::llInfo);
    fDownloadAreaServiceAvailable = aAvailable;
}

// Opens a country or shows the details of an area. The node is fetched first because
// DisplayCatalog clears the list and aItem with it; aItem must not be used after that call.
void TFrameAreaManager::lbLocalCatalogItemClick(QListWidgetItem* aItem) {
    TLocalAreaCatalogItem* node = NodeOf(aItem);
    if (fDestroying || !node)
        return;
    if (node->HasChildren())
        DisplayCatalog(node);
    else
        DisplayCatalogItemDetails(node);
}

void TFrameAreaManager::btnBackClick() {
    if (fDestroying || !fCurrRoot)
        return;
    DisplayCatalog(fCurrRoot->Parent());
    DisplayCatalogItemDetails(nullptr);
}

void TFrameAreaManager::lblRootTitleClick() {
    TLocalAreaCatalog* catalog = Catalog();
    // The click arrives even when the feature is switched off, since the event filter is always
    // installed, so permission is checked here.
    if (fAllowShowInExplorer && catalog && !catalog->Filename().isEmpty())
        ShowInExplorer(catalog->Filename());
}

void TFrameAreaManager::btnGetCatalogClick() {
    if (fDestroying || fCatalogRequestAsking)
        return; // a second click while the first one's question is out does nothing
    fCatalogRequestAsking = true;
    btnGetCatalog->setEnabled(false);
    AskService([this](bool aAvailable) {
        if (fDestroying)
            return;
        // Cleared before ShowFetchState, which would otherwise still count the question as pending
        // and keep the button disabled.
        fCatalogRequestAsking = false;
        fUpdateServiceAvailable = aAvailable;
        ShowFetchState();
        // The listener is called last, when the panel's own state is settled, and only when the
        // service has answered yes.
        if (aAvailable && OnRequestCatalogDownload)
            OnRequestCatalogDownload(this);
    });
}

void TFrameAreaManager::tcLocalCatalogResize() {
    // The layout keeps the button centred below the label.
}
