// Value conversions of the GPX mapper; the mapping of whole collections is tested with
// the note collections.
#include "uGPXIO.h"
#include "uGPXMapper.h"
#include "uNoteCollection.h"

#include "TestSupport.h"

#include <QTimeZone>

// Text is trimmed and matched without regard to case; anything not recognised gives the default.
// For the known words the default is the opposite of the expected result, so simply returning the
// default would fail. "maybe" is tried with both defaults.
TEST(TGPXMapperConversions, Booleans) {
    struct TCase {
        const char* Text;
        bool Default;
        bool Expected;
    } cases[] = {{"1", false, true},    {" TRUE ", false, true}, {"yes", false, true}, {"Y", false, true},
                 {"0", true, false},    {"false", true, false},  {"No", true, false},  {"n", true, false},
                 {"maybe", true, true}, {"maybe", false, false}, {"", true, true},     {"2", false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(TGPXMapper::GPXTextToBoolean(QString::fromUtf8(c.Text), c.Default), c.Expected);
    }
    // Writing uses the words, never the digits that reading also takes.
    EXPECT_EQ(TGPXMapper::BooleanToGPXText(true), "true");
    EXPECT_EQ(TGPXMapper::BooleanToGPXText(false), "false");
}

// Takes the same words as the booleans but has no default: a yes becomes "y", a no becomes "n",
// and whatever is neither becomes empty.
TEST(TGPXMapperConversions, YesNoValues) {
    struct TCase {
        const char* Text;
        const char* Expected;
    } cases[] = {{"Yes ", "y"}, {"y", "y"}, {"TRUE", "y"},  {"1", "y"},    {" no", "n"},
                 {"N", "n"},    {"0", "n"}, {"false", "n"}, {"maybe", ""}, {"", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(TGPXMapper::NormalizeYesNoValue(QString::fromUtf8(c.Text)), QString::fromUtf8(c.Expected));
    }
}

TEST(TGPXMapperConversions, Colours) {
    EXPECT_EQ(TGPXMapper::ColorToHexARGB(0xFF0000FF), "#FF0000FF");
    // Small values are padded to eight digits, so the alpha part is always present.
    EXPECT_EQ(TGPXMapper::ColorToHexARGB(0x0000000A), "#0000000A");
    struct TCase {
        const char* Text;
        std::uint32_t Expected;
    } cases[] = {{"ff0000ff", 0xFF0000FF}, {" #FFA0B1C2 ", 0xFFA0B1C2},
                 {"#FFF", 0x12345678},     {"#GG0000FF", 0x12345678},
                 {"", 0x12345678},         {"##FF0000FF", 0x12345678},
                 {"+FF0000F", 0x12345678}, {"FF0000FF00", 0x12345678}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        // A colour is exactly eight hex digits after trimming, with at most one # in front;
        // otherwise the default comes back. "+FF0000F" also has eight characters, and a check on
        // length plus a number parser that takes a sign would let it through.
        EXPECT_EQ(TGPXMapper::HexARGBToColor(QString::fromUtf8(c.Text), 0x12345678), c.Expected);
    }
}

TEST(TGPXMapperConversions, TimesAreReadAsTheInstantTheyName) {
    const struct {
        const char* Text;
        int Hour, Minute;
    } cases[] = {
        {"2024-06-01T12:30:45Z", 12, 30},          {" 2024-06-01T12:30:45Z ", 12, 30},
        {"2024-06-01T12:30:45", 12, 30},           // no zone: GPX times are UTC
        {"2024-06-01T12:30:45.250+02:00", 10, 30}, // the offset is applied, the fraction dropped
        {"2024-06-01T12:30:45-05:30", 18, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        // Starts at -1, a value that neither success nor failure leaves behind, so an untouched
        // result would show.
        TDateTime value = -1;
        ASSERT_TRUE(TGPXMapper::GPXUTCStringToDateTime(QString::fromUtf8(c.Text), value));
        // The mapper gives local time, so the value is read as local and turned back to UTC. That
        // makes the check hold in any zone: 12:30:45 at -05:30 must come out as 18:00:45 UTC.
        EXPECT_EQ(DateTimeToQt(value, Qt::LocalTime).toUTC(),
                  QDateTime(QDate(2024, 6, 1), QTime(c.Hour, c.Minute, 45), QTimeZone::utc()));
    }
    // Texts of the wrong shape and texts with impossible parts are refused alike: month 13, hour
    // 25, an offset of one digit, anything after the Z, and 29 February in a year that is not a
    // leap year.
    for (const char* text : {"2024-6-1", "", "   ", "2024-13-01T00:00:00Z", "2024-06-01T25:00:00Z",
                             "abcd-ef-ghTij:kl:mnZ", "2024-06-01T12:30:4", "2024-06-01T12:30:45+2",
                             "2024-06-01T12:30:45Zjunk", "2023-02-29T00:00:00Z"}) {
        SCOPED_TRACE(text);
        TDateTime value = -1;
        EXPECT_FALSE(TGPXMapper::GPXUTCStringToDateTime(QString::fromUtf8(text), value));
        // A failure also resets the result to 0, which stands for no time.
        EXPECT_EQ(value, 0);
    }
}

TEST(TGPXMapperConversions, LocalTimesBecomeUTCTexts) {
    // Zero and negative values count as no time and give an empty text, not a date around the
    // start of the count.
    EXPECT_EQ(TGPXMapper::DateTimeToGPXUTCString(0), "");
    EXPECT_EQ(TGPXMapper::DateTimeToGPXUTCString(-3), "");
    const QDateTime utc(QDate(2023, 1, 15), QTime(8, 5, 9), QTimeZone::utc());
    // The mapper's function takes local time, so the fixed UTC instant is converted first. The
    // expected text is then the same in every zone.
    const TDateTime local = DateTimeFromQt(utc.toLocalTime());
    EXPECT_EQ(TGPXMapper::DateTimeToGPXUTCString(local), "2023-01-15T08:05:09Z");
    // And back: the text gives the same local time.
    TDateTime back = 0;
    ASSERT_TRUE(TGPXMapper::GPXUTCStringToDateTime("2023-01-15T08:05:09Z", back));
    EXPECT_NEAR(back, local, 1e-9);
}

TEST(TGPXMapperConversions, FieldKindWords) {
    // The two lists go together by index. A new kind needs a place in both, and a higher count in
    // the loop.
    const TGPXNoteFieldKind kinds[] = {TGPXNoteFieldKind::gfkNone,      TGPXNoteFieldKind::gfkText,
                                       TGPXNoteFieldKind::gfkTextBlock, TGPXNoteFieldKind::gfkNumber,
                                       TGPXNoteFieldKind::gfkImages,    TGPXNoteFieldKind::gfkYesNo};
    const char* words[] = {"none", "text", "textblock", "number", "images", "yesno"};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(words[i]);
        EXPECT_EQ(TGPXMapper::NoteFieldTypeToString(kinds[i]), words[i]);
        // Reading ignores case and surrounding spaces, hence the upper-case word with a space
        // behind it.
        EXPECT_EQ(TGPXMapper::StringToNoteFieldType(QString::fromUtf8(words[i]).toUpper() + " "), kinds[i]);
    }
    // An unknown word becomes a text field and not "none", so its values still have a field to go
    // to.
    EXPECT_EQ(TGPXMapper::StringToNoteFieldType("photo"), TGPXNoteFieldKind::gfkText);
}

// ---- whole collections ---------------------------------------------------------------

namespace {

// Fills a layer with settings, two fields and two notes for the export tests. The tests that use
// it clear the changed flag of their layers at the end.
void FillLayer(TNoteCollection& c) {
    c.SetName("Havens");
    c.SetDescription("Met walstroom");
    c.SetAuthor("Marieke");
    c.SetCopyright("(c) Marieke, 2024");
    c.SetMenuName("Mijn lagen");
    c.SetCanEditStructure(false);
    c.SetCanShare(false);
    c.SetMinZoom(7);
    c.SetMaxZoom(18);
    // No zone is given, so this is local time: a collection keeps local times, while the GPX
    // document keeps UTC.
    c.SetDateCreated(DateTimeFromQt(QDateTime(QDate(2023, 5, 6), QTime(7, 8, 9))));
    TClusterSettings& cs = c.ClusterSettings();
    cs.TextColor = 0xFF123456;
    cs.FontSize = 13;
    cs.MaxPixelDistance = 77;
    cs.Proportional = true;
    cs.Style = TClusterStyle::csHexagon;
    cs.SwitchZoom = 11;
    cs.SmallWidthHeight = 15;
    cs.WidthHeight = 30;
    cs.Clickable = false;
    cs.UseMouseOutCluster = true;
    // The fields must be there before the notes are added, since a layer gives its new notes the
    // fields it has. The loop below reaches them by index.
    TNoteField* depth = c.Fields().AddField();
    depth->SetName("Diepte");
    depth->SetKind(TNoteFieldType::nftNumber);
    depth->SetDescription("in meters");
    // A default value for new notes. It is set to check that the export leaves it behind.
    depth->SetValue("2");
    TNoteField* power = c.Fields().AddField();
    power->SetName("Walstroom");
    power->SetKind(TNoteFieldType::nftYesNo);
    for (int i = 0; i < 2; ++i) {
        TNote* n = c.Add();
        // One decimal more than the six that are kept: 52.1234567 becomes 52.123457.
        n->SetPosition(52.1234567 + i, 4.7654321);
        n->SetTitle(QString("Haven %1").arg(i));
        n->SetText("Tekst");
        n->SetDateCreated(DateTimeFromQt(QDateTime(QDate(2022, 1, 2 + i), QTime(3, 4, 5))));
        n->Fields()[0]->SetValue(QString::number(3 + i));
        // "Yes " has to be exported as "y", and "maybe", which is neither yes nor no, as an empty
        // value.
        n->Fields()[1]->SetValue(i == 0 ? "Yes " : "maybe");
    }
}

// Registers a collection factory with the mapper for as long as the object lives, and owns what it
// makes. The mapper only gets plain pointers, so a collection must not be used after this object
// is gone.
struct TFactory {
    std::vector<std::unique_ptr<TNoteCollection>> Made;
    TFactory() {
        // The function captures this, so the object must stay where it is while it is registered.
        TGPXMapper::SetCollectionFactory([this]() {
            Made.push_back(std::make_unique<TUserLayer>());
            return Made.back().get();
        });
    }
    ~TFactory() {
        // Unregistered before the members are destroyed, because the registered function still
        // refers to Made.
        TGPXMapper::SetCollectionFactory(nullptr);
        for (auto& c : Made)
            c->SetHasChanged(false);
    }
};

} // namespace

TEST(TGPXMapper, FullFidelityExportPopulatesANewLayer) {
    TUserLayer src;
    FillLayer(src);
    const auto doc = TGPXMapper::ExportCollectionToGPX(&src, TGPXExportMode::gemFullFidelity);
    EXPECT_TRUE(doc->Metadata.ClusterSettings.HasSettings);
    // The cluster style travels as a number in text form; csHexagon is "5".
    EXPECT_EQ(doc->Metadata.ClusterSettings.Style, "5");
    ASSERT_EQ(doc->Waypoints.size(), 2u);
    EXPECT_EQ(doc->Waypoints[0]->FieldValues[1]->Value, "y");
    EXPECT_EQ(doc->Waypoints[1]->FieldValues[1]->Value, "");
    // The same conversion is applied to the source's own time, so the expected value does not
    // depend on the zone of the machine.
    EXPECT_EQ(doc->Waypoints[0]->TimeUTC,
              TGPXMapper::LocalToUTC(src.First()->DateCreated())); // UTC in the document

    TUserLayer dst;
    // Filling a collection that already exists needs no factory.
    TGPXMapper::PopulateCollectionFromGPX(doc.get(), &dst);
    EXPECT_EQ(dst.Name(), "Havens");
    EXPECT_EQ(dst.Description(), "Met walstroom");
    EXPECT_EQ(dst.Author(), "Marieke");
    EXPECT_EQ(dst.Copyright(), "(c) Marieke, 2024");
    EXPECT_EQ(dst.MenuName(), "Mijn lagen");
    EXPECT_FALSE(dst.CanEditStructure());
    EXPECT_FALSE(dst.CanShare());
    EXPECT_TRUE(dst.CanDelete());
    EXPECT_EQ(dst.MinZoom(), 7);
    EXPECT_EQ(dst.MaxZoom(), 18);
    EXPECT_EQ(dst.DateCreated(), src.DateCreated());
    ASSERT_EQ(dst.Fields().Count(), 2);
    // The field IDs must survive, as they are what links a note's values to its fields.
    EXPECT_EQ(dst.Fields()[0]->ID(), src.Fields()[0]->ID());
    EXPECT_EQ(dst.Fields()[0]->Description(), "in meters");
    EXPECT_EQ(dst.Fields()[0]->Kind(), TNoteFieldType::nftNumber);
    EXPECT_EQ(dst.Fields()[0]->Value(), ""); // defaults do not travel
    const TClusterSettings& cs = dst.ClusterSettings();
    EXPECT_EQ(cs.TextColor, 0xFF123456u);
    EXPECT_EQ(cs.FontSize, 13);
    EXPECT_EQ(cs.MaxPixelDistance, 77);
    EXPECT_TRUE(cs.Proportional);
    EXPECT_EQ(cs.Style, TClusterStyle::csHexagon);
    EXPECT_EQ(cs.SwitchZoom, 11);
    EXPECT_EQ(cs.SmallWidthHeight, 15);
    EXPECT_EQ(cs.WidthHeight, 30);
    EXPECT_FALSE(cs.Clickable);
    EXPECT_TRUE(cs.UseMouseOutCluster);
    ASSERT_EQ(dst.Count(), 2);
    const TNote* n = dst.First();
    EXPECT_EQ(n->Title(), "Haven 0");
    // Compared with the rounded latitude, as the seventh decimal given in FillLayer is not kept.
    EXPECT_EQ(n->Latitude(), TGeoPoint::RoundTo6(52.1234567));
    EXPECT_EQ(n->DateCreated(), src.First()->DateCreated());
    ASSERT_EQ(n->Fields().Count(), 2);
    EXPECT_EQ(n->Fields()[0]->Value(), "3");
    // The normalised value arrives, not the "Yes " that was entered in the source.
    EXPECT_EQ(n->Fields()[1]->Value(), "y");
    EXPECT_EQ(dst.Last()->Fields()[1]->Value(), "");
    dst.SetHasChanged(false);
    src.SetHasChanged(false);
}

TEST(TGPXMapper, InteroperableExportKeepsTheTargetsOwnSettings) {
    TUserLayer src;
    FillLayer(src);
    const auto doc = TGPXMapper::ExportCollectionToGPX(&src, TGPXExportMode::gemInteroperable);
    EXPECT_FALSE(doc->Metadata.ClusterSettings.HasSettings);
    EXPECT_TRUE(doc->Waypoints[0]->FieldValues.empty());
    TUserLayer dst;
    // Noted before the import. A document without cluster settings must leave those of the target
    // alone instead of setting them to defaults.
    const std::uint32_t ownColour = dst.ClusterSettings().TextColor;
    TGPXMapper::PopulateCollectionFromGPX(doc.get(), &dst);
    EXPECT_EQ(dst.ClusterSettings().TextColor, ownColour);
    // The field definitions do travel in this mode, so the notes have both fields, only without
    // the values 3 and 4 of the source.
    ASSERT_EQ(dst.First()->Fields().Count(), 2);
    EXPECT_EQ(dst.First()->Fields()[0]->Value(), "");
    dst.SetHasChanged(false);
    src.SetHasChanged(false);
}

TEST(TGPXMapper, WaypointsFromElsewhere) {
    TGPXDocument doc;
    auto def = std::make_unique<TGPXFieldDefinition>();
    def->ID = QUuid::createUuid();
    def->Name = "Open";
    def->Kind = TGPXNoteFieldKind::gfkYesNo;
    // Copied here because def is moved into the document on the next line and cannot be used after
    // that.
    const QUuid id = def->ID;
    doc.Metadata.FieldDefinitions.push_back(std::move(def));
    auto wpt = std::make_unique<TGPXWaypoint>();
    wpt->Name = "Zonder tijd";
    auto known = std::make_unique<TGPXFieldValue>();
    known->FieldID = id;
    known->Value = "NO";
    auto unknown = std::make_unique<TGPXFieldValue>();
    // An ID that no definition has. The value must be dropped without an error and without a field
    // being made for it.
    unknown->FieldID = QUuid::createUuid();
    unknown->Value = "weg";
    wpt->FieldValues.push_back(std::move(known));
    wpt->FieldValues.push_back(std::move(unknown));
    doc.Waypoints.push_back(std::move(wpt));

    // A plain collection gives its notes no fields; the value's field is appended.
    TUserNotes plain;
    // A waypoint without a time gets the moment of the import as its creation date, so that date
    // cannot lie before this one.
    const TDateTime before = NowLocal();
    TGPXMapper::PopulateCollectionFromGPX(&doc, &plain);
    ASSERT_EQ(plain.Count(), 1);
    // The slack of 1e-6 day is a little under a tenth of a second and absorbs rounding.
    EXPECT_GE(plain.First()->DateCreated(), before - 1e-6);
    // One field, although the waypoint had two values: the known one brought its field along, the
    // unknown one is gone.
    ASSERT_EQ(plain.First()->Fields().Count(), 1);
    EXPECT_EQ(plain.First()->Fields()[0]->ID(), id);
    EXPECT_EQ(plain.First()->Fields()[0]->Name(), "Open");
    // Values are normalised on import too, so "NO" becomes "n".
    EXPECT_EQ(plain.First()->Fields()[0]->Value(), "n");
    plain.SetHasChanged(false);
}

// The order of the cases matters. The one about the unassigned factory relies on the reset before
// the loop, and the one after it installs a factory that returns null, which stays until the end.
// Where both arguments are null, the message shows which is checked first: the collection on
// export, the document on import.
TEST(TGPXMapper, ArgumentsAndFactory) {
    TUserLayer c;
    TGPXDocument doc;
    struct TCase {
        const char* Message;
        std::function<void()> Call;
    } cases[] = {
        {"ACollection is nil",
         [&] { TGPXMapper::MapCollectionToGPX(nullptr, nullptr, TGPXExportMode::gemInteroperable); }},
        {"AGPX is nil",
         [&] { TGPXMapper::MapCollectionToGPX(&c, nullptr, TGPXExportMode::gemInteroperable); }},
        {"AGPX is nil", [&] { TGPXMapper::PopulateCollectionFromGPX(nullptr, nullptr); }},
        {"ACollection is nil", [&] { TGPXMapper::PopulateCollectionFromGPX(&doc, nullptr); }},
        {"AGPX is nil", [&] { TGPXMapper::MapGPXToCollection(nullptr); }},
        {"TGPXMapper.CollectionFactory is not assigned", [&] { TGPXMapper::MapGPXToCollection(&doc); }},
        {"TGPXMapper.CollectionFactory returned nil",
         [&] {
             // Set inside the call and not beforehand, so that the case before it still finds no
             // factory.
             TGPXMapper::SetCollectionFactory([] { return nullptr; });
             TGPXMapper::MapGPXToCollection(&doc);
         }},
        {"ACollection is nil",
         [&] { TGPXIO::ExportCollectionToFile(nullptr, "x.gpx", TGPXExportMode::gemInteroperable); }},
        {"AFileName is empty",
         [&] { TGPXIO::ExportCollectionToFile(&c, " ", TGPXExportMode::gemInteroperable); }},
        {"AFileName is empty", [&] { TGPXIO::CreateCollectionFromFile(""); }},
    };
    // Clears whatever an earlier test may have left registered.
    TGPXMapper::SetCollectionFactory(nullptr);
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.Message);
        try {
            tc.Call();
            ADD_FAILURE() << "no error";
        } catch (const EGPXError& e) {
            // The whole message is compared here. A file name of only a space counts as empty, as
            // one of the cases shows.
            EXPECT_EQ(e.Message(), QString::fromUtf8(tc.Message));
        }
    }
    // Removes the factory that returns null, which would otherwise reach later tests.
    TGPXMapper::SetCollectionFactory(nullptr);
}

