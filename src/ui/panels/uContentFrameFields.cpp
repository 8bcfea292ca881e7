/*
 * Holds the marker fields behind the harbour panel's groups as constant lists, and joins several
 * of them so that a page can test its groups together. The order within a list sets the row order
 * where the panel loops over the list itself.
 */
#include "uContentFrameFields.h"

using F = TPOIField;

const TPOIFields CONST_ALGEMEEN_ALGEMEEN = {F::fldLigging_jachthaven, F::fldBijz_haveningang,
                                            F::fldHavenmeester, F::fldTelefoon_havenmeester,
                                            F::fldMarifoonkanaal};
// The group also draws a province row, but the province is not listed, so it does not open the
// group by itself.
const TPOIFields CONST_ALGEMEEN_CONTACTDETAILS = {F::fldAdres,    F::fldPostcode, F::fldWoonplaats,
                                                  F::fldTelefoon, F::fldWeb,      F::fldEmail};
const TPOIFields CONST_ALGEMEEN_OVERIG = {F::fldRecommended, F::fldBlauwe_vlag, F::fldOpmerkingen};
const TPOIFields CONST_VOORZIENINGEN_SANITAIR = {F::fldO_toiletten,  F::fldO_gehandicapten,
                                                 F::fldO_wastafels,  F::fldO_douches,
                                                 F::fldO_wasserette, F::fldO_drinkwater};
// fldO_drinkwater is in the sanitary list too, so that one value opens both groups.
const TPOIFields CONST_VOORZIENINGEN_BUNKER = {F::fldO_brandstof_diesel,    F::fldO_brandstof_octane_95,
                                               F::fldO_brandstof_octane_98, F::fldO_drinkwater,
                                               F::fldO_gasflessen_verkoop,  F::fldO_laadpunt_electrisch};
const TPOIFields CONST_VOORZIENINGEN_AFVAL = {F::fldO_bilgewater, F::fldO_vuilwatertank, F::fldO_oliestort,
                                              F::fldO_vuilniscontainers, F::fldhasChemicalToiletDump};
const TPOIFields CONST_VOORZIENINGEN_TERREIN = {
    F::fldO_supermarkt,  F::fldO_restaurant,   F::fldO_watersportwinkel,
    F::fldO_speelplaats, F::fldO_fietsverhuur, F::fldO_wifi,
    F::fldO_aed,         F::fldO_kampeer,      F::fldO_zwembad};
const TPOIFields CONST_LIGPLAATSEN_PASSANTEN = {
    F::fldPassantenligplaatsen, F::fldP_aantal,      F::fldP_tarief_nacht, F::fldP_tbelasting,
    F::fldP_lengteMax,          F::fldP_diepgangMax, F::fldMax_breedte,    F::fldL_maxVerblijf};
// The three maximum sizes are shared with the list above: a marker with only fldP_lengteMax filled
// shows both groups.
const TPOIFields CONST_LIGPLAATSEN_LIGPLAATSEN = {F::fldLigplaatsen, F::fldL_aantal, F::fldP_lengteMax,
                                                  F::fldP_diepgangMax, F::fldMax_breedte};
const TPOIFields CONST_LIGPLAATSEN_FACILITEITEN = {F::fldO_elec_stijger};
const TPOIFields CONST_TECHNICALS_REPARATIE = {F::fldO_rep_boot};
const TPOIFields CONST_TECHNICALS_LIFT = {F::fldO_lift, F::fldhasLiftingCrane};
const TPOIFields CONST_TECHNICALS_HELLING = {F::fldO_helling, F::fldO_helling_maxDiep};

// Duplicates are kept, which makes no difference to a test for data. The four lists of the
// facilities page give 6 + 6 + 5 + 9 = 26 entries, with fldO_drinkwater twice. The pointers must
// not be null.
TPOIFields JoinFields(std::initializer_list<const TPOIFields*> aLists) {
    TPOIFields joined;
    for (const TPOIFields* list : aLists)
        joined.insert(joined.end(), list->begin(), list->end());
    return joined;
}
