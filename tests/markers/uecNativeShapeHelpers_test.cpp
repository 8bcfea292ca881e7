// Marker data read and written by field on real shapes of a group that carries a layer's
// settings: own attributes, property lines, the layer's translations and schedules, pictures.

#include "uFMX.Encryption.h"
#include "uGroupSettings.h"
#include "uecNativeShapeHelpers.h"

#include <gtest/gtest.h>

namespace {

// Gives each test a fresh group named LOCK with one marker, tied to its settings through SetData.
// The tests write to the marker through the field helpers and read back through its own getters
// and property lines, or the other way round. Translations, pictures and the layer's kind come
// from the settings, which the helpers reach through the marker's group.
struct TLayerGroup {
    TLayerGroup() {
        Settings.SetGroupType(TGroupType::gtLocks);
        Group.SetData(&Settings);
        Marker = Group.Markers().Add(52.5, 5.25);
    }
    // Declared before Group, which keeps a pointer to it: members are destroyed in reverse order,
    // so the settings outlive the group.
    TGroupSettings Settings;
    TECShapes Group{QStringLiteral("LOCK")};
    TECShapeMarker* Marker;
};

} // namespace

TEST(TECShapeHelper, WritesGoWhereEachFieldLives) {
    TLayerGroup g;
    TECShapeMarker& m = *g.Marker;
    // True comes back although the marker stays where it was, so the result does not tell that the
    // position changed.
    EXPECT_TRUE(TECShapeHelper::SetPropertyValue(m, TPOIField::fldLat, QStringLiteral("52.1")));
    EXPECT_DOUBLE_EQ(m.Latitude(), 52.5) << "the position is not written by field";
    EXPECT_TRUE(TECShapeHelper::SetPropertyValue(m, TPOIField::fldDisplayLat, QStringLiteral("52.1")));
    EXPECT_EQ(m.getProperty(QStringLiteral("DisplayLat")), QStringLiteral("52.1"));
    m.SetName(QStringLiteral("Sluis"));
    EXPECT_FALSE(TECShapeHelper::SetPropertyValue(m, TPOIField::fldName, QString()))
        << "an empty name removes a Name line, and there is none";
    EXPECT_EQ(m.Name(), QStringLiteral("Sluis"));
    // Line breaks in Text are shortened from CR LF to LF on writing; IsHidden below gets the same
    // value and keeps it as it is.
    TECShapeHelper::SetPropertyValue(m, TPOIField::fldText, QStringLiteral("a\r\nb"));
    EXPECT_EQ(m.getProperty(QStringLiteral("Text")), QStringLiteral("a\nb"));
    TECShapeHelper::SetPropertyValue(m, TPOIField::fldIsHidden, QStringLiteral("a\r\nb"));
    EXPECT_EQ(m.getProperty(QStringLiteral("IsHidden")), QStringLiteral("a\r\nb"));
    // No GroupType line was written to the marker; the answer comes from its group.
    EXPECT_EQ(TECShapeHelper::GetPropertyValue(m, TPOIField::fldGroupType), QStringLiteral("LOCK"));
}

TEST(TECShapeHelper, ReadsNamesNumbersAndTheSubstringTest) {
    TLayerGroup g;
    TECShapeMarker& m = *g.Marker;
    // In numbers #44# stands for a comma, read as the decimal point: 12#44#5 gives 12.5. Range has
    // two of them, so after the first is replaced the rest is no number and reads as 0. The
    // lower-case name line is still found as the Name field.
    m.setProperties(
        QStringLiteral("name:Lelystad\r\nFontSize:12#44#5\r\nRange:1#44#234#44#5\r\nMarkerType:x"));
    EXPECT_EQ(TECShapeHelper::GetPropertyValue(m, TPOIField::fldName), QStringLiteral("Lelystad"));
    EXPECT_DOUBLE_EQ(TECShapeHelper::GetPropertyFloat(m, TPOIField::fldFontSize), 12.5);
    EXPECT_DOUBLE_EQ(TECShapeHelper::GetPropertyFloat(m, TPOIField::fldRange), 0) << "only the first comma";
    // The position is not read by field either: the marker stands at latitude 52.5, yet 0 comes
    // back.
    EXPECT_DOUBLE_EQ(TECShapeHelper::GetPropertyFloat(m, TPOIField::fldLat), 0);
    // The field test only searches the text, so true does not promise a value; the value test
    // below needs a real Type line.
    EXPECT_TRUE(TECShapeHelper::HasPropertyField(m, TPOIField::fldType)) << "Type: inside MarkerType:";
    EXPECT_FALSE(TECShapeHelper::HasPropertyValue(m, TPOIField::fldType));
}

