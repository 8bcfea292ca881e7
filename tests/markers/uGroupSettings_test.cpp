// A layer's group settings: defaults, children, pictures, handlers, and the header form of a
// marker layer file read and written back.

#include "TestSupport.h"
#include "uFMX.Base64Utils.h"
#include "uGroupSettings.h"
#include "uGroupSettingsText.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace {

// Decodes the fixture's bytes without touching line ends, which the byte for byte comparison
// relies on.
QString FixtureText(const char* aName) {
    return QString::fromUtf8(ReadFixture(QString::fromLatin1(aName)));
}

// The picture has one solid colour, so a test can check any pixel to tell which picture it holds.
// The caller owns the result until it is moved or released into a settings object.
std::unique_ptr<QImage> Picture(int aWidth, int aHeight, QRgb aColour) {
    auto image = std::make_unique<QImage>(aWidth, aHeight, QImage::Format_ARGB32);
    image->fill(aColour);
    return image;
}

} // namespace

// These are the values of a constructed object. Reading a header that lacks the keys gives other
// values for some of them, such as Visible. The anchor type is already bottom centre here, yet the
// x anchor is -1 because there are no image settings to work it out from.
TEST(TGroupSettings, NewObjectHasTheLayerDefaults) {
    TGroupSettings s;
    EXPECT_EQ(s.Version, 1);
    EXPECT_EQ(s.ProductionVersionNumber, DefaultProductionVersion());
    EXPECT_GT(s.ProductionVersionNumber, 1000) << "days since February 2023";
    EXPECT_FALSE(s.GUID().isNull());
    EXPECT_EQ(s.GetColor(), 0xFFCD5C5Cu);
    EXPECT_DOUBLE_EQ(s.GetScale(), 0.22);
    EXPECT_EQ(s.GetAnchor(), TAnchorType::atBottomCenter);
    EXPECT_EQ(s.GetXAnchorOf(0), -1);
    EXPECT_TRUE(s.Visible());
    EXPECT_TRUE(s.InitialVisible);
    s.Version = 1;
    // The version text joins the two numbers with a point, so 1 and 815 give "1.815".
    s.ProductionVersionNumber = 815;
    EXPECT_EQ(s.GetProductionVersion(), QStringLiteral("1.815"));
}

TEST(TGroupSettings, CaptionFallsBackToTheKindsDutchCaption) {
    TGroupSettings s;
    s.SetGroupType(TGroupType::gtLocks);
    EXPECT_EQ(s.GetCaption(), QStringLiteral("Sluizen")) << "empty caption text";
    s.CaptionAll = QStringLiteral("NL=Sluizen Friesland|EN=Locks Friesland");
    s.Language = TLanguage::lngEnglish;
    EXPECT_EQ(s.GetCaption(), QStringLiteral("Locks Friesland"));
    // SetCaption replaces only the part of the current language, here EN, and leaves the NL part
    // in CaptionAll as it was.
    s.SetCaption(QStringLiteral("Frisian locks"));
    EXPECT_EQ(s.CaptionAll, QStringLiteral("NL=Sluizen Friesland|EN=Frisian locks")) << "other parts kept";
}

