/*
 * Runs the anchor watch on position fixes and three UI timers. Start records the anchor and hands
 * the first position to Update, which measures the distance, extends the trail, replots both
 * monitors and raises or re-arms the drift alert. When fixes stay away, timerTimeout raises the
 * no-position alert through DoTimeout. Both kinds pass through Alert, which keeps one queue entry
 * per kind and shows them in one warning strip. The settings live in the ship object given to
 * SetMyShip, which belongs before Start, and fUpdating keeps values set by code from being written
 * back to it.
 */
#include "uFrameFloat_AnchorWatch.h"

#include "TPUMar1.h"
#include "uAudioUtils.h"
#include "uDM_Language.h"
#include "uFMXLEDIndicator.h"
#include "uFMXMaritimeEdit.h"
#include "uFormat.h"
#include "uLogging.h"
#include "uMaritimeConverters.h"
#include "uMyShip.h"
#include "uPalette.h"
#include "uSharedUtils.h"
#include "uWatchSupport.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// The mask drops the alpha byte and leaves 0x008000, so red 0, green 128, blue 0; this QColor
// constructor makes the colour opaque whatever the alpha.
const QColor cGreen(0xFF008000 & 0xFFFFFF);
const QColor cShipBlue(0x1E, 0x6F, 0xD9);
// The count of fixes outside must exceed this, so 0 alerts on the first one and 2 would take
// three.
constexpr int cOutsideCircleAlertTrashhold = 0;
// Used both as the strip's fixed height and as the amount ApplyWarningHeight takes off the window,
// so the two stay equal.
constexpr int cWarningHeight = 40;

} // namespace

// Dots and Ship are already in widget pixels here; the conversion from latitude and longitude
// happens in PlotShip, so a new radius or widget size shows only after the points are computed
// again.
void TAnchorMonitor::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double side = std::min(width(), height());
    const QPointF centre(width() / 2.0, height() / 2.0);
    const double ring = fMini ? 2 : 3;
    painter.setPen(QPen(cGreen, ring));
    // The radius is cut by half the pen width because Qt strokes centred on the outline. With side
    // 180 and ring 3 it is 88.5, so the stroke's outer edge lands on 90, which is where
    // AnchorMonitorPoint puts a position at exactly the allowed radius.
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(centre, side / 2 - ring / 2, side / 2 - ring / 2);
    painter.setPen(Qt::NoPen);
    painter.setBrush(cGreen);
    painter.drawEllipse(centre, 3, 3);
    const double dot = fMini ? 1.0 : 1.5;
    for (const QPointF& p : Dots)
        painter.drawEllipse(p, dot, dot);
    // Ship is empty until the first PlotShip, and then only the ring, the anchor and the dots are
    // drawn.
    if (!Ship)
        return;
    painter.setBrush(cShipBlue);
    if (fMini) {
        painter.drawEllipse(*Ship, 4, 4);
        return;
    }
    const QPointF s = *Ship;
    // Widget y grows downwards, so the offset of -9 is the bow. The hull points north whatever the
    // ship's heading, which is not used in the plot.
    painter.drawPolygon(QPolygonF{s + QPointF(0, -9), s + QPointF(6, 7), s + QPointF(-6, 7)});
}

// Measures from fNewestDot rather than from the end of the queue, so deleting dots does not reset
// the spacing.
bool TEchoDots::CanAdd(double aLat, double aLng, int aMtr) const {
    if (!fNewestDot)
        return true;
    const double metres = NMtoMeter(LOXODROOMVERHEID(aLat, aLng, fNewestDot->fLat, fNewestDot->fLng));
    // The cast drops the fraction: with aMtr 2, a distance of 2.9 m becomes 2 and is refused,
    // while 3.0 m is accepted.
    return static_cast<int>(metres) > aMtr;
}

const TEchoDot& TEchoDots::Add(double aLat, double aLng) {
    fDots.push_back(TEchoDot{aLat, aLng, NowLocal()});
    // This is a copy, not a pointer into the queue, which is why it outlives pop_front and clear.
    // The reference returned below is good only until that dot is removed.
    fNewestDot = fDots.back();
    return fDots.back();
}

void TEchoDots::DeleteOldest() {
    if (!fDots.empty())
        fDots.pop_front();
}

