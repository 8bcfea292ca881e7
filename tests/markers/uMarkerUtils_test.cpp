// Field captions in Dutch and English through the real language module and a compiled
// language file, formatted values, labelled fields, icon texts, descriptions of markers on real
// shapes (with what a layer file may smuggle into their rich text) and the type names.

#include "QfmxTestPaths.h"
#include "TestSupport.h"
#include "uDM_Language.h"
#include "uGroupSettings.h"
#include "uMarkerUtils.h"

#include <gtest/gtest.h>

#ifndef QFMX_MARKERS_LANGUAGES_DIR
#error "the caption tests need the compiled language file"
#endif

namespace {

// The language module over a Languages folder with the English file, in Dutch until switched.
struct TLanguageModules {
    // The English file has to be in the temporary folder before anything switches to "en", and
    // DM_Language is used only after InitializeLanguageModules has run. Pointing LanguageFolder at
    // the folder comes last, so the engine finds en.lng there.
    TLanguageModules() {
        Dir.Write(QStringLiteral("en.lng"), ReadFile(QStringLiteral(QFMX_MARKERS_LANGUAGES_DIR "/en.lng")));
        InitializeLanguageModules();
        DM_Language->LangManEngine.LanguageFolder = Dir.Path();
    }
    // The body runs before the member Dir is destroyed, so the folder still exists while the
    // modules shut down. FieldDefs() is shared by all tests in the process, and its texts would
    // otherwise stay in the last language chosen.
    ~TLanguageModules() {
        FinalizeLanguageModules();
        FieldDefs().UpdateLanguage(); // back to the Dutch texts for the other tests
    }
    TTempDir Dir;
};

// A layer in memory: a group of markers tied to settings that carry the layer kind. The group
// keeps the address of Settings, so a TLayer must stay where it was made and must not be copied.
struct TLayer {
    explicit TLayer(TGroupType aType) : Group(QStringLiteral("LAYER")) {
        Settings.SetGroupType(aType);
        Group.SetData(&Settings);
    }
    // The properties are "Key:value" lines separated by CR LF, the form in which a layer delivers
    // them. The position is fixed because these tests look at the properties only.
    TECShapeMarker* Add(const QString& aProperties) {
        TECShapeMarker* m = Group.Markers().Add(52, 5);
        m->setProperties(aProperties);
        return m;
    }
    // Members are destroyed in reverse order, so Group goes first, while the settings it points to
    // still exist. Swapping the two would leave Group with a dangling pointer during its
    // destruction.
    TGroupSettings Settings;
    TECShapes Group;
};

} // namespace

// Two checks together tie the tables to each other: each definition must find a caption, and the
// counts must be equal. With distinct names, a caption row without a definition then shows up as a
// difference in the counts.
TEST(TCaptions, EveryDefinitionHasARowAndTheMendedCaptions) {
    const TCaptions captions;
    const TFieldDefs defs;
    EXPECT_EQ(captions.Count(), defs.Count()) << "every key once, in both";
    for (int i = 0; i < defs.Count(); ++i)
        EXPECT_FALSE(captions.GetCaption(defs.Item(i)->FieldName()).isEmpty())
            << defs.Item(i)->FieldName().toStdString();
    // An empty Short means the row has no short form. GetShortCaption reports that as it is;
    // falling back to the full caption is done by TFieldDefs::CaptionByField, which the next test
    // checks with Max_hoogte.
    struct TCase {
        const char* Key;
        const char* Caption;
        const char* Short;
    } cases[] = {
        {"Telefoon", "Telefoon", "Tel."},
        {"O_wifi", "Wifi (draadloos internet)", "Wifi"},
        {"Vin_code", "Vin code", ""}, // the key with blanks
        {"HeightBridgeClosed", "Hoogte gesloten", ""},
        {"HeightLockOpened", "Hoogte open", ""}, // the opened height, not "gesloten"
        {"Stars", "Sterren", ""},                // a rating, not stairs
        {"O_trailer_stootbalk", "Helling met stootbalk", ""},
        {"Recommended", "Aanbevolen", ""},
        {"O_brandstof_octane_98", "Octaan 98", ""},
        {"telefoon", "", ""}, // keys are case-sensitive
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(captions.GetCaption(QString::fromLatin1(c.Key)), QString::fromUtf8(c.Caption)) << c.Key;
        EXPECT_EQ(captions.GetShortCaption(QString::fromLatin1(c.Key)), QString::fromUtf8(c.Short)) << c.Key;
    }
}

