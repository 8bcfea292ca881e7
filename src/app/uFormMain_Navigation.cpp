// The main window's navigation data: the instrument strip over the chart, the own ship's fixes
// (collected into one per sentence, then shown and handed to the map frame), the engine's
// states and device events for the map frame, and the notification wrappers of the window.

#include "uFormMain.h"
#include "uFormMain_EngineEvents.h"
#include "uFormMain_Monitors.h"

#include "uAISListener_Map.h"
#include "uAISRectangle.h"
#include "uAISSettings.h"
#include "uDM_Language.h"
#include "uDM_NMEAEngine.h"
#include "uDlgSetSourceDelivery.h"
#include "uFMXLEDIndicator.h"
#include "uFlowLayout.h"
#include "uFormat.h"
#include "uFrameMap.h"
#include "uFrameNotification.h"
#include "uFrameSearchbar.h"
#include "uGeneralSettings.h"
#include "uGlobal.h"
#include "uLogging.h"
#include "uMainThread.h"
#include "uMapViewMath.h"
#include "uMaritimeConverters.h"
#include "uMyShip.h"
#include "uNMEASource.h"
#include "uRWO_Ship.h"
#include "uSettingsObject.h"

#include <QEvent>
#include <QLabel>
#include <QThreadPool>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr int cStripSearchGap = 8; // pixels between the search bar and the strip's top line

// Places the strip again whenever what it stands over changes: the main layout, the map area
// beside the info pane (which opens, closes, animates and is dragged wider), the zoom column,
// the search bar, and the strip's own panels (shown or hidden, they may take another number of
// lines).
class TStripPlacer : public QObject {
public:
    using TTypes = std::vector<QEvent::Type>;
    static inline const TTypes cGeometry{QEvent::Resize, QEvent::Move, QEvent::Show, QEvent::Hide};
    static inline const TTypes cLayout{QEvent::LayoutRequest};

    TStripPlacer(QObject* aOwner, std::function<void()> aPlace, const TTypes& aTypes = cGeometry)
        : QObject(aOwner), fPlace(std::move(aPlace)), fTypes(aTypes) {}
    bool eventFilter(QObject*, QEvent* aEvent) override {
        if (std::find(fTypes.begin(), fTypes.end(), aEvent->type()) != fTypes.end())
            fPlace();
        return false;
    }

private:
    std::function<void()> fPlace;
    TTypes fTypes;
};

} // namespace

void TFormMain::CreateInstrumentStrip() {
    fStrip = new TInstrumentStrip(layoutMain);
    layoutMain->installEventFilter(new TStripPlacer(layoutMain, PlaceStripCall()));
    fStrip->installEventFilter(new TStripPlacer(fStrip, PlaceStripCall(), TStripPlacer::cLayout));
    QObject::connect(fStrip->btnShipCenter, &QToolButton::clicked, fStrip, [this] { btnShipCenterClick(); });
    if (AISManager)
        AISManager->Subscribe(fStrip->rectAIS);
}

// The widgets go after the window's own destructor has run: then nothing is placed any more.
std::function<void()> TFormMain::PlaceStripCall() {
    return [this, alive = std::weak_ptr<bool>(fAlive)] {
        if (const auto a = alive.lock(); a && *a)
            PlaceStrip();
    };
}

