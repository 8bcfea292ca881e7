/*
 * Follows one man-overboard event from the alarm to the saved track. The track obtained in
 * SetTracks holds the data: Start puts the MoB position in it as the first route point, and Update
 * adds the ship's fixes and moves a second route point along with her. UpdateDisplay derives
 * course, distance and time from that track and writes them to the labels. A one-second timer
 * calls ShowTimePassed, which keeps the elapsed time and the age of the position going between
 * fixes. SetTracks has to come before Start, because Start and Update return at once without a
 * track.
 */
#include "uFrameFloat_MoB.h"

#include "TPUMar1.h"
#include "uDM_Language.h"
#include "uFMXLEDIndicator.h"
#include "uFMXMaritimeEdit.h"
#include "uFormat.h"
#include "uLogging.h"
#include "uMaritimeConverters.h"
#include "uPalette.h"
#include "uSharedUtils.h"
#include "uTimeUtils.h"
#include "uTrack.h"
#include "uTracks.h"
#include "uWatchSupport.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

TFrameFloat_MoB::TFrameFloat_MoB(QWidget* aOwner, const QString& aName, const QString& aIniFilename)
    : TFrameFloatCustom(aOwner, aName, aIniFilename) {
    lblTitle->setText(InlineText(QStringLiteral("Man over Boord")));
    rectTitle->setStyleSheet(
        QStringLiteral(
            "#rectTitle { background: %1; border-top-left-radius: 8px; border-top-right-radius: 8px; }")
            .arg(CssColor(TPalette::Alarm)));
    lblTitle->setStyleSheet(QStringLiteral("color: white; font-weight: bold;"));
    // The title buttons' dark glyphs vanish on the red bar: they are white as the title is.
    layoutButtons->setStyleSheet(QStringLiteral("QToolButton { color: white; }"));
    LED = AddTitleLED(rectTitle);

    auto* page = new QVBoxLayout(tiFullSize);
    page->setContentsMargins(10, 4, 10, 4);
    auto* values = new QFormLayout;
    // ShowPositionAge replaces the whole style sheet of the course and distance labels, so size
    // and weight here have to equal those in its own string, or the text would change size when
    // the figures turn old.
    auto big = [](QLabel* aLabel) {
        aLabel->setStyleSheet(QStringLiteral("font-size: 20px; font-weight: bold;"));
    };
    lblCtSValue = new TFMXMaritimeLabel(tiFullSize);
    big(lblCtSValue);
    lblDistanceToMoBValue = new QLabel(tiFullSize);
    big(lblDistanceToMoBValue);
    lblDIstanceToMoBMeterValue = new QLabel(tiFullSize);
    lblTimeToMoBValue = new QLabel(tiFullSize);
    lblTimePassedValue = new QLabel(tiFullSize);
    lblActivationValue = new QLabel(tiFullSize);
    lblPositionMoB_LatValue = new TFMXMaritimeLabel(tiFullSize);
    lblPositionMoB_LngValue = new TFMXMaritimeLabel(tiFullSize);
    // These masks serve until Start; ShowPosition then puts the user's own formats in their place.
    lblPositionMoB_LatValue->SetMask(TMask::DDMMmm);
    lblPositionMoB_LngValue->SetMask(TMask::DDDMMmm);
    values->addRow(InlineText(QStringLiteral("Koers naar MoB")), lblCtSValue);
    values->addRow(InlineText(QStringLiteral("Afstand tot MoB")), lblDistanceToMoBValue);
    values->addRow(QString(), lblDIstanceToMoBMeterValue);
    values->addRow(InlineText(QStringLiteral("Minuten tot MoB:")), lblTimeToMoBValue);
    // Its row is always there, empty while the figures are live: the window keeps its height.
    lblPositionAge = new QLabel(tiFullSize);
    lblPositionAge->setObjectName(QStringLiteral("lblPositionAge"));
    lblPositionAge->setWordWrap(true);
    lblPositionAge->setStyleSheet(QStringLiteral("color: %1;").arg(CssColor(TPalette::CaptionText)));
    lblPositionAge->setMinimumHeight(lblPositionAge->fontMetrics().height());
    values->addRow(lblPositionAge);
    values->addRow(InlineText(QStringLiteral("Verstreken tijd:")), lblTimePassedValue);
    values->addRow(InlineText(QStringLiteral("MoB tijdstip:")), lblActivationValue);
    auto* position = new QVBoxLayout;
    position->addWidget(lblPositionMoB_LatValue);
    position->addWidget(lblPositionMoB_LngValue);
    values->addRow(InlineText(QStringLiteral("Positie MoB:")), position);
    page->addLayout(values);

    // The checklist is for the crew's own use: nothing reacts to it and nothing is stored.
    auto* checklist = new QLabel(QStringLiteral("CHECKLIST"), tiFullSize);
    checklist->setStyleSheet(QStringLiteral("font-weight: bold; margin-top: 8px;"));
    page->addWidget(checklist);
    const QString steps[] = {
        QStringLiteral("Reddingsboei en -baken overboord zetten"),
        QStringLiteral("Wijs iemand aan die alleen maar naar de drenkeling wijst"),
        QStringLiteral("Alarmeer de schipper"),
        QStringLiteral("Alarmeer de kustwacht\r\nMarifoon kanaal 16\r\nTelefoon  0900 0111"),
    };
    int number = 1;
    for (const QString& step : steps) {
        auto* row = new QHBoxLayout;
        row->addWidget(new QCheckBox(tiFullSize), 0, Qt::AlignTop);
        auto* digit = new QLabel(QString::number(number++), tiFullSize);
        digit->setStyleSheet(
            QStringLiteral("color: %1; font-size: 18px; font-weight: bold;").arg(CssColor(TPalette::Alarm)));
        row->addWidget(digit, 0, Qt::AlignTop);
        // The replacement works on what InlineText returns, so InlineText still gets the text with
        // its \r\n, while the label needs just \n for a new line.
        auto* text =
            new QLabel(InlineText(step).replace(QStringLiteral("\r\n"), QStringLiteral("\n")), tiFullSize);
        text->setWordWrap(true);
        row->addWidget(text, 1);
        page->addLayout(row);
    }
    page->addStretch();
    timerTimePassed.setInterval(1000);
    QObject::connect(&timerTimePassed, &QTimer::timeout, this, [this] { ShowTimePassed(); });
    // There is no track at this point, so this writes dashes in the figures.
    UpdateDisplay();
}

