// The GPX writer and reader on their own: document to XML text and back, files from
// elsewhere, and XML that must be refused.
#include "uGPXIO.h"
#include "uGPXMapper.h"

#include "GPXSchemaSupport.h"
#include "TestSupport.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTimeZone>

namespace {

// The document keeps its times in UTC, as the file does.
TDateTime UTCOf(int aY, int aM, int aD, int aH, int aMin, int aS) {
    // The explicit UTC zone keeps the sample times the same on every machine: UTCOf(2022, 8, 1, 6,
    // 30, 0) must be written as 2022-08-01T06:30:00Z wherever the test runs.
    return DateTimeFromQt(QDateTime(QDate(aY, aM, aD), QTime(aH, aMin, aS), QTimeZone::utc()));
}

// Builds the document that the round-trip, structure, gpsbabel and schema tests share. The writer
// takes no mode argument, so aFull makes the difference through the content alone: only then are
// there cluster settings and field values to write. The field IDs are new on each call, so compare
// a document with its own copy, not with a second sample.
std::unique_ptr<TGPXDocument> SampleDocument(bool aFull) {
    auto doc = std::make_unique<TGPXDocument>();
    auto& m = doc->Metadata;
    // The ampersand here and the angle brackets in the description must be escaped by the writer,
    // or the text is not well-formed XML.
    m.Name = "Havens & sluizen";
    m.Description = "Lijst <met> tekens";
    m.Author = "Jan";
    m.Copyright = "Jan, 2024, CC-BY";
    m.TimeUTC = UTCOf(2024, 3, 2, 10, 0, 0);
    m.DateCreatedUTC = UTCOf(2023, 5, 6, 7, 8, 9);
    m.DateLastChangedUTC = UTCOf(2024, 3, 2, 10, 0, 0);
    m.MenuName = "Mijn lagen";
    // A missing element reads as true, so false is the value that shows a permission was really
    // written and read.
    m.CanEditItems = false;
    m.CanShare = false;
    m.MinZoom = 7;
    m.MaxZoom = 18;
    for (int i = 0; i < 2; ++i) {
        auto def = std::make_unique<TGPXFieldDefinition>();
        def->ID = QUuid::createUuid();
        def->Name = i == 0 ? "Diepte" : "Walstroom";
        def->Kind = i == 0 ? TGPXNoteFieldKind::gfkNumber : TGPXNoteFieldKind::gfkYesNo;
        // The empty description gives an attribute that is left out, which WrittenStructure
        // checks.
        def->Description = i == 0 ? "in meters" : "";
        m.FieldDefinitions.push_back(std::move(def));
    }
    if (aFull) {
        auto& cs = m.ClusterSettings;
        cs.HasSettings = true;
        cs.TextColor = 0xFF112233;
        cs.FontSize = 11;
        cs.FillClusterList = true;
        cs.MaxPixelDistance = 60;
        cs.DrawWhenMoving = true;
        cs.Style = "3";
        cs.SwitchZoom = 12;
        cs.SmallWidthHeight = 14;
        cs.WidthHeight = 28;
        cs.Clickable = true;
        cs.UseDrawCluster = true;
    }
    // Both signs and up to six decimals. 0.000001 is there because a short number format would
    // turn it into 1e-06, while the file must hold plain decimals.
    const double positions[][2] = {{52.123456, 4.5}, {-33.9, -70.000001}, {0.000001, 179.999999}};
    for (int i = 0; i < 3; ++i) {
        auto wpt = std::make_unique<TGPXWaypoint>();
        wpt->Latitude = positions[i][0];
        wpt->Longitude = positions[i][1];
        wpt->Name = QString("Punt %1").arg(i);
        // Line breaks of both kinds and an empty text. An XML parser turns a raw CR LF into a
        // single LF, so the third description only comes back equal if the writer escapes the CR.
        wpt->Description = i == 1 ? "" : i == 0 ? "Regel 1\nRegel 2" : "Regel 1\r\nRegel 2";
        // 0 stands for a waypoint without a time, and must read back as 0.
        wpt->TimeUTC = i == 0 ? UTCOf(2022, 8, 1, 6, 30, 0) : 0;
        if (aFull) {
            for (const auto& def : m.FieldDefinitions) {
                auto fv = std::make_unique<TGPXFieldValue>();
                fv->FieldID = def->ID;
                // The spaces around the number are deliberate: field values keep them, while a
                // name is trimmed on reading.
                fv->Value = def->Kind == TGPXNoteFieldKind::gfkYesNo ? "y" : "  3,5 ";
                wpt->FieldValues.push_back(std::move(fv));
            }
        }
        doc->Waypoints.push_back(std::move(wpt));
    }
    return doc;
}

// Goes through both steps of reading, parsing and then mapping, so an error of either one reaches
// the caller. The parsed XML is gone on return; the document has to stand on its own.
std::unique_ptr<TGPXDocument> ReadText(const QByteArray& aXML) {
    const auto xml = TGPXXMLDocument::Parse(aXML);
    return TGPXReader::FromXMLDocument(xml.get());
}

// Puts a fragment inside a GPX 1.1 root. aInner goes in as it is, so it must be escaped already,
// and each prefix it uses has to be declared through aRootAttrs.
QByteArray Wrap(const QByteArray& aInner, const QByteArray& aRootAttrs = {}) {
    return "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\" xmlns=\"http://www.topografix.com/GPX/1/1\" " +
           aRootAttrs + ">" + aInner + "</gpx>";
}

// Compares two documents field by field. Times are in days, so the tolerance of 1e-8 is just under
// a millisecond. An ASSERT in here ends only this helper, not the test that called it.
void ExpectSameDocument(const TGPXDocument& a, const TGPXDocument& b) {
    EXPECT_EQ(a.Metadata.Name, b.Metadata.Name);
    EXPECT_EQ(a.Metadata.Description, b.Metadata.Description);
    EXPECT_EQ(a.Metadata.Author, b.Metadata.Author);
    EXPECT_EQ(a.Metadata.Copyright, b.Metadata.Copyright);
    EXPECT_NEAR(a.Metadata.TimeUTC, b.Metadata.TimeUTC, 1e-8);
    EXPECT_NEAR(a.Metadata.DateCreatedUTC, b.Metadata.DateCreatedUTC, 1e-8);
    EXPECT_NEAR(a.Metadata.DateLastChangedUTC, b.Metadata.DateLastChangedUTC, 1e-8);
    EXPECT_EQ(a.Metadata.MenuName, b.Metadata.MenuName);
    EXPECT_EQ(a.Metadata.CanEditItems, b.Metadata.CanEditItems);
    EXPECT_EQ(a.Metadata.CanEditStructure, b.Metadata.CanEditStructure);
    EXPECT_EQ(a.Metadata.CanDelete, b.Metadata.CanDelete);
    EXPECT_EQ(a.Metadata.CanShare, b.Metadata.CanShare);
    EXPECT_EQ(a.Metadata.MinZoom, b.Metadata.MinZoom);
    EXPECT_EQ(a.Metadata.MaxZoom, b.Metadata.MaxZoom);
    // The sizes must match before the loop, which uses the index of one list in the other.
    ASSERT_EQ(a.Metadata.FieldDefinitions.size(), b.Metadata.FieldDefinitions.size());
    for (size_t i = 0; i < a.Metadata.FieldDefinitions.size(); ++i) {
        EXPECT_EQ(a.Metadata.FieldDefinitions[i]->ID, b.Metadata.FieldDefinitions[i]->ID);
        EXPECT_EQ(a.Metadata.FieldDefinitions[i]->Name, b.Metadata.FieldDefinitions[i]->Name);
        EXPECT_EQ(a.Metadata.FieldDefinitions[i]->Kind, b.Metadata.FieldDefinitions[i]->Kind);
        EXPECT_EQ(a.Metadata.FieldDefinitions[i]->Description, b.Metadata.FieldDefinitions[i]->Description);
    }
    // Compared in both modes: without written settings, the document read back must hold the same
    // defaults as the sample.
    const auto &ca = a.Metadata.ClusterSettings, &cb = b.Metadata.ClusterSettings;
    EXPECT_EQ(ca.HasSettings, cb.HasSettings);
    EXPECT_EQ(ca.TextColor, cb.TextColor);
    EXPECT_EQ(ca.FontSize, cb.FontSize);
    EXPECT_EQ(ca.FillClusterList, cb.FillClusterList);
    EXPECT_EQ(ca.MaxPixelDistance, cb.MaxPixelDistance);
    EXPECT_EQ(ca.DrawWhenMoving, cb.DrawWhenMoving);
    EXPECT_EQ(ca.Proportional, cb.Proportional);
    EXPECT_EQ(ca.Style, cb.Style);
    EXPECT_EQ(ca.SwitchZoom, cb.SwitchZoom);
    EXPECT_EQ(ca.SmallWidthHeight, cb.SmallWidthHeight);
    EXPECT_EQ(ca.WidthHeight, cb.WidthHeight);
    EXPECT_EQ(ca.Clickable, cb.Clickable);
    EXPECT_EQ(ca.ZoomWhenClicked, cb.ZoomWhenClicked);
    EXPECT_EQ(ca.UseAddShapeToCluster, cb.UseAddShapeToCluster);
    EXPECT_EQ(ca.UseColorSizeCluster, cb.UseColorSizeCluster);
    EXPECT_EQ(ca.UseDrawCluster, cb.UseDrawCluster);
    EXPECT_EQ(ca.UseMouseOverCluster, cb.UseMouseOverCluster);
    EXPECT_EQ(ca.UseMouseOutCluster, cb.UseMouseOutCluster);
    ASSERT_EQ(a.Waypoints.size(), b.Waypoints.size());
    for (size_t i = 0; i < a.Waypoints.size(); ++i) {
        SCOPED_TRACE(i);
        const auto &wa = *a.Waypoints[i], &wb = *b.Waypoints[i];
        // Coordinates are compared exactly, so the decimals in the file have to give back the very
        // same double.
        EXPECT_EQ(wa.Latitude, wb.Latitude);
        EXPECT_EQ(wa.Longitude, wb.Longitude);
        EXPECT_EQ(wa.Name, wb.Name);
        EXPECT_EQ(wa.Description, wb.Description);
        EXPECT_NEAR(wa.TimeUTC, wb.TimeUTC, 1e-8);
        ASSERT_EQ(wa.FieldValues.size(), wb.FieldValues.size());
        for (size_t j = 0; j < wa.FieldValues.size(); ++j) {
            EXPECT_EQ(wa.FieldValues[j]->FieldID, wb.FieldValues[j]->FieldID);
            EXPECT_EQ(wa.FieldValues[j]->Value, wb.FieldValues[j]->Value);
        }
    }
}

} // namespace

