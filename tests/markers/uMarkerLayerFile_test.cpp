// Marker layer files: recognising them, reading their header values, loading their markers
// into their kind's styled group, and what a user sees of the styles on the map.

#include "MarkerMapAdapter.h"
#include "TestSupport.h"
#include "uFMX.Base64Utils.h"
#include "uFMX.Encryption.h"
#include "uMarkerLayerFile.h"
#include "uecNativeShapeHelpers.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

QString Fixture(const char* aName) {
    return FixturePath(QString::fromLatin1(aName));
}

// The limits leave room for blending at edges while still accepting both greens used below:
// $FF00C000 has a green part of 192 and $FF00AA00 one of 170, both above 150, with red and blue at
// 0.
bool Greenish(QRgb aPixel) {
    return qGreen(aPixel) > 150 && qRed(aPixel) < 80 && qBlue(aPixel) < 80;
}

// Goes from degrees to map coordinates and from there to the pixel in the control. The result
// depends on the current view, so set the centre and the rotation before calling it, and do not
// change them between this call and the screenshot.
QPoint ControlPixel(const TECNativeMap& aMap, double aLatitude, double aLongitude) {
    return aMap.MapToControl(aMap.LatLngToXY(aLatitude, aLongitude)).toPoint();
}

// Serves both as the source of the cipher key and as the GUID line in the header. The two must
// stay equal, because the header is what tells the loader which GUID the layer has.
const char* cGuid = "{6B29FC40-CA47-1067-B31D-00DD010662DA}";

// Builds a layer in one of two enciphered forms. Version 0 enciphers the complete marker text;
// version 1 leaves the marker line readable and enciphers just the property value between the
// ENCDATA tags.
QString EncipheredLayer(int aVersion) {
    const QString key = TDM_Encryption::GetKey(QString::fromLatin1(cGuid));
    // The line break between the two properties disappears into the ciphertext, so the version 1
    // marker still takes up a single line.
    const QString props = QStringLiteral("Name:Geheime sluis\r\nType:schutsluis");
    const QString line = QStringLiteral("name=Geheim;prop=<ENCDATA>%1</ENCDATA>;lat=53.1;lng=6.2;")
                             .arg(aVersion == 1 ? TDM_Encryption::EncryptUTF8(props, key) : QString());
    QString markers =
        aVersion == 1 ? line : QStringLiteral("name=Geheim;prop=Name:Geheime sluis;lat=53.1;lng=6.2;");
    if (aVersion == 0)
        markers = TDM_Encryption::EncryptUTF8(markers, key);
    // The markers are filled in last, so a percent sign in them cannot be taken for one of the
    // earlier placeholders.
    return QStringLiteral("Markers\r\n[GroupSettings]\r\nGroupType=LOCK\r\nGUID=%1\r\nVersion=%2\r\n"
                          "Encrypted=-1\r\n[StartMarkers]\r\n%3\r\n")
        .arg(QString::fromLatin1(cGuid))
        .arg(aVersion)
        .arg(markers);
}

} // namespace

// Follows a layer from file to map: the group is named after its kind, the style from the header
// ends up on the marker itself, and the group's Data holds the settings object.
TEST(TMarkerLayerFile, LoadsTheExampleIntoAStyledGroup) {
    auto map = PlainTestMap();
    // The shapes refer to the map and the marker map refers to the shapes. Declaring them in this
    // order makes them go away in reverse, so neither outlives what it uses.
    TECMapShapes shapes(map.get());
    TMapShapesMarkerMap markerMap(shapes);
    TECShapes* group = LoadMarkers(Fixture("layer_locks.txt"), &markerMap, {});
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->Name(), QStringLiteral("LOCK"));
    ASSERT_EQ(group->Markers().Count(), 2);
    TECShapeMarker* second = group->Markers().getMarker(1);
    EXPECT_EQ(second->Color(), 0xFF00C000u) << "the layer's marker colour";
    EXPECT_DOUBLE_EQ(second->Scale(), 0.5);
    EXPECT_EQ(second->StyleIcon(), TECStyleIcon::siSquare);
    EXPECT_EQ(TECShapeHelper::GetPropertyValue(*second, TPOIField::fldGroupType), QStringLiteral("LOCK"));
    // The layer file uses the semicolon to separate entries, so one inside a value is written as a
    // code and must be decoded after the line is split.
    EXPECT_EQ(second->getProperty(QStringLiteral("Hint")), QStringLiteral("a;b")) << "#59# is a semicolon";
    // The cast gives null both when Data is empty and when it holds another type, so the check
    // below covers the two.
    auto* settings = dynamic_cast<TGroupSettings*>(group->Data());
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(TECShapeHelper::GetGroupType(*second), TGroupType::gtLocks);
}