void TFrameFloat_MoB::SetDefaultDimensions() {
    TFrameFloatCustom::SetDefaultDimensions();
    fMinWidth = 300;
    fMinHeight = 650;
    // The full size is 645 high at most, and no higher than the page needs at the window's
    // width: what the page does not fill was an empty white band that covered the chart's
    // buttons in a small window.
    const int needed =
        hasHeightForWidth() ? heightForWidth(static_cast<int>(fMinWidth)) : sizeHint().height();
    // A page that needs 580 gives 580, one that needs 700 is cut to 645, and a hint of 0 or less,
    // as from a widget without a usable layout, falls back on 645.
    fDefMaxHeight = needed > 0 ? std::min(645.0, static_cast<double>(needed)) : 645.0;
    fDefMinHeight = 255;
}

void TFrameFloat_MoB::SetTracks(TTracks* aTracks) {
    // The first list that is not null supplies the track and later calls change nothing. A
    // repeated call therefore adds no second MoB track to the user's list.
    if (!fTrack && aTracks)
        fTrack = aTracks->AddMoB();
}

const TWaypoint* TFrameFloat_MoB::GetMoBPsn() const {
    return fTrack ? fTrack->RoutePoints()->First() : nullptr;
}

const TTrackpoint* TFrameFloat_MoB::GetShipPsn() const {
    return fTrack ? fTrack->TrackPoints()->Cursor() : nullptr;
}

void TFrameFloat_MoB::ShowPosition() {
    const TWaypoint* mob = GetMoBPsn();
    for (auto [label, mask] : {std::pair{lblPositionMoB_LatValue, fSettings.FormatLat},
                               std::pair{lblPositionMoB_LngValue, fSettings.FormatLng}}) {
        // Language and mask are set even while there is no MoB position, so the labels are ready
        // when the first value comes. A change of format runs through here as well.
        label->SetLanguage(fSettings.Language);
        label->SetMask(mask);
    }
    if (mob) {
        lblPositionMoB_LatValue->SetValue(mob->Lat());
        lblPositionMoB_LngValue->SetValue(mob->Lng());
    }
}