void TFormMain::PlaceStrip() {
    if (!fStrip)
        return;
    // The strip stands over the map area only: right of the info pane and its splitter while
    // they are open, left of the zoom column at the right.
    int left = 0, right = layoutMain->width();
    if (fFrameMap && fFrameMap->layoutMapControls && fFrameMap->layoutMapControls->isVisible()) {
        QWidget* area = fFrameMap->layoutMapControls;
        const QPoint origin = area->mapTo(layoutMain, QPoint(0, 0));
        left = std::clamp(origin.x(), 0, right);
        right = std::clamp(origin.x() + area->width(), left, right);
        for (QWidget* w :
             {static_cast<QWidget*>(fFrameMap->sbZoomIn), static_cast<QWidget*>(fFrameMap->txtZoomLevel),
              static_cast<QWidget*>(fFrameMap->sbZoomOut)})
            if (w && w->isVisible())
                right = std::clamp(w->mapTo(layoutMain, QPoint(0, 0)).x() - 2, left, right);
    }
    // The lines beside the search bar at the top left of the map area leave it free: panels that
    // do not fit right of it wrap onto the next line instead of covering what is typed.
    int indent = 0, depth = 0;
    if (QWidget* search = fFrameMap ? fFrameMap->SearchBar() : nullptr; search && search->isVisible()) {
        const QRect bar(search->mapTo(layoutMain, QPoint(0, 0)), search->size());
        const QMargins margins = fStrip->Flow()->contentsMargins();
        if (bar.right() >= left && bar.left() < right) {
            indent = bar.right() + 1 + cStripSearchGap - (left + margins.left());
            depth = bar.bottom() + 1 - margins.top();
        }
    }
    fStrip->Flow()->SetIndent(indent, depth);
    const int width = right - left;
    fStrip->setGeometry(left, 0, width, fStrip->HeightForWidth(width));
    fStrip->UpdateMask();
    fStrip->raise();
    // What the map frame floats over the chart keeps below the strip's panels.
    if (fFrameMap && fFrameMap->layoutMapControls)
        fFrameMap->SetCoveredTop(fStrip->isVisibleTo(layoutMain)
                                     ? fFrameMap->layoutMapControls
                                           ->mapFrom(layoutMain, QPoint(0, fStrip->geometry().bottom() + 1))
                                           .y()
                                     : 0);
    if (NotifyDlg)
        NotifyDlg->raise();
}

void TFormMain::BindNavigation() {
    if (RWOShip) {
        RWOShip->OnNavigationDataChanged = [this](TObject* Sender, TDateTime aUTC, double aLat, double aLng,
                                                  double aSoG, double aCoG, double aCtS) {
            DoNavigationDataChange(Sender, aUTC, aLat, aLng, aSoG, aCoG, aCtS);
        };
    }
    fEngineEvents = std::make_unique<TFormMainEngineEvents>(*this);
    fMonitors = std::make_unique<TFormMainMonitors>(*this);
    fEngineEvents->Bind(*fEngine);
    // The dialog answers once it closed; the engine's answer copes with anything gone by then.
    fEngineEvents->OnSelectDelivery = [this](TNMEASource* aSource, std::function<void(bool)> aOnDone) {
        TDlgSetSourceDelivery::SelectDelivery(this, fEngine.get(), aSource, std::move(aOnDone));
    };
    for (QWidget* w :
         {fFrameMap->layoutMain, fFrameMap->layoutMapControls, static_cast<QWidget*>(fFrameMap->sbZoomIn),
          static_cast<QWidget*>(fFrameMap->SearchBar())})
        if (w)
            w->installEventFilter(new TStripPlacer(fStrip, PlaceStripCall()));
    fFrameMap->OnShipVisibilityChanged = [this](QObject* Sender) { DoShipVisibilityChanged(Sender); };
    // Recording a trip leaves the instruments as they are: its events stay unassigned.
    fFrameMap->OnBeforeTracking = [this](QObject* Sender) { DoBeforeGPSTracking(Sender); };
    fFrameMap->OnAfterTracking = [this](QObject* Sender) { DoAfterGPSTracking(Sender); };
    fFrameMap->OnMapUpDisplayChanged = [this](QObject* Sender, TMapUpMode aMode, float aAngle,
                                              bool aEnabled) {
        DoMapUpDisplayChanged(Sender, aMode, aAngle, aEnabled);
    };
    fFrameMap->OnMapCursorChange = [this](QObject* Sender, double aLat, double aLng) {
        DoMapCursorChange(Sender, aLat, aLng);
    };
    // Whether a move of the chart ends keep-centred is the map frame's one rule for drags and
    // arrow keys alike (beyond 5 % of the diagonal); the button only shows what it decided.
    fFrameMap->OnMapMove = [this](QObject*) { SetButtons(); };
}

