/*
 * Builds the title and entries of each inspector list from the settings' routes, tracks, overlays
 * and layers. Absent settings or collections give an empty list or a count of zero rather than an
 * error. An entry for a stored object carries a reference made by fRefs, which looks the object up
 * again when it is resolved. The layer methods also ask fRefs which drawn group belongs to a
 * layer.
 */
#include "uInspectorLists.h"

#include "uDM_Language.h"
#include "uECMapShapes.h"
#include "uFormatSettings.h"
#include "uGroupSettings.h"
#include "uLayers.h"
#include "uOverlays.h"
#include "uRoutes.h"
#include "uSettingsObject.h"
#include "uTrack.h"
#include "uTracks.h"

namespace {

QString L(const char* aDutch) {
    return InlineText(QString::fromUtf8(aDutch));
}

} // namespace

TInspectorList TInspectorLists::Routes() const {
    TInspectorList list;
    // Stays null without settings or a route store, so the title reads "(0)" and the loop is
    // skipped.
    TRoutesList* routes = fSettings && fSettings->Routes() ? &fSettings->Routes()->Routes() : nullptr;
    const int count = routes ? routes->Count() : 0;
    list.Title = L("Routes") + QStringLiteral(" (%1)").arg(count);
    for (int i = 0; i < count; ++i) {
        TRoute* route = routes->Items(i);
        list.Entries.push_back({route->Title(), route->Filename(), fRefs.Route(route), {}, false});
    }
    return list;
}

TInspectorList TInspectorLists::Tracks() const {
    TInspectorList list;
    TTracksList* tracks = fSettings && fSettings->Tracks() ? &fSettings->Tracks()->Tracks() : nullptr;
    const int count = tracks ? tracks->Count() : 0;
    list.Title = L("Tracks") + QStringLiteral(" (%1)").arg(count);
    for (int i = 0; i < count; ++i) {
        TTrack* track = tracks->Items(i);
        // The two-argument arg() fills both places in one pass, so a track title that itself holds
        // "%2" is not taken for the date's place.
        const QString text = QStringLiteral("%1 (%2)").arg(
            track->Title(), DateTimeToStr(track->StartDateTime(), DefaultFormatSettings()));
        list.Entries.push_back({text, track->Filename(), fRefs.Track(track), {}, false});
    }
    return list;
}

TInspectorList TInspectorLists::Map(TECNativeMap* aMap, const QString& aTitle) const {
    TInspectorList list;
    list.Title = aTitle;
    list.Entries.push_back({L("Map eigenschappen"), QString(), fRefs.Map(aMap), {}, false});
    list.Entries.push_back({QStringLiteral("Overlays"), QString(), {}, {}, true});
    if (fSettings && fSettings->Overlays())
        for (const auto& overlay : fSettings->Overlays()->Overlays())
            list.Entries.push_back(
                {overlay->Displayname() +
                     (overlay->IsDefaultTileServer() ? QStringLiteral("  (*)") : QString()),
                 QString(),
                 fRefs.Overlay(overlay.get()),
                 {},
                 false});
    return list;
}

TInspectorList TInspectorLists::Layers(bool aVisible, bool aNotVisible) const {
    TInspectorList list;
    TLayers* layers = fSettings ? fSettings->Layers() : nullptr;
    const int count = layers ? layers->Count() : 0;
    list.Title = L("Gegevens") + QStringLiteral(" (%1 ").arg(count) + L("bestand(en)") +
                 QStringLiteral("; %1 ").arg(layers ? layers->GetLoadTime() : 0) + L("msec laadtijd") + u')';
    if (!layers)
        return list;
    for (TLayer* layer : layers->Layers()) {
        TECShapes* group = fRefs.LayerGroup(layer);
        // Null when the layer has no group or points at one that is not on the map. Such a layer
        // skips both filters and both counters, so Visible plus NotVisible can be lower than the
        // count in the title.
        if (!group) {
            list.Entries.push_back({QStringLiteral("'%1' - NO SHAPES FOUND").arg(layer->GroupName()),
                                    layer->GroupType(),
                                    fRefs.Layer(layer),
                                    {},
                                    false});
            continue;
        }
        const bool shown = group->getVisible();
        // Counted before the filters, so the totals do not depend on them. With 3 visible and 2
        // hidden groups and only aNotVisible set, 2 entries are listed while Visible is 3 and
        // NotVisible is 2.
        ++(shown ? list.Visible : list.NotVisible);
        if (shown ? !aVisible : !aNotVisible)
            continue;
        const int shapes = group->Markers().Count() + group->Pois().Count() + group->Lines().Count() +
                           group->Polygones().Count();
        const TGroupSettings* settings = fRefs.LayerSettings(layer);
        const QImage* picture = settings ? settings->GetStateBitmap(TGroupBitmapState::gbDefault) : nullptr;
        // The entry gets its own QImage value, so it does not need the settings' bitmap to stay
        // alive. A null image stands for no settings or no default bitmap.
        list.Entries.push_back(
            {QStringLiteral("'%1' (%2, %3)").arg(layer->GroupName(), group->Name()).arg(shapes),
             QStringLiteral("%1, zoom: %2 to %3")
                 .arg(shown ? QStringLiteral("visible") : QStringLiteral("not visible"))
                 .arg(group->MinZoom())
                 .arg(group->MaxZoom()),
             fRefs.Layer(layer), picture ? *picture : QImage(), false});
    }
    return list;
}

QStringList TInspectorLists::LayerMismatches() const {
    QStringList lines;
    TECMapShapes* shapes = fRefs.Shapes();
    if (!shapes)
        return lines;
    const std::vector<TLayer*> none;
    const std::vector<TLayer*>& layers =
        fSettings && fSettings->Layers() ? fSettings->Layers()->Layers() : none;
    for (TECShapes* group : shapes->Groups()) {
        bool found = false;
        for (const TLayer* layer : layers)
            found = found || layer->Shapes() == group;
        if (!found)
            lines << QStringLiteral("Shapes not found in Layers: %1").arg(group->Name());
    }
    // Searched by kind, where the loop above compared addresses: a layer whose Shapes() is null
    // passes here if the map has a group of its kind, and that group is listed above unless
    // another layer points at it.
    for (const TLayer* layer : layers)
        if (!shapes->FindGroup(layer->GroupType()))
            lines << QStringLiteral("Layer not found in Map.Groups: %1").arg(layer->GroupName());
    return lines;
}