TEST(TFieldDefs, CaptionsInBothLanguages) {
    TLanguageModules modules;
    TFieldDefs defs;
    // The definitions exist from construction, but their captions are filled by UpdateLanguage.
    // Code that makes its own TFieldDefs must call that first or it shows blank labels.
    EXPECT_EQ(defs.CaptionByField(QStringLiteral("Telefoon"), false), QString()) << "empty until translated";
    struct TCase {
        const char* Key;
        bool Short;
        const char* Dutch;
        const char* English;
    } cases[] = {
        {"Telefoon", false, "Telefoon", "Telephone"},
        {"Telefoon", true, "Tel.", "Phone"},
        {"Max_hoogte", true, "Maximale hoogte", "Maximum height"}, // no short caption: the caption
        {"HeightLockOpened", false, "Hoogte open", "Height open"},
        {"Stars", false, "Sterren", "Stars"},
        {"O_wifi", true, "Wifi", "Wifi"}, // no translation: the Dutch text
        {"Geen_veld", false, "", ""},
    };
    // The same defs object is translated twice, so the English round also proves that
    // UpdateLanguage overwrites earlier captions. The order matters for the lines after the loop:
    // they expect "Yes" and "[error]", which needs English to be the last language set.
    for (const char* language : {"nl", "en"}) {
        // Stops the test when the language cannot be selected; otherwise each row would fail with
        // a text that hides the real cause.
        ASSERT_TRUE(DM_Language->LangManEngine.SetCurrentLanguage(QString::fromLatin1(language)));
        defs.UpdateLanguage();
        // Wrapped in QLatin1String to compare the characters; == on two const char* would compare
        // addresses.
        const bool english = QLatin1String(language) == QLatin1String("en");
        for (const TCase& c : cases)
            EXPECT_EQ(defs.CaptionByField(QString::fromLatin1(c.Key), c.Short),
                      QString::fromUtf8(english ? c.English : c.Dutch))
                << c.Key << " " << language;
    }
    // The words come from the current language, so the same calls give "Ja" and "[fout]" in the
    // ByUnit test below. Number notation does not switch along.
    EXPECT_EQ(FormattedValue(QStringLiteral("1"), TUnit::uBool), QStringLiteral("Yes"));
    EXPECT_EQ(FormattedValue(QStringLiteral("x"), TUnit::uMeter), QStringLiteral("[error]"));
    EXPECT_EQ(FormattedValue(QStringLiteral("4.5"), TUnit::uMeter), QStringLiteral("4,50 mtr"))
        << "Dutch numbers in every language";
}