// Writes to a real file and reads it again, once with cluster settings and field values and once
// without them.
TEST(TGPXReaderWriter, BothModesReadBackUnchanged) {
    for (bool full : {true, false}) {
        SCOPED_TRACE(full ? "full fidelity" : "interoperable");
        const auto doc = SampleDocument(full);
        TTempDir dir;
        const QString file = dir.File("uit.gpx");
        TGPXWriter::SaveToFile(doc.get(), file);
        const auto back = TGPXReader::LoadFromFile(file);
        ExpectSameDocument(*doc, *back);
    }
}

TEST(TGPXReaderWriter, WrittenStructure) {
    // The temporary sample lives until the end of this statement, long enough for the writer to
    // use its pointer.
    const QString full = QString::fromUtf8(TGPXWriter::ToXMLDocument(SampleDocument(true).get()));
    EXPECT_TRUE(full.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    EXPECT_TRUE(full.contains("xmlns=\"http://www.topografix.com/GPX/1/1\""));
    EXPECT_TRUE(full.contains("xmlns:qm=\"" + cQMGPXNamespaceURI + "\""));
    EXPECT_TRUE(cQMGPXNamespaceURI.endsWith("/gpx/extensions/v1"));
    EXPECT_TRUE(full.contains("version=\"1.1\""));
    EXPECT_TRUE(full.contains("creator=\"Quillmere GPX Export\""));
    EXPECT_TRUE(full.contains("<qm:clusterSettings>"));
    EXPECT_TRUE(full.contains("<qm:textColor>#FF112233</qm:textColor>"));
    EXPECT_TRUE(full.contains("<qm:fieldValues>"));
    // The whole text goes into the author attribute and is not split at its commas into a year and
    // a licence.
    EXPECT_TRUE(full.contains("<copyright author=\"Jan, 2024, CC-BY\"/>"));
    EXPECT_TRUE(full.contains("<wpt lat=\"52.123456\" lon=\"4.5\">"));
    EXPECT_TRUE(full.contains("<wpt lat=\"0.000001\" lon=\"179.999999\">")) << full.toStdString();
    EXPECT_TRUE(full.contains("<time>2022-08-01T06:30:00Z</time>"));
    EXPECT_TRUE(full.contains("<qm:dateCreated>2023-05-06T07:08:09Z</qm:dateCreated>"));
    // The tag closes right after the type, so an empty description writes no attribute at all.
    EXPECT_TRUE(full.contains("name=\"Walstroom\" type=\"yesno\"/>"));
    EXPECT_TRUE(full.contains("description=\"in meters\""));
    // metadata comes first and its children keep the GPX 1.1 order
    EXPECT_LT(full.indexOf("<metadata>"), full.indexOf("<wpt"));
    // Searching for the year 2024 finds the time of the metadata: the only waypoint with a time
    // has one in 2022.
    EXPECT_LT(full.indexOf("<copyright"), full.indexOf("<time>2024"));
    EXPECT_LT(full.indexOf("<time>2024"), full.indexOf("<extensions>"));

    const QString interop = QString::fromUtf8(TGPXWriter::ToXMLDocument(SampleDocument(false).get()));
    // Without settings and values these elements are absent altogether, but the collection data
    // and the field definitions are still written.
    EXPECT_FALSE(interop.contains("clusterSettings"));
    EXPECT_FALSE(interop.contains("fieldValues"));
    EXPECT_TRUE(interop.contains("<qm:collection>"));
    EXPECT_TRUE(interop.contains("<qm:fieldDefinitions>"));
    // Each of the three waypoints still gets a note element, empty because there are no field
    // values to put in it.
    EXPECT_EQ(interop.count("<qm:note/>"), 3);

    EXPECT_THROW(TGPXWriter::ToXMLDocument(nullptr), EGPXError);
}

TEST(TGPXReaderWriter, FilesFromElsewhere) {
    // Another prefix and another namespace address for the extensions, upper-case root,
    // copyright parts, odd coordinates and field values.
    const QByteArray xml = Wrap(R"(
  <metadata>
    <name> Lijst </name>
    <author><name>Piet</name></author>
    <copyright><year>2021</year><license>CC0</license></copyright>
    <time>nonsense</time>
    <extensions><x:collection>
      <x:menuName>Elders</x:menuName>
      <x:canDelete>false</x:canDelete>
      <x:canShare>perhaps</x:canShare>
      <x:minZoom>abc</x:minZoom><x:maxZoom>15</x:maxZoom>
      <x:fieldDefinitions>
        <x:fieldDefinition id="{not-a-guid}" name="A"/>
        <x:fieldDefinition id="{0B2D5A3E-1111-4222-8333-944455556666}" name="B" type="YESNO"/>
      </x:fieldDefinitions>
      <x:clusterSettings><x:fontSize>9</x:fontSize><x:textColor>bad</x:textColor></x:clusterSettings>
    </x:collection></extensions>
  </metadata>
  <wpt lat="52,37" lon="4.1"><name>komma</name></wpt>
  <wpt lon="4.2"><name>zonder lat</name></wpt>
  <wpt lat="51.5" lon="nan"><name>nan</name></wpt>
  <wpt lat="51.25" lon="3.75"><name>gewoon</name><time>2024-06-01T12:30:45.5+02:00</time>
    <extensions><y:note><y:itemType>haven</y:itemType><y:fieldValues>
      <y:fieldValue fieldId="{0b2d5a3e-1111-4222-8333-944455556666}">   </y:fieldValue>
      <y:fieldValue fieldId="{0B2D5A3E-1111-4222-8333-944455556666}">  ja  </y:fieldValue>
      <y:fieldValue>los</y:fieldValue>
    </y:fieldValues></y:note></extensions></wpt>
  <rte><rtept lat="1" lon="1"/></rte>
)",
                                "xmlns:x=\"http://elsewhere.example/ext\" xmlns:y=\"urn:other\"")
                               .replace("<gpx ", "<GPX ")
                               .replace("</gpx>", "</GPX>");
    // The replacements above change both the opening and the closing root tag, so the XML stays
    // well-formed and only the case of the name is put to the test.
    const auto doc = ReadText(xml);
    const auto& m = doc->Metadata;
    EXPECT_EQ(m.Name, "Lijst");
    EXPECT_EQ(m.Author, "Piet");
    EXPECT_EQ(m.Copyright, "Piet, 2021, CC0");
    EXPECT_EQ(m.MenuName, "Elders");
    EXPECT_FALSE(m.CanDelete);
    EXPECT_FALSE(m.CanShare);    // an unrecognised text gives false
    EXPECT_TRUE(m.CanEditItems); // a missing element keeps true
    // The text "abc" is not a number and leaves the minimum zoom at 6, while the valid 15 beside
    // it is read.
    EXPECT_EQ(m.MinZoom, 6);
    EXPECT_EQ(m.MaxZoom, 15);
    ASSERT_EQ(m.FieldDefinitions.size(), 2u);
    // A definition with an unreadable ID is kept, with a null ID. It has no type attribute either,
    // which gives the kind gfkNone.
    EXPECT_TRUE(m.FieldDefinitions[0]->ID.isNull());
    EXPECT_EQ(m.FieldDefinitions[0]->Kind, TGPXNoteFieldKind::gfkNone);
    // The type word is matched without regard to case.
    EXPECT_EQ(m.FieldDefinitions[1]->Kind, TGPXNoteFieldKind::gfkYesNo);
    // The presence of the clusterSettings element sets the flag, even though it holds only two
    // settings here and one of them is unreadable.
    EXPECT_TRUE(m.ClusterSettings.HasSettings);
    EXPECT_EQ(m.ClusterSettings.FontSize, 9);
    EXPECT_EQ(m.ClusterSettings.TextColor, 0u);

    ASSERT_EQ(doc->Waypoints.size(), 2u); // the decimal comma and the NaN are dropped
    EXPECT_EQ(doc->Waypoints[0]->Name, "zonder lat");
    // A missing latitude counts as 0 and the waypoint stays, unlike a latitude that is present but
    // cannot be read.
    EXPECT_EQ(doc->Waypoints[0]->Latitude, 0);
    EXPECT_EQ(doc->Waypoints[0]->Longitude, 4.2);
    // Index 1 is the fourth waypoint of the file, as the first and the third are gone. The route
    // point adds nothing to the list either.
    const auto& w = *doc->Waypoints[1];
    EXPECT_EQ(w.Latitude, 51.25);
    EXPECT_EQ(w.ItemType, "haven");
    // The zone offset is applied: 12:30:45 at +02:00 is 10:30:45 UTC, kept as UTC.
    EXPECT_EQ(DateTimeToQt(w.TimeUTC, Qt::UTC),
              QDateTime(QDate(2024, 6, 1), QTime(10, 30, 45), QTimeZone::utc()));
    // All three values are kept by the reader, the blank one and the one without a field ID
    // included. Matching them to fields is left to the mapper.
    ASSERT_EQ(w.FieldValues.size(), 3u);
    // IDs are compared as GUIDs, so the lower-case text in the value matches the upper-case text
    // in the definition.
    EXPECT_EQ(w.FieldValues[0]->FieldID, m.FieldDefinitions[1]->ID);
    // A value of spaces only becomes empty, but the spaces around "ja" on the next line are kept.
    EXPECT_EQ(w.FieldValues[0]->Value, "");
    EXPECT_EQ(w.FieldValues[1]->Value, "  ja  ");
    EXPECT_TRUE(w.FieldValues[2]->FieldID.isNull());
}