void TFrameFloat_MoB::Start(TDateTime aDateTime, double aLat, double aLng) {
    if (!fTrack)
        return;
    fTrack->SetTitle(InlineText(QStringLiteral("Man over boord")));
    fTrack->SetStartDateTime(aDateTime);
    // Has to be in the route before the first Update, which takes a route of one point as one that
    // still lacks the ship, and before the save below, which is there to put this position on
    // disk.
    fTrack->RoutePoints()->Add(new TWaypoint(aLat, aLng));
    fTrack->SetRecordingEnabled(true);
    fTrack->Start();
    // On disk from the first moment: whatever happens to the program, the MoB position stays.
    if (!fTrack->SaveToFile(QString(), false))
        LogError(QStringLiteral("MoB track could not be saved at the start"));
    lblActivationValue->setText(GetDateTimeStr(aDateTime, WatchLanguageISO(), false));
    // Set before UpdateDisplay below, since RunningTime answers 0 until then. The window's clock
    // is noted apart from aDateTime, which can lie far from it in a replay.
    fStarted = true;
    fStartedAt = fLastFixAt = WatchNowLocal();
    ShowPosition();
    UpdateDisplay();
    // The time runs on while no fix comes in: that is when the window is read.
    timerTimePassed.start();
    Log(QStringLiteral("MoB started"));
}

void TFrameFloat_MoB::Update(TDateTime aDateTime, double aLat, double aLng, double aSpeed, double aCourse,
                             double Heading) {
    if (!fTrack)
        return;
    fTrack->AddTrackPoint(aDateTime, aLat, aLng, aSpeed, aCourse, Heading);
    fLastFixAt = WatchNowLocal();
    if (const TTrackpoint* latest = fTrack->TrackPoints()->Cursor()) {
        TRoutePoints* route = fTrack->RoutePoints();
        // Point 0 is the MoB position and point 1 the ship. The first fix finds one point and adds
        // the second; later fixes move that second point, so the route stays a single line however
        // many fixes come in. An empty route is left alone: a point added then would take the
        // place of the MoB position.
        if (route->Count() == 1) {
            route->Add(new TWaypoint(latest->Lat(), latest->Lng()));
        } else if (route->Count() > 1) {
            route->Items(1)->SetPosition(latest->Lat(), latest->Lng());
        }
        // The route's length is that of its legs: they follow the ship too, or the track's
        // distance stays 0 until the file is read again.
        route->DetermineLegs();
    }
    // Both shapes are updated before OnUpdateMap, so a map redrawn by its handler finds the new
    // positions.
    fTrack->UpdateTrackShape();
    fTrack->UpdateMoBShape();
    UpdateDisplay();
    if (OnUpdateMap)
        OnUpdateMap(this);
    LED->Flash();
}

void TFrameFloat_MoB::UpdateDisplay() {
    const QString dash = InlineText(QStringLiteral("-"));
    if (!fTrack || !fTrack->RoutePoints()->IntendedRoutepoint()) {
        // The cast gives the list one element type; without it the compiler cannot deduce one from
        // two label classes.
        for (QLabel* label : {static_cast<QLabel*>(lblCtSValue), lblDistanceToMoBValue,
                              lblDIstanceToMoBMeterValue, lblTimeToMoBValue, lblTimePassedValue})
            label->setText(dash);
        return;
    }
    const TWaypoint* mob = fTrack->RoutePoints()->IntendedRoutepoint();
    const TTrackpoint* latest = fTrack->TrackPoints()->Cursor();
    // One fix is not enough: the figures stay 0 and show as dashes until the second. RunningTime
    // tests for the same count, because fTimePassed has no meaning below it.
    if (fTrack->TrackPoints()->Count() > 1 && latest) {
        fDistance = LOXODROOMVERHEID(latest->Lat(), latest->Lng(), mob->Lat(), mob->Lng());
        fCtS = LOXODROOMKOERS(latest->Lat(), latest->Lng(), mob->Lat(), mob->Lng());
        fSpeed = latest->Speed();
        // Nautical miles divided by knots gives hours, times 3600 seconds: 1 mile at 4 knots is
        // 900, a quarter of an hour. A ship lying still gets 0, which shows as a dash instead of a
        // division by zero.
        fTimeToMoB = fSpeed > 0 ? static_cast<int>(fDistance / fSpeed * 3600) : 0;
        // The start is local wall-clock time: as UTC with the offset of that moment. Replayed
        // fixes count from the first of them.
        fTimePassed =
            latest->DateTimeUTC() -
            WatchTimeBaseUTC(fTrack->StartDateTime(), fTrack->TrackPoints()->Items(0)->DateTimeUTC());
    } else {
        fDistance = fCtS = fSpeed = 0;
        fTimeToMoB = 0;
        fTimePassed = 0;
    }
    // At distance 0 there is no course to steer, so the three labels go back to dashes together.
    if (fDistance > 0) {
        lblCtSValue->SetLanguage(fSettings.Language);
        lblCtSValue->SetMask(fSettings.FormatCourse);
        lblCtSValue->SetValue(fCtS);
        lblDistanceToMoBValue->setText(
            DistanceToString(fDistance, fSettings.UnitDistance, fSettings.Language));
        lblDIstanceToMoBMeterValue->setText(
            Format(InlineText(QStringLiteral("%d meter")), {static_cast<int>(NMtoMeter(fDistance))}));
    } else {
        lblCtSValue->setText(dash);
        lblDistanceToMoBValue->setText(dash);
        lblDIstanceToMoBMeterValue->setText(dash);
    }
    lblTimeToMoBValue->setText(
        fTimeToMoB > 0 ? WatchElapsedText(SecondsToTime(fTimeToMoB), WatchLanguageISO()) : dash);
    ShowTimePassed();
}