// fNewestDot is kept on purpose of the spacing rule: after clearing, a ship that has not moved far
// enough from the last dot gets no new one yet.
void TEchoDots::DeleteAll() {
    fDots.clear();
}

// Uses a flat-earth approximation, good for the short distances of an anchor circle. With radius
// 50 in a 180 x 180 monitor the scale is 90 / 50 = 1.8 pixels per metre; a ship 0.0001 degree
// north of the anchor is 11.1 m away and lands 20 pixels above the centre, at (90, 70).
QPointF AnchorMonitorPoint(double aLat, double aLng, double aAnchorLat, double aAnchorLng, int aRadiusMtr,
                           double aWidth, double aHeight) {
    // Guards the division by the radius below and gives a widget without a size a defined point,
    // the top left corner.
    if (aRadiusMtr <= 0 || aWidth <= 0 || aHeight <= 0)
        return {0, 0};
    constexpr double cMetresPerDegree = 111120;
    // A degree of longitude shrinks with the cosine of the latitude: at 60 degrees it is half as
    // long, 55560 m. A degree of latitude is taken as 60 nautical miles of 1852 m everywhere.
    const double perLng = cMetresPerDegree * std::cos(aLat * M_PI / 180);
    const double north = (aLat - aAnchorLat) * cMetresPerDegree;
    const double east = (aLng - aAnchorLng) * perLng;
    const double scale = std::min(aWidth, aHeight) / 2 / aRadiusMtr;
    // North is subtracted because widget y grows downwards. The result is not clipped to the
    // widget, so a ship outside the circle gets a point beyond the rim.
    return {aWidth / 2 + east * scale, aHeight / 2 - north * scale};
}

