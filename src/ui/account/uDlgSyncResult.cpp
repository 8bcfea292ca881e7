/*
 * Turns the outcome of each action in a sync run into a list row and a line of report text.
 * ShowResult decides whether there is anything to show, then sets the filter before the actions,
 * because SetActions fills the list at once through Display. Display builds the rows that pass the
 * filter, keeps each action's address in its row and ends by copying the report. ReportText reads
 * those addresses back from the rows, so the clipboard follows the list as filtered and a toggle
 * of the check box replaces its content too.
 */
#include "uDlgSyncResult.h"

#include "uDM_Language.h"
#include "uFormat.h"
#include "uFormatSettings.h"
#include "uLocalRoutes.h"
#include "uPalette.h"
#include "uSyncListItems.h"
#include "uZevroAPI_RemoteRoutesTypes.h"
#include "uZevroAPI_SyncTypes.h"
#include "uZevroAPI_Utils.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QVBoxLayout>

namespace {

constexpr int cClientWidth = 540;
constexpr int cClientHeight = 420;

using SA = TSynchronizationAction;

// The minutes are nn, since mm already stands for the month; the result sorts as text in time
// order.
QString Stamp(TDateTime aValue) {
    return FormatDateTime(QStringLiteral("yyyymmdd hhnn"), aValue);
}

} // namespace

QString SyncResultTitle(const TSyncAction& aAction) {
    const TLocalRoute* record = aAction.SyncData();
    if (!record)
        return {};
    // For these two actions the route is named by its server side: a download may have no local
    // name yet, and a remote delete concerns the stored copy. An action without a record gets an
    // empty title.
    if (aAction.Action() == SA::saRemoteDelete || aAction.Action() == SA::saDownload)
        return record->RemoteRoute().Name;
    return record->LocalRouteName;
}

QString SyncResultDetail(const TSyncAction& aAction) {
    const bool done = aAction.Status() == cSyncDone;
    // Stays "-" for saNoUpdate and saNone, whatever their status, as neither moved or removed
    // anything.
    const char* text = "-";
    switch (aAction.Action()) {
    case SA::saRemoteDelete:
        text = done ? "Verwijderd van server" : "niet verwijderd van de server";
        break;
    case SA::saRemoteUpdate:
        text = done ? "Aangepast op server" : "niet aangepast op de server";
        break;
    case SA::saDownload:
        text = done ? "Opgehaald van server" : "niet opgehaald van de server";
        break;
    case SA::saUpload:
        text = done ? "Geplaatst op server" : "niet geplaatst op de server";
        break;
    case SA::saLocalDelete:
        text = done ? "Lokaal verwijderd" : "niet lokaal verwijderd";
        break;
    case SA::saLocalUpdate:
        text = done ? "Lokaal bijgewerkt" : "niet lokaal bijgewerkt";
        break;
    case SA::saNoUpdate:
    case SA::saNone:
        break;
    }
    return InlineText(QString::fromUtf8(text));
}

// Expects the status of a failed action: cSyncDone has no case of its own and would come out as
// the unknown error. Display therefore calls it only when the status differs from cSyncDone.
QString SyncResultErrorText(int aStatus) {
    switch (aStatus) {
    case cSyncNoRequest:
        return InlineText(QStringLiteral("Actie kon niet worden voltooid"));
    case cSyncServiceRefused:
        return InlineText(QStringLiteral("De server kon de actie niet uitvoeren"));
    case cSyncLoadFailed:
        return InlineText(QStringLiteral("De lokale route kon niet worden gelezen"));
    case cSyncExportFailed:
        return InlineText(QStringLiteral("De lokale route kon niet worden voorbereid"));
    case cSyncImportFailed:
        return InlineText(QStringLiteral("De ontvangen route kon niet worden verwerkt"));
    default:
        return InlineText(QStringLiteral("Onbekende synchronisatiefout"));
    }
}

TDlgSyncResult::TDlgSyncResult(QWidget* aOwner) : TDlgCustom(aOwner, cClientWidth, cClientHeight) {
    setObjectName(QStringLiteral("DlgSyncResult"));
    lblTitle->setText(InlineText(QStringLiteral("Route synchronisatie resultaat")));

    cbShowAll = new QCheckBox(InlineText(QStringLiteral("Toon alle resultaten")), rectBackground);
    // Checked before the toggled signal is connected below, so building the dialog doesn't run
    // cbShowAllChange; the state matches the initial fFilter of 0.
    cbShowAll->setChecked(true);
    lbMain = new QListWidget(rectBackground);
    lbMain->setObjectName(QStringLiteral("transparentlistboxstyle"));
    lbMain->setSelectionMode(QAbstractItemView::NoSelection);
    lbMain->setFocusPolicy(Qt::NoFocus);
    lbMain->setStyleSheet(QStringLiteral("QListWidget { background: transparent; border: none; }"));
    rectBackgroundLayout->addWidget(cbShowAll);
    rectBackgroundLayout->addWidget(lbMain, 1);

    txtClipboard = new QLabel(InlineText(QStringLiteral("Tekst beschikbaar op plakbord")), layoutBottom);
    txtClipboard->setStyleSheet(QStringLiteral("color: %1;").arg(CssColor(TPalette::ClipboardHint)));
    layoutBottomLayout->insertWidget(0, txtClipboard);

    connect(cbShowAll, &QCheckBox::toggled, this, [this] { cbShowAllChange(); });
}