// Instruments ------------------------------------------------------------------------------------

void TFormMain::InitializeInstruments() {
    Log(QStringLiteral("TFormMain.InitializeInstruments start"));
    fStrip->SetValueFills();
    SetInstrumentsFormat({TInstrument::instrMouseCoords, TInstrument::instrGPSCoords, TInstrument::instrCoG,
                          TInstrument::instrSoG, TInstrument::instrCtS});
    Log(QStringLiteral("TFormMain.InitializeInstruments end"));
    fStrip->rectShipCenter->hide();
    fFrameMap->ShipHide();
    fStrip->rectAIS->hide();
    fStrip->OrderInstruments();
    SetButtons();
}

void TFormMain::SetInstrumentsFormat(std::initializer_list<TInstrument> aInstruments) {
    const TGeneralSettings* general = Settings ? Settings->GeneralSettings() : nullptr;
    if (!general || !fStrip)
        return;
    const auto apply = [&](TFMXMaritimeLabel* aLabel, TMask aMask) {
        aLabel->SetLanguage(general->Language());
        aLabel->SetMask(fFormatDouble ? TMask::NoMask : aMask);
    };
    for (const TInstrument instrument : aInstruments) {
        switch (instrument) {
        case TInstrument::instrMouseCoords:
        case TInstrument::instrGPSCoords: {
            const bool mouse = instrument == TInstrument::instrMouseCoords;
            TFMXMaritimeLabel* lat = mouse ? fStrip->lblMouseLatitude : fStrip->lblGPSLatitude;
            TFMXMaritimeLabel* lng = mouse ? fStrip->lblMouseLongitude : fStrip->lblGPSLongitude;
            apply(lat, general->FormatLatitude());
            lat->Refresh();
            apply(lng, general->FormatLongitude());
            lng->Refresh();
            break;
        }
        case TInstrument::instrCoG:
        case TInstrument::instrCtS: {
            TFMXMaritimeLabel* label = instrument == TInstrument::instrCoG ? fStrip->lblCoG : fStrip->lblCtS;
            apply(label, general->FormatCourse());
            label->Refresh();
            break;
        }
        case TInstrument::instrSoG:
            apply(fStrip->lblSoG, general->FormatSpeed());
            fStrip->lblSoG->SetUnitSpeed(general->UnitSpeed());
            fStrip->lblSoG->Refresh();
            break;
        default:
            break;
        }
    }
}

void TFormMain::ShowInstruments(TInstruments aInstruments) {
    fInstruments = aInstruments;
    // The offline mark shows the offline state, whatever the caller asked.
    if (gMapOnlyLocal || (fFrameMap && fFrameMap->Map->OnlyLocal()))
        fInstruments.Include(TInstrument::instrInternet);
    else
        fInstruments.Exclude(TInstrument::instrInternet);
    fStrip->ShowPanels(fInstruments);
}

void TFormMain::IncludeInstrument(TInstrument aInstrument) {
    if (fInstruments.Contains(aInstrument))
        return;
    ShowInstruments(TInstruments(fInstruments).Include(aInstrument));
}

void TFormMain::ExcludeInstrument(TInstrument aInstrument) {
    if (!fInstruments.Contains(aInstrument))
        return;
    ShowInstruments(TInstruments(fInstruments).Exclude(aInstrument));
}

void TFormMain::ClearInstruments(TInstruments aInstruments) {
    fStrip->ClearInstruments(aInstruments);
    // The next fix finds the ship-centre panel hidden and brings the ship back.
    if (aInstruments.Contains(TInstrument::instrGPSCoords))
        fFrameMap->ShipHide();
}

