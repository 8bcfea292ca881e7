/*
 * Fills the inspector's tree with the details of one selected object and returns the header that
 * goes with it. The Fill methods share one pattern: clear the tree, check that the object is
 * there, set the title, then add nodes of a translated label and a value. Most nodes also carry a
 * reference made by fRefs, which ties them to the object they describe. FillRoute and FillTrack
 * share AddWaypointNodes for their point lists. The objects themselves are only read; what changes
 * is the tree.
 */
#include "uInspectorDetails.h"

#include "uDM_Language.h"
#include "uECMapShapes.h"
#include "uFormat.h"
#include "uFormatSettings.h"
#include "uGeneralSettings.h"
#include "uGroupSettings.h"
#include "uInspectorRefs.h"
#include "uInspectorTree.h"
#include "uLayers.h"
#include "uLogging.h"
#include "uMaritimeConverters.h"
#include "uNoteCollection.h"
#include "uOverlays.h"
#include "uRouteModality_Helper.h"
#include "uRouteUtils.h"
#include "uRoutes.h"
#include "uRoutingService.h"
#include "uSettingsObject.h"
#include "uTrack.h"
#include "uTrackHelpers.h"
#include "uTracks.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

// The Dutch text is all that InlineText gets, so it serves as the lookup key: changing a letter or
// a space in a label changes what is looked up, also where the spelling is odd.
QString L(const char* aDutch) {
    return InlineText(QString::fromUtf8(aDutch));
}

// A Dutch text with "%d"/"%s" looked up first and filled in afterwards; a translation whose
// placeholders do not fit falls back to the Dutch text.
QString LF(const char* aDutch, std::initializer_list<QVariant> aArgs) {
    const QString dutch = QString::fromUtf8(aDutch);
    try {
        return Format(InlineText(dutch), aArgs);
    } catch (const EQuillError& e) {
        LogWarning(QStringLiteral("Inspector: text '%1' not filled: %2").arg(dutch, e.Message()));
        // This second call is outside the try block, so the Dutch text itself has to fit its
        // arguments; an error in it goes on to the caller.
        return Format(dutch, aArgs);
    }
}

QString Num(double aValue) {
    return FloatToStr(aValue);
}

QString When(TDateTime aValue) {
    return DateTimeToStr(aValue, DefaultFormatSettings());
}

} // namespace

// These words are not translated, so they read the same in each language.
QString TInspectorDetails::BoolText(bool aValue) {
    return aValue ? QStringLiteral("True") : QStringLiteral("False");
}

// Gives the low 32 bits as eight capital hex digits, so the address 0x00007F3A1234ABCD shows as
// "1234ABCD" and null as "00000000". It is meant for reading: two addresses that differ only in
// the upper half give the same text.
QString TInspectorDetails::AddressText(const void* aAddress) {
    const auto low = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(aAddress));
    return QStringLiteral("%1").arg(low, 8, 16, QChar(u'0')).toUpper();
}

// The number is alpha, red, green, blue, and a name is used only when all four match. 0xFFFF0000
// gives "Red", but the half-transparent 0x80FF0000 gives "#80FF0000"; zero, fully transparent, is
// "Null".
QString TInspectorDetails::ColorText(unsigned aColor) {
    static const struct {
        unsigned Color;
        const char* Name;
    } names[] = {{0xFF000000u, "Black"},   {0xFFFFFFFFu, "White"}, {0xFFFF0000u, "Red"},
                 {0xFF008000u, "Green"},   {0xFF0000FFu, "Blue"},  {0xFFFFFF00u, "Yellow"},
                 {0xFFFFA500u, "Orange"},  {0xFF808080u, "Gray"},  {0xFF00FFFFu, "Aqua"},
                 {0xFFFF00FFu, "Fuchsia"}, {0xFF000080u, "Navy"},  {0x00000000u, "Null"}};
    for (const auto& name : names)
        if (name.Color == aColor)
            return QString::fromLatin1(name.Name);
    return QStringLiteral("#%1").arg(aColor, 8, 16, QChar(u'0')).toUpper();
}

// One star for each character, so the inspector shows whether there is a key and how long it is,
// but not its contents. An empty key gives an empty text.
QString TInspectorDetails::MaskedKey(const QString& aKey) {
    return QString(aKey.size(), QChar(u'*'));
}