// A file that is recognised as a layer gets its group with settings even when it has no markers or
// an unknown kind. A file that is not recognised gives a null pointer and leaves no group behind.
TEST(TMarkerLayerFile, MarkerTagFormsAndMissingOnes) {
    struct TCase {
        const char* Why;
        const char* File;
        const char* Group;
        int Markers;
    };
    const TCase cases[] = {
        {"bare StartMarkers word", "layer_bare_tag.txt", "LOCK", 1},
        {"no tag: a styled, empty group", "layer_no_tag.txt", "LOCK", 0},
        {"unknown kind lands in the group None", "layer_unknown_type.txt", "None", 1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Why);
        auto map = PlainTestMap();
        TECMapShapes shapes(map.get());
        TMapShapesMarkerMap markerMap(shapes);
        TECShapes* group = LoadMarkers(Fixture(c.File), &markerMap, {});
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(group->Name(), QString::fromLatin1(c.Group));
        EXPECT_EQ(group->Markers().Count(), c.Markers);
        EXPECT_NE(dynamic_cast<TGroupSettings*>(group->Data()), nullptr);
    }
    // A new map with no groups yet, so that an empty list at the end shows that the refused file
    // added nothing.
    auto map = PlainTestMap();
    TECMapShapes shapes(map.get());
    TMapShapesMarkerMap markerMap(shapes);
    EXPECT_EQ(LoadMarkers(Fixture("layer_not_markers.txt"), &markerMap, {}), nullptr);
    EXPECT_TRUE(shapes.Groups().empty()) << "no group made for it";
}

TEST(TMarkerLayerFile, TwoFilesOfOneKindShareOneGroupStyledByTheLastLoaded) {
    TTempDir dir;
    const QString second = dir.File(QStringLiteral("locks2.txt"));
    QString text = QString::fromUtf8(ReadFixture(QStringLiteral("layer_locks.txt")));
    // The second file is the first with another colour and other names. Both replacements depend
    // on the exact wording of the fixture: if that changes, they replace nothing and the colour
    // and name checks below fail.
    text.replace(QLatin1String("Color=$FF00C000"), QLatin1String("Color=$FFC00000"));
    text.replace(QLatin1String("Sluis "), QLatin1String("Brug "));
    ASSERT_TRUE(WriteFile(second, text.toUtf8()));
    auto map = PlainTestMap();
    TECMapShapes shapes(map.get());
    TMapShapesMarkerMap markerMap(shapes);
    TECShapes* a = LoadMarkers(Fixture("layer_locks.txt"), &markerMap, {});
    TECShapes* b = LoadMarkers(second, &markerMap, {});
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b) << "one group for the kind";
    EXPECT_EQ(b->Name(), QStringLiteral("LOCK"));
    EXPECT_EQ(shapes.Groups().size(), 1u);
    // Two markers from each file. The second load adds to the group instead of replacing its
    // contents, so 0 and 1 belong to the first file and 2 and 3 to the second.
    ASSERT_EQ(b->Markers().Count(), 4);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        // Markers 0 and 1 were loaded with the green of the first file, so red on them shows that
        // a later load also restyles what was already in the group.
        EXPECT_EQ(b->Markers().getMarker(i)->Color(), 0xFFC00000u) << "restyled by the second file";
    }
    EXPECT_EQ(b->Markers().getMarker(0)->Name(), QStringLiteral("Sluis Gaarkeuken"))
        << "the first file's first";
    EXPECT_EQ(b->Markers().getMarker(2)->Name(), QStringLiteral("Brug Gaarkeuken"));
    const auto* settings = dynamic_cast<const TGroupSettings*>(b->Data());
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->Filename, second) << "the group's settings are the last file's";
    // What a user sees: the first file's lock drawn in the second file's red.
    map->setCenter(53.15, 6.35);
    const QImage shot = map->ScreenShot();
    // The colour in the second file is $FFC00000, whose red part of 192 passes the limit of 150.
    // The centre was moved first so that this position lies in view.
    const QRgb first = shot.pixel(ControlPixel(*map, 53.1, 6.2));
    EXPECT_TRUE(qRed(first) > 150 && qGreen(first) < 80 && qBlue(first) < 80) << std::hex << first;
}