TEST(TGPXReaderWriter, CopyrightParts) {
    struct TCase {
        const char* Metadata;
        const char* Expected;
    } cases[] = {
        {"<copyright author=\"(c) Havenbedrijf, alle rechten\"/>", "(c) Havenbedrijf, alle rechten"},
        {"<author><name>Piet</name></author><copyright/>", "Piet"},
        {"<copyright author=\"A\"><year>2020</year></copyright>", "A, 2020"},
        {"<copyright><license>MIT</license></copyright>", "MIT"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Metadata);
        const auto doc = ReadText(Wrap(QByteArray("<metadata>") + c.Metadata + "</metadata>"));
        EXPECT_EQ(doc->Metadata.Copyright, QString::fromUtf8(c.Expected));
    }
}

// Input that must raise EGPXError and give no document. A DOCTYPE is refused as such, so entities
// declared in it are neither expanded nor fetched.
TEST(TGPXReaderWriter, RefusedInput) {
    struct TCase {
        const char* Why;
        QByteArray XML;
        const char* Message;
    } cases[] = {
        {"other root", "<?xml version=\"1.0\"?><kml><wpt lat=\"1\" lon=\"2\"/></kml>",
         "Root element is not gpx"},
        {"malformed", "<gpx><metadata></gpx>", "Invalid XML"},
        {"not XML", "\x01\x02garbage", "Invalid XML"},
        {"empty", "", "Invalid XML"},
        {"internal entities",
         "<?xml version=\"1.0\"?>\n<!DOCTYPE gpx [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;\">]>\n"
         "<gpx><metadata><name>&b;</name></metadata></gpx>",
         "DOCTYPE"},
        {"external entity",
         "<?xml version=\"1.0\"?>\n<!DOCTYPE gpx [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>\n"
         "<gpx><metadata><name>&x;</name></metadata></gpx>",
         "DOCTYPE"},
        {"undeclared entity", "<gpx><metadata><name>&x;</name></metadata></gpx>", "Invalid XML"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Why);
        // A try block instead of EXPECT_THROW, because the message has to be checked too. The
        // failure after the call catches a read that raises nothing.
        try {
            ReadText(c.XML);
            ADD_FAILURE() << "no error";
        } catch (const EGPXError& e) {
            // Only part of the message is compared, which leaves room for details around it.
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.Message))) << e.Message().toStdString();
        }
    }
    EXPECT_THROW(TGPXReader::FromXMLDocument(nullptr), EGPXError);
    // An XML document without a root element is a different case from a null pointer and has a
    // message of its own.
    TGPXXMLDocument empty;
    try {
        TGPXReader::FromXMLDocument(&empty);
        ADD_FAILURE();
    } catch (const EGPXError& e) {
        EXPECT_EQ(e.Message(), "XML document has no document element");
    }
    TTempDir dir;
    // A file that cannot be opened raises the same exception type as bad content, so callers need
    // only one handler.
    EXPECT_THROW(TGPXReader::LoadFromFile(dir.File("missing.gpx")), EGPXError);
}

