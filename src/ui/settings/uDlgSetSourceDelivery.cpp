/*
 * Builds a dialog with two tick lists, one for navigation data and one for AIS data, and applies
 * the choices when OK is pressed. The constructor creates the lists and wires their signals, and
 * Display fills them from the source list. Ticks pass through ItemClicked and the itemChanged
 * handler, which share fMarking and fTickedByList to tell the dialog's own changes from the
 * user's. On OK, SaveChoices turns the ticked ids back into sources, applies them, and stores them
 * as preferences only after nothing was refused.
 */
#include "uDlgSetSourceDelivery.h"

#include "uDM_Language.h"
#include "uDM_NMEAEngine.h"
#include "uFormat.h"
#include "uGuardedCall.h"
#include "uLogging.h"
#include "uNMEASource.h"
#include "uNMEASource_COM.h"
#include "uPalette.h"

#include <QColor>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <set>

namespace {

constexpr int cSourceIDRole = Qt::UserRole + 1;

// An item that never got a check state yields an invalid QVariant, which reads as 0 and so counts
// as unticked.
bool Marked(const QListWidgetItem* aItem) {
    return aItem->data(Qt::CheckStateRole).toInt() == Qt::Checked;
}
// Setting the data makes the list emit itemChanged, so callers raise fMarking around this call to
// keep that handler quiet.
void SetMarked(QListWidgetItem* aItem, bool aValue) {
    aItem->setData(Qt::CheckStateRole, aValue ? Qt::Checked : Qt::Unchecked);
}

// Returns the id of the first ticked row, or -1 when the list is empty or nothing is ticked.
// ResolveChoice reads the same -1 as "no source".
int MarkedID(const QListWidget* aList) {
    for (int i = 0; i < aList->count(); ++i)
        if (Marked(aList->item(i)))
            return aList->item(i)->data(cSourceIDRole).toInt();
    return -1;
}

} // namespace

QLabel* MakeSourceLabel(const QString& aText, QWidget* aParent) {
    auto* label = new QLabel(aText, aParent);
    label->setAlignment(Qt::AlignCenter);
    label->setFixedSize(40, 20);
    SetSourceLabelColor(label, cLabelInactiveColor);
    return label;
}

// The property keeps the full ARGB value, while the style sheet gets only the RGB part, because
// QColor::name() leaves out alpha: 0xFF90EE90 becomes #90ee90.
void SetSourceLabelColor(QLabel* aLabel, unsigned aARGB) {
    const QColor c = QColor::fromRgba(aARGB);
    aLabel->setProperty("fillColor", aARGB);
    aLabel->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border-radius: 4px; "
                                         "font-size: 11px; font-weight: bold; }")
                              .arg(c.name(), CssColor(TPalette::DarkText)));
}

