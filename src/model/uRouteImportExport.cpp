// The import and export operations of TRoute: GPX, KML and KMZ files.

#include "uRoute.h"

#include "uFormat.h"
#include "uLogging.h"
#include "uRouteExchange.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

namespace {

// Moves routes between TRoute and GPX, KML or KMZ files. On import, Import picks a format, the
// format's method loads the file, a reader parses it into TRouteExchangeData, and ApplyRead then
// fills the route. A KMZ joins the KML path once its text is unpacked. Failure details collect in
// fImportError, while listeners hear of a failure through OnImportRoute_Error. On export, Export
// makes sure the body is loaded, and OutputOf gives the writers a view of the live route, so the
// route has to stay in place until the writer returns.
QString UpperSuffix(const QString& aFilename) {
    const QString suffix = QFileInfo(aFilename).suffix();
    return suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix.toUpper();
}

} // namespace

// Returns false in every case, so a caller can record the reason and leave in one statement. The
// point index counts from 1, as the KML reader reports it: a bad tuple at position 2 of its list
// arrives here as 3, and 0 means no particular point.
bool TRoute::FailImport(TRouteImportErrorKind aKind, int32_t aPointIndex) {
    fImportError = {aKind, aPointIndex};
    return false;
}

void TRoute::RaiseImportError(int32_t aCode, const QString& aFormat) {
    if (OnImportRoute_Error)
        OnImportRoute_Error(this, this, aCode, aFormat);
}

// Chooses the format from the suffix alone, whatever its case: "trip.Kml" gives ".KML". An unknown
// or absent suffix only sets fImportError; OnImportRoute_Error is not raised on that path.
bool TRoute::Import(const QString& aFilename) {
    const QString suffix = UpperSuffix(aFilename);
    if (suffix == QLatin1String(".KML"))
        return Import(aFilename, TRouteFormat::rfKML);
    if (suffix == QLatin1String(".KMZ"))
        return Import(aFilename, TRouteFormat::rfKMZ);
    if (suffix == QLatin1String(".GPX"))
        return Import(aFilename, TRouteFormat::rfGPX);
    return FailImport(TRouteImportErrorKind::rieUnsupportedFormat);
}

bool TRoute::Import(const QString& aFilename, TRouteFormat aFormat) {
    // Clears the outcome of an earlier import. rieUnknown stands until a later step records
    // something more exact, so a GPX import of "trip.kml" ends with it, because the suffix check
    // sets no kind.
    fImportError = {TRouteImportErrorKind::rieUnknown, 0};
    // Does not leave the method: the format's own import repeats the test, raises
    // OnImportRoute_Error and returns false, and the kind recorded here survives. Only rfNone
    // replaces it, with rieUnsupportedFormat.
    if (!QFileInfo(aFilename).isFile())
        FailImport(TRouteImportErrorKind::rieFileNotFound);
    bool result = false;
    switch (aFormat) {
    case TRouteFormat::rfKML:
        result = ImportKML(aFilename);
        break;
    case TRouteFormat::rfKMZ:
        result = ImportKMZ(aFilename);
        break;
    case TRouteFormat::rfGPX:
        result = ImportGPX(aFilename);
        break;
    case TRouteFormat::rfNone:
        return FailImport(TRouteImportErrorKind::rieUnsupportedFormat);
    }
    if (result)
        fImportError = {TRouteImportErrorKind::rieNone, 0};
    return result;
}

// Shared course of the GPX and KML imports; the member pointer supplies the one step that differs.
// aFormat must be in upper case, since it is compared with an upper-cased suffix and also goes
// into the messages and the error event.
bool TRoute::ImportExchangeText(const QString& aFilename, const QString& aFormat,
                                bool (TRoute::*aReadFromBytes)(QByteArray&)) {
    if (!QFileInfo(aFilename).isFile() || UpperSuffix(aFilename) != QLatin1Char('.') + aFormat) {
        RaiseImportError(104, aFormat);
        return false;
    }
    if (OnImportRoute_Begin)
        OnImportRoute_Begin(this, this);
    bool result = false;
    QByteArray bytes;
    bool tooLarge = false;
    // tooLarge separates a file refused for its size from one that could not be read, so that the
    // caller gets the right error kind.
    if (!LoadExchangeBytes(aFilename, bytes, tooLarge)) {
        LogWarning(Format("Unable to load %s", {aFilename}));
        FailImport(tooLarge ? TRouteImportErrorKind::rieTooLarge : TRouteImportErrorKind::rieReadFailed);
    } else {
        try {
            // The reader takes the bytes by reference so that it can release them as soon as it
            // has parsed them; bytes is empty afterwards.
            result = (this->*aReadFromBytes)(bytes);
            if (!result)
                LogWarning(Format("Invalid %s format for %s", {aFormat, aFilename}));
        } catch (const std::exception&) {
            LogWarning(Format("Exception while processing %s", {aFilename}));
            result = false;
        }
    }
    // Runs after a failed load or read too, so a listener that was told of the beginning also
    // hears the end. The early return above comes before both events.
    if (OnImportRoute_End)
        OnImportRoute_End(this, this);
    SetHasManualCorrections(true);
    if (!result)
        RaiseImportError(104, aFormat);
    return result;
}