QString TInspectorDetails::PointListValue(int aCount, bool aLineCoordinates) {
    // A list of exactly cMaxPoints is still shown whole, so the notice about the first points
    // starts at one more. The loops that add the points use the same limit, and the two have to
    // stay in step.
    if (aCount <= cMaxPoints)
        return LF("%d punten", {aCount});
    // The two texts differ by one space before "getoond". They are separate lookup keys, so
    // joining them would lose one of the translations.
    return aLineCoordinates ? LF("%d punten, alleen de eerste %d  getoond", {aCount, cMaxPoints})
                            : LF("%d punten, alleen de eerste %d getoond", {aCount, cMaxPoints});
}

QString TInspectorDetails::PositionText(double aLatitude, double aLongitude) const {
    // These formats and Dutch hold as long as there are no settings or no general settings, so a
    // position can be shown without them.
    TMask lat = TMask::DDMMmm;
    TMask lng = TMask::DDDMMmm;
    TLanguage language = TLanguage::lngDutch;
    if (fSettings && fSettings->GeneralSettings()) {
        lat = fSettings->GeneralSettings()->FormatLatitude();
        lng = fSettings->GeneralSettings()->FormatLongitude();
        language = fSettings->GeneralSettings()->Language();
    }
    // The position in the user's own notation comes first, with the output of PositionAsExt in
    // brackets behind it.
    return QStringLiteral("%1 (%2)").arg(PositionAsString(aLatitude, aLongitude, lat, lng, language),
                                         PositionAsExt(aLatitude, aLongitude));
}

// Layer -----------------------------------------------------------------------------------------