// Builds the full-size page, the minimized page and the warning strip, then connects the signals.
// Display comes last because it writes to nearly all of these controls; with no ship set yet it
// fills in the placeholders.
TFrameFloat_AnchorWatch::TFrameFloat_AnchorWatch(QWidget* aOwner, const QString& aName,
                                                 const QString& aIniFilename)
    : TFrameFloatCustom(aOwner, aName, aIniFilename) {
    lblTitle->setText(InlineText(QStringLiteral("Ankerwacht")));
    LED = AddTitleLED(rectTitle);

    auto* page = new QVBoxLayout(tiFullSize);
    page->setContentsMargins(10, 4, 10, 4);
    auto* distanceBox = new QFrame(tiFullSize);
    distanceBox->setStyleSheet(
        QStringLiteral("background: %1; border-radius: 6px;").arg(CssColor(TPalette::BoxFill)));
    auto* distanceLayout = new QVBoxLayout(distanceBox);
    auto* distanceCaption = new QLabel(InlineText(QStringLiteral("Afstand tot anker")), distanceBox);
    lblDistanceValue = new QLabel(distanceBox);
    lblDistanceValue->setStyleSheet(QStringLiteral("font-size: 22px; font-weight: bold;"));
    lblDIstanceMeterValue = new QLabel(distanceBox);
    for (QLabel* label : {distanceCaption, lblDistanceValue, lblDIstanceMeterValue}) {
        label->setAlignment(Qt::AlignCenter);
        distanceLayout->addWidget(label);
    }
    page->addWidget(distanceBox);

    auto* facts = new QFormLayout;
    lblActivationValue = new QLabel(tiFullSize);
    lblTimePassedValue = new QLabel(tiFullSize);
    lblPosition_LatValue = new TFMXMaritimeLabel(tiFullSize);
    lblPosition_LngValue = new TFMXMaritimeLabel(tiFullSize);
    facts->addRow(InlineText(QStringLiteral("Ankerwacht start:")), lblActivationValue);
    facts->addRow(InlineText(QStringLiteral("Verstreken tijd:")), lblTimePassedValue);
    auto* position = new QVBoxLayout;
    position->addWidget(lblPosition_LatValue);
    position->addWidget(lblPosition_LngValue);
    facts->addRow(InlineText(QStringLiteral("Positie anker:")), position);
    tbRadius = new QSlider(Qt::Horizontal, tiFullSize);
    tbRadius->setObjectName(QStringLiteral("tbRadius"));
    // QSlider clamps to this range, so a ship radius outside 25 to 250 is shown at the nearest
    // end.
    tbRadius->setRange(25, 250);
    tbRadius->setSingleStep(5);
    tbRadius->setPageStep(5);
    tbRadius->setValue(50);
    tbRadius->setTracking(false); // value changes once released; sliderMoved reports the drag
    facts->addRow(InlineText(QStringLiteral("Radius:")), tbRadius);
    page->addLayout(facts);

    tcMonitor = new QTabWidget(tiFullSize);
    // With the tab bar hidden, the settings button and SettingsDone do the switching. They use
    // fixed indexes, so the monitor page must be added first (0) and the settings page second (1).
    tcMonitor->tabBar()->hide();
    tcMonitor->setDocumentMode(true);
    auto* monitorPage = new QWidget;
    auto* monitorLayout = new QVBoxLayout(monitorPage);
    auto* monitorTop = new QHBoxLayout;
    monitorTop->addWidget(new QLabel(QStringLiteral("▲ N"), monitorPage));
    monitorTop->addStretch();
    lblMonitorRadius = new QLabel(monitorPage);
    monitorTop->addWidget(lblMonitorRadius);
    auto* btnSettings = new QPushButton(QStringLiteral("⚙"), monitorPage);
    btnSettings->setFlat(true);
    monitorTop->addWidget(btnSettings);
    monitorLayout->addLayout(monitorTop);
    circleMonitor = new TAnchorMonitor(monitorPage, false);
    circleMonitor->setObjectName(QStringLiteral("circleMonitor"));
    circleMonitor->setMinimumSize(180, 180);
    monitorLayout->addWidget(circleMonitor, 1);
    tcMonitor->addTab(monitorPage, QString());

    auto* settingsPage = new QWidget;
    auto* settingsLayout = new QFormLayout(settingsPage);
    swEchoDots = new QCheckBox(settingsPage);
    swTimeOut = new QCheckBox(settingsPage);
    sbTimeout = new QSpinBox(settingsPage);
    sbTimeout->setRange(1, 300);
    sbTimeout->setSuffix(QStringLiteral(" ") + InlineText(QStringLiteral("(seconden)")));
    swSoundAlert = new QCheckBox(settingsPage);
    settingsLayout->addRow(InlineText(QStringLiteral("Toon echo dots:")), swEchoDots);
    settingsLayout->addRow(InlineText(QStringLiteral("Timeout alarm:")), swTimeOut);
    settingsLayout->addRow(QString(), sbTimeout);
    settingsLayout->addRow(InlineText(QStringLiteral("Alarm geluid:")), swSoundAlert);
    auto* btnDone = new QPushButton(InlineText(QStringLiteral("Klaar met instellingen")), settingsPage);
    settingsLayout->addRow(btnDone);
    tcMonitor->addTab(settingsPage, QString());
    page->addWidget(tcMonitor, 1);

    auto* mini = new QVBoxLayout(tiMinimized);
    auto* miniTop = new QHBoxLayout;
    miniTop->addWidget(new QLabel(QStringLiteral("▲"), tiMinimized));
    miniTop->addStretch();
    lblMonitorMiniWarning = new QLabel(tiMinimized);
    miniTop->addWidget(lblMonitorMiniWarning);
    mini->addLayout(miniTop);
    circleMonitorMini = new TAnchorMonitor(tiMinimized, true);
    circleMonitorMini->setObjectName(QStringLiteral("circleMonitorMini"));
    circleMonitorMini->setMinimumSize(110, 110);
    mini->addWidget(circleMonitorMini, 1);

    rectWarning = new QFrame(rectBackground);
    // The style sheet below selects the strip by this object name; renaming one without the other
    // loses the alarm background.
    rectWarning->setObjectName(QStringLiteral("rectWarning"));
    rectWarning->setFixedHeight(cWarningHeight);
    rectWarning->setStyleSheet(QStringLiteral("#rectWarning { background: %1; }"
                                              "QLabel { color: white; font-weight: bold; }")
                                   .arg(CssColor(TPalette::Alarm)));
    auto* warning = new QHBoxLayout(rectWarning);
    lblWarning = new QLabel(rectWarning);
    btnStopAlert = new QPushButton(InlineText(QStringLiteral("Stop")), rectWarning);
    warning->addWidget(lblWarning, 1);
    warning->addWidget(btnStopAlert);
    if (auto* background = qobject_cast<QVBoxLayout*>(rectBackground->layout()))
        background->addWidget(rectWarning);
    // Hidden until ShowAlert needs it. ApplyWarningHeight relies on this explicit hidden state.
    rectWarning->hide();

    // A starting value only: Display replaces it with the ship's time-out once a ship is set.
    timerTimeout.setInterval(10000);
    timerAlertRotator.setInterval(2000);
    // The running time goes on while no fix comes in: that is when the watch is looked at.
    timerTimePassed.setInterval(1000);
    QObject::connect(&timerTimePassed, &QTimer::timeout, this, [this] { ShowTimePassed(); });
    QObject::connect(&timerTimeout, &QTimer::timeout, this, [this] { DoTimeout(); });
    QObject::connect(&timerAlertRotator, &QTimer::timeout, this, [this] { RotateAlert(); });
    QObject::connect(btnStopAlert, &QPushButton::clicked, this, [this] { StopAlert(); });
    QObject::connect(tbRadius, &QSlider::sliderMoved, this, [this](int aValue) { RadiusTracking(aValue); });
    QObject::connect(tbRadius, &QSlider::valueChanged, this, [this](int aValue) { RadiusChanged(aValue); });
    QObject::connect(btnSettings, &QPushButton::clicked, this, [this] { tcMonitor->setCurrentIndex(1); });
    QObject::connect(btnDone, &QPushButton::clicked, this, [this] { SettingsDone(); });
    QObject::connect(swEchoDots, &QCheckBox::toggled, this, [this](bool aOn) {
        // Display sets this box from the ship's settings, which also fires toggled; without the
        // test that would clear the trail and write the setting back.
        if (fUpdating || !fMyShip)
            return;
        fMyShip->SetAnchorWatchUseEchoDots(aOn);
        fEchoDots.DeleteAll();
        // The monitors hold their own pixel copies of the trail, so emptying fEchoDots alone would
        // leave the old dots on screen until the next plot.
        circleMonitor->Dots.clear();
        circleMonitorMini->Dots.clear();
        circleMonitor->update();
    });
    QObject::connect(swSoundAlert, &QCheckBox::toggled, this, [this](bool aOn) {
        if (!fUpdating && fMyShip)
            fMyShip->SetAnchorWatchUseSoundAlert(aOn);
    });
    QObject::connect(swTimeOut, &QCheckBox::toggled, this, [this](bool aOn) {
        if (!fUpdating && fMyShip)
            fMyShip->SetAnchorWatchUseTimeout(aOn);
    });
    // Stores the new time-out in the ship only; the running timer keeps its old interval until
    // SettingsDone applies it.
    QObject::connect(sbTimeout, &QSpinBox::valueChanged, this, [this](int aValue) {
        if (!fUpdating && fMyShip)
            fMyShip->SetAnchorWatchTimeoutValue(aValue);
    });
    Display();
}