// Course-up turns the chart, not the works on it: a lock's picture reads level on the screen
// although its layer leaves the rotation flag at its default (on).
TEST(TMarkerLayerFile, ALayersPicturesStayLevelOnATurnedChart) {
    // With two halves of different colour the picture shows which way it is turned. Turned by 90
    // degrees about its centre, it would have one colour on both sides of the position, and one
    // pair of the probes below would fail.
    QImage picture(20, 20, QImage::Format_ARGB32);
    picture.fill(qRgb(0, 0, 220));
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 10; ++x)
            picture.setPixel(x, y, qRgb(220, 0, 0)); // red left, blue right
    TTempDir dir;
    const QString file = dir.File(QStringLiteral("locks.txt"));
    // Scale=1 keeps the picture at its own 20 pixels. Each half is then 10 wide, and the probes at
    // 5 to the left and right fall well inside it, away from the seam and the edges.
    const QString text = QStringLiteral("Markers v1\r\n[GroupSettings]\r\nGroupType=LOCK\r\nVisible=True\r\n"
                                        "InitialVisible=True\r\n[MarkerSettings]\r\nScale=1\r\n"
                                        "[BitmapSettings]\r\n[StartBitmaps]=1\r\nGraphic0=%1\r\n"
                                        "[StartMarkers]\r\nname=Sluis;lat=52;lng=5;\r\n")
                             .arg(FMXBitmapToBase64(&picture));
    ASSERT_TRUE(WriteFile(file, text.toUtf8()));
    // A new map for each angle, so no rotation or marker is carried over. At 0 the test proves
    // that the probes themselves are right, and 211 is an angle that is no multiple of 90.
    for (const double angle : {0.0, 90.0, 211.0}) {
        SCOPED_TRACE(angle);
        auto map = PlainTestMap();
        TECMapShapes shapes(map.get());
        TMapShapesMarkerMap markerMap(shapes);
        ASSERT_NE(LoadMarkers(file, &markerMap, {}), nullptr);
        // Must come before the screenshot and before ControlPixel, which both use the angle that
        // is set at that moment.
        map->SetRotationAngle(angle);
        const QImage shot = map->ScreenShot();
        // The probes hang on this point. A picture centred on it covers 10 pixels above it and one
        // standing on it covers 20, so the rows at 3 and 8 above lie inside the picture in both
        // cases.
        const QPoint at = ControlPixel(*map, 52, 5);
        // Rows above the position, inside the picture whether it is anchored at its centre or
        // its foot.
        for (const QPoint red : {QPoint(-5, -3), QPoint(-5, -8)})
            EXPECT_EQ(shot.pixel(at + red), qRgb(220, 0, 0)) << "left half at " << red.x() << "," << red.y();
        for (const QPoint blue : {QPoint(5, -3), QPoint(5, -8)})
            EXPECT_EQ(shot.pixel(at + blue), qRgb(0, 0, 220))
                << "right half at " << blue.x() << "," << blue.y();
    }
}

TEST(TMarkerLayerFile, EncipheredLayersOfBothVersionsDecipher) {
    for (const int version : {0, 1}) {
        SCOPED_TRACE(version);
        TTempDir dir;
        const QString file = dir.File(QStringLiteral("secret.txt"));
        ASSERT_TRUE(WriteFile(file, EncipheredLayer(version).toUtf8()));
        auto map = PlainTestMap();
        TECMapShapes shapes(map.get());
        TMapShapesMarkerMap markerMap(shapes);
        TECShapes* group = LoadMarkers(file, &markerMap, {});
        ASSERT_NE(group, nullptr);
        ASSERT_EQ(group->Markers().Count(), 1);
        // The property says "Geheime sluis" while the readable name in the marker line is
        // "Geheim", so this match can come only from the property text, deciphered and split into
        // its parts.
        EXPECT_EQ(group->Markers().getMarker(0)->getProperty(QStringLiteral("Name")),
                  QStringLiteral("Geheime sluis"));
    }
}