TInspectorHeader TInspectorDetails::FillLayer(TInspectorTree& aTree, TLayer* aLayer) const {
    // Clearing comes before the checks, so that no nodes of the former object remain when there is
    // nothing to show.
    aTree.ClearTree();
    TInspectorHeader header;
    // The pointer may be older than the list of layers, so fRefs is asked whether the layer is
    // still listed before anything is read from it. The routes, tracks and overlays below are
    // checked in the same way.
    if (!aLayer || !fRefs.LayerListed(aLayer)) {
        header.Title = L("Geen gegevens beschikbaar");
        return header;
    }
    // Group and settings can be missing independently of each other, and each part below tests the
    // one it needs. A layer that is not loaded still shows its name, file and load time.
    TECShapes* group = fRefs.LayerGroup(aLayer);
    TGroupSettings* settings = fRefs.LayerSettings(aLayer);
    // The number in brackets is that of the markers, as in "Havens (12)"; without a group the text
    // "niet geladen" takes its place.
    header.Title = group ? QStringLiteral("%1 (%2)").arg(aLayer->GroupName()).arg(group->Markers().Count())
                         : aLayer->GroupName() + QStringLiteral(" (") + L("niet geladen") + u')';
    header.ShowPicture = true;
    // HasBitmap alone is not enough, as there may be no picture for the default state; the header
    // then keeps its empty picture while ShowPicture stays on.
    if (settings && settings->HasBitmap())
        if (const QImage* picture = settings->GetStateBitmap(TGroupBitmapState::gbDefault))
            header.Picture = *picture;

    const TInspectorRef layer = fRefs.Layer(aLayer);
    // Drawing is off while the nodes are added, since a layer can have a great many markers. Each
    // way out below has to turn it on again, or the tree stays frozen.
    aTree.setUpdatesEnabled(false);
    aTree.AddNode(L("Naam"), aLayer->GroupName(), layer);
    aTree.AddNode(L("- Laadtijd"), QStringLiteral("%1 msec").arg(aLayer->LoadTime()), layer);
    aTree.AddNode(L("- Bestandsnaam"), aLayer->GetFullFilename(), layer);
    aTree.AddNode(L("- Zichtbaar"), BoolText(aLayer->Visible()), layer);
    if (settings) {
        QString groupType;
        // A group type without a text raises an error. It is caught here, so that its message
        // becomes the value of this one node and the rest of the layer is still shown.
        try {
            groupType = TGroupTypeHelper::ToString(settings->GroupType());
        } catch (const EQuillError& e) {
            groupType = e.Message();
        }
        aTree.AddNode(QStringLiteral("- GroupType"), groupType, layer);
        aTree.AddNode(L("- Schaal"), Num(settings->GetScale()), layer);
        aTree.AddNode(L("- Min zoom"), QString::number(settings->MinZoom()), layer);
        aTree.AddNode(L("- Max zoom"), QString::number(settings->MaxZoom()), layer);
        aTree.AddNode(L("- Toon hint"), BoolText(settings->ShowHint), layer);
        aTree.AddNode(L("- Toon statusbalk hint"), BoolText(settings->ShowStatusbarHint), layer);
        aTree.AddNode(L("- Toon gedetaileerd"), BoolText(settings->ShowDetailedView), layer);
        const std::pair<const char*, bool> uses[] = {
            {"- Gebruik marker klik", settings->UseOnMarkerClick},
            {"- Gebruik marker dubbel-klik", settings->UseOnMarkerDblClick},
            {"- Gebruik marker rechts-klik", settings->UseOnMarkerRightClick},
            {"- Gebruik marker mouse-over", settings->UseOnMarkerMouseOver},
            {"- Gebruik marker before-draw", settings->UseOnMarkerBeforeDraw},
            {"- Gebruik makrer after-draw", settings->UseOnMarkerAfterDraw},
        };
        for (const auto& use : uses)
            aTree.AddNode(L(use.first), BoolText(use.second), layer);
        if (settings->HasBitmap()) {
            QTreeWidgetItem* pictures = aTree.AddNode(
                L("Afbeeldingen") + u' ' + QString::number(settings->BitmapCount()), QString(), layer);
            for (int i = 0; i < settings->BitmapCount(); ++i) {
                const QImage* picture = settings->GetBitmap(i);
                // The reference holds the layer and the index of the picture, and all details of
                // this picture share it. Numbering starts at 0, so the first node is "Afbeelding
                // 0".
                const TInspectorRef ref = fRefs.Picture(aLayer, i);
                QTreeWidgetItem* node = aTree.AddNode(LF("Afbeelding %d", {i}), QString(), ref, pictures);
                aTree.AddNode(L("- Breed"), QString::number(picture->width()), ref, node);
                aTree.AddNode(L("- Hoog"), QString::number(picture->height()), ref, node);
                aTree.AddNode(L("- Schaal"), Num(picture->devicePixelRatio()), ref, node);
                aTree.AddNode(L("- Afbeelding adres"), AddressText(picture), ref, node);
                // Here "-1" stands for yes and "0" for no, unlike the "True" and "False" of the
                // other nodes.
                aTree.AddNode(L("- Afbeelding handle beschikbaar"),
                              picture->isNull() ? QStringLiteral("0") : QStringLiteral("-1"), ref, node);
            }
        } else
            aTree.AddNode(QStringLiteral("NO LAYER IMAGE"), QString(), layer);
    } else
        aTree.AddNode(L("Groepsinstellingen"), L("niet geladen"), layer);

    // Without a group there are no clusters or markers to read, so three nodes say so and the
    // method ends here. Drawing is turned on again first, as the end of the method is not reached.
    if (!group) {
        aTree.AddNode(L("Geen shapes"), QString());
        aTree.AddNode(L("Geen clustermanager"), QString(), layer);
        aTree.AddNode(L("Geen markers"), QString(), layer);
        aTree.setUpdatesEnabled(true);
        return header;
    }
    if (group->Clusterable()) {
        TECClusterManager& clusters = group->ClusterManager();
        QTreeWidgetItem* node = aTree.AddNode(L("Clustermanager"), QString());
        // The value comes from the settings when there are any, and can therefore differ from the
        // group's own. Without settings it is always "True", because this branch runs only for a
        // group that can be clustered.
        aTree.AddNode(L("- Clusterbaar"), BoolText(settings ? settings->Clusterable : group->Clusterable()),
                      layer, node);
        aTree.AddNode(L("- Kleur"), ColorText(clusters.Color), layer, node);
        aTree.AddNode(L("- Tekst kleur"), ColorText(clusters.TextColor), layer, node);
        aTree.AddNode(L("- Grens kleur"), ColorText(clusters.BorderColor), layer, node);
        aTree.AddNode(L("- Grens dikte"), QString::number(clusters.BorderSize), layer, node);
        aTree.AddNode(L("- Opacity"), QString::number(clusters.Opacity), layer, node);
        aTree.AddNode(L("- Font grootte"), QString::number(clusters.FontSize), layer, node);
        aTree.AddNode(L("- Breedte-hoogte"), QString::number(clusters.WidthHeight), layer, node);
        aTree.AddNode(L("- Max zoom"), QString::number(clusters.MaxZoom()), layer, node);
        aTree.AddNode(L("- Min zoom"), QString::number(clusters.MinZoom()), layer, node);
        aTree.AddNode(L("- Max count"), QString::number(clusters.MaxCount), layer, node);
        aTree.AddNode(L("- Max pixel-afstand"), QString::number(clusters.MaxPixelDistance()), layer, node);
        aTree.AddNode(L("- Vul cluster lijst"), BoolText(clusters.FillClusterList), layer, node);
        aTree.AddNode(L("- Teken tijdens bewegen"), BoolText(clusters.DrawWhenMoving), layer, node);
        // The switch zoom comes from the settings and not from the cluster manager, so the node is
        // left out when the settings have no cluster part.
        if (settings && settings->HasClusterSettings())
            aTree.AddNode(L("- Schakel zoom"), QString::number(settings->ClusterSettings()->SwitchZoom),
                          layer, node);
    } else
        aTree.AddNode(L("Geen clustermanager"), QString(), layer);

    const TECShapeList& markers = group->Markers();
    // The number counts all entries of the group, while the loop below passes over an entry for
    // which getMarker gives null.
    QTreeWidgetItem* list = aTree.AddNode(LF("Markers (%d)", {markers.Count()}), QString(), layer);
    std::vector<std::pair<QString, TECShapeMarker*>> sorted;
    sorted.reserve(static_cast<std::size_t>(markers.Count()));
    for (int i = 0; i < markers.Count(); ++i) {
        TECShapeMarker* marker = markers.getMarker(i);
        if (!marker)
            continue;
        // Markers without a name get the replacement text before the sort, so they end up together
        // under it instead of as empty lines at the top.
        const QString name = marker->Name().isEmpty() ? L("[geen titel]") : marker->Name();
        sorted.emplace_back(name, marker);
    }
    // A stable sort keeps markers with the same name in the order of the group. Names are compared
    // by character code, so capitals come before small letters: "Zee" is placed above "aak".
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [name, marker] : sorted)
        aTree.AddNode(name, QString(), fRefs.Marker(marker), list);
    aTree.setUpdatesEnabled(true);
    return header;
}