TEST(TGPXIO, RoundTripThroughAFile) {
    TTempDir dir;
    TUserLayer src;
    FillLayer(src);
    const QString file = dir.File("export.gpx");
    TGPXIO::ExportCollectionToFile(&src, file, TGPXExportMode::gemFullFidelity);
    // Must exist before the file is read, since the new collection comes from it. It also owns the
    // result, so back is a borrowed pointer.
    TFactory factory;
    TNoteCollection* back = TGPXIO::CreateCollectionFromFile(file);
    ASSERT_EQ(factory.Made.size(), 1u);
    EXPECT_EQ(back, factory.Made[0].get());
    EXPECT_EQ(back->Name(), "Havens");
    EXPECT_EQ(back->Copyright(), "(c) Marieke, 2024"); // unchanged, no empty parts joined on
    // GPX text holds whole seconds here, so a time may lose its fraction on the way; the tolerance
    // is one second.
    EXPECT_NEAR(back->DateCreated(), src.DateCreated(), 1.0 / 86400);
    EXPECT_NEAR(back->DateLastChanged(), src.DateLastChanged(), 1.0 / 86400);
    ASSERT_EQ(back->Count(), 2);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        // Exact equality is right for positions: the source was already rounded to six decimals,
        // and the file holds them all.
        EXPECT_EQ(back->Notes()[i]->Latitude(), src.Notes()[i]->Latitude());
        EXPECT_EQ(back->Notes()[i]->Longitude(), src.Notes()[i]->Longitude());
        EXPECT_NEAR(back->Notes()[i]->DateCreated(), src.Notes()[i]->DateCreated(), 1.0 / 86400);
        EXPECT_EQ(back->Notes()[i]->Fields()[0]->Value(), src.Notes()[i]->Fields()[0]->Value());
    }
    src.SetHasChanged(false);

    // A file that is not GPX makes no collection at all.
    const QString bad = dir.Write("bad.gpx", "<gpx><wpt lat=\"1\" lon=\"2\"></gpx>");
    // The wpt element is never closed, so the XML parser refuses the file.
    EXPECT_THROW(TGPXIO::CreateCollectionFromFile(bad), EGPXError);
    // Still only the collection from the first reading: the file is parsed before the factory is
    // asked for a collection.
    EXPECT_EQ(factory.Made.size(), 1u);
}