// Setting a limit on the layer pulls the marker settings inside it but never widens them: a new
// minimum gives the child the larger of the two values, a new maximum the smaller. With minimum
// 12, a child at 9 goes to 12 and one at 14 stays.
TEST(TGroupSettings, ZoomRangeNarrowsTheChildrenOnly) {
    struct TCase {
        const char* Why;
        bool Min;
        int ChildBefore, Value, ChildAfter;
    };
    const TCase cases[] = {
        {"min 12 leaves a child at 14", true, 14, 12, 14},
        {"min 12 raises a child at 9", true, 9, 12, 12},
        {"max 15 lowers a child at 20", false, 20, 15, 15},
        {"max 15 leaves a child at 12", false, 12, 15, 12},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Why);
        TGroupSettings s;
        TMarkerSettings* marker = s.CreateMarkerSettings();
        TImageSettings* image = s.CreateImageSettings();
        const auto before = static_cast<std::uint8_t>(c.ChildBefore);
        if (c.Min) {
            marker->SetMinZoom(before);
            // Set to 9, below the layer's new minimum of 12, so that any narrowing of the image
            // settings would show.
            image->SetMinZoom(9);
            s.SetMinZoom(static_cast<std::uint8_t>(c.Value));
            EXPECT_EQ(marker->MinZoom(), c.ChildAfter);
            EXPECT_EQ(image->MinZoom(), 9) << "image settings are not touched";
            EXPECT_EQ(s.MinZoom(), c.Value);
        } else {
            marker->SetMaxZoom(before);
            s.SetMaxZoom(static_cast<std::uint8_t>(c.Value));
            EXPECT_EQ(marker->MaxZoom(), c.ChildAfter);
            EXPECT_EQ(s.MaxZoom(), c.Value);
        }
    }
}

TEST(TGroupSettings, BitmapsAreHeldOnceAndLookupsStayInTheList) {
    TGroupSettings s;
    EXPECT_EQ(s.GetBitmap(0), nullptr);
    // The raw pointer is kept so that identity can be tested. The settings take over ownership at
    // the first AddBitmap, so the second call with the same pointer must neither add an entry,
    // which would free it twice, nor delete it.
    QImage* first = Picture(31, 41, qRgb(255, 0, 0)).release();
    EXPECT_EQ(s.AddBitmap(first), 0);
    EXPECT_EQ(s.AddBitmap(first), 0) << "the same picture is not added twice (nor freed)";
    s.AddBitmap(Picture(4, 4, qRgb(0, 255, 0)));
    s.AddBitmap(Picture(5, 5, qRgb(0, 0, 255)));
    EXPECT_EQ(s.BitmapCount(), 3);
    // An index outside 0 to 2 gives the first picture, while an empty list gives null as checked
    // above. The red state picks the third picture by its place in the list, 5 pixels wide,
    // whatever its colour.
    EXPECT_EQ(s.GetBitmap(-1), first);
    EXPECT_EQ(s.GetBitmap(3), first);
    EXPECT_EQ(s.GetStateBitmap(TGroupBitmapState::gbRed)->width(), 5);
    EXPECT_EQ(s.GetXAnchorOf(0), -1) << "no image settings";
    s.CreateImageSettings();
    // Half of 31 in whole pixels is 15, and the bottom edge is the full height of 41.
    EXPECT_EQ(s.GetXAnchorOf(0), 15) << "bottom centre of 31 x 41";
    EXPECT_EQ(s.GetYAnchorOf(0), 41);
}

// Click handlers pass through AssignEvents only when their use flag is set, so the flag has to
// come first and the handlers be assigned again. The draw handlers have no such condition. The
// SetOn methods work the other way round: giving a handler sets the flag and giving null clears
// it.
TEST(TGroupSettings, AssignEventsKeepsTheDrawHandlersWhateverTheFlags) {
    TGroupSettings s;
    int calls = 0;
    const TOnShapeEvent click = [&](TECShape*) { ++calls; };
    const TOnDrawShape draw = [&](TECCanvas&, QRectF&, TECShape*) { ++calls; };
    s.AssignEvents(click, click, click, click, draw, draw, nullptr);
    EXPECT_FALSE(s.OnMarkerClick) << "the header did not ask for clicks";
    EXPECT_TRUE(s.OnMarkerBeforeDraw);
    EXPECT_TRUE(s.OnMarkerAfterDraw);
    s.UseOnMarkerClick = true;
    s.AssignEvents(click, click, click, click, draw, draw, nullptr);
    EXPECT_TRUE(s.OnMarkerClick);
    s.SetOnMarkerDblClick(click);
    EXPECT_TRUE(s.UseOnMarkerDblClick);
    s.SetOnMarkerDblClick(nullptr);
    EXPECT_FALSE(s.UseOnMarkerDblClick);
}

