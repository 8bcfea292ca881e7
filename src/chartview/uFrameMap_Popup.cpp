// The map frame's side of the chart's popup menu: where it opens, what it offers there and the
// items that act on that place.

#include "uDM_Language.h"
#include "uDlgHomePort.h"
#include "uFormat.h"
#include "uFrameMap.h"
#include "uGeneralSettings.h"
#include "uLogging.h"
#include "uMyShip.h"
#include "uNoteCollection.h"
#include "uNoteCollections.h"
#include "uSettingsObject.h"
#include "uSharedFormatSettings.h"
#include "uWaypoint.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>

// The shared way to open a popup menu at a chart position. It stores the position in
// fMapPopupContext, where the menu items read it when clicked, and hangs the object concerned on
// the menu as its TagObject property.
void TFrameMap::ShowPopupMenu(QMenu* aMenu, double aLat, double aLng, QObject* aTagObject) {
    if (!aMenu)
        return;
    const QPointF pixel = Map->LatLngToXY(aLat, aLng);
    const QPoint screen = Map->mapToGlobal(pixel.toPoint());
    fMapPopupContext.Latitude = aLat;
    fMapPopupContext.Longitude = aLng;
    fMapPopupContext.ScreenPoint = screen;
    aMenu->setProperty("TagObject", QVariant::fromValue(aTagObject));
    // Only the chart's own menu is rebuilt from the current state, and that must happen before
    // popup() puts it on the screen.
    if (aMenu == fPopupMenu->popupMap)
        popupMapPopup();
    aMenu->popup(screen);
}

void TFrameMap::MapMapRightClick(double aLat, double aLng) {
    // A click on the bare chart has no object, and passing null also clears the tag of an earlier
    // opening.
    ShowPopupMenu(fPopupMenu->popupMap, aLat, aLng, nullptr);
}

// Collects everything the menu depends on into one state object and hands it to Prepare, afresh at
// each opening. Missing settings, ship or collections simply leave the related entries off.
void TFrameMap::popupMapPopup() {
    TMapPopupState state;
    state.Modus = gMapModus;
    const TMyShip* ship = Settings ? Settings->MyShip() : nullptr;
    // A home harbour point that exists but is empty counts as not set.
    state.HomePortSet = ship && ship->HomeHarbourPoint() && !ship->HomeHarbourPoint()->IsEmpty();
    state.RouteEditable = ActiveRouteEditable && ActiveRouteEditable();
    state.ClipboardAvailable = QGuiApplication::clipboard() != nullptr;
    // Only collections of kind ncUserLayer are offered, under their menu name or, when that is
    // empty, their plain name.
    if (TNoteCollections* collections = Settings ? Settings->Collections() : nullptr)
        for (TNoteCollection* collection : collections->NoteCollections())
            if (collection && collection->Kind() == TNoteCollectionKind::ncUserLayer)
                state.UserLayers.emplace_back(collection->MenuName().isEmpty() ? collection->Name()
                                                                               : collection->MenuName(),
                                              collection);
    fPopupMenu->Prepare(state);
}

// Copies the position the menu was opened at, not where the mouse is now. For 52.5 and 4.25 the
// text is "52.500000000000000, 4.250000000000000".
void TFrameMap::itemCopyPositionToClipboardClick() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return;
    // The input format: a decimal point whatever the language, so the text reads back in.
    const QString text = Format(QStringLiteral("%.15f, %.15f"),
                                {fMapPopupContext.Latitude, fMapPopupContext.Longitude}, FS_Input());
    clipboard->setText(text);
    Notify(Format(InlineText(QStringLiteral("%s is gekopieerd naar het klembord")), {text}));
}

void TFrameMap::itemSetHomePortClick() {
    // One dialog at a time: a second click while it is open does nothing.
    if (fHomePortDialog)
        return;
    auto* dialog = new TDlgHomePort(window());
    fHomePortDialog = dialog;
    if (const TGeneralSettings* general = Settings ? Settings->GeneralSettings() : nullptr)
        dialog->SetFormats(general->FormatLatitude(), general->FormatLongitude(), general->Language());
    dialog->SetLatLng(TLatLng{fMapPopupContext.Latitude, fMapPopupContext.Longitude});
    // ShowAsync answers later, when the frame or the dialog may be gone. Both are held by
    // QPointer, which turns null on deletion, and are tested before use.
    QPointer<TDlgHomePort> guard(dialog);
    QPointer<TFrameMap> self(this);
    dialog->ShowAsync([self, guard](TModalResult aResult) {
        if (self)
            self->fHomePortDialog = nullptr; // answered: the next click opens a new one
        if (aResult != TModalResult::mrOk || !guard)
            return;
        // Settings and ship are fetched again here, since they may have changed while the dialog
        // was open.
        TMyShip* ship = Settings ? Settings->MyShip() : nullptr;
        if (!ship || !ship->HomeHarbourPoint())
            return;
        const TLatLng at = guard->LatLng();
        // The name is kept in two places, on the ship and on its harbour point, so both are set
        // together with the position.
        ship->SetHomeHarbour(guard->HomePort());
        ship->HomeHarbourPoint()->SetName(guard->HomePort());
        ship->HomeHarbourPoint()->SetPosition(at.Latitude, at.Longitude);
        Log(QStringLiteral("TFrameMap.itemSetHomePortClick - %1").arg(guard->HomePort()));
    });
}

// Null while no dialog is open. The cast holds because itemSetHomePortClick stores a TDlgHomePort
// in this pointer.
TDlgHomePort* TFrameMap::HomePortDialog() const {
    return static_cast<TDlgHomePort*>(fHomePortDialog.data());
}