TEST(TGPXReaderWriter, SavingReplacesTheFileWhole) {
    TTempDir dir;
    // The old content is not XML, so if any of it were left in front of the new text, the reading
    // below would raise.
    const QString file = dir.Write("a.gpx", "old content");
    TGPXWriter::SaveToFile(SampleDocument(false).get(), file);
    EXPECT_EQ(TGPXReader::LoadFromFile(file)->Waypoints.size(), 3u);
    // A folder that does not exist raises and leaves nothing behind.
    EXPECT_THROW(TGPXWriter::SaveToFile(SampleDocument(false).get(), dir.File("no/such/dir/b.gpx")),
                 EGPXError);
}

TEST(TGPXReaderWriter, GpsbabelReadsWhatWeWrite) {
    // The search goes through the PATH and gives an empty string if the program is not found. The
    // test is then skipped, not failed.
    const QString gpsbabel = QStandardPaths::findExecutable("gpsbabel");
    if (gpsbabel.isEmpty())
        GTEST_SKIP() << "gpsbabel is not installed";
    TTempDir dir;
    TGPXWriter::SaveToFile(SampleDocument(true).get(), dir.File("in.gpx"));
    QProcess p;
    // Converts our GPX to a CSV file, so that the checks see what another program made of it.
    p.start(gpsbabel, {"-i", "gpx", "-f", dir.File("in.gpx"), "-o", "unicsv", "-F", dir.File("out.csv")});
    // This is false as well when the program could not start, and the exit code below would mean
    // nothing then.
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    const QString csv = QString::fromUtf8(ReadFile(dir.File("out.csv")));
    // "Punt 2" is the last waypoint and the latitude below belongs to the first, so the list was
    // read from end to end.
    EXPECT_TRUE(csv.contains("Punt 2")) << csv.toStdString();
    EXPECT_TRUE(csv.contains("52.123456")) << csv.toStdString();
}