// Reads one header that fills every child object and service checked below, then writes it back.
// Checking fields as well as text shows that the values were parsed and not just carried along.
TEST(TGroupSettingsText, FullHeaderReadsAndWritesBackByteForByte) {
    const QString text = FixtureText("layer_header_full.txt");
    TGroupSettings s;
    s.LoadFromString(text);
    EXPECT_EQ(s.GroupType(), TGroupType::gtLocks);
    EXPECT_EQ(s.GUID(), QUuid(QStringLiteral("{0F8FAD5B-D9CB-469F-A165-70867728950E}")));
    EXPECT_TRUE(s.Encrypted);
    EXPECT_EQ(s.ProductionVersionNumber, 815);
    EXPECT_TRUE(s.ShowStatusbarHint) << "key found whatever its letter case";
    EXPECT_EQ(s.TextCaption, TPOIField::fldName);
    EXPECT_EQ(s.MinZoom(), 11);
    ASSERT_TRUE(s.HasClusterSettings());
    EXPECT_TRUE(s.Clusterable);
    EXPECT_EQ(s.ClusterSettings()->SwitchZoom, 13);
    ASSERT_TRUE(s.HasLabelSettings());
    EXPECT_EQ(s.LabelSettings()->FontFamily, QStringLiteral("DejaVu Sans"));
    ASSERT_TRUE(s.MarkerSettings());
    // More than one block of the header can hold a Color key; the markers take the first such line
    // in the text.
    EXPECT_EQ(s.MarkerSettings()->Color, 0xFF0000FFu) << "the first Color line";
    EXPECT_DOUBLE_EQ(s.MarkerSettings()->Scale, 0.3);
    EXPECT_EQ(s.GetAnchor(), TAnchorType::atCenter);
    ASSERT_TRUE(s.TokenService());
    EXPECT_EQ(s.TokenService()->GetToken(QStringLiteral("JANUARY"), TLanguage::lngEnglish),
              QStringLiteral("January"));
    ASSERT_TRUE(s.TranslationService());
    EXPECT_EQ(s.TranslationService()->Count(), 1);
    ASSERT_TRUE(s.OperatingService());
    EXPECT_TRUE(s.OperatingService()->HasSchedule(QStringLiteral("SLUIS1")));
    EXPECT_EQ(s.MarkerSettings()->StyleIcon, TECStyleIcon::siSquare);
    EXPECT_EQ(s.StyleIcon, TECStyleIcon::siFlatNoBorder) << "the header's icon style is the markers' only";
    QString expected = text;
    // The header's StyleIcon goes to the marker settings and leaves the layer's own field at its
    // default, so this line is not written back. It is taken out of the expected text before
    // comparing.
    expected.remove(QStringLiteral("StyleIcon=9\r\n"));
    EXPECT_EQ(s.GetToText().toStdString(), expected.toStdString())
        << "everything else written back byte for byte";
}

// A missing Visible or InitialVisible line reads as false although a new object has both true. A
// missing Version reads as 0, but one that is present and unreadable reads as 1.
TEST(TGroupSettingsText, DefaultsOfAMissingKeyDifferFromANewObject) {
    struct TCase {
        const char* Why;
        const char* Header;
        int Version;
        bool Encrypted, Visible, InitialVisible;
    };
    const TCase cases[] = {
        {"version 0 and encrypted -1", "Version=0\r\nEncrypted=-1\r\n", 0, true, false, false},
        {"no version line reads 0", "GroupType=LOCK\r\n", 0, false, false, false},
        {"a version that is no number reads 1", "Version=abc\r\n", 1, false, false, false},
        {"visible lines as written", "Visible=True\r\nInitialVisible=True\r\n", 0, false, true, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Why);
        TGroupSettings s;
        s.LoadFromString(QString::fromLatin1(c.Header));
        EXPECT_EQ(s.Version, c.Version);
        EXPECT_EQ(s.Encrypted, c.Encrypted);
        EXPECT_EQ(s.Visible(), c.Visible);
        EXPECT_EQ(s.InitialVisible, c.InitialVisible);
        EXPECT_TRUE(s.ColofonAll.isEmpty()) << "no default colophon from a header";
    }
    // The writer has to put both lines in even for a default object, or the layer would come back
    // hidden. The line break in front of the search text keeps "InitialVisible=True" from counting
    // as a match for "Visible=True".
    const QString written = TGroupSettings().GetToText();
    EXPECT_TRUE(written.contains(QLatin1String("\r\nVisible=True\r\n")));
    EXPECT_TRUE(written.contains(QLatin1String("\r\nInitialVisible=True\r\n")));
}