// The ship is not owned but is used here, so it must outlive this window or be detached first with
// SetMyShip(nullptr). Saving here keeps the settings changed while the watch was open.
TFrameFloat_AnchorWatch::~TFrameFloat_AnchorWatch() {
    timerTimeout.stop();
    timerAlertRotator.stop();
    timerTimePassed.stop();
    if (fMyShip) {
        fMyShip->SetAnchorWatchOn(false);
        fMyShip->SaveProperties();
    }
}

void TFrameFloat_AnchorWatch::SetDefaultDimensions() {
    // The base class goes first so that the values below have the last word.
    TFrameFloatCustom::SetDefaultDimensions();
    fMinWidth = 300;
    fMinHeight = 555;
    fDefMaxHeight = 560;
    fDefMinHeight = 230;
}

// Takes the strip's 40 pixels off the current height while the strip is hidden. It must follow the
// base class call that changes the window state, and must run once per change, since each call
// subtracts again. isHidden is used because isVisible would also be false when just a parent is
// not shown.
void TFrameFloat_AnchorWatch::ApplyWarningHeight() {
    if (rectWarning && rectWarning->isHidden())
        resize(width(), height() - cWarningHeight);
}

void TFrameFloat_AnchorWatch::SetMinimized() {
    TFrameFloatCustom::SetMinimized();
    ApplyWarningHeight();
}

void TFrameFloat_AnchorWatch::SetMaximized() {
    TFrameFloatCustom::SetMaximized();
    ApplyWarningHeight();
}

