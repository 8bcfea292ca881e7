/*
 * Copies the track settings between their fields and one ini section, key by key. Loading and
 * saving must use the same key names, and both end by clearing the change flag. A reset erases the
 * section and loads again, so the defaults named in the loading code come back. Without an ini
 * file none of the three touches a field.
 */
#include "uTrackSettings.h"

#include "uLogging.h"

namespace {
const QString cSection = QStringLiteral("tracksettings");
}

void TTrackSettings::_LoadProperties() {
    if (!fIniFile)
        return;
    NoteMissingSection(cSection);
    fTrackFillColor = ReadColor(cSection, QStringLiteral("TrackFillColor"), 0x640061AA);
    fTrackThickness = ReadInteger(cSection, QStringLiteral("TrackThickness"), 4);
    fTrackStrokeColor = ReadColor(cSection, QStringLiteral("TrackStrokeColor"), 0xB00061AA);
    fTrackStrokeThickness = ReadInteger(cSection, QStringLiteral("TrackStrokeThickness"), 1);
    fWptCircleRadius = ReadInteger(cSection, QStringLiteral("WptCircleRadius"), 250);
    fRecordingIntervalMinutes = ReadInteger(cSection, QStringLiteral("RecordingInterval"), 1);
    // Only a stored 1 selects the nominal speed; 0 or an unknown number such as 7 gives the
    // average.
    fETASpeedSource = ReadInteger(cSection, QStringLiteral("ETASpeedSource"), 0) == 1
                          ? TETASpeedSource::esNominal
                          : TETASpeedSource::esAverage;
    fHasChanged = false;
}

void TTrackSettings::_SaveProperties() {
    if (!fIniFile)
        return;
    WriteColor(cSection, QStringLiteral("TrackFillColor"), fTrackFillColor);
    WriteInteger(cSection, QStringLiteral("TrackThickness"), fTrackThickness);
    WriteColor(cSection, QStringLiteral("TrackStrokeColor"), fTrackStrokeColor);
    WriteInteger(cSection, QStringLiteral("TrackStrokeThickness"), fTrackStrokeThickness);
    WriteInteger(cSection, QStringLiteral("WptCircleRadius"), fWptCircleRadius);
    WriteInteger(cSection, QStringLiteral("RecordingInterval"), fRecordingIntervalMinutes);
    WriteInteger(cSection, QStringLiteral("ETASpeedSource"), static_cast<int>(fETASpeedSource));
    fHasChanged = false;
}

void TTrackSettings::_FactoryReset() {
    Log(QStringLiteral("TTrackSettings.FactoryReset"), TLogLevel::llInfo);
    if (!fIniFile)
        return;
    // The section has to go first, or _LoadProperties would read the old values back.
    EraseSection(cSection);
    _LoadProperties();
}