TEST(TGroupSettingsText, ByteKeysKeepTheirLowEightBits) {
    TGroupSettings s;
    // The low eight bits of 300 are 44, of -1 are 255 and of 266 are 10. Only text that is no
    // number, as in MaxZoom=x, gives the default.
    s.LoadFromString(QStringLiteral("Weight=300\r\nOpacity=-1\r\nMinZoom=266\r\nMaxZoom=x\r\n"));
    EXPECT_EQ(s.Weight, 44);
    EXPECT_EQ(s.Opacity(), 255);
    EXPECT_EQ(s.MinZoom(), 10);
    EXPECT_EQ(s.MaxZoom(), 20) << "no number: the default";
    ASSERT_TRUE(s.MarkerSettings());
    // Reading creates the marker settings and hands them the wrapped minimum of 10, not the
    // written 266.
    EXPECT_EQ(s.MarkerSettings()->MinZoom(), 10) << "the markers get the value read";
}

// Having cluster settings is enough to make the layer cluster when it is read. A layer saved with
// settings but with clustering off therefore comes back with clustering on, its SwitchZoom of 14
// intact.
TEST(TGroupSettingsText, ClusterSettingsMakeTheLayerClusterOnReading) {
    for (const bool clusterable : {false, true}) {
        SCOPED_TRACE(clusterable ? "clustering on" : "settings kept, clustering off");
        TGroupSettings s;
        s.CreateClusterSettings()->SwitchZoom = 14;
        s.Clusterable = clusterable;
        const QString text = s.GetToText();
        EXPECT_TRUE(text.contains(QLatin1String("\r\nHasClusters=True\r\n")));
        EXPECT_EQ(text.contains(QLatin1String("Clusterable=")), clusterable)
            << "the flag is written only when set";
        TGroupSettings back;
        back.LoadFromString(text);
        EXPECT_TRUE(back.Clusterable) << "cluster settings decide first";
        ASSERT_TRUE(back.HasClusterSettings());
        EXPECT_EQ(back.ClusterSettings()->SwitchZoom, 14);
    }
    struct TCase {
        const char* Header;
        bool Clusterable;
    };
    // Either key being True is enough, whatever the other one says or in which order they stand.
    // Clusterable=True alone also creates the cluster settings, so both expectations below use the
    // same value.
    const TCase cases[] = {
        {"[ClusterSettings]\r\nHasClusters=True\r\n", true},
        {"[ClusterSettings]\r\nClusterable=False\r\nHasClusters=True\r\n", true},
        {"Clusterable=True\r\n", true},
        {"HasClusters=False\r\nClusterable=True\r\n", true},
        {"Clusterable=False\r\nHasClusters=False\r\n", false},
        {"", false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Header);
        TGroupSettings s;
        s.LoadFromString(QString::fromLatin1(c.Header));
        EXPECT_EQ(s.Clusterable, c.Clusterable);
        EXPECT_EQ(s.HasClusterSettings(), c.Clusterable);
    }
}

TEST(TGroupSettingsText, ScaleIsWrittenWithAPointWhateverTheLocale) {
    const QLocale before;
    // Dutch writes a decimal comma, so a writer that used the default locale would give "0,3".
    QLocale::setDefault(QLocale(QLocale::Dutch, QLocale::Netherlands));
    TGroupSettings s;
    s.CreateMarkerSettings()->Scale = 0.3;
    const QString text = s.GetToText();
    // The default locale belongs to the whole process. It is put back before the expectation, so a
    // failure cannot leave the tests that follow with the Dutch one.
    QLocale::setDefault(before);
    EXPECT_TRUE(text.contains(QLatin1String("\r\nScale=0.3\r\n")));
}