TEST(TECShapeHelper, TranslationFieldsReadTheLayersService) {
    TLayerGroup g;
    TECShapeMarker& m = *g.Marker;
    g.Settings.CreateTranslationService()->SetTranslation(QStringLiteral("T1"),
                                                          QStringLiteral("NL=Brug|EN=Bridge"));
    // A plain read uses the layer's current language, so it must be set before Brug can be
    // expected.
    g.Settings.Language = TLanguage::lngDutch;
    // DisplayID names the translation key and goes before the marker's own DisplayText line.
    m.setProperties(QStringLiteral("DisplayID:T1\r\nDisplayText:eigen tekst"));
    EXPECT_EQ(TECShapeHelper::GetPropertyValue(m, TPOIField::fldDisplayText), QStringLiteral("Brug"));
    EXPECT_EQ(TECShapeHelper::GetPropertyTranslation(m, TPOIField::fldDisplayText, TLanguage::lngEnglish),
              QStringLiteral("Bridge"));
    EXPECT_EQ(g.Settings.Language, TLanguage::lngDutch) << "the layer's language is put back";
    m.setProperty(QStringLiteral("DisplayID"), QStringLiteral("UNKNOWN"));
    EXPECT_EQ(TECShapeHelper::GetPropertyValue(m, TPOIField::fldDisplayText), QString())
        << "an unknown key reads empty, not the shape's own line";
}

TEST(TECShapeHelper, ImageIndexAndPropertyRemoval) {
    TLayerGroup g;
    TECShapeMarker& m = *g.Marker;
    // Three pictures make 0 to 2 the valid indexes, so 2 is the last one.
    for (int i = 0; i < 3; ++i)
        g.Settings.AddBitmap(std::make_unique<QImage>(4, 4, QImage::Format_ARGB32));
    TECShapeHelper::SetImageIndex(m, 2);
    EXPECT_EQ(TECShapeHelper::GetImageIndex(m), 2);
    // Going back from 2 to 0 has to remove the stored line; a missing line then reads as 0.
    TECShapeHelper::SetImageIndex(m, 0);
    EXPECT_EQ(m.getProperty(QStringLiteral("ImageIndex")), QString()) << "index 0 is never stored";
    EXPECT_EQ(TECShapeHelper::GetImageIndex(m), 0);
    m.setProperties(QStringLiteral("A:1\r\nB:2\r\nC:3"));
    // Text is added as the last line, so removing it must also take the line break before it.
    m.setProperty(QStringLiteral("Text"), QStringLiteral("t"));
    EXPECT_TRUE(TECShapeHelper::RemoveProperty(m, TPOIField::fldText));
    EXPECT_EQ(m.getProperties(), QStringLiteral("A:1\r\nB:2\r\nC:3")) << "no trailing line break";
}

TEST(TECShapeHelper, EncipheredPropertiesBecomePlain) {
    TLayerGroup g;
    TCodec codec;
    codec.SetPassword(QStringLiteral("layer key"));
    QString cipher;
    codec.EncryptString(QStringLiteral("Name:Geheim"), cipher, QStringConverter::Utf8);
    // The cipher text is recognised by the ENCDATA marks around it. Deciphering replaces the whole
    // text, marks included, which is why the second call below returns false.
    g.Marker->setProperties(QStringLiteral("<ENCDATA> %1 </ENCDATA>").arg(cipher));
    EXPECT_TRUE(TECShapeHelper::DecryptPropertiesEx(*g.Marker, codec));
    EXPECT_EQ(g.Marker->getProperty(QStringLiteral("Name")), QStringLiteral("Geheim"));
    EXPECT_FALSE(TECShapeHelper::DecryptPropertiesEx(*g.Marker, codec)) << "nothing left to decipher";
}

TEST(TECGroupShapesListHelper, KindsListedTwiceGiveTheirGroupsTwice) {
    TLayerGroup locks, other;
    // Both groups start as gtLocks; without this change each would match twice and four entries
    // would be found.
    other.Settings.SetGroupType(TGroupType::gtHarbours);
    const std::vector<TECShapes*> groups = {&locks.Group, &other.Group};
    const auto found =
        TECGroupShapesListHelper::GetAsArray(groups, {TGroupType::gtLocks, TGroupType::gtLocks});
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0], &locks.Group);
    EXPECT_EQ(found[1], &locks.Group);
    // Hiding a group directly, without a map or a name, also reaches its markers.
    EXPECT_TRUE(TECShapesHelper::Hide(locks.Group));
    EXPECT_FALSE(locks.Group.getVisible());
    EXPECT_FALSE(locks.Marker->Visible());
}
