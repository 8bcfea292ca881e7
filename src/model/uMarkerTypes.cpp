/*
 * Translates between the kinds of marker layer, the keywords that name them in files and the Dutch
 * captions shown for them. One constant table, indexed by the ordinal of TGroupType, serves both
 * directions: ToString and Caption index it directly after a range check, and FromString searches
 * it from the start. GroupCaption puts a layer's own caption text first and falls back on the
 * table. Nothing here changes after start-up, so the functions share no mutable state.
 */
#include "uMarkerTypes.h"

#include "uFormat.h"
#include "uObject.h"

#include <array>

namespace {

// One table row. Both pointers refer to string literals, which live as long as the program, so
// rows own nothing.
struct TGroupTypeInfo {
    const char16_t* Keyword;
    const char16_t* Caption;
};

// The position of a row is the ordinal of its kind: row 0 belongs to gtNone, row 4 ("harbour") to
// gtHarbours and row 129 to gtProcessing. A new kind therefore needs its enumerator and its row at
// the same position, and cGroupTypeCount raised by one. A row too many does not compile, but a row
// too few does, leaving null pointers in the last one. Captions may repeat, as with the city
// sizes; keywords must differ in more than letter case.
const std::array<TGroupTypeInfo, cGroupTypeCount> cGroupTypes = {{
    {u"None", u"Onbekend"},
    {u"LOCK", u"Sluizen"},
    {u"bridgefixed", u"Vaste bruggen"},
    {u"bridgemovable", u"Beweegbare bruggen"},
    {u"harbour", u"Havens"},
    {u"facility", u"Voorzieningen"},
    {u"company", u"Watersportbedrijven"},
    {u"school", u"Vaarscholen"},
    {u"store", u"Watersportwinkels"},
    {u"rental", u"Jachtverhuurders"},
    {u"shipyard", u"Jachtwerven"},
    {u"vdjs", u"Varen doe je samen"},
    {u"FUEL_STATION", u"Tankstations"},
    {u"SLIPWAY", u"Trailerhellingen"},
    {u"recreation", u"Recreatie"},
    {u"restaurant", u"Restaurants"},
    {u"watersport", u"Watersportverenigingen"},
    {u"infobox", u"Informatie"},
    {u"label", u"Kaartinformatie"},
    {u"depthinfo", u"Diepte informatie"},
    {u"tidalinfo", u"Getijden informatie"},
    {u"streaminfo", u"Stroom informatie"},
    {u"mapinfo", u"Kaart informatie"},
    {u"reed", u"Riet"},
    {u"depthdata", u"Diepte informatie"},
    {u"wetland", u"Drassig terrein"},
    {u"canoeclub", u"Niet gebruikt"},
    {u"vhfchannel", u"VHF"},
    {u"mistsignal", u"Mistsignalen"},
    {u"radarpost", u"Radarposten"},
    {u"factory", u"Fabrieken"},
    {u"highchimney", u"Hoge schoorstenen"},
    {u"gemaal", u"Gemalen"},
    {u"building", u"Gebouwen"},
    {u"mill", u"Molens"},
    {u"watermill", u"Watermolens"},
    {u"windmillsmall", u"Kleine windmolens"},
    {u"windturbine", u"WindTurbines"},
    {u"waterrad", u"WaterRad"},
    {u"bigtree", u"Opvallende bomen"},
    {u"waterpointer", u"Waterwijzers"},
    {u"airport", u"Luchthavens"},
    {u"airfield", u"Vliegvelden"},
    {u"radiosendtower", u"Radiozendmasten"},
    {u"radiotvtower", u"Radio of TV torens"},
    {u"religious", u"Religieuze gebouwen"},
    {u"watertower", u"Watertorens"},
    {u"starttower", u"Starttorens"},
    {u"junkmill", u"Baggermolens"},
    {u"electricitystation", u"Electriciteits centrales"},
    {u"nuclearstation", u"Kerncentrales"},
    {u"releasewall", u"Losplaatsen"},
    {u"camping", u"Campings"},
    {u"temporarymooring", u"Tijdelijke ligplaatsen"},
    {u"recreationarea", u"Recreatie gebieden"},
    {u"dayrecreationarea", u"Dagrecreatie"},
    {u"TRAILERSLIPWAY", u"Trailerhellingen"},
    {u"kanoclub", u"Kanoverenigingen"},
    {u"kanocarry", u"Kano overgang"},
    {u"kanoinout", u"Kano hellingen"},
    {u"populardiving", u"Duikplaatsen"},
    {u"dirtywaterstation", u"Vuilwaterstations"},
    {u"anchorageprofessionalboat", u"Meerplaatsen voor beroepsvaart"},
    {u"rockorobstaclesunderwater", u"Obstakels onder water"},
    {u"ghw", u"GHW"},
    {u"gllws", u"GLLWS"},
    {u"glw", u"GLW"},
    {u"kp", u"KP"},
    {u"nap", u"NAP"},
    {u"pp", u"PP"},
    {u"sp", u"SP"},
    {u"peilschaal", u"Peilschaal"},
    {u"warningbridgeheight", u"Waarschuwing brughoogte"},
    {u"warninglowestmeasureddepth", u"Waarschuwing waterdiepte"},
    {u"instrument", u"Meetinstrumenten"},
    {u"depthlines", u"Dieptelijnen"},
    {u"kilometerpole", u"Kilometer raaiborden"},
    {u"kilometersign", u"Kilometeraanduidingen"},
    {u"powercable", u"Elektriciteitskabels"},
    {u"lockdata", u"Sluis gegevens"},
    {u"lakebuoy", u"Meerboeien"},
    {u"signnoentry", u"Invaarverboden"},
    {u"signsportforbidden", u"Verboden voor kleine schepen"},
    {u"signvhf", u"VHF"},
    {u"signcableferry", u"Niet vrijvarende veerponten"},
    {u"signstuw", u"Stuwen"},
    {u"draagvleugelboot", u"Snelboten"},
    {u"bunkerstation", u"Bunkerstations"},
    {u"birdwatch", u"Vogelkijkplaatsen"},
    {u"fishing", u"Visgebieden"},
    {u"signfreeferry", u"Vrijvarende veerponten"},
    {u"electricalchargingstation", u"Laadstations"},
    {u"buoymooring", u"Meerboeien"},
    {u"jettymooring", u"Steigers"},
    {u"floatingjettymooring", u"Drijvende steigers"},
    {u"tuigjettymooring", u"Meerplaatsen"},
    {u"canoejettymooring", u"Kano meerplaatsen"},
    {u"damwallmooring", u"Kade"},
    {u"MOORING", u"Meerplaatsen"},
    {u"RADIO_CALL_IN_POINT", u"Meldpunten"},
    {u"lateral", u"Laterale markering"},
    {u"cardinal", u"Cardinale markering"},
    {u"special", u"Speciale markering"},
    {u"light", u"Scheepvaartlichten"},
    {u"beacon", u"Bakens"},
    {u"LIGHTHOUSE", u"Vuurtorens"},
    {u"SEA_MARK", u"Seamarks"},
    {u"note", u"Notities"},
    {u"notification", u"Scheepvaartberichten"},
    {u"news", u"Nieuws"},
    {u"warning", u"Waarschuwingen"},
    {u"target", u"AIS Targets"},
    {u"waypoint", u"Waypoints"},
    {u"routepoint", u"Routepoints"},
    {u"trackpoint", u"Trackpoints"},
    {u"_leadingline", u"Geleidelijnen"},
    {u"_routeline", u"Routesuggesties"},
    {u"_landline", u"Land"},
    {u"_fairwaydepthline", u"Dieptelijnen"},
    {u"_line", u"Overige lijnen"},
    {u"_forbiddenpolygons", u"Afgesloten gebieden"},
    {u"_polygons", u"Overige gebieden"},
    {u"cities3XL", u"Steden en dorpen"},
    {u"cities2XL", u"Steden en dorpen"},
    {u"citiesXL", u"Steden en dorpen"},
    {u"citiesL", u"Steden en dorpen"},
    {u"citiesM", u"Steden en dorpen"},
    {u"citiesS", u"Steden en dorpen"},
    {u"citiesXS", u"Steden en dorpen"},
    {u"_processing [NOT TO BE DISTRIBUTED]", u"Processing [NOT TO BE DISTRIBUTED]"},
}};

// Checks only the upper bound because the underlying type is unsigned. A value cast from a number
// can lie outside the enumerators: 129 passes, 130 does not.
bool InRange(TGroupType aValue) {
    return static_cast<int>(aValue) < cGroupTypeCount;
}

} // namespace