TEST(TGroupSettingsText, BitmapsLoadWhereTheyDecodeAndHugeCountsAllocateNothing) {
    QImage red(3, 2, QImage::Format_ARGB32);
    red.fill(qRgb(255, 0, 0));
    const QString good = FMXBitmapToBase64(&red);
    struct TCase {
        const char* Why;
        QString Header;
        int Count;
    };
    // The count in the header is only an upper limit: the list ends up with the graphics that are
    // present and decode. Two announced with one unreadable give 1, two thousand million with one
    // present also give 1, and a negative count gives none.
    const TCase cases[] = {
        {"second graphic is no Base64", "[StartBitmaps]=2\r\nGraphic0=" + good + "\r\nGraphic1=***\r\n", 1},
        {"the older count key", "Bitmaps=1\r\nGraphic0=" + good + "\r\n", 1},
        {"a count far beyond the graphics present", "[StartBitmaps]=2000000000\r\nGraphic0=" + good + "\r\n",
         1},
        {"a negative count", "[StartBitmaps]=-5\r\nGraphic0=" + good + "\r\n", 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Why);
        TGroupSettings s;
        s.LoadFromString(c.Header);
        // Asserted, not just expected, so that the pixel check below never runs on a picture that
        // is missing.
        ASSERT_EQ(s.BitmapCount(), c.Count);
        if (c.Count > 0) {
            EXPECT_EQ(s.GetBitmap(0)->pixel(1, 1), qRgb(255, 0, 0));
        }
    }
}

// The section begins on the line after the first one that holds the name in exactly this case, and
// stops before the next bracketed heading. "[TokenService]" does not count as holding "TOKENS".
TEST(TGroupSettingsText, ServiceSectionStartsAfterTheFirstLineHoldingItsName) {
    const QString section =
        QStringLiteral("[TokenService]\r\nHasTokenService=True\r\n"
                       "TokenService=[TOKENS]\r\nMAANDAG=NL#61#maandag\r\n[Next]\r\nX=1\r\n");
    struct TCase {
        const char* Why;
        QString Text;
        QString Section;
        QString Monday;
    };
    // In the second row the caption line already holds "TOKENS". The section is then the Notes
    // line alone, ended by "[TokenService]", so MAANDAG is never read and its token comes back
    // empty.
    const TCase cases[] = {
        {"the writer's own opening line", QStringLiteral("Caption=NL=Sluizen\r\n") + section,
         QStringLiteral("MAANDAG=NL#61#maandag"), QStringLiteral("maandag")},
        {"a caption holding the name opens the section earlier",
         QStringLiteral("Caption=NL=Sluizen|EN=TOKENS and more\r\nNotes=NL=Oud\r\n") + section,
         QStringLiteral("Notes=NL=Oud"), QString()},
        {"the name in another letter case opens nothing", QStringLiteral("Caption=EN=tokens\r\n") + section,
         QStringLiteral("MAANDAG=NL#61#maandag"), QStringLiteral("maandag")},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Why);
        EXPECT_EQ(ReadServiceSection(c.Text, QStringLiteral("TOKENS")), c.Section);
        EXPECT_EQ(ReadServiceSection(c.Text, QStringLiteral("SCHEDULES")), QString());
        TGroupSettings s;
        s.LoadFromString(c.Text);
        // The service exists in all three rows, even where the section found for it holds no
        // MAANDAG line.
        ASSERT_TRUE(s.TokenService());
        EXPECT_EQ(s.TokenService()->GetToken(QStringLiteral("MAANDAG"), TLanguage::lngDutch), c.Monday);
    }
}