bool TRoute::ImportGPX(const QString& aFilename) {
    return ImportExchangeText(aFilename, QStringLiteral("GPX"), &TRoute::ReadFromGPXBytes);
}

bool TRoute::ImportKML(const QString& aFilename) {
    return ImportExchangeText(aFilename, QStringLiteral("KML"), &TRoute::ReadFromKMLBytes);
}

bool TRoute::ImportKMZ(const QString& aFilename) {
    if (!QFileInfo(aFilename).isFile() || UpperSuffix(aFilename) != QLatin1String(".KMZ")) {
        RaiseImportError(104, QStringLiteral("KMZ"));
        return false;
    }
    bool result = false;
    bool begun = false;
    try {
        QString text;
        TRouteImportError error;
        // The archive is unpacked before OnImportRoute_Begin, so an unreadable KMZ raises only the
        // error event.
        if (ReadKMZArchive(aFilename, text, error)) {
            if (OnImportRoute_Begin)
                OnImportRoute_Begin(this, this);
            begun = true;
            // From here a KMZ is treated as plain KML text, and a parse failure sets fImportError
            // inside ReadFromKMLStr.
            result = ReadFromKMLStr(text);
        } else {
            fImportError = error;
        }
    } catch (const std::exception& e) {
        LogWarning(Format("Unable to import KMZ %s: %s", {aFilename, QString::fromUtf8(e.what())}));
        FailImport(TRouteImportErrorKind::rieReadFailed);
        result = false;
    }
    if (begun && result && OnImportRoute_End)
        OnImportRoute_End(this, this);
    if (!result)
        RaiseImportError(104, QStringLiteral("KMZ"));
    return result;
}

// Appends the points that were read, and a waypoint for the first and the last of them.
// aData.Points must not be empty, as front() and back() are taken unchecked; the KML reader meets
// this by refusing fewer than two points. The list is used up on return.
void TRoute::ApplyImport(TRouteExchangeData& aData, bool aWaypointsFirst) {
    const bool doUpdate = fDoUpdate;
    fDoUpdate = false; // one distance at the end instead of one per point
    auto& points = aData.Points;
    // Both ends are copied because the loop below empties the list, and addWaypoints may run after
    // it.
    const TRouteExchangePoint first = points.front();
    const TRouteExchangePoint last = points.back();
    auto addWaypoints = [&] {
        for (const TRouteExchangePoint* p : {&first, &last}) {
            TWaypoint* w = AddWaypoint(p->Lat, p->Lng);
            w->SetSource(TWaypointSource::wsMap);
        }
    };
    if (aWaypointsFirst)
        addWaypoints();
    // Taken before the loop, since the size shrinks with each pop_front while the progress total
    // has to stay fixed.
    const int32_t count = static_cast<int32_t>(points.size());
    int32_t times = 0;
    for (int32_t i = 0; i < count; ++i) {
        // Each point read goes as the route takes it: the memory it held serves the route's
        // own points.
        const TRouteExchangePoint p = std::move(points.front());
        points.pop_front();
        TWaypoint* r = AddRoutepoint(p.Lat, p.Lng);
        if (!p.Name.isEmpty())
            r->SetName(p.Name);
        // A route point keeps a height but no time of its own.
        if (p.HasElevation)
            r->SetAltitude(p.Elevation);
        if (p.HasTime)
            ++times;
        // Reports progress counted from 1: three points give 1, 2 and 3 of 3.
        if (OnImportRoute_Progress)
            OnImportRoute_Progress(this, this, count, i + 1);
    }
    if (times > 0)
        Log(Format("Route import: the times of %d points are not kept, a route point has no time",
                   {static_cast<qlonglong>(times)}));
    if (!aWaypointsFirst)
        addWaypoints();
    // Puts back the caller's setting rather than true, so an import within a larger batch does not
    // switch updates on again.
    fDoUpdate = doUpdate;
    CalcRouteDistance();
}