void TFormMain::SetButtons() {
    const bool centred = Settings && Settings->MyShip() && Settings->MyShip()->KeepCentered();
    TInstrumentStrip::SetFill(fStrip->rectShipCenter,
                              centred ? TInstrumentStrip::cCentered : TInstrumentStrip::cWhite);
    TAISListener_Map* markers = fFrameMap ? fFrameMap->AISMarkers() : nullptr;
    if (!markers || !markers->AISGroup())
        return;
    const bool visible = markers->AISGroup()->getVisible();
    fStrip->rectAIS->SetGroupVisible(visible);
    const bool warn =
        visible && Settings && Settings->AISSettings() && Settings->AISSettings()->HideNonMovingTargets();
    fStrip->rectAISWarning->setVisible(warn);
    fStrip->rectAIS->setToolTip(warn ? fStrip->rectAISWarning->toolTip() : QString());
}

// A navigation track starts or ends: the instruments start again from nothing.
void TFormMain::DoBeforeGPSTracking(QObject*) {
    ClearInstruments(AllInstruments);
}

void TFormMain::DoAfterGPSTracking(QObject*) {
    ClearInstruments(AllInstruments);
}

void TFormMain::DoShipVisibilityChanged(QObject*) {
    fStrip->rectShipCenter->setVisible(fFrameMap->ShipVisible());
    SetButtons(); // the button shows keep-centred whenever it appears
}

void TFormMain::DoMapCursorChange(QObject*, double aLat, double aLng) {
    fStrip->lblMouseLatitude->SetValue(aLat);
    fStrip->lblMouseLongitude->SetValue(aLng);
}

void TFormMain::btnShipCenterClick() {
    if (!Settings || !Settings->MyShip())
        return;
    Settings->MyShip()->SetKeepCentered(!Settings->MyShip()->KeepCentered());
    fFrameMap->SetKeepCentered();
    SetButtons();
}

// The labels show the last fix; its position is the stored one, unrounded.
void TFormMain::rectGPSClick() {
    const TMyShip* ship = Settings ? Settings->MyShip() : nullptr;
    if (!ship || !TInstrumentStrip::HasValue(fStrip->lblGPSLatitude) ||
        !TInstrumentStrip::HasValue(fStrip->lblGPSLongitude))
        return;
    if (fFrameMap->InMapBounds(ship->LastLat(), ship->LastLng()))
        fFrameMap->MapCenterOnMap(ship->LastLat(), ship->LastLng());
}

void TFormMain::rectSoGClick() {
    if (!Settings)
        return;
    TGeneralSettings* general = Settings->GeneralSettings();
    general->SetUnitSpeed(TUnitSpeedHelper::Next(general->UnitSpeed()));
}

void TFormMain::DoMapUpDisplayChanged(QObject*, TMapUpMode aMode, float aAngle, bool aEnabled) {
    fStrip->rectMapUpMode->setEnabled(aEnabled);
    static const QString hints[] = {QStringLiteral("Noorden naar boven gericht"),
                                    QStringLiteral("Grondkoers naar boven gericht"),
                                    QStringLiteral("Voorliggende koers naar boven gericht")};
    fStrip->rectMapUpMode->setToolTip(InlineText(hints[static_cast<int>(aMode)]));
    // The compass turns the short way round.
    fStrip->TurnCompassTo(TInstrumentStrip::ShortWayAngle(fStrip->CompassRotation(), aAngle));
}

// Fixes --------------------------------------------------------------------------------------------

void TFormMain::DoNavigationDataChange(TObject*, TDateTime aUTCDateTime, double aLat, double aLng,
                                       double aSoG, double aCoG, double aCtS) {
    fFixDispatch.Take({aUTCDateTime, aLat, aLng, aSoG, aCoG, aCtS});
}