TDateTime TFrameFloat_MoB::RunningTime() const {
    if (!fStarted)
        return 0;
    // Example: the last fix lay 5 minutes after the start and came in 3 seconds ago, so the
    // running time is 5:03. A clock set back makes this difference negative; the max below then
    // keeps the time at that of the last fix.
    const TDateTime since = WatchNowLocal() - fLastFixAt;
    // Until a second fix the track gives no time of its own: the clock's from Start.
    if (fTrack && fTrack->TrackPoints()->Count() > 1)
        return fTimePassed + std::max(0.0, since);
    return WatchNowLocal() - fStartedAt;
}

bool TFrameFloat_MoB::PositionStale() const {
    // A TDateTime counts in days, so times 86400 gives seconds. The limit itself counts as old:
    // 9.9 seconds is still live, 10 is not.
    return fStarted && (WatchNowLocal() - fLastFixAt) * 86400.0 >= cStaleSeconds;
}

void TFrameFloat_MoB::ShowTimePassed() {
    const TDateTime running = RunningTime();
    lblTimePassedValue->setText(running > 0 ? WatchElapsedText(running, WatchLanguageISO())
                                            : InlineText(QStringLiteral("-")));
    ShowPositionAge();
}

void TFrameFloat_MoB::ShowPositionAge() {
    const bool stale = PositionStale();
    if (stale) {
        // Rounded down to whole seconds: 12.7 seconds is passed on as 12.
        const qint64 seconds = static_cast<qint64>(std::floor((WatchNowLocal() - fLastFixAt) * 86400.0));
        lblPositionAge->setText(Format(InlineText(QStringLiteral("Laatst bekende positie, %s geleden")),
                                       {WatchAgeText(seconds)}));
    } else if (!lblPositionAge->text().isEmpty()) {
        lblPositionAge->clear();
    }
    // The age text above changes with the ticks, but the style sheets only when the figures turn
    // old or live again, which spares Qt restyling four labels a second. fShownStale starts false,
    // in line with the colours the constructor sets.
    if (stale == fShownStale)
        return;
    fShownStale = stale;
    // The figures that hang on the ship's position: greyed while they are old.
    const QString grey =
        stale ? QStringLiteral(" color: %1;").arg(CssColor(TPalette::CaptionText)) : QString();
    const QString big = QStringLiteral("font-size: 20px; font-weight: bold;");
    lblCtSValue->setStyleSheet(big + grey);
    lblDistanceToMoBValue->setStyleSheet(big + grey);
    lblDIstanceToMoBMeterValue->setStyleSheet(grey);
    lblTimeToMoBValue->setStyleSheet(grey);
}

void TFrameFloat_MoB::UpdateUnitsAndFormats(const TUnitsAndFormats& aUnitsAndFormats) {
    TFrameFloatCustom::UpdateUnitsAndFormats(aUnitsAndFormats);
    for (TUnitAndFormat item : aUnitsAndFormats) {
        // New position formats touch just the two position labels. A new course format or distance
        // unit needs the figures written again, which UpdateDisplay does from the track, without
        // waiting for a fix.
        if (item == TUnitAndFormat::uafLatitudeFormat || item == TUnitAndFormat::uafLongitudeFormat)
            ShowPosition();
        else if (item == TUnitAndFormat::uafCourseFormat || item == TUnitAndFormat::uafDistanceUnit)
            UpdateDisplay();
    }
}

bool TFrameFloat_MoB::Stop() {
    // Both timers stop before the track does, so no tick writes to the labels after this. Without
    // a track there is nothing to save, and that counts as success.
    LED->Timer().stop();
    timerTimePassed.stop();
    if (!fTrack)
        return true;
    fTrack->Stop();
    const bool saved = fTrack->SaveToFile(QString(), true);
    if (!saved)
        LogError(QStringLiteral("MoB track could not be saved"));
    Log(QStringLiteral("MoB stopped"));
    return saved;
}