bool TRoute::ApplyRead(TRouteExchangeData& aData, bool aWaypointsFirst) {
    // Title and description are stored without marking the route changed.
    fTitle = aData.Title;
    fDescription = aData.Description;
    ApplyImport(aData, aWaypointsFirst);
    return true;
}

// Both readers look at the whole document before they touch the route, so a file that
// fails leaves the route as it was.
bool TRoute::ReadFromKMLStr(const QString& aText) {
    TRouteExchangeData data;
    TRouteImportError error;
    if (!ReadKMLDocument(aText, data, error))
        return FailImport(error.Kind, error.PointIndex);
    return ApplyRead(data, true);
}

// The text is a full second copy of the document, so the bytes are dropped before parsing starts.
// Emptying the caller's buffer is intended.
bool TRoute::ReadFromKMLBytes(QByteArray& aUtf8) {
    const QString text = QString::fromUtf8(aUtf8);
    aUtf8 = QByteArray();
    return ReadFromKMLStr(text);
}

bool TRoute::ReadFromGPXStr(const QString& aText) {
    TRouteExchangeData data;
    TRouteImportError error;
    if (!ReadGPXDocument(aText, data, error))
        return FailImport(error.Kind, error.PointIndex);
    return ApplyRead(data, false);
}

// Unlike KML, the GPX bytes go to the parser undecoded. They are released after parsing but before
// the route is filled, so the file's bytes and the route's new points are not held together.
bool TRoute::ReadFromGPXBytes(QByteArray& aUtf8) {
    TRouteExchangeData data;
    TRouteImportError error;
    const bool ok = ReadGPXDocument(aUtf8, data, error);
    aUtf8 = QByteArray();
    if (!ok)
        return FailImport(error.Kind, error.PointIndex);
    return ApplyRead(data, false);
}

namespace {

// Describes the route for the writers. ReadPoint captures a bare pointer to the route's own
// points, so the result must not outlive the route or be used after its body is cleared. The
// methods here pass it straight to a writer as a temporary.
TRouteExchangeOutput OutputOf(const TRoute& aRoute) {
    TRouteExchangeOutput out;
    out.Title = aRoute.Title();
    out.Description = aRoute.Description();
    out.GUID = aRoute.GUID();
    out.CreatedUnixSeconds = DateTimeToQt(aRoute.DateCreated(), Qt::LocalTime).toSecsSinceEpoch();
    // The closing Z is plain text in the pattern and is right only because the clock is read in
    // UTC.
    out.TimeUTC = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ"));
    // Read from the route as they are written: a long route is not copied first.
    const TWaypoints* points = aRoute.RoutePoints();
    out.PointCount = static_cast<size_t>(points->Count());
    out.ReadPoint = [points](size_t aIndex, TRouteExchangePoint& aPoint) {
        const TWaypoint* p = points->Items(static_cast<int>(aIndex));
        aPoint.Lat = p->Latitude();
        aPoint.Lng = p->Longitude();
        aPoint.Name = p->Name();
    };
    return out;
}

} // namespace

// Makes no EnsureBody call of its own, unlike Export, so a caller whose route body may not be
// loaded has to see to that first.
QString TRoute::WriteToGPXStr() {
    return WriteGPXDocument(OutputOf(*this));
}

QString TRoute::WriteToKMLStr() {
    return WriteKMLDocument(OutputOf(*this));
}