// Broken text and broken ciphertext must end in a message and no markers. Damage to a single
// marker line, a bitmap or the header is tolerated, and the file loads without an error.
TEST(TMarkerLayerFile, HostileFilesGiveAClearErrorAndNoCrash) {
    struct TCase {
        const char* Why;
        QByteArray Bytes;
        const char* Error; // part of the message; empty: loads without error
    };
    const QByteArray head = "Markers\r\n[GroupSettings]\r\nGroupType=LOCK\r\n";
    // The byte C3 opens a two-byte UTF-8 character: 28 cannot follow it, and in the next case
    // nothing does. The surrogate case ends in 3D D8, which is D83D in little-endian order, a
    // first half without its second. Its array gets an explicit length of 8 because the literal
    // contains zero bytes, at which a plain conversion would stop.
    const TCase cases[] = {
        {"UTF-8 mark with broken bytes", "\xEF\xBB\xBF" + head + "Caption=\xC3\x28\r\n", "Not valid UTF-8"},
        {"UTF-8 mark with its last character cut off", "\xEF\xBB\xBF" + head + "Caption=Zw\xC3",
         "Not valid UTF-8"},
        {"UTF-16 mark with a surrogate pair cut off after its first half",
         QByteArray("\xFF\xFEM\0a\0\x3D\xD8", 8), "Not valid UTF-16"},
        {"UTF-16 mark with an odd length",
         "\xFF\xFE"
         "M\0a\0r",
         "Not valid UTF-16"},
        {"enciphered markers that are no ciphertext",
         head + "Encrypted=-1\r\nVersion=0\r\n[StartMarkers]\r\n!!!\r\n", "do not decipher"},
        {"enciphered properties that are no ciphertext",
         head + "Encrypted=-1\r\nVersion=1\r\n[StartMarkers]\r\nname=a;prop=<ENCDATA>abc</ENCDATA>;\r\n",
         "do not decipher"},
        {"truncated marker line", head + "[StartMarkers]\r\nname=a;lat=5", ""},
        {"huge bitmap count and bad Base64", head + "[StartBitmaps]=99999999\r\nGraphic0=%%%\r\n", ""},
        {"no header at all", "Markers", ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Why);
        TTempDir dir;
        const QString file = dir.File(QStringLiteral("bad.txt"));
        ASSERT_TRUE(WriteFile(file, c.Bytes));
        const std::shared_ptr<TMarkerLayerData> data = ReadMarkerLayer(file);
        // Tests the first character, so an empty string selects the branch that expects a load
        // without error.
        if (*c.Error) {
            EXPECT_TRUE(data->Error.contains(QLatin1String(c.Error))) << data->Error.toStdString();
            EXPECT_TRUE(data->Markers.empty());
        } else {
            EXPECT_TRUE(data->Error.isEmpty()) << data->Error.toStdString();
        }
    }
}