// Routes and tracks -------------------------------------------------------------------------------

void TInspectorDetails::AddWaypointNodes(TInspectorTree& aTree, QTreeWidgetItem* aList, TRoute* aRoute,
                                         TTrack* aTrack, bool aRoutePoints) const {
    // Exactly one of aRoute and aTrack is to be given, the other being null; with a route the
    // track is not looked at. The chosen list must exist, which the callers ensure by handling a
    // missing or empty list themselves.
    const TInspectorPointList which =
        aRoutePoints ? TInspectorPointList::plRoutePoints : TInspectorPointList::plWaypoints;
    // The cast brings the track's route points to the same pointer type as its waypoints, as both
    // arms of the conditional need a common type.
    const TWaypoints* points =
        aRoute ? (aRoutePoints ? aRoute->RoutePoints() : aRoute->Waypoints())
               : (aRoutePoints ? static_cast<const TWaypoints*>(aTrack->RoutePoints()) : aTrack->Waypoints());
    const int shown = std::min(points->Count(), cMaxPoints);
    for (int i = 0; i < shown; ++i) {
        const TWaypoint* point = points->Items(i);
        // The reference names the owner, which of the lists, and the index in it. That index is
        // also the number in the label, so "Punt 0" is the first point.
        const TInspectorRef ref =
            aRoute ? fRefs.RoutePoint(aRoute, which, i) : fRefs.TrackPoint(aTrack, which, i);
        // The node of the point itself gets an empty reference; only its name and position below
        // it refer to the point.
        QTreeWidgetItem* node = aTree.AddNode(LF("Punt %d", {i}), QString(), {}, aList);
        aTree.AddNode(L("Naam"), point->Name(), ref, node);
        aTree.AddNode(L("Positie"), PositionText(point->Latitude(), point->Longitude()), ref, node);
    }
}