// The ship's setting is the one source for the radius; 50 is the fallback without a ship and
// matches the slider's first value.
int TFrameFloat_AnchorWatch::Radius() const {
    return fMyShip ? fMyShip->AnchorWatchRadius() : 50;
}

// Display puts dashes in the activation time and anchor position, so a call after Start wipes what
// Start showed there.
void TFrameFloat_AnchorWatch::SetMyShip(TMyShip* aValue) {
    fMyShip = aValue;
    if (fMyShip)
        fMyShip->SetAnchorWatchOn(true);
    Display();
}

void TFrameFloat_AnchorWatch::Display() {
    // Setting the controls fires their change signals. Without this flag a ship radius of 300
    // would be clamped to 250 by the slider, and RadiusChanged would then store 250 in the ship.
    fUpdating = true;
    lblDistanceValue->setText(QStringLiteral("- NM"));
    lblDIstanceMeterValue->setText(QStringLiteral("- meter"));
    lblActivationValue->setText(QStringLiteral("-"));
    lblTimePassedValue->setText(QStringLiteral("-"));
    lblPosition_LatValue->setText(QStringLiteral("-"));
    lblPosition_LngValue->setText(QStringLiteral("-"));
    lblMonitorMiniWarning->setText(InlineText(QStringLiteral("- mtr off center")));
    if (fMyShip) {
        tbRadius->setValue(fMyShip->AnchorWatchRadius());
        lblMonitorRadius->setText(
            Format(InlineText(QStringLiteral("%d mtr")), {fMyShip->AnchorWatchRadius()}));
        swSoundAlert->setChecked(fMyShip->AnchorWatchUseSoundAlert());
        swEchoDots->setChecked(fMyShip->AnchorWatchUseEchoDots());
        swTimeOut->setChecked(fMyShip->AnchorWatchUseTimeout());
        sbTimeout->setValue(fMyShip->AnchorWatchTimeoutValue());
        // The setting is in seconds and QTimer counts milliseconds: 60 becomes 60000.
        timerTimeout.setInterval(fMyShip->AnchorWatchTimeoutValue() * 1000);
    } else {
        tbRadius->setValue(tbRadius->minimum());
        swSoundAlert->setChecked(false);
        swEchoDots->setChecked(false);
        swTimeOut->setChecked(false);
        sbTimeout->setValue(60);
    }
    fUpdating = false;
}

// Begins a new watch: the position given becomes the anchor, both sound permissions are restored
// and alerts of an earlier watch are dropped.
void TFrameFloat_AnchorWatch::Start(TDateTime aDateTime, double aLat, double aLng) {
    fStartDateTime = aDateTime;
    fAllowSoundAlert_drifting = true;
    fAllowSoundAlert_timeout = true;
    fAnchorLat = fLastLat = aLat;
    fAnchorLng = fLastLng = aLng;
    lblActivationValue->setText(GetDateTimeStr(aDateTime, WatchLanguageISO(), false));
    lblPosition_LatValue->SetLanguage(fSettings.Language);
    lblPosition_LatValue->SetMask(fSettings.FormatLat);
    lblPosition_LatValue->SetValue(fAnchorLat);
    lblPosition_LngValue->SetLanguage(fSettings.Language);
    lblPosition_LngValue->SetMask(fSettings.FormatLng);
    lblPosition_LngValue->SetValue(fAnchorLng);
    fUpdating = true;
    tbRadius->setValue(Radius());
    fUpdating = false;
    fOutsideCircleCount = 0;
    fAlertQueue.clear();
    fCurrentAlert = -1;
    // Update stops this timer at once and starts it again only when the ship has the time-out
    // switched on.
    timerTimeout.start();
    timerTimePassed.start();
    // The anchor position doubles as the first fix, so the labels and monitors are filled without
    // waiting for one. The distance is then zero, which the main label shows as a dash.
    Update(fStartDateTime, aLat, aLng, 0, 0, 0);
    Log(QStringLiteral("Anchorwatch started"));
    Log(Format(QStringLiteral("  radius: %d mtr, timeout: %d seconds"),
               {Radius(), fMyShip ? fMyShip->AnchorWatchTimeoutValue() : 0}));
}