// What a downloaded layer must be to replace the old one: read whole, as the loader reads it.
// The loader itself still takes what it can of a file cut short.
TEST(TMarkerLayerFile, AFileReadWholeHasItsMarkerSectionAndEveryMarkerLineWhole) {
    // Holds two verdicts on the same bytes: CheckMarkerLayerFile is strict and wants a complete
    // file, ReadMarkerLayer is lenient. Rows with a reason and Loads set to true are those where
    // the two differ.
    struct TCase {
        const char* Why;
        QByteArray Bytes;
        const char* Error; // the start of the reason; empty: read whole
        bool Loads;        // the loader reads it without an error
    };
    const QByteArray head = "Markers\r\n[GroupSettings]\r\nGroupType=LOCK\r\n[StartMarkers]\r\n";
    const QByteArray locks = ReadFile(Fixture("layer_locks.txt"));
    // A whole marker line consists of key=value entries and has a numeric lat and lng. In "QUJD=="
    // the entry must be split at its first equals sign. The first cut keeps 6 bytes of "Sluis
    // Dorkwerd", so the second marker ends at "Sluis ". The last case loses 10 bytes, the final CR
    // LF and 8 characters of ciphertext, so the deciphered line lacks its end, where lng stands.
    // Markers are counted from 1 in the message.
    const TCase cases[] = {
        {"the example", locks, "", true},
        {"the bare tag", ReadFile(Fixture("layer_bare_tag.txt")), "", true},
        {"no marker yet", head, "", true},
        {"blanks around keys, and a value holding \"=\"",
         head + "name = a ;prop=<ENCDATA>QUJD==</ENCDATA>;lat=1;lng=2;", "", true},
        {"enciphered markers", EncipheredLayer(0).toUtf8(), "", true},
        {"enciphered properties", EncipheredLayer(1).toUtf8(), "", true},
        {"cut off inside a value", locks.left(locks.indexOf("Sluis Dorkwerd") + 6),
         "Marker 2 is not a whole marker line", true},
        {"cut off after an entry, before the position", head + "name=a;desc=;",
         "Marker 1 is not a whole marker line", true},
        {"a position that is no number", head + "name=a;lat=north;lng=6;",
         "Marker 1 is not a whole marker line", true},
        {"an entry without a key", head + "name=a;=x;lat=1;lng=2;", "Marker 1 is not a whole marker line",
         true},
        {"a line of another form", head + "name=a;lat=1;lng=2;\r\n<p>more</p>\r\n",
         "Marker 2 is not a whole marker line", true},
        {"cut off inside the header", locks.left(locks.indexOf("[MarkerSettings]")), "No marker section",
         true},
        {"a page whose first line names markers", "Markers? <b>Please log in</b>\n<p>Session ended</p>\n",
         "No marker section", true},
        {"no layer at all", "<html></html>", "Not a marker-file", false},
        // The cipher is a stream: what is left of the ciphertext deciphers to what is left of the
        // text.
        {"enciphered markers cut short", EncipheredLayer(0).toUtf8().chopped(10),
         "Marker 1 is not a whole marker line", true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Why);
        TTempDir dir;
        const QString file = dir.File(QStringLiteral("download.txt"));
        ASSERT_TRUE(WriteFile(file, c.Bytes));
        const QString error = CheckMarkerLayerFile(file);
        if (*c.Error)
            EXPECT_TRUE(error.startsWith(QLatin1String(c.Error))) << error.toStdString();
        else
            EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        // Reads the same file with the lenient loader, so a change that makes it as strict as the
        // check is noticed here.
        EXPECT_EQ(ReadMarkerLayer(file)->Error.isEmpty(), c.Loads);
    }
}

TEST(TMarkerLayerFile, EveryLineEndEndsALineInTheHeaderAndBetweenMarkers) {
    struct TCase {
        const char* Why;
        const char* Break;
    };
    const TCase cases[] = {
        {"CR LF", "\r\n"},
        {"LF", "\n"},
        {"bare CR", "\r"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Why);
        const QString br = QString::fromLatin1(c.Break);
        // Joining puts no break after the last marker, so the end of the text has to end that line
        // too, or the third marker would be lost.
        const QString text =
            QStringList({"Markers", "[GroupSettings]", "GroupType=LOCK", "[MarkerSettings]", "Scale=0.5",
                         "[StartMarkers]", "name=Gaarkeuken;lat=53.1;lng=6.2;",
                         "name=Dorkwerd;lat=53.2;lng=6.5;", "name=Munnekezijl;lat=53.3;lng=6.3;"})
                .join(br);
        const std::shared_ptr<TMarkerLayerData> data = ParseMarkerLayer(text, QStringLiteral("locks.txt"));
        ASSERT_TRUE(data->Error.isEmpty()) << data->Error.toStdString();
        ASSERT_NE(data->Settings, nullptr);
        EXPECT_EQ(data->Settings->GroupType(), TGroupType::gtLocks);
        // The number of markers announced must agree with the number that was really read,
        // whichever line break is used.
        EXPECT_EQ(data->ExpectedMarkers, 3);
        ASSERT_EQ(data->Markers.size(), 3u);
        EXPECT_EQ(data->Markers[1].Name, QStringLiteral("Dorkwerd"));
        EXPECT_DOUBLE_EQ(data->Markers[2].Latitude, 53.3);
    }
}