// No UpdateLanguage is called here: units, kinds and links belong to the definitions themselves
// and do not wait for a translation.
TEST(TFieldDefs, DefinitionsUnitsAndLinks) {
    const TFieldDefs defs;
    EXPECT_EQ(defs.FieldDefByName(QStringLiteral("telefoon")), nullptr);
    // An ASSERT, because the next line follows the pointer and an unknown name gives nullptr.
    ASSERT_NE(defs.FieldDefByName(TPOIField::fldMax_breedte), nullptr);
    EXPECT_EQ(defs.FieldDefByName(TPOIField::fldMax_breedte)->FldUnit(), TUnit::uMeter);
    EXPECT_EQ(defs.FieldDefByName(QStringLiteral("O_hef_max_KG"))->FldUnit(), TUnit::uKG);
    EXPECT_TRUE(defs.FieldDefByName(QStringLiteral("Recommended"))->IsBool());
    for (const char* web : {"Web", "DWA_url", "vdjs_URL", "vdjs_URL2"})
        EXPECT_TRUE(defs.FieldDefByName(QString::fromLatin1(web))->IsWeb()) << web;
    EXPECT_FALSE(defs.FieldDefByName(QStringLiteral("Email"))->IsWeb());
    // Counted over all definitions rather than asked of one, so that marking a second field as
    // e-mail by mistake fails the test as well.
    int emails = 0;
    for (int i = 0; i < defs.Count(); ++i)
        emails += defs.Item(i)->IsEmail() ? 1 : 0;
    EXPECT_EQ(emails, 1) << "Email only";
    // AsURL and AsEMail add a prefix only when it is not there yet, so a stored address may come
    // with or without one and is not prefixed twice.
    EXPECT_EQ(TFieldDef::AsURL(QStringLiteral("haven.nl")), QStringLiteral("http://haven.nl"));
    EXPECT_EQ(TFieldDef::AsURL(QStringLiteral("https://haven.nl")), QStringLiteral("https://haven.nl"));
    EXPECT_EQ(TFieldDef::AsURL(QStringLiteral("HTTP://haven.nl")), QStringLiteral("http://HTTP://haven.nl"))
        << "the prefix test counts letter case";
    EXPECT_EQ(TFieldDef::AsEMail(QStringLiteral("a@b.nl")), QStringLiteral("mailto:a@b.nl"));
    EXPECT_EQ(TFieldDef::AsEMail(QStringLiteral("mailto:a@b.nl")), QStringLiteral("mailto:a@b.nl"));
}

// The expected words are Dutch, which is why a test that switches language must restore it. The
// plain text row keeps its tags: FormattedValue does not escape, and MarkerDescription does so
// when it builds rich text.
TEST(FormattedValue, ByUnit) {
    // Emptiness is tested before the unit, so an empty euro amount is "-" and not "[fout]".
    // Unreadable input depends on the unit: a number unit answers "[fout]", a boolean answers "-".
    struct TCase {
        const char* Why;
        const char* Value;
        TUnit Unit;
        const char* Expected;
    } cases[] = {
        {"empty is a dash in any unit", "", TUnit::uEuro, "-"},
        {"plain text as it is", "<b>x</b>", TUnit::uNone, "<b>x</b>"},
        {"metres with two decimals and a comma", "4.5", TUnit::uMeter, "4,50 mtr"},
        {"letters are no number", "hoog", TUnit::uMeter, "[fout]"},
        {"euro sign first", "12.5", TUnit::uEuro, "\u20AC 12,50"},
        {"a count", "12", TUnit::uCount, "12 stuks"},
        {"a fraction is no count", "12.5", TUnit::uKG, "[fout]"},
        {"a weight", "750", TUnit::uKG, "750 kg"},
        {"yes in words", "true", TUnit::uBool, "Ja"},
        {"yes as a number", "1", TUnit::uBool, "Ja"},
        {"no with a capital", "False", TUnit::uBool, "Nee"},
        {"no as a number", "0", TUnit::uBool, "Nee"},
        {"anything else", "misschien", TUnit::uBool, "-"},
    };
    // The expected texts are read as UTF-8 because the euro sign takes several bytes; fromLatin1
    // would turn it into several characters.
    for (const TCase& c : cases)
        EXPECT_EQ(FormattedValue(QString::fromUtf8(c.Value), c.Unit), QString::fromUtf8(c.Expected)) << c.Why;
}