TDlgSetSourceDelivery::TDlgSetSourceDelivery(QWidget* aOwner, TNMEAEngine* aEngine, TNMEASource* aSource)
    : TDlgCustom(aOwner, 480, 440), fSources(aEngine ? aEngine->Sources() : nullptr), fSource(aSource),
      fEngine(aEngine) {
    const QString title = InlineText(QStringLiteral("Welke koppeling levert wat ?"));
    setWindowTitle(title);
    lblTitle->setText(title);
    rectBackgroundLayout->addWidget(
        AddSection(InlineText(QStringLiteral("Navigatie gegevens")), QStringLiteral("NAV"),
                   InlineText(QStringLiteral("Kies de koppeling voor de navigatie gegevens.")),
                   InlineText(QStringLiteral(
                       "Er zijn geen actieve koppelingen beschikbaar om navigatie gegevens te leveren.")),
                   tcNavData, tiNavData, tiNavDataEmpty, lbNavData));
    rectBackgroundLayout->addWidget(
        AddSection(InlineText(QStringLiteral("AIS gegevens")), QStringLiteral("AIS"),
                   InlineText(QStringLiteral("Kies de koppeling voor de AIS gegevens.")),
                   InlineText(QStringLiteral(
                       "Er zijn geen actieve koppelingen beschikbaar om AIS gegevens te leveren.")),
                   tcAISData, tiAISData, tiAISDataEmpty, lbAISData));
    // The list pointers are set by the AddSection calls above, so these connections have to come
    // after them.
    for (QListWidget* list : {lbNavData, lbAISData}) {
        QObject::connect(list, &QListWidget::itemClicked, this,
                         [this, list](QListWidgetItem* aItem) { ItemClicked(list, aItem); });
        // The list ticks a box itself when the mouse lands on it or the space bar is pressed:
        // the click that follows must not untick it again, and the others of its list untick.
        QObject::connect(list, &QListWidget::itemChanged, this, [this, list](QListWidgetItem* aItem) {
            if (fMarking)
                return;
            // A mouse click on the box emits itemChanged first and itemClicked after it, within
            // the same event. Remembering the item here lets ItemClicked see that the tick has
            // already been switched.
            fTickedByList = aItem;
            // The space bar changes the tick without a click to follow. The zero timer then
            // forgets the item on the next turn of the event loop, so a later click on its name
            // still toggles it.
            QTimer::singleShot(0, this, [this] { fTickedByList = nullptr; });
            KeepOnlyMarked(list, aItem);
        });
    }
    // OK closes the dialog only when the engine took the choices.
    QObject::disconnect(btnOK, &QPushButton::clicked, nullptr, nullptr);
    // This must follow the disconnect, which drops every connection of the button's clicked signal
    // and would remove this one as well.
    QObject::connect(btnOK, &QPushButton::clicked, this, [this] {
        RunLogged("TDlgSetSourceDelivery.btnOKClick", [this] {
            if (SaveChoices())
                Done(TModalResult::mrOk);
        });
    });
}

// The four pointer parameters are references to the dialog's members and are filled in here. Qt
// parents own all the widgets, and the content page is added first, so it shows until FillList
// picks a page.
QWidget* TDlgSetSourceDelivery::AddSection(const QString& aHeader, const QString& aLabel,
                                           const QString& aHint, const QString& aEmpty,
                                           QStackedWidget*& aTabs, QWidget*& aContent, QWidget*& aEmptyPage,
                                           QListWidget*& aList) {
    auto* section = new QWidget(rectBackground);
    auto* layout = new QVBoxLayout(section);
    layout->setContentsMargins(14, 6, 14, 6);
    auto* header = new QHBoxLayout();
    auto* caption = new QLabel(aHeader, section);
    caption->setStyleSheet(
        QStringLiteral("font-size: 15px; font-weight: bold; color: %1;").arg(CssColor(TPalette::TitleText)));
    header->addWidget(caption);
    header->addStretch(1);
    QLabel* label = MakeSourceLabel(aLabel, section);
    SetSourceLabelColor(label, cLabelActiveColor);
    header->addWidget(label);
    layout->addLayout(header);

    aTabs = new QStackedWidget(section);
    aContent = new QWidget(aTabs);
    auto* contentLayout = new QVBoxLayout(aContent);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    auto* hint = new QLabel(aHint, aContent);
    hint->setWordWrap(true);
    hint->setStyleSheet(QStringLiteral("color: %1;").arg(CssColor(TPalette::TitleText)));
    contentLayout->addWidget(hint);
    aList = new QListWidget(aContent);
    aList->setStyleSheet(QStringLiteral("QListWidget { font-size: 14px; }"));
    contentLayout->addWidget(aList);
    aEmptyPage = new QWidget(aTabs);
    auto* emptyLayout = new QVBoxLayout(aEmptyPage);
    auto* empty = new QLabel(aEmpty, aEmptyPage);
    empty->setWordWrap(true);
    empty->setAlignment(Qt::AlignCenter);
    empty->setStyleSheet(QStringLiteral("color: %1;").arg(CssColor(TPalette::CaptionText)));
    emptyLayout->addWidget(empty);
    aTabs->addWidget(aContent);
    aTabs->addWidget(aEmptyPage);
    layout->addWidget(aTabs, 1);
    return section;
}