// Without a mark the bytes are tried as UTF-8 first and read as Windows Latin when that fails.
TEST(TMarkerLayerFile, TextWithoutAMarkIsUtf8WhenItCanBeAndWindowsLatinOtherwise) {
    struct TCase {
        const char* Why;
        QByteArray Bytes;
        QString Text;
    };
    // C3 A9 is a valid UTF-8 pair and gives one character. E9 followed by a space is not valid
    // UTF-8, which forces the fallback, and 80 is the euro sign in Windows-1252 but a control
    // character in Latin-1, so the case tells these two apart. In the last case the mark itself
    // must not appear in the text.
    const TCase cases[] = {
        {"UTF-8 without a mark", "Zw\xC3\xA9", QStringLiteral("Zw\u00E9")},
        {"Windows Latin", "Zw\xE9 \x80", QStringLiteral("Zw\u00E9 \u20AC")},
        {"UTF-16 little-endian with its mark", QByteArray("\xFF\xFEZ\0w\0", 6), QStringLiteral("Zw")},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Why);
        TTempDir dir;
        const QString file = dir.Write(QStringLiteral("t.txt"), c.Bytes);
        QString text, error;
        ASSERT_TRUE(ReadLayerText(file, text, error)) << error.toStdString();
        EXPECT_EQ(text, c.Text);
    }
}

TEST(TMarkerLayerStyles, StyledMarkersAndClustersDrawInTheLayersColours) {
    auto map = PlainTestMap();
    map->setCenter(53.1, 6.2);
    TECMapShapes shapes(map.get());
    TMapShapesMarkerMap markerMap(shapes);
    // The same marker line once raw and once through the layer's style.
    TECShapes* raw = shapes.Group(QStringLiteral("raw"));
    // Placed 0.05 degrees east of the layer's marker so that both fit in one picture. It has no
    // layer settings, so it shows that the green comes from the style and not from the default
    // drawing.
    raw->Markers().SetToTxt(QStringLiteral("name=x;lat=53.1;lng=6.25;"));
    ASSERT_NE(LoadMarkers(Fixture("layer_bare_tag.txt"), &markerMap, {}), nullptr);
    const QImage shot = map->ScreenShot();
    EXPECT_TRUE(Greenish(shot.pixel(ControlPixel(*map, 53.1, 6.2)))) << "the layer's green square";
    EXPECT_FALSE(Greenish(shot.pixel(ControlPixel(*map, 53.1, 6.25)))) << "the unstyled marker";

    // Cluster colours from the header reach the group's cluster manager.
    auto far = PlainTestMap(5);
    // The two markers below lie at 6.19 and 6.21, so the middle of their cluster is at 6.2, which
    // is the point the probe starts from.
    far->setCenter(53.1, 6.2);
    TECMapShapes farShapes(far.get());
    TMapShapesMarkerMap farMap(farShapes);
    TTempDir dir;
    const QString file = dir.File(QStringLiteral("clustered.txt"));
    // The group keys follow directly on the first line, without a [GroupSettings] section. Full
    // opacity matters for the probe: a translucent disc would mix its green of 170 with the
    // background.
    ASSERT_TRUE(
        WriteFile(file, "Markers\r\nGroupType=HARBOUR\r\nVisible=True\r\nInitialVisible=True\r\nMinZoom=1\r\n"
                        "[ClusterSettings]\r\nClusterable=True\r\nHasClusters=True\r\n"
                        "ClusterColor=$FF00AA00\r\nClusterOpacity=100\r\nClusterMinZoom=1\r\n"
                        "[StartMarkers]\r\nname=a;lat=53.1;lng=6.19;\r\nname=b;lat=53.1;lng=6.21;\r\n"));
    TECShapes* clustered = LoadMarkers(file, &farMap, {});
    ASSERT_NE(clustered, nullptr);
    const QImage farShot = far->ScreenShot();
    // Read after the screenshot, since the clusters are counted as drawn. One cluster means that
    // the two markers were merged, so the green below is not that of a single marker.
    EXPECT_EQ(farShapes.DrawnClusters(), 1);
    // Beside the count in the middle of the disc.
    EXPECT_TRUE(Greenish(farShot.pixel(ControlPixel(*far, 53.1, 6.2) + QPoint(8, 0))))
        << "the layer's cluster colour";
}