// Shows the route's own fields first, then the drawn line, the two point lists and the route
// service. Each of these parts may be missing and then leaves a single node that says so.
TInspectorHeader TInspectorDetails::FillRoute(TInspectorTree& aTree, TRoute* aRoute) const {
    aTree.ClearTree();
    TInspectorHeader header;
    if (!aRoute || !fRefs.RouteListed(aRoute)) {
        header.Title = L("Geen route beschikbaar");
        return header;
    }
    header.Title = aRoute->Title();
    const TInspectorRef route = fRefs.Route(aRoute);
    aTree.setUpdatesEnabled(false);
    aTree.AddNode(L("- Versie"), QString::number(aRoute->Version()), route);
    aTree.AddNode(L("- GUID"), aRoute->GUID().toString(QUuid::WithBraces).toUpper(), route);
    aTree.AddNode(L("- Titel"), aRoute->Title(), route);
    aTree.AddNode(L("- Omschrijving"), aRoute->Description(), route);
    aTree.AddNode(L("- Waypoint afstand"), Num(aRoute->WaypointDistance()), route);
    aTree.AddNode(L("- Route afstand"), Num(aRoute->RouteDistance()), route);
    aTree.AddNode(L("- Bestandsnaam"), aRoute->Filename(), route);
    aTree.AddNode(L("- Volledige bestandsnaam"), aRoute->FullFilename(), route);
    aTree.AddNode(L("- Routeshape assigned"), BoolText(aRoute->RouteShape() != nullptr), route);
    // The request date means something only when there is a result, so its node is added only
    // then; without a result the value is "n/a".
    const bool hasResult = !aRoute->RequestResult().isEmpty();
    aTree.AddNode(L("- Request resultaat"), hasResult ? aRoute->RequestResult() : QStringLiteral("n/a"),
                  route);
    if (hasResult)
        aTree.AddNode(L("- Request datum-tijd"), When(aRoute->RequestDate()), route);

    // The cast gives null both when there is no shape and when the shape is not a TRouteLine. The
    // node "Routeshape assigned" tells the two apart: "True" there with no line here means a shape
    // of another kind.
    if (const auto* line = dynamic_cast<const TRouteLine*>(aRoute->RouteShape())) {
        const int count = line->PointCount();
        QTreeWidgetItem* list = aTree.AddNode(L("Lijn coordinaten"), PointListValue(count, true), route);
        // These are the coordinates as plain numbers, without the user's notation that
        // PositionText applies, and each point gets one node instead of a node with children.
        for (int i = 0; i < std::min(count, cMaxPoints); ++i)
            aTree.AddNode(
                LF("Pad[%d]", {i}),
                QStringLiteral("%1  %2").arg(Num(line->PointLatitude(i)), Num(line->PointLongitude(i))),
                fRefs.LinePoint(aRoute, i), list);
    } else
        aTree.AddNode(L("Lijn coordinaten"), L("[Geen shapeline beschikbaar]"), route);

    // One row for each list, so that both go through the same loop; the flag picks the list and is
    // handed on to AddWaypointNodes.
    const struct {
        const char* Key;
        const char* Empty;
        bool RoutePoints;
    } lists[] = {{"Waypoints", "[Geen waypoints beschikbaar]", false},
                 {"Route punten", "[Geen routepunten beschikbaar]", true}};
    for (const auto& l : lists) {
        const TWaypoints* points = l.RoutePoints ? aRoute->RoutePoints() : aRoute->Waypoints();
        // A list that does not exist counts as empty. Both cases stop at the text from the table,
        // so AddWaypointNodes never gets a null list.
        const int count = points ? points->Count() : 0;
        if (count == 0) {
            aTree.AddNode(L(l.Key), L(l.Empty), route);
            continue;
        }
        QTreeWidgetItem* list = aTree.AddNode(L(l.Key), PointListValue(count, false), route);
        AddWaypointNodes(aTree, list, aRoute, nullptr, l.RoutePoints);
    }

    TRouteService* service = aRoute->RouteService();
    // The node is made in both cases, with " - geen" as its value when there is no service; only
    // with a service does it get children.
    QTreeWidgetItem* node = aTree.AddNode(L("Routeservice"), service ? QString() : L(" - geen"), route);
    if (service) {
        const TInspectorRef ref = fRefs.RouteServiceOf(aRoute);
        // The display name depends on the language, with Dutch as the fallback when there are no
        // settings, as in PositionText.
        const TLanguage language = fSettings && fSettings->GeneralSettings()
                                       ? fSettings->GeneralSettings()->Language()
                                       : TLanguage::lngDutch;
        aTree.AddNode(L("- Naam"), service->Name(), ref, node);
        aTree.AddNode(L("- Vriendelijke naam"), service->GetDisplayname(language), ref, node);
        aTree.AddNode(L("- GUID"), service->GUID().toString(QUuid::WithBraces).toUpper(), ref, node);
        aTree.AddNode(L("- URL"), service->URL(), ref, node);
        aTree.AddNode(L("- Heeft gebuikers API sleutel nodig"), BoolText(service->NeedsUserAPIKey()), ref,
                      node);
        // Only the masked form of the key goes into the tree, so the key cannot be read or copied
        // from there.
        aTree.AddNode(L("- API sleutel"), MaskedKey(service->APIKey()), ref, node);
        aTree.AddNode(L("- Kan verwijderen"), BoolText(service->CanDelete()), ref, node);
        aTree.AddNode(L("- Route modaliteiten"), TRouteModalitiesHelper::ToString(service->RouteModalities()),
                      ref, node);
    }
    aTree.setUpdatesEnabled(true);
    return header;
}