TDlgSetSourceDelivery* TDlgSetSourceDelivery::SelectDelivery(QWidget* aOwner, TNMEAEngine* aEngine,
                                                             TNMEASource* aSource,
                                                             std::function<void(bool aConfirmed)> aOnDone) {
    if (!aEngine) {
        if (aOnDone)
            aOnDone(true);
        return nullptr;
    }
    auto* dialog = new TDlgSetSourceDelivery(aOwner, aEngine, aSource);
    // Any result other than mrOk reaches the callback as false, and an empty callback is skipped.
    dialog->ShowAsync([onDone = std::move(aOnDone)](TModalResult aResult) {
        if (onDone)
            onDone(aResult == TModalResult::mrOk);
    });
    return dialog;
}

// Each call rebuilds both lists from the sources' current state, so ticks that were not saved are
// lost.
void TDlgSetSourceDelivery::Display() {
    TDlgCustom::Display();
    FillList(lbNavData, tcNavData, tiNavData, tiNavDataEmpty, false);
    FillList(lbAISData, tcAISData, tiAISData, tiAISDataEmpty, true);
}

void TDlgSetSourceDelivery::FillList(QListWidget* aList, QStackedWidget* aTabs, QWidget* aContent,
                                     QWidget* aEmpty, bool aAIS) {
    aTabs->setUpdatesEnabled(false);
    // The dialog's own marks: not the list ticking a box under the mouse.
    fMarking = true;
    aList->clear();
    if (fSources)
        for (int i = 0; i < fSources->Count(); ++i) {
            TNMEASource* source = fSources->Items(i);
            // A source is listed when it can deliver this kind of data and either runs or is
            // fSource. A stopped source that was configured for AIS is thus left out, unless the
            // dialog was opened for it.
            const bool offers = aAIS ? source->Options().ForAISData() : source->Options().ForNavigationData();
            if (!offers || !(source->GetIsRunning() || source == fSource))
                continue;
            auto* item = new QListWidgetItem(source->DisplayName(), aList);
            item->setData(cSourceIDRole, source->ID());
            // The initial tick shows what the source delivers now, not the preferred id that
            // SaveChoices stores.
            const bool delivers =
                aAIS ? source->Helpers().fDeliversAISData : source->Helpers().fDeliversNavigationData;
            SetMarked(item, delivers);
            if (delivers)
                aList->setCurrentItem(item);
        }
    fMarking = false;
    aTabs->setCurrentWidget(aList->count() > 0 ? aContent : aEmpty);
    aTabs->setUpdatesEnabled(true);
}

void TDlgSetSourceDelivery::ItemClicked(QListWidget* aList, QListWidgetItem* aItem) {
    // Compare before the reset on the next line, since the mark is good for one click only.
    const bool byList = aItem && aItem == fTickedByList;
    fTickedByList = nullptr;
    if (!aItem)
        return;
    if (!byList) {
        fMarking = true;
        SetMarked(aItem, !Marked(aItem));
        // The flag has to be down again before KeepOnlyMarked runs, because that returns at once
        // while it is up.
        fMarking = false;
    }
    KeepOnlyMarked(aList, aItem);
}

// Only a ticked item clears the others. With A ticked, ticking B unticks A; unticking B afterwards
// leaves the list without a choice, which is allowed.
void TDlgSetSourceDelivery::KeepOnlyMarked(QListWidget* aList, QListWidgetItem* aItem) {
    if (fMarking || !aItem || !Marked(aItem))
        return;
    fMarking = true;
    for (int i = 0; i < aList->count(); ++i)
        if (aList->item(i) != aItem && Marked(aList->item(i)))
            SetMarked(aList->item(i), false);
    fMarking = false;
}

