/*
 * Checks how TPOIField values turn into text and back, and pins the contents of the fixed field
 * lists. A member has three text forms: a name text such as "fldNaam", a property key such as
 * "Naam" and a lower-case JSON key such as "naam". FromString takes the name text or a key, while
 * FromMarkerString takes the property key alone. The tests hold no state in common and can run in
 * any order.
 */
#include "uMarkerFields.h"
#include "uObject.h"

#include <QSet>

#include <gtest/gtest.h>

namespace {

// The fallback is a member that no case expects as a real match, so getting it back proves that
// the lookup failed.
constexpr TPOIField cDefault = TPOIField::fldComment;

TEST(TPOIFieldHelper, FromStringAcceptsNameTextsExactlyAndKeysInAnyCase) {
    struct TCase {
        const char* Text;
        TPOIField Expected;
        const char* Why;
    };
    const TCase cases[] = {
        {"fldNaam", TPOIField::fldNaam, "name text, exact case"},
        {"Naam", TPOIField::fldNaam, "property key"},
        {"naam", TPOIField::fldNaam, "JSON key"},
        {"NAAM", TPOIField::fldNaam, "property key in capitals, lowered to the JSON key"},
        {"fldnaam", cDefault, "a name text only matches in its exact case"},
        {"fldRadioPriority", cDefault, "the identifier is not the name text of this member"},
        {"fldPriority", TPOIField::fldRadioPriority, "renamed name text"},
        {"Priority", TPOIField::fldRadioPriority, "key of the renamed member"},
        {"priority", TPOIField::fldRadioPriority, "its JSON key"},
        {"objPhotos", TPOIField::objPhotos, "obj prefix"},
        {"photos", TPOIField::objPhotos, "obj prefix removed from the key"},
        {"strSpeed", TPOIField::strSpeed, "str members keep their whole text as key"},
        {"", cDefault, "empty text"},
        {"Naa", cDefault, "part of a name is no name"},
        {"Naam ", cDefault, "no trimming: whole names only"},
        {"wifi", cDefault, "the tail of O_wifi is no key"},
        {"O_wifi", TPOIField::fldO_wifi, "key with underscore"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(TPOIFieldHelper::FromString(QString::fromUtf8(c.Text), cDefault), c.Expected) << c.Why;
}

// Identifier and text can differ: fldFieldUsedOnMap gives "fldUsedOnMap", and fldVDJS_Naam has a
// lower-case "vdjs" in its text. Texts derived from the identifiers would fail here.
TEST(TPOIFieldHelper, TextForms) {
    EXPECT_EQ(TPOIFieldHelper::ToMarkerString(TPOIField::fldQuillmere), "Quillmere");
    EXPECT_EQ(TPOIFieldHelper::ToJSONString(TPOIField::fldORVEND_ID), "orvend_id");
    EXPECT_EQ(TPOIFieldHelper::ToString(TPOIField::fldVDJS_Naam), "fldvdjs_Naam");
    EXPECT_EQ(TPOIFieldHelper::ToMarkerString(TPOIField::fldVDJS_Naam), "vdjs_Naam");
    EXPECT_EQ(TPOIFieldHelper::ToString(TPOIField::fldFieldUsedOnMap), "fldUsedOnMap");
    EXPECT_EQ(TPOIFieldHelper::ToJSONString(TPOIField::strSpeed), "strspeed");
    EXPECT_EQ(TPOIFieldHelper::ToString(TPOIField::fldEnd), "fldEnd");
    // Pins the numbering of the whole enumeration. The out-of-range test relies on it, since its
    // 478 is the first value past fldEnd.
    EXPECT_EQ(static_cast<int>(TPOIField::fldEnd), 477);
}

TEST(TPOIFieldHelper, FromMarkerStringIsExact) {
    EXPECT_EQ(TPOIFieldHelper::FromMarkerString("Naam"), TPOIField::fldNaam);
    EXPECT_EQ(TPOIFieldHelper::FromMarkerString("naam"), TPOIField::fldNone);
    EXPECT_EQ(TPOIFieldHelper::FromMarkerString(""), TPOIField::fldNone);
}

// A try block is used because EXPECT_THROW cannot look at the message. FAIL also leaves the test
// at once, so the last check runs only after the first call has thrown.
TEST(TPOIFieldHelper, OutOfRangeRaisesWithTheMessage) {
    try {
        TPOIFieldHelper::ToString(static_cast<TPOIField>(478));
        FAIL() << "no error";
    } catch (const EQuillError& e) {
        EXPECT_EQ(e.Message(), "Error Message: TPOIField.ToString encountered a missing POIField");
    }
    EXPECT_THROW(TPOIFieldHelper::ToMarkerString(static_cast<TPOIField>(478)), EQuillError);
}

TEST(TPOIFieldHelper, EveryMemberRoundTripsAndKeysAreUniqueWithoutCase) {
    QSet<QString> keys;
    for (int i = 0; i < cPOIFieldCount; ++i) {
        const auto f = static_cast<TPOIField>(i);
        EXPECT_EQ(TPOIFieldHelper::FromString(TPOIFieldHelper::ToString(f), TPOIField::fldNone), f) << i;
        EXPECT_EQ(TPOIFieldHelper::FromMarkerString(TPOIFieldHelper::ToMarkerString(f)), f) << i;
        // Two keys that differ only in case would collapse into one entry and leave the set
        // smaller than the member count. FromString could then not tell the two members apart by
        // key.
        keys.insert(TPOIFieldHelper::ToMarkerString(f).toLower());
    }
    EXPECT_EQ(keys.size(), cPOIFieldCount);
}

TEST(TPOIFieldHelper, FixedLists) {
    // Size and last element together catch an entry that was dropped, added or moved at the end of
    // the list.
    EXPECT_EQ(fldsPropertiesInfo.size(), 168u);
    EXPECT_EQ(fldsPropertiesInfo.back(), TPOIField::fldLightCharacter);
    EXPECT_EQ(pd_FuelStation.size(), 19u);
    EXPECT_EQ(pd_FuelStation[1], TPOIField::fldCRLF);
    EXPECT_EQ(pd_FuelStation.back(), TPOIField::fldO_laadpunt_electrisch);
    EXPECT_EQ(pd_Stores, pd_Restaurants);
    EXPECT_TRUE(TPOIFieldHelper::IsInArray(TPOIField::fldWoonplaats, fldsSearchable));
    EXPECT_FALSE(TPOIFieldHelper::IsInArray(TPOIField::fldNaam, fldsSearchable));
}

} // namespace