TInspectorHeader TInspectorDetails::FillTrack(TInspectorTree& aTree, TTrack* aTrack) const {
    aTree.ClearTree();
    TInspectorHeader header;
    if (!aTrack || !fRefs.TrackListed(aTrack)) {
        header.Title = L("Geen track beschikbaar");
        return header;
    }
    // The start time is part of the title, which keeps tracks with the same title apart.
    header.Title = QStringLiteral("%1 (%2)").arg(aTrack->Title(), When(aTrack->StartDateTime()));
    const TInspectorRef track = fRefs.Track(aTrack);
    aTree.setUpdatesEnabled(false);
    aTree.AddNode(L("Titel"), aTrack->Title(), track);
    aTree.AddNode(L("- Start datum-tijd"), When(aTrack->StartDateTime()), track);
    aTree.AddNode(L("- Eind datum-tijd"), When(aTrack->GetEndDateTime()), track);
    aTree.AddNode(L("- Omschrijving"), aTrack->Description(), track);
    aTree.AddNode(L("- Route afstand"), Num(aTrack->RouteDistance()), track);
    aTree.AddNode(L("- Track afstand"), Num(aTrack->TrackpointsDistance()), track);
    aTree.AddNode(L("- Bestandsnaam"), aTrack->Filename(), track);
    aTree.AddNode(L("- Volledige bestandsnaam"), aTrack->FullFilename(), track);
    aTree.AddNode(L("- Tracking status"), TTrackingStatesHelper::ToString(aTrack->TrackingStates()), track);

    const struct {
        const char* Key;
        const char* Empty;
        bool RoutePoints;
    } lists[] = {{"Waypoints", "[Geen waypoints]", false}, {"Route punten", "[Geen routepunten]", true}};
    for (const auto& l : lists) {
        const TWaypoints* points =
            l.RoutePoints ? static_cast<const TWaypoints*>(aTrack->RoutePoints()) : aTrack->Waypoints();
        const int count = points ? points->Count() : 0;
        if (count == 0) {
            aTree.AddNode(L(l.Key), L(l.Empty), track);
            continue;
        }
        QTreeWidgetItem* list = aTree.AddNode(L(l.Key), PointListValue(count, false), track);
        AddWaypointNodes(aTree, list, nullptr, aTrack, l.RoutePoints);
    }

    const TTrackpoints* trackPoints = aTrack->TrackPoints();
    // Track points have a loop of their own because they carry time, course and speed instead of a
    // name. A missing list and an empty one are treated alike, and the number shown is limited to
    // cMaxPoints.
    const int count = trackPoints ? trackPoints->Count() : 0;
    if (count == 0)
        aTree.AddNode(L("Trackpunten"), L("[Geen trackpoints]"), track);
    else {
        QTreeWidgetItem* list = aTree.AddNode(L("Trackpunten"), PointListValue(count, false), track);
        for (int i = 0; i < std::min(count, cMaxPoints); ++i) {
            const TTrackpoint* point = trackPoints->Items(i);
            const TInspectorRef ref = fRefs.TrackPoint(aTrack, TInspectorPointList::plTrackPoints, i);
            // As with the waypoints, the parent node has an empty reference and the four values
            // below it refer to the track point.
            QTreeWidgetItem* node = aTree.AddNode(LF("Trackpunt %d", {i}), QString(), {}, list);
            aTree.AddNode(L("- Positie"), PositionText(point->Latitude(), point->Longitude()), ref, node);
            // The stored UTC time is formatted as it is; it is not converted to local time here.
            aTree.AddNode(L("- Datum-tijd"), When(point->DateTimeUTC()), ref, node);
            aTree.AddNode(L("- Koers"), Num(point->Course()), ref, node);
            aTree.AddNode(L("- Snelheid"), Num(point->Speed()), ref, node);
        }
    }

    const TTrackNotes* notes = aTrack->Notes();
    // No collection and a collection without notes give the same single node, so the name and
    // description of an empty collection are not shown.
    if (!notes || notes->Count() == 0)
        aTree.AddNode(L("Notities"), L("Geen notities beschikbaar"), track);
    else {
        // Three kinds of reference are used below this node: the collection for its name and
        // description, the track for the list node, and a single note with its index for the rest.
        const TInspectorRef collection = fRefs.TrackNotes(aTrack);
        QTreeWidgetItem* node = aTree.AddNode(L("Notities"), QString(), track);
        aTree.AddNode(L("- Naam"), notes->Name(), collection, node);
        aTree.AddNode(L("- Omschrijving"), notes->Description(), collection, node);
        QTreeWidgetItem* list =
            aTree.AddNode(LF("Individuele notities (%d)", {notes->Count()}), QString(), track, node);
        // Notes are not limited to cMaxPoints, so each one in the collection gets its node.
        for (int i = 0; i < notes->Count(); ++i) {
            const TNote* note = notes->Notes().Items(i);
            const TInspectorRef ref = fRefs.TrackNote(aTrack, i);
            QTreeWidgetItem* item = aTree.AddNode(LF("Notitie %d", {i}), QString(), ref, list);
            aTree.AddNode(L("- Kan verwijderen"), BoolText(note->CanDelete()), ref, item);
            aTree.AddNode(L("- Kan wijzigen"), BoolText(note->CanEdit()), ref, item);
            aTree.AddNode(L("- Kan verplaatsen"), BoolText(note->CanMove()), ref, item);
            aTree.AddNode(L("- Gedeeld met mij"), BoolText(note->SharedWithMe()), ref, item);
            aTree.AddNode(L("- Gedeeld door mij"), BoolText(note->SharedByMe()), ref, item);
            aTree.AddNode(L("- Datum gedeeld"), When(note->ShareDate()), ref, item);
            aTree.AddNode(L("- Auteur"), note->Author(), ref, item);
            aTree.AddNode(L("- Datum gemaakt"), When(note->DateCreated()), ref, item);
            aTree.AddNode(L("- Datum gewijzigd"), When(note->DateChanged()), ref, item);
            // For picture and marker only their presence is shown, so neither pointer is followed.
            aTree.AddNode(L("- Heeft afbeelding"), BoolText(note->GetBitmap() != nullptr), ref, item);
            aTree.AddNode(L("- Heeft marker"), BoolText(note->Marker() != nullptr), ref, item);
            aTree.AddNode(L("- Tekst"), note->Text(), ref, item);
        }
    }
    aTree.setUpdatesEnabled(true);
    return header;
}