// Times go from file to document to file as UTC instants: the two times of the autumn
// night that share the local time 02:30 in Amsterdam come back as they were, and a time
// with a zone offset is the instant it names.
TEST(TGPXReaderWriter, TimesStayUTCInstantsFromReadingToWriting) {
    // A variable that is not set gives a null array, which differs from an empty one. The restore
    // further down needs that difference to choose between removing TZ and setting it back.
    const QByteArray oldZone = qgetenv("TZ");
    qputenv("TZ", "Europe/Amsterdam");
    // Makes the C library take up the new TZ. The zone holds for the whole process, so it has to
    // be put back for the tests that run after this one.
    tzset();
    const QByteArray xml = Wrap(R"(
  <wpt lat="52" lon="5"><time>2024-10-27T00:30:00Z</time><name>zomertijd</name></wpt>
  <wpt lat="52" lon="5"><time>2024-10-27T01:30:00Z</time><name>wintertijd</name></wpt>
  <wpt lat="52" lon="5"><time>2024-10-27T02:30:00+01:00</time><name>met zone</name></wpt>
)");
    const auto doc = ReadText(xml);
    ASSERT_EQ(doc->Waypoints.size(), 3u);
    // Reading and writing both take place in the Amsterdam zone, where a detour through local time
    // would make the first two waypoints equal.
    const QString written = QString::fromUtf8(TGPXWriter::ToXMLDocument(doc.get()));
    if (oldZone.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", oldZone);
    tzset();
    EXPECT_TRUE(written.contains("<time>2024-10-27T00:30:00Z</time>")) << written.toStdString();
    // Two matches: the second waypoint, and the third, whose 02:30 at +01:00 is the same instant,
    // 01:30 UTC.
    EXPECT_EQ(written.count("<time>2024-10-27T01:30:00Z</time>"), 2) << written.toStdString();
}

// Every GPX of notes we write is valid GPX 1.1 (libxml2 against the schema), a longitude of
// 180 included: it is written as -180.
TEST(TGPXReaderWriter, WrittenGPXValidatesAgainstTheGPX11Schema) {
    if (!HaveGPX11Schema())
        GTEST_SKIP() << "the GPX 1.1 schema is not at " << GPX11SchemaPath().toStdString()
                     << " (scripts/install-deps.sh puts it there)";
    for (bool full : {true, false}) {
        SCOPED_TRACE(full ? "full fidelity" : "interoperable");
        auto doc = SampleDocument(full);
        // The schema allows longitudes from -180 up to but not including 180, so 180 has to be
        // written as the same meridian from the other side.
        doc->Waypoints[0]->Longitude = 180;
        const QByteArray text = TGPXWriter::ToXMLDocument(doc.get());
        // The validator gives its complaints as text, so an empty string means that the document
        // is valid.
        EXPECT_EQ(ValidateGPX11(text), QString());
        EXPECT_TRUE(text.contains("lon=\"-180\"")) << text.toStdString();
    }
    // A document with nothing filled in must give valid GPX as well.
    TGPXDocument empty;
    EXPECT_EQ(ValidateGPX11(TGPXWriter::ToXMLDocument(&empty)), QString());
}