TEST(TFieldDefs, LabeledFieldAndIcons) {
    // The shared definitions may not have been translated yet when this test runs alone, and
    // without captions the labels below would be empty.
    FieldDefs().UpdateLanguage();
    TLayer layer(TGroupType::gtHarbours);
    // One marker covers the separate paths: a known field, a key without a definition, booleans
    // written as 1, true and 0, and a field that is present but empty.
    const TECShapeMarker* m =
        layer.Add(QStringLiteral("Telefoon:0320-123\r\nGeen_veld:rauw\r\nO_toiletten:1\r\nO_wifi:true\r\n"
                                 "O_douches:0\r\nMax_hoogte:"));
    EXPECT_EQ(FieldDefs().LabeledField(m, QStringLiteral("Telefoon"), true),
              QStringLiteral("Tel.: 0320-123"));
    // Without a definition there is no caption to put in front, so the bare value comes back
    // instead of an empty string.
    EXPECT_EQ(FieldDefs().LabeledField(m, QStringLiteral("Geen_veld"), true), QStringLiteral("rauw"));
    // An empty value still gets its label, with the dash that FormattedValue gives for it. Callers
    // that want to leave out empty fields have to test for that themselves.
    EXPECT_EQ(FieldDefs().LabeledField(m, QStringLiteral("Max_hoogte"), false),
              QStringLiteral("Maximale hoogte: -"));
    EXPECT_EQ(FieldDefs().LabeledField(nullptr, QStringLiteral("Telefoon"), true), QString());
    const TPOIField icons[] = {TPOIField::fldO_toiletten, TPOIField::fldO_wifi, TPOIField::fldO_douches};
    // Two of the three fields are true, "1" and "true", and give one character each in the order
    // of the array. The 0 of the third adds neither a character nor a trailing blank.
    EXPECT_EQ(FieldDefs().IconStr(m, icons), QStringLiteral("T q"));
    EXPECT_EQ(FieldDefs().IconStr(nullptr, icons), QString());
}

TEST(MarkerDescription, ItemsSeparatorsAndEscaping) {
    FieldDefs().UpdateLanguage();
    TLayer layer(TGroupType::gtLocks);
    // The dash in "0320-123" is part of the stored number "-123"; nothing is put between prefix
    // and number. The last phone field has a prefix, 0321, but no number.
    const TECShapeMarker* m = layer.Add(
        QStringLiteral("Sluis_max_diepte:-3.5\r\nMarifoonkanaal:0\r\nTelefoon_Net:0320\r\nTelefoon:-123\r\n"
                       "Telefoon_Net_havenkantoor:0321\r\nMax_hoogte:4.5"));
    // Starts at -1, which is no length, so a call that leaves the output parameter untouched is
    // noticed.
    int l = -1;
    const TPOIField fields[] = {TPOIField::fldSluis_max_diepte, TPOIField::fldMarifoonkanaal,
                                TPOIField::fldTelefoon, TPOIField::fldTelefoon_havenkantoor};
    // With false as last argument the items are joined by a dot with blanks, and only between
    // items. With true, as further down, each item gets a tab in front and a line break behind it,
    // the last one included.
    EXPECT_EQ(MarkerDescription(m, fields, l, false),
              QStringLiteral("Maximale diepte: 3,50 mtr \u25CF Marifoon: 0 \u25CF Tel.: 0320-123"))
        << "minus dropped, 0 shown, prefix and number run together, a prefix alone adds nothing";
    // The items are 25, 11 and 14 characters long, so the reported length is that of the widest
    // one, not of the joined text.
    EXPECT_EQ(l, QStringLiteral("Maximale diepte: 3,50 mtr").size());
    // The overload that takes names follows the order of the list: the height comes first here
    // although the marker stores it last.
    EXPECT_EQ(MarkerDescription(
                  m, QStringList{QStringLiteral("Max_hoogte"), QStringLiteral("Marifoonkanaal")}, l, true),
              QStringLiteral("<tab=\"16\">Maximale hoogte: 4,50 mtr<br><tab=\"16\">Marifoon: 0<br>"));
    const TPOIField none[] = {TPOIField::fldTelefoon_havenmeester};
    EXPECT_EQ(MarkerDescription(m, none, l, true), QString()) << "no item, no line break";
    // Without items the length is reset to 0; the value of the previous call does not linger.
    EXPECT_EQ(l, 0);
    EXPECT_EQ(MarkerDescription(nullptr, fields, l, true), QString());

    const TECShapeMarker* hostile =
        layer.Add(QStringLiteral("Marifoonkanaal:<img src=x onerror=alert(1)>\r\nGeen_veld:a&b \"c\"<br>"));
    const QString html = MarkerDescription(
        hostile, QStringList{QStringLiteral("Marifoonkanaal"), QStringLiteral("Geen_veld")}, l, true);
    // The second key has no definition and therefore no label, yet its value is escaped just like
    // that of a known field.
    EXPECT_EQ(html, QStringLiteral("<tab=\"16\">Marifoon: &lt;img src=x onerror=alert(1)&gt;<br>"
                                   "<tab=\"16\">a&amp;b &quot;c&quot;&lt;br&gt;<br>"));
    EXPECT_FALSE(html.contains(QStringLiteral("<img"))) << "a file's tags never reach the rich text";
    // Measured before escaping. Each of the two angle brackets grows from one character to four,
    // so measuring the escaped text would report 6 too many.
    EXPECT_EQ(l, QStringLiteral("Marifoon: <img src=x onerror=alert(1)>").size()) << "the length as seen";
}