// Markers, map, overlays, groups ---------------------------------------------------------------------

TInspectorHeader TInspectorDetails::FillMarker(TInspectorTree& aTree, TECShapeMarker* aMarker) const {
    aTree.ClearTree();
    TInspectorHeader header;
    // Only null is checked here, not whether the marker still exists, so the caller has to pass a
    // living marker or null.
    if (!aMarker) {
        header.Title = L("Geen marker beschikbaar");
        return header;
    }
    header.Title = aMarker->Name();
    header.ShowPicture = true;
    // The graphic may be an empty image. The header then still asks for a picture, and the last
    // node says that the marker has none.
    header.Picture = aMarker->Graphic();
    const TInspectorRef marker = fRefs.Marker(aMarker);
    const bool hasGraphic = !aMarker->Graphic().isNull();
    aTree.AddNode(L("Naam"), aMarker->Name(), marker);
    aTree.AddNode(L("- Marker zichtbaar"), BoolText(aMarker->Visible()), marker);
    // This is the address of the pixel data, whereas the pictures of a layer show the address of
    // the image object. constBits reads without detaching, so no copy of the pixels is made just
    // to show where they are.
    aTree.AddNode(L("- Afbeelding adres"),
                  hasGraphic ? AddressText(aMarker->Graphic().constBits()) : AddressText(nullptr), marker);
    aTree.AddNode(QStringLiteral("- Latitude"), Num(aMarker->Latitude()), marker);
    aTree.AddNode(QStringLiteral("- Longitude"), Num(aMarker->Longitude()), marker);
    aTree.AddNode(L("- Eigenschappen"), aMarker->getProperties(), marker);
    aTree.AddNode(L("- Schaal"), Num(aMarker->Scale()), marker);
    if (hasGraphic) {
        QTreeWidgetItem* node = aTree.AddNode(L("Afbeelding"), QString(), marker);
        aTree.AddNode(L("- Breed"), QString::number(aMarker->Graphic().width()), marker, node);
        aTree.AddNode(L("- Hoog"), QString::number(aMarker->Graphic().height()), marker, node);
    } else
        aTree.AddNode(QStringLiteral("GEEN MARKER AFBEELDING"), QString(), marker);
    return header;
}