// aValid tells the two null results apart: id -1 gives null with aValid true (no source wanted),
// while an id that no longer qualifies gives null with aValid false.
TNMEASource* TDlgSetSourceDelivery::ResolveChoice(int aID, bool aAIS, bool& aValid) const {
    aValid = true;
    if (aID == -1)
        return nullptr;
    TNMEASource* source = fSources ? fSources->ByID(aID) : nullptr;
    const bool isCOM = dynamic_cast<TNMEASource_COM*>(source) != nullptr;
    // The conditions are checked again because a source may have stopped or gone since the list
    // was filled. A stopped source passes only if it is fSource and not a COM source. The lookup
    // by id comes first, so fSource is merely compared.
    aValid = source && (source->GetIsRunning() || (source == fSource && !isCOM)) &&
             (aAIS ? source->Options().ForAISData() : source->Options().ForNavigationData());
    if (aValid)
        return source;
    Log(Format(
            aAIS ? QStringLiteral("AIS selection became unavailable while dialog was open: source=%d")
                 : QStringLiteral("Navigation selection became unavailable while dialog was open: source=%d"),
            {aID}),
        TLogLevel::llInfo);
    return nullptr;
}

// Without an engine or source list there is nothing to apply, and true lets the dialog close.
bool TDlgSetSourceDelivery::SaveChoices() {
    if (!fEngine || !fSources)
        return true;
    int navID = MarkedID(lbNavData);
    int aisID = MarkedID(lbAISData);
    bool navValid = true, aisValid = true;
    TNMEASource* nav = ResolveChoice(navID, false, navValid);
    TNMEASource* ais = ResolveChoice(aisID, true, aisValid);
    // A choice that became invalid is applied as "none", while navValid stays false so that the
    // stored preference is left alone further down.
    if (!navValid)
        navID = -1;
    if (!aisValid)
        aisID = -1;

    // No source and COM sources go through the engine by id, which can refuse. Other sources are
    // set directly on the source list, and navOK then stays true.
    bool navOK = true;
    if (!nav || dynamic_cast<TNMEASource_COM*>(nav))
        navOK = fEngine->SelectNavigationSource(navID);
    else
        fSources->SetSourceDeliveringNavigationData(nav);
    bool aisOK = true;
    // The AIS choice is applied whatever the navigation call returned; both results are judged
    // together below.
    if (!ais || dynamic_cast<TNMEASource_COM*>(ais))
        aisOK = fEngine->SelectAISSource(aisID);
    else
        fSources->SetSourceDeliveringAISData(ais);

    // Returning here, before the preferences are touched, keeps the stored ids as they were after
    // a refusal.
    if (!(navOK && aisOK)) {
        Log(Format(QStringLiteral("Delivery selection rejected: navigation=%d ais=%d"), {navID, aisID}),
            TLogLevel::llInfo);
        return false;
    }
    bool changed = false;
    // An empty list also gives -1, so the count check keeps it from erasing a preference. With 3
    // stored and no rows, 3 stays; with rows but no tick, -1 is stored.
    if (navValid && lbNavData->count() > 0 && fSources->PreferredNavigationSourceID() != navID) {
        fSources->SetPreferredNavigationSourceID(navID);
        changed = true;
    }
    if (aisValid && lbAISData->count() > 0 && fSources->PreferredAISSourceID() != aisID) {
        fSources->SetPreferredAISSourceID(aisID);
        changed = true;
    }
    // One save covers both preferences, and none happens when neither changed.
    if (changed)
        RunLogged("TDlgSetSourceDelivery.SaveChoices", [this] { fSources->SaveToFile(); });
    if (gLogDetailed.load()) {
        Log(QStringLiteral("User selected delivery settings:"), TLogLevel::llInfo);
        // A source can stand in both lists; the set of ids lets it be logged once. All listed
        // sources are logged, not just the ticked ones.
        std::set<int> done;
        for (QListWidget* list : {lbNavData, lbAISData})
            for (int i = 0; i < list->count(); ++i) {
                const int id = list->item(i)->data(cSourceIDRole).toInt();
                TNMEASource* source = fSources->ByID(id);
                if (!source || !done.insert(id).second)
                    continue;
                Log(Format(QStringLiteral("  Source '%s' (%d): %s"),
                           {source->DisplayName(), id, source->Helpers().AsString()}),
                    TLogLevel::llInfo);
            }
    }
    return true;
}