void TFormMain::DoNavigationFix(const TNavigationFix& aFix) {
    if (!fFrameMap || !fStrip)
        return;
    // The first fix after the start or after a clear brings the ship back.
    if (!fStrip->rectShipCenter->isVisible() && !fFrameMap->ShipVisible()) {
        fFrameMap->ShipShow();
        SetButtons();
    } else if (!fFrameMap->ShipVisible()) {
        fFrameMap->ShipShow();
    }
    fStrip->lblGPSLatitude->SetValue(aFix.Lat);
    fStrip->lblGPSLongitude->SetValue(aFix.Lng);
    const bool kmh = Settings && Settings->GeneralSettings()->UnitSpeed() == TUnitSpeed::suKMH;
    fStrip->lblSoG->SetValue(kmh ? aFix.SoG * 1.852 : aFix.SoG);
    const bool sogCalculated = RWOShip && RWOShip->SoGCalculationActive();
    fStrip->circleSoG->setVisible(sogCalculated);
    fStrip->rectSoG->setToolTip(
        InlineText(sogCalculated ? QStringLiteral("Snelheid over de grond wordt berekend uit posities")
                                 : QStringLiteral("Snelheid over de grond")));
    fStrip->lblCoG->SetValue(aFix.CoG);
    const bool cogCalculated = RWOShip && RWOShip->CoGCalculationActive();
    fStrip->circleCoG->setVisible(cogCalculated);
    fStrip->rectCoG->setToolTip(
        InlineText(cogCalculated ? QStringLiteral("Koers over de grond wordt berekend uit posities")
                                 : QStringLiteral("Koers over de grond")));
    fStrip->lblCtS->SetValue(aFix.CtS);
    fStrip->circleGPS->Flash();
    if (Settings && Settings->MyShip())
        Settings->MyShip()->SetLastFix(aFix.DateTimeUTC, aFix.Lat, aFix.Lng, aFix.SoG, aFix.CoG, aFix.CtS);
    fFrameMap->GPSChange(aFix.DateTimeUTC, aFix.Lat, aFix.Lng, aFix.SoG, aFix.CoG, aFix.CtS);
}

// Notifications ------------------------------------------------------------------------------------

void TFormMain::Notify(TMsgDlgType aType, const QString& aText) {
    if (NotifyDlg)
        NotifyDlg->Notify(aType, aText);
}

void TFormMain::Notify(TMsgDlgType aType, const QString& aText, TModalResult& aResult) {
    aResult = NotifyDlg ? NotifyDlg->Notify(aType, aText) : TModalResult::mrNone;
}

void TFormMain::Notify(TMsgDlgType aType, const QString& aText, TAudioType aAudioType,
                       const QString& aAudioFile) {
    if (NotifyDlg)
        NotifyDlg->Notify(aType, aText, aAudioType, aAudioFile, true, true);
}

void TFormMain::DoNotify(QObject*, TMsgDlgType aType, const QString& aText, TAudioType aAudioType,
                         const QString& aAudioFile, bool aAutoHide, TModalResult& aResult) {
    aResult = NotifyDlg ? NotifyDlg->Notify(aType, aText, aAudioType, aAudioFile, aAutoHide, true)
                        : TModalResult::mrNone;
}

void TFormMain::DoNotifyAsk(QObject*, TMsgDlgType aType, const QString& aText,
                            std::function<void(int)> aOnResult, TAudioType aAudioType,
                            const QString& aAudioFile) {
    if (!NotifyDlg) {
        aOnResult(static_cast<int>(TModalResult::mrCancel));
        return;
    }
    NotifyDlg->NotifyAsk(
        aType, aText, [aOnResult](TModalResult aResult) { aOnResult(static_cast<int>(aResult)); }, aAudioType,
        aAudioFile);
}

void TFormMain::NotifyUpdate(const QString& aText) {
    if (NotifyDlg)
        NotifyDlg->NotifyUpdate(aText);
}

void TFormMain::NotifyCmd(const QString& aText) {
    std::weak_ptr<bool> alive = fAlive;
    QThreadPool::globalInstance()->start([this, alive, aText] {
        QueueToMain([this, alive, aText] {
            if (const auto a = alive.lock(); a && *a)
                Notify(TMsgDlgType::mtWarning, aText);
        });
    });
}