TInspectorHeader TInspectorDetails::FillMap(TInspectorTree& aTree, TECNativeMap* aMap) const {
    aTree.ClearTree();
    TInspectorHeader header;
    // As with a marker, only null is checked; a map shows nothing but its name.
    if (!aMap) {
        header.Title = L("Geen map beschikbaar");
        return header;
    }
    header.Title = QStringLiteral("Map");
    aTree.AddNode(L("Naam"), aMap->Name(), fRefs.Map(aMap));
    return header;
}

TInspectorHeader TInspectorDetails::FillOverlay(TInspectorTree& aTree, TOverlay* aOverlay) const {
    aTree.ClearTree();
    TInspectorHeader header;
    if (!aOverlay || !fRefs.OverlayListed(aOverlay)) {
        header.Title = L("Geen overlay beschikbaar");
        return header;
    }
    header.Title = QStringLiteral("Overlay: %1").arg(aOverlay->Name());
    // The nodes of an overlay are added without a reference, so they are text only and do not
    // point back to the overlay.
    aTree.AddNode(L("- Naam"), aOverlay->Name());
    aTree.AddNode(L("- Vriendelijke naam"), aOverlay->Displayname());
    aTree.AddNode(L("- URL"), aOverlay->URLMask());
    aTree.AddNode(L("- Host"), aOverlay->Host());
    aTree.AddNode(L("- Standaard tileserver"), BoolText(aOverlay->IsDefaultTileServer()));
    aTree.AddNode(L("- Min zoom"), QString::number(aOverlay->MinZoom()));
    aTree.AddNode(L("- Max zoom"), QString::number(aOverlay->MaxZoom()));
    aTree.AddNode(L("- Zichtbaar"), BoolText(aOverlay->Visible()));
    aTree.AddNode(L("- Opacity"), Num(aOverlay->Opacity()));
    return header;
}

TInspectorHeader TInspectorDetails::FillMapGroups(TInspectorTree& aTree) const {
    aTree.ClearTree();
    TInspectorHeader header;
    // This method has no object as a parameter and works from fShapes; the shapes without a map
    // count as no map at all.
    if (!fShapes || !fShapes->Map()) {
        header.Title = L("Geen map beschikbaar");
        return header;
    }
    // The list is copied once, so the number in the title and the indexes below belong to the same
    // state of the map.
    const std::vector<TECShapes*> groups = fShapes->Groups();
    header.Title = L("Map groepen") + QStringLiteral(" (%1)").arg(groups.size());
    // The index in the label is the place in that list, starting at 0. A group without a name gets
    // a replacement text, and its reference still leads to the group itself.
    for (std::size_t i = 0; i < groups.size(); ++i)
        aTree.AddNode(L("Groep") + u' ' + QString::number(i),
                      groups[i]->Name().isEmpty() ? L("[gen naam]") : groups[i]->Name(),
                      fRefs.Group(groups[i]));
    return header;
}