// Falls back to the folder of the route's own file, and ends the result with one slash so that a
// file name can be appended directly: "/data" becomes "/data/".
QString TRoute::ExportFolder(const QString& aDestinationFolder) const {
    QString folder = aDestinationFolder.isEmpty() ? QFileInfo(GetFullFilename()).path() : aDestinationFolder;
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

// Removes only the last suffix: "a.b.rte" gives "a.b".
QString TRoute::ExportBaseName() const {
    return QFileInfo(fFilename).completeBaseName();
}

// Returns the path written, or an empty string for rfNone or a KMZ that could not be written.
// Errors from the GPX and KML writers pass through as exceptions.
QString TRoute::Export(TRouteFormat aFormat, TRouteConvention aConvention,
                       const QString& aDestinationFolder) {
    if (aFormat == TRouteFormat::rfNone)
        return {};
    // Remembers whether this call brought the body in. Only then is it cleared again, on the
    // normal and the exception path alike; a body that was already in memory may hold edits and
    // stays.
    const bool loaded = EnsureBody();
    QString result;
    try {
        switch (aFormat) {
        case TRouteFormat::rfKML:
            result = ExportKML(aConvention, aDestinationFolder);
            break;
        case TRouteFormat::rfKMZ:
            result = ExportKMZ(aConvention, aDestinationFolder);
            break;
        case TRouteFormat::rfGPX:
            result = ExportGPX(aConvention, aDestinationFolder);
            break;
        case TRouteFormat::rfNone:
            break;
        }
    } catch (...) {
        if (loaded)
            ClearBody();
        throw;
    }
    if (loaded)
        ClearBody();
    return result;
}

// Under rcZevro the name is fixed, so two routes exported to one folder get the same path.
// Otherwise the name follows the route's file: "trip.rte" gives "trip.GPX".
QString TRoute::ExportGPX(TRouteConvention aConvention, const QString& aDestinationFolder) {
    const QString name = ExportFolder(aDestinationFolder) + (aConvention == TRouteConvention::rcZevro
                                                                 ? QStringLiteral("route.gpx")
                                                                 : ExportBaseName() + QStringLiteral(".GPX"));
    WriteGPXFile(name, OutputOf(*this));
    return name;
}

QString TRoute::ExportKML(TRouteConvention aConvention, const QString& aDestinationFolder) {
    const QString name = ExportFolder(aDestinationFolder) + (aConvention == TRouteConvention::rcZevro
                                                                 ? QStringLiteral("routes.kml")
                                                                 : ExportBaseName() + QStringLiteral(".KML"));
    WriteKMLFile(name, OutputOf(*this));
    return name;
}

QString TRoute::ExportKMZ(TRouteConvention aConvention, const QString& aDestinationFolder) {
    QString name;
    QString entry;
    if (aConvention == TRouteConvention::rcZevro) {
        // The account service's naming: the local clock read as if it were UTC.
        const QDateTime local = QDateTime::currentDateTime();
        // Relabels the local date and time as UTC without converting them. At 14:00 in a zone two
        // hours ahead of UTC, the number is 7200 greater than the true Unix time.
        const qint64 seconds = QDateTime(local.date(), local.time(), Qt::UTC).toSecsSinceEpoch();
        // bounded(999) yields 0 to 998, padded to three digits, so 7 appears as 007. It makes
        // equal names unlikely for exports within the same second but does not rule them out.
        name = Format("route_%d_%.3d.kmz", {seconds, QRandomGenerator::global()->bounded(999)});
        entry = QStringLiteral("routes.kml");
    } else {
        name = ExportBaseName() + QStringLiteral(".KMZ");
        entry = ExportBaseName() + QStringLiteral(".KML");
    }
    name = ExportFolder(aDestinationFolder) + name;
    // The KML goes into the archive straight from memory: no loose KML file is written
    // beside the route (where it would replace an earlier export of the same name).
    try {
        WriteKMZArchive(name, entry, OutputOf(*this));
    } catch (const EQuillError& e) {
        // The failure becomes an empty result here, so callers of a KMZ export have to test the
        // returned path.
        LogError(e.Message());
        return {};
    }
    return name;
}

// Exports a route file through a temporary TRoute, leaving any route already open untouched. A
// missing file gives an empty string, as does one that does not load.
QString TRoute::ExportX(const QString& aFilename, TRouteFormat aFormat, TRouteConvention aConvention,
                        const QString& aDestinationFolder) {
    if (!QFileInfo(aFilename).isFile())
        return {};
    TRoute route;
    route.DisableUpdate();
    route.SetFilename(aFilename);
    try {
        route.LoadFromFile(true);
    } catch (const std::exception&) {
        LogError(Format("TRoute.ExportTemp: invalid file '%s'. Renamed and excluded.", {aFilename}));
        const QFileInfo info(aFilename);
        // The new suffix takes the file out of later runs that select by suffix: "trip.rte"
        // becomes "trip.rte-error" in the same folder.
        QFile::rename(aFilename, info.path() + QLatin1Char('/') + info.completeBaseName() +
                                     QStringLiteral(".rte-error"));
        return {};
    }
    const QString exported = route.Export(aFormat, aConvention, aDestinationFolder);
    Log(Format("Exported %s to %s for %s", {aFilename, exported, ToString(aConvention)}));
    return exported;
}

// Writes the converted file beside its source. In contrast to ExportX, a file that does not load
// is not renamed, and the exception reaches the caller.
QString TRoute::ConvertTo(const QString& aFilename, TRouteFormat aFormat, TRouteConvention aConvention) {
    if (!QFileInfo(aFilename).isFile())
        return {};
    TRoute route;
    route.DisableUpdate();
    route.SetFilename(aFilename);
    route.LoadFromFile(true);
    return route.Export(aFormat, aConvention, QFileInfo(aFilename).path());
}