// Throws rather than returning a substitute, so that an invalid kind cannot end up as a keyword in
// a file; Caption, meant for display, is lenient instead.
QString TGroupTypeHelper::ToString(TGroupType aValue) {
    if (!InRange(aValue))
        throw EQuillError(
            Format("Error Message: TGroupTypeHelper.ToString encountered an unknown GroupType [%d]",
                   {static_cast<int>(aValue)}));
    // fromUtf16 without a length reads up to the terminating zero of the literal and copies the
    // text into the QString.
    return QString::fromUtf16(cGroupTypes[static_cast<std::size_t>(aValue)].Keyword);
}

QString TGroupTypeHelper::Caption(TGroupType aValue) {
    if (!InRange(aValue))
        return QString();
    return QString::fromUtf16(cGroupTypes[static_cast<std::size_t>(aValue)].Caption);
}

// Compares whole keywords in table order, so "mill" gives gtMill and never matches part of
// "watermill". " Harbour " is trimmed, matches row 4 and becomes gtHarbours. The result gtNone
// does not tell empty text, an unknown keyword and the keyword "None" apart.
TGroupType TGroupTypeHelper::FromString(const QString& aText) {
    const QString text = aText.trimmed();
    if (text.isEmpty())
        return TGroupType::gtNone;
    for (int i = 0; i < cGroupTypeCount; ++i)
        if (text.compare(QString::fromUtf16(cGroupTypes[static_cast<std::size_t>(i)].Keyword),
                         Qt::CaseInsensitive) == 0)
            return static_cast<TGroupType>(i);
    return TGroupType::gtNone;
}

// An empty result for the language counts as no caption, which is when the kind decides. With
// gtNone the fallback still yields text, "Onbekend"; only a kind outside the enumeration gives an
// empty caption.
QString GroupCaption(const QString& aCaption, TGroupType aGroupType, TLanguage aLanguage) {
    const QString caption = TLanguageHelper::GetFromString(aCaption, aLanguage);
    if (!caption.isEmpty())
        return caption;
    return TGroupTypeHelper::Caption(aGroupType);
}