// Handles one fix; the time, speed, course and heading are not used. The order matters: fLastLat
// and fLastLng are set before the distance and plot that read them, and the dot is added before
// PlotShip so that it appears with this fix.
void TFrameFloat_AnchorWatch::Update(TDateTime, double aLat, double aLng, double, double, double) {
    timerTimeout.stop();
    // A fix ends the silent stretch, so the next missing one may sound again. It does not remove a
    // no-position alert already in the queue.
    fAllowSoundAlert_timeout = true;
    ShowTimePassed();
    fLastLat = aLat;
    fLastLng = aLng;
    const double distanceNM = LOXODROOMVERHEID(fLastLat, fLastLng, fAnchorLat, fAnchorLng);
    // The fraction is dropped, so at radius 50 a distance of 50.9 m counts as 50 and is still
    // inside.
    const int distanceMtr = static_cast<int>(NMtoMeter(distanceNM));
    lblDistanceValue->setText(distanceNM > 0
                                  ? DistanceToString(distanceNM, fSettings.UnitDistance, fSettings.Language)
                                  : QStringLiteral("-"));
    lblDIstanceMeterValue->setText(Format(InlineText(QStringLiteral("%d meter")), {distanceMtr}));
    lblMonitorMiniWarning->setText(Format(InlineText(QStringLiteral("%d mtr off center")), {distanceMtr}));

    const int radius = Radius();
    if (fMyShip && fMyShip->AnchorWatchUseEchoDots()) {
        if (fEchoDots.Count() > TEchoDots::GetLimit())
            fEchoDots.DeleteOldest();
        // The spacing is in whole metres, as the distance test is.
        if (fEchoDots.CanAdd(fLastLat, fLastLng, radius / 20))
            fEchoDots.Add(fLastLat, fLastLng);
    }
    PlotShip(fLastLat, fLastLng);

    // A fix inside gives the drift sound back its permission. While the ship stays outside, Alert
    // has withdrawn it, so each fix raises the alert but only the first one sounds.
    if (distanceMtr > radius)
        ++fOutsideCircleCount;
    else
        fAllowSoundAlert_drifting = true;
    if (fOutsideCircleCount > cOutsideCircleAlertTrashhold) {
        Alert(TAlertType::atAnchorDrift, InlineText(QStringLiteral("Buiten de cirkel")));
        fOutsideCircleCount = 0;
    }
    LED->Flash();
    // Counts from this fix, so the alert comes after a full interval without another.
    if (fMyShip && fMyShip->AnchorWatchUseTimeout())
        timerTimeout.start();
}

void TFrameFloat_AnchorWatch::ShowTimePassed() {
    lblTimePassedValue->setText(WatchElapsedText(WatchNowLocal() - fStartDateTime, WatchLanguageISO()));
}

// Recomputes all points for both monitors, each at its own current size. It reads the radius
// through Radius(), so a new radius must be in the ship before the call.
void TFrameFloat_AnchorWatch::PlotShip(double aLat, double aLng) {
    const int radius = Radius();
    auto place = [&](TAnchorMonitor* aMonitor) {
        aMonitor->Dots.clear();
        for (const TEchoDot& dot : fEchoDots.Dots())
            aMonitor->Dots.push_back(AnchorMonitorPoint(dot.fLat, dot.fLng, fAnchorLat, fAnchorLng, radius,
                                                        aMonitor->width(), aMonitor->height()));
        aMonitor->Ship = AnchorMonitorPoint(aLat, aLng, fAnchorLat, fAnchorLng, radius, aMonitor->width(),
                                            aMonitor->height());
        aMonitor->update();
    };
    place(circleMonitor);
    place(circleMonitorMini);
}

// Keeps one entry per kind: a repeat replaces the text and counts up but keeps the time of the
// first raise. The reference points into a vector and is good until the queue next changes.
TAlert& TFrameFloat_AnchorWatch::GetAlert(TAlertType aType, const QString& aMsg) {
    for (TAlert& alert : fAlertQueue)
        if (alert.fAlertType == aType) {
            alert.fMsg = aMsg;
            ++alert.fCount;
            return alert;
        }
    fAlertQueue.push_back(TAlert{aType, aMsg, NowLocal(), 1});
    return fAlertQueue.back();
}