TEST(MarkerShortDescription, ByLayerKind) {
    FieldDefs().UpdateLanguage();
    TLayer locks(TGroupType::gtLocks);
    EXPECT_EQ(MarkerShortDescription(locks.Add(QStringLiteral("Marifoonkanaal:20\r\nTelefoon:123"))),
              QStringLiteral("<tab=\"16\">Marifoon: 20<br><tab=\"16\">Tel.: 123<br>"));
    TLayer bridges(TGroupType::gtBridgesMovable);
    // Both bridges are in the same layer, so the marker's own Brug_beweegbaar decides: 1 asks for
    // channel and telephone, 0 for the height. A movable bridge does not fall back to its height
    // when both are absent.
    EXPECT_EQ(MarkerShortDescription(bridges.Add(QStringLiteral("Brug_beweegbaar:1\r\nMax_hoogte:2"))),
              QString())
        << "movable with neither channel nor telephone";
    EXPECT_EQ(MarkerShortDescription(bridges.Add(QStringLiteral("Brug_beweegbaar:0\r\nMax_hoogte:2"))),
              QStringLiteral("<tab=\"16\">Maximale hoogte: 2,00 mtr<br>"));
    TLayer lights(TGroupType::gtLight);
    // The telephone is filled in, so the empty result comes from the layer kind and not from
    // missing data.
    EXPECT_EQ(MarkerShortDescription(lights.Add(QStringLiteral("Telefoon:1"))), QString());
    EXPECT_EQ(MarkerShortDescription(nullptr), QString());
}

TEST(TypeNames, BridgesLocksAndProvinces) {
    // Got is computed while the table is built, which lets one loop check three different
    // functions and the two overloads of LockTypeAsString.
    struct TCase {
        QString Got, Expected;
    } cases[] = {
        {BridgeTypeAsString(0), "Geen brug"},
        {BridgeTypeAsString(13), "Onbekend"},
        {BridgeTypeAsString(16), "Voetbrug"},
        {BridgeTypeAsString(99), "Onbekend"},
        {BridgeTypeAsString(-1), "Onbekend"},
        {LockTypeAsString(0), "Sluis"},
        {LockTypeAsString(1), "Schutsluis"},
        {LockTypeAsString(6), "Onbekend"},
        {LockTypeAsString(7), "Schutsluis met vaste brug"},
        {LockTypeAsString(8), "Sluis"},
        {LockTypeAsString(QStringLiteral("2")), "Schutsluis met beweegbare brug"},
        {LockTypeAsString(QStringLiteral("abc")), "Sluis"},
        {LockTypeAsString(QString()), "Sluis"},
        {ORVENDProv2Provincie(QStringLiteral("10")), "Flevopolder"},
        {ORVENDProv2Provincie(QStringLiteral("13")), "Onbekend"},
        {ORVENDProv2Provincie(QStringLiteral("0")), "Onbekend"},
        {ORVENDProv2Provincie(QStringLiteral("x")), "Onbekend"},
        {ORVENDProv2Provincie(QString()), "Onbekend"},
    };
    // The fallbacks differ per function. Text that is no number counts as lock type 0 and gives
    // "Sluis", but gives "Onbekend" for a province. Lock number 6 is "Onbekend", while 8 ends up
    // at "Sluis" again.
    for (const TCase& c : cases)
        EXPECT_EQ(c.Got, c.Expected);
}