TDlgSyncResult* TDlgSyncResult::ShowResult(QWidget* aOwner, TSyncActions* aActions, int aFilter) {
    // Filter 0 opens the dialog even for a run without errors, filter 1 only when HasErrors says
    // so, and another value shows nothing.
    if (!aActions || !(aFilter == 0 || (aFilter == 1 && aActions->HasErrors())))
        return nullptr;
    auto* dialog = new TDlgSyncResult(aOwner);
    dialog->SetFilter(aFilter);
    dialog->SetActions(aActions);
    dialog->ShowAsync({});
    return dialog;
}

void TDlgSyncResult::SetFilter(int aValue) {
    fFilter = aValue;
    // Without the blocker setChecked would emit toggled, and cbShowAllChange would set fFilter
    // again and rebuild the list. The rows are not refreshed here: a caller that changes the
    // filter later has to call SetActions or Display itself.
    const QSignalBlocker blocker(cbShowAll);
    cbShowAll->setChecked(fFilter == 0);
}

void TDlgSyncResult::SetActions(TSyncActions* aValue) {
    fActions = aValue;
    Display();
}

// Whatever is not cSyncDone counts as failed, so under filter 1 an action that was never carried
// out is listed as well.
bool TDlgSyncResult::Accepted(const TSyncAction* aAction) const {
    return fFilter == 0 || aAction->Status() != cSyncDone;
}

void TDlgSyncResult::Display() {
    TDlgCustom::Display();
    if (!fActions)
        return;
    // Display runs again on each toggle and each SetActions, so the old rows go first or they
    // would be doubled.
    lbMain->clear();
    for (int i = 0; i < fActions->Count(); ++i) {
        TSyncAction* action = fActions->Items(i);
        if (!Accepted(action))
            continue;
        const bool failed = action->Status() != cSyncDone;
        // Constructed with the list as parent, the item is already in it, which setItemWidget
        // below requires.
        auto* item = new QListWidgetItem(lbMain);
        // The address is stored as quintptr and ReportText must read it back as the same type; a
        // value of another type would give a null action and drop the line.
        item->setData(Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(action)));
        auto* view = new TSyncResultItemView(SyncResultTitle(*action), SyncResultDetail(*action),
                                             failed ? SyncResultErrorText(action->Status()) : QString(),
                                             failed, lbMain);
        // The list sizes a row by its item, not by the widget in it, so the hint has to match the
        // fixed height of the view: 50 for a done action, 75 with the error line.
        item->setSizeHint(
            QSize(0, failed ? TSyncResultItemView::cErrorHeight : TSyncResultItemView::cHeight));
        lbMain->setItemWidget(item, view);
    }
    CopyToClipboard();
}

QString TDlgSyncResult::ReportText() const {
    QString text;
    for (int i = 0; i < lbMain->count(); ++i) {
        const auto* action =
            reinterpret_cast<const TSyncAction*>(lbMain->item(i)->data(Qt::UserRole).value<quintptr>());
        // A row whose action has no record is still shown, with an empty title, but gets no line
        // in the report.
        const TLocalRoute* record = action ? action->SyncData() : nullptr;
        if (!record)
            continue;
        const TRemoteRoute& remote = record->RemoteRoute();
        text += Format("%s: Status: %s (%d); Local: %s, %s, %s (%s); Remote: %s, %s, %s (%s)",
                       {ToString(action->Action()), action->ErrorMessage(), action->Status(),
                        record->LocalRouteName, Stamp(record->LocalRouteModified),
                        record->LocalRouteFilename(), GUIDToBracedText(record->LocalRouteID), remote.Name,
                        Stamp(remote.Modified), remote.Filename, GUIDToBracedText(remote.ID)}) +
                QStringLiteral("\r\n");
    }
    return text;
}

void TDlgSyncResult::CopyToClipboard() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard) {
        txtClipboard->setVisible(false);
        return;
    }
    clipboard->setText(ReportText());
}

void TDlgSyncResult::cbShowAllChange() {
    fFilter = cbShowAll->isChecked() ? 0 : 1;
    Display();
}