void TFrameFloat_AnchorWatch::Alert(TAlertType aType, const QString& aMsg) {
    GetAlert(aType, aMsg);
    int index = 0;
    // Ends for certain, because GetAlert has just found or added an entry of this type.
    while (fAlertQueue[static_cast<std::size_t>(index)].fAlertType != aType)
        ++index;
    // ShowAlert reads the sound permissions, so they are withdrawn only after it; the other way
    // round no alert would sound. It also calls OnAlert, whose handler must leave the queue alone,
    // as the entry is read by index again below.
    ShowAlert(index);
    const TAlert& alert = fAlertQueue[static_cast<std::size_t>(index)];
    if (aType == TAlertType::atAnchorDrift) {
        fAllowSoundAlert_drifting = false;
    } else {
        fAllowSoundAlert_timeout = false;
        timerTimeout.start(); // repeats every interval until a fix arrives
    }
    if (alert.IsNew())
        LogWarning(aType == TAlertType::atAnchorDrift
                       ? QStringLiteral("Anchorwatch alert - ship drifted too far from anchor")
                       : QStringLiteral("Anchorwatch alert - no position information received"));
}

void TFrameFloat_AnchorWatch::ShowAlert(int aIndex) {
    const TAlert& raised = fAlertQueue[static_cast<std::size_t>(aIndex)];
    // A single alert opens the strip and resizes the window for it. A second kind finds the strip
    // already open and only has to take part in the rotation.
    if (fAlertQueue.size() == 1) {
        fCurrentAlert = aIndex;
        rectWarning->show();
        UpdateHeight();
        ShowCurrentText();
    } else {
        // With more alerts the strip takes turns. A new alert shows at once; one raised again
        // (every fix outside the circle raises the drift alert) leaves the turn where it is, or
        // fixes every second would keep one text up for good. Its text is refreshed when it is
        // the one on show (a language change raises it again).
        if (raised.IsNew())
            fCurrentAlert = aIndex;
        if (fCurrentAlert == aIndex)
            ShowCurrentText();
        // A rotator already running keeps its rhythm: restarting it on every fix would stop it.
        if (!timerAlertRotator.isActive())
            timerAlertRotator.start();
    }
    // The drift sound depends on the user's sound switch; the no-position sound does not, and is
    // held back only by its permission.
    const bool sound = (raised.fAlertType == TAlertType::atAnchorDrift && fMyShip &&
                        fMyShip->AnchorWatchUseSoundAlert() && fAllowSoundAlert_drifting) ||
                       (raised.fAlertType == TAlertType::atNoPosition && fAllowSoundAlert_timeout);
    if (sound) {
        ++fAlarmSoundCount;
        PlayWatchAlarm();
    }
    if (OnAlert)
        OnAlert(this, true);
}

// Returns null when nothing is shown, index -1 included. The pointer is into the queue, so do not
// keep it across a raise or a dismissal.
const TAlert* TFrameFloat_AnchorWatch::CurrentAlert() const {
    if (fCurrentAlert < 0 || fCurrentAlert >= static_cast<int>(fAlertQueue.size()))
        return nullptr;
    return &fAlertQueue[static_cast<std::size_t>(fCurrentAlert)];
}

void TFrameFloat_AnchorWatch::ShowCurrentText() {
    if (const TAlert* alert = CurrentAlert())
        lblWarning->setText(alert->fMsg);
}

void TFrameFloat_AnchorWatch::RotateAlert() {
    if (fAlertQueue.empty())
        return;
    // Wraps at the end: with two alerts, index 1 goes to (1 + 1) % 2 = 0.
    fCurrentAlert = (fCurrentAlert + 1) % static_cast<int>(fAlertQueue.size());
    ShowCurrentText();
}

// Removes only the alert on show and leaves the sound permissions alone. If the ship is still
// outside, the next fix raises a fresh drift alert, logged and shown again but silent until the
// ship has been inside.
void TFrameFloat_AnchorWatch::StopAlert() {
    timerAlertRotator.stop();
    StopAudio();
    if (CurrentAlert())
        fAlertQueue.erase(fAlertQueue.begin() + fCurrentAlert);
    if (fAlertQueue.empty()) {
        rectWarning->hide();
        UpdateHeight();
        fCurrentAlert = -1;
        if (OnAlert)
            OnAlert(this, false);
        return;
    }
    // Erasing shifts the later entries, so the old index may point past the end; the first
    // remaining alert is shown instead.
    fCurrentAlert = 0;
    ShowCurrentText();
    if (fAlertQueue.size() > 1)
        timerAlertRotator.start();
}