TEST(TGroupSettingsText, PropertiesStringRoundTrips) {
    TGroupSettings s;
    // The properties string separates its entries with ';', so a category holding one shows
    // whether texts are protected when written and restored when read.
    s.Category = QStringLiteral("LOCK; and more");
    s.CanEdit = true;
    s.Serialize = false;
    s.Weight = 5;
    s.Clusterable = true;
    s.CreateClusterSettings();
    const QString text = s.GetPropertiesString();
    // The key for Weight is LineWeight, unlike the Weight key of the header text, and Booleans are
    // written as 0 or 1, not as True or False.
    EXPECT_TRUE(text.contains(QLatin1String("LineWeight=5;")));
    EXPECT_TRUE(text.contains(QLatin1String("Serialize=0;")));
    TGroupSettings back;
    back.SetPropertiesString(text);
    EXPECT_EQ(back.Category, s.Category) << "a ';' in a text survives";
    EXPECT_TRUE(back.CanEdit);
    EXPECT_FALSE(back.Serialize);
    EXPECT_EQ(back.Weight, 5);
    EXPECT_TRUE(back.Clusterable);
    EXPECT_TRUE(back.HasClusterSettings());
}

TEST(TGroupSettingsList, OwnsWhatTheFactoryMakes) {
    // The list is shared by the whole program and may already hold layers, so the count is
    // compared with the one before and not with a fixed number.
    const int before = GroupSettingsList().Count();
    // The list owns the new object, so the pointer is not deleted here.
    TGroupSettings* locks = CreateGroupSettings(TGroupType::gtLocks);
    EXPECT_EQ(GroupSettingsList().Count(), before + 1);
    EXPECT_EQ(locks->Category, QStringLiteral("LOCK"));
    EXPECT_EQ(locks->Filename, QStringLiteral("lock.txt"));
    EXPECT_EQ(GroupSettingsList().ByType(TGroupType::gtLocks)->GroupType(), TGroupType::gtLocks);
    EXPECT_TRUE(GroupSettingsList().AsText(u';').startsWith(QLatin1String("Filename;CanDelete;")));
}

// The two copy directions share pictures by value, type, marker colour and cluster settings, but
// differ in the rest. CopyFromSettings takes the caption in the source's language only and no
// token service, while CopyToSettings makes a token service without its tokens.
TEST(TGroupSettings, CopiesHoldTheirOwnPictures) {
    auto source = std::make_unique<TGroupSettings>();
    source->SetGroupType(TGroupType::gtHarbours);
    source->Language = TLanguage::lngEnglish;
    source->CaptionAll = QStringLiteral("NL=Havens|EN=Harbours");
    source->AddBitmap(Picture(3, 3, qRgb(0, 0, 255)));
    source->CreateMarkerSettings()->Color = 0xFF123456;
    source->CreateClusterSettings()->SwitchZoom = 15;
    // One token is set so that the count of 0 on the copy shows that contents stay behind.
    source->CreateTokenService()->SetToken(QStringLiteral("A"), QStringLiteral("b"));
    TGroupSettings from, to;
    from.CopyFromSettings(source.get());
    source->CopyToSettings(&to);
    // If a copy held the source's pictures by pointer, the pixel reads below would touch freed
    // memory.
    source.reset(); // the copies keep working after their source is gone
    for (const TGroupSettings* copy : {&from, &to}) {
        ASSERT_EQ(copy->BitmapCount(), 1);
        EXPECT_EQ(copy->GetBitmap(0)->pixel(1, 1), qRgb(0, 0, 255));
        EXPECT_EQ(copy->GroupType(), TGroupType::gtHarbours);
        EXPECT_EQ(copy->GetColor(), 0xFF123456u);
        ASSERT_TRUE(copy->HasClusterSettings());
        EXPECT_EQ(copy->ClusterSettings()->SwitchZoom, 15);
    }
    EXPECT_EQ(from.CaptionAll, QStringLiteral("Harbours")) << "the source's language only";
    EXPECT_FALSE(from.HasTokenService());
    ASSERT_TRUE(to.HasTokenService()) << "an empty service of the same kind";
    EXPECT_EQ(to.TokenService()->Count(), 0);
}