void TFrameFloat_AnchorWatch::DoTimeout() {
    timerTimeout.stop();
    Alert(TAlertType::atNoPosition, InlineText(QStringLiteral("Geen positie ontvangen")));
}

void TFrameFloat_AnchorWatch::RadiusTracking(int aValue) {
    if (fUpdating)
        return;
    // The first move of a drag clears the trail once; the flag stays set until RadiusChanged
    // handles the release.
    if (!fIsTracking) {
        fIsTracking = true;
        fEchoDots.DeleteAll();
    }
    lblMonitorRadius->setText(Format(InlineText(QStringLiteral("%d mtr")), {aValue}));
    if (OnUpdateRadius)
        OnUpdateRadius(this, aValue);
}

void TFrameFloat_AnchorWatch::RadiusChanged(int aValue) {
    if (fUpdating || !fMyShip)
        return;
    // Must come before PlotShip, which scales by the ship's radius.
    fMyShip->SetAnchorWatchRadius(aValue);
    lblMonitorRadius->setText(Format(InlineText(QStringLiteral("%d mtr")), {aValue}));
    LogUsage(Format(QStringLiteral("Anchorwatch - user changed radius to %d meter"), {aValue}));
    // A click on the groove changes the value without a drag: the chart's circle follows too.
    if (!fIsTracking && OnUpdateRadius)
        OnUpdateRadius(this, aValue);
    PlotShip(fMyShip->LastLat(), fMyShip->LastLng());
    fIsTracking = false;
}

// Applies the time-out settings to the timer and gives the watch a full new interval from now, or
// leaves it off when the time-out is switched off.
void TFrameFloat_AnchorWatch::SettingsDone() {
    timerTimeout.stop();
    if (fMyShip) {
        timerTimeout.setInterval(fMyShip->AnchorWatchTimeoutValue() * 1000);
        if (fMyShip->AnchorWatchUseTimeout())
            timerTimeout.start();
    }
    tcMonitor->setCurrentIndex(0);
}

void TFrameFloat_AnchorWatch::Stop() {
    timerAlertRotator.stop();
    timerTimeout.stop();
    timerTimePassed.stop();
    LED->Timer().stop();
    StopAudio();
    Log(QStringLiteral("Anchorwatch stopped"));
}

void TFrameFloat_AnchorWatch::UpdateLanguage() {
    TFrameFloatCustom::UpdateLanguage();
    if (const TAlert* alert = CurrentAlert()) {
        const TAlertType type = alert->fAlertType;
        // Raising the same kind again finds its queue entry and swaps in the translated text. The
        // count becomes at least 2, so this is not logged as a new alert.
        Alert(type, InlineText(type == TAlertType::atAnchorDrift ? QStringLiteral("Buiten de cirkel")
                                                                 : QStringLiteral("Geen positie ontvangen")));
    }
}

void TFrameFloat_AnchorWatch::UpdateUnitsAndFormats(const TUnitsAndFormats& aUnitsAndFormats) {
    TFrameFloatCustom::UpdateUnitsAndFormats(aUnitsAndFormats);
    // The items only name what changed; the new formats and units are read from fSettings.
    for (TUnitAndFormat item : aUnitsAndFormats) {
        if (item == TUnitAndFormat::uafLatitudeFormat) {
            lblPosition_LatValue->SetMask(fSettings.FormatLat);
            lblPosition_LatValue->SetValue(fAnchorLat);
        } else if (item == TUnitAndFormat::uafLongitudeFormat) {
            lblPosition_LngValue->SetMask(fSettings.FormatLng);
            lblPosition_LngValue->SetValue(fAnchorLng);
        } else if (item == TUnitAndFormat::uafDistanceUnit) {
            // Uses the last fix, so the new unit shows without waiting for another. The metre
            // labels do not depend on the unit and stay as they are.
            const double distanceNM = LOXODROOMVERHEID(fLastLat, fLastLng, fAnchorLat, fAnchorLng);
            lblDistanceValue->setText(
                distanceNM > 0 ? DistanceToString(distanceNM, fSettings.UnitDistance, fSettings.Language)
                               : QStringLiteral("-"));
        }
    }
}
