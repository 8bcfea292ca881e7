/*
 * Exercises the exchange of routes as GPX, KML and KMZ: the text and archives the writers produce,
 * what the readers take from them, and which error kind and point index they report for input they
 * refuse. SampleRoute is the common input for writing; WrittenCases adds routes on the edges of
 * number and text formatting, whose output is compared byte for byte with fixtures. Reading is
 * tested with tables of small documents run through one loop, with the error set to rieUnknown or
 * left at its default before the call. CheckGPX11Structure judges GPX without outside help, while
 * the schema, xmllint and gpsbabel checks run only where those are installed. The tests share
 * helpers but no state, so their order does not matter.
 */
#include "uRouteExchange.h"

#include "GPXSchemaSupport.h"
#include "SettingsTestSupport.h"
#include "TestSupport.h"
#include "uObject.h"
#include "uRoute.h"

#include <QDateTime>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTimeZone>
#include <QXmlStreamReader>

#include <gtest/gtest.h>
#include <zip.h>

#include <cmath>
#include <limits>
#include <map>
#include <vector>

namespace {

// Puts one placemark in a minimal KML document. aPlacemarkTag replaces only the opening tag, for a
// placemark with attributes; the closing tag is fixed, so the argument must still open a
// Placemark. The body goes in unescaped, which lets a case carry markup, entities or broken XML.
QString Kml(const QString& aPlacemarkBody, const QString& aPlacemarkTag = QStringLiteral("<Placemark>")) {
    return QStringLiteral("<kml xmlns=\"http://www.opengis.net/kml/2.2\"><Document>") + aPlacemarkTag +
           aPlacemarkBody + QStringLiteral("</Placemark></Document></kml>");
}

// The coordinates are inserted as they stand, line breaks and entity references included, so a
// case decides exactly which separators the reader meets.
QString KmlLine(const QString& aCoordinates) {
    return Kml(QStringLiteral("<LineString><coordinates>") + aCoordinates +
               QStringLiteral("</coordinates></LineString>"));
}

// Five points, three named and two not, with a title that needs every kind of XML escape for text
// and quotes. Tests count on these details: the number of points, which indexes lack a name, and
// names longer and shorter than the 15 characters GPX output allows. Changing a value here means
// changing the expected texts below.
TRouteExchangeOutput SampleRoute() {
    TRouteExchangeOutput r;
    r.Title = QStringLiteral("Vecht & Amstel <Loenen> \"tocht\"");
    r.Description = QStringLiteral("Over de Vecht");
    // The first two groups reappear in the KML: 0x0A1B2C3D is 169552957 and 0x0005 is 5 in
    // decimal, together the digits of the uniqueId TR1695529575 that the KML layout test expects.
    r.GUID = QUuid::fromString(QStringLiteral("{0A1B2C3D-0005-6071-8293-A4B5C6D7E8F9}"));
    // The same instant as TimeUTC below, in whole seconds: 2024-05-01 12:00:30 UTC. The KML
    // carries this number, the GPX the text with its milliseconds.
    r.CreatedUnixSeconds = 1714564830;
    r.TimeUTC = QStringLiteral("2024-05-01T12:00:30.123Z");
    // Latitude comes first here, while KML text has longitude first. The fourth point has a
    // latitude that common number formatting would print as 1e-06, so it shows whether plain
    // decimals are written.
    r.Points = {{52.1, 5.1, QStringLiteral("Start")},
                {52.15, 5.125, QString()},
                {52.2, 5.15, QStringLiteral("A very long point name")},
                {0.000001, -0.5, QString()},
                {52.3, 5.2, QStringLiteral("End")}};
    return r;
}

// Runs an outside program and reports whether it ended normally with exit code 0. Standard error
// is merged into the output, so a failed expectation can print what the tool complained about.
// When the program does not start or takes longer than a minute the result is false and aOutput is
// left untouched.
bool RunTool(const QString& aTool, const QStringList& aArgs, QString* aOutput = nullptr) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(aTool, aArgs);
    if (!p.waitForFinished(60000))
        return false;
    const QString out = QString::fromUtf8(p.readAll());
    if (aOutput)
        *aOutput = out;
    // The exit code means something only after a normal exit, so a crash has to be ruled out
    // separately.
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// The structure rules of the GPX 1.1 schema that our writer can break: namespace, version,
// the order of child elements, coordinates as bounded decimals, times as xsd:dateTime and
// extension content from other namespaces only.
QString CheckGPX11Structure(const QString& aText) {
    // The checker returns the first fault as a text and an empty string for a document that
    // passes, so a failed comparison prints the reason.
    const QString ns = QStringLiteral("http://www.topografix.com/GPX/1/1");
    const QStringList wptOrder = {"ele",  "time", "magvar",        "geoidheight", "name",      "cmt", "desc",
                                  "src",  "link", "sym",           "type",        "fix",       "sat", "hdop",
                                  "vdop", "pdop", "ageofdgpsdata", "dgpsid",      "extensions"};
    // Each list names the children an element may have, in the order they must appear; the
    // position in the list is what gets compared. An element without an entry counts as simple,
    // and a child found in it is a fault. The entry for extensions is absent on purpose of the
    // flow below: its content never reaches this lookup.
    const std::map<QString, QStringList> order = {
        {"gpx", {"metadata", "wpt", "rte", "trk", "extensions"}},
        {"metadata",
         {"name", "desc", "author", "copyright", "link", "time", "keywords", "bounds", "extensions"}},
        {"rte", {"name", "cmt", "desc", "src", "link", "number", "type", "extensions", "rtept"}},
        {"trk", {"name", "cmt", "desc", "src", "link", "number", "type", "extensions", "trkseg"}},
        {"trkseg", {"trkpt", "extensions"}},
        {"rtept", wptOrder},
        {"trkpt", wptOrder},
        {"wpt", wptOrder}};
    // Takes forms such as 5, -0.5, 5. and .5. An exponent, nan, inf or a decimal comma does not
    // match, which is how a coordinate printed as 1e-06 would be caught.
    const QRegularExpression decimal(QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)$"));
    // Tests the shape of the time only: the fraction and the zone may be left out, and the digits
    // are not checked against a calendar.
    const QRegularExpression dateTime(
        QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d(\\.\\d+)?(Z|[+-]\\d\\d:\\d\\d)?$"));
    // One open element. Last is the position, in the parent's list of allowed children, of the
    // child seen most recently; -1 means none yet, so any allowed child may come first.
    struct TLevel {
        QString Name;
        int Last = -1;
    };
    // Holds the chain of open elements, the innermost at the back. Every start element that passes
    // the checks is pushed, and it must be popped once, at its end element or right after its text
    // was read whole.
    std::vector<TLevel> stack;
    QXmlStreamReader xml(aText);
    bool inExtensions = false;
    // The stack size with the extensions element itself counted. A size equal to it means the
    // reader is directly inside that element; a larger one means deeper.
    int extensionsDepth = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const QString name = xml.name().toString();
            if (inExtensions) {
                // Only direct children of extensions are held to a foreign namespace; what lies
                // below them is not examined.
                if (static_cast<int>(stack.size()) == extensionsDepth && xml.namespaceUri() == ns)
                    return "extension element in the GPX namespace: " + name;
                // Pushed although nothing more is checked, because the matching end element pops a
                // level and the depth comparison would go wrong without it.
                stack.push_back({name});
                continue;
            }
            if (xml.namespaceUri() != ns)
                return "element outside the GPX namespace: " + name;
            if (stack.empty()) {
                if (name != "gpx")
                    return "root is " + name;
                if (xml.attributes().value("version") != u"1.1")
                    return "version is not 1.1";
                if (xml.attributes().value("creator").isEmpty())
                    return "no creator";
            } else {
                // The reference points into the vector and is used only before the push further
                // down, which may move the elements.
                TLevel& parent = stack.back();
                const auto it = order.find(parent.Name);
                if (it == order.end())
                    return "element " + name + " inside simple element " + parent.Name;
                const int index = static_cast<int>(it->second.indexOf(name));
                if (index < 0)
                    return name + " is not allowed in " + parent.Name;
                // An equal position is allowed, so repeated elements such as rtept pass. Going
                // back is not: in gpx, a wpt (position 1) after an rte (position 2) gives 1 < 2
                // and is reported.
                if (index < parent.Last)
                    return name + " out of order in " + parent.Name;
                parent.Last = index;
            }
            if (name == "rtept" || name == "trkpt" || name == "wpt") {
                const QString lat = xml.attributes().value("lat").toString();
                const QString lon = xml.attributes().value("lon").toString();
                if (!decimal.match(lat).hasMatch() || !decimal.match(lon).hasMatch())
                    return "coordinates are not decimals: " + lat + "," + lon;
                // Both poles are within range, but longitude is half open: -180 passes and 180
                // does not. The patterns matched above, so the conversions cannot fail here.
                if (lat.toDouble() < -90 || lat.toDouble() > 90 || lon.toDouble() < -180 ||
                    lon.toDouble() >= 180)
                    return "coordinates out of range: " + lat + "," + lon;
            }
            // The level goes on the stack before the name is looked at, so that extensionsDepth
            // includes the extensions element and the branches reading text have a level to pop.
            stack.push_back({name});
            if (name == "extensions") {
                inExtensions = true;
                extensionsDepth = static_cast<int>(stack.size());
            } else if (name == "time") {
                // readElementText reads past the end tag, so the loop never sees an end element
                // for time. The level is therefore popped here by hand; number below works the
                // same way.
                if (!dateTime.match(xml.readElementText()).hasMatch())
                    return "time is not an xsd:dateTime";
                stack.pop_back();
            } else if (name == "number") {
                bool ok = false;
                // The comma operator converts first and then tests ok; the number itself is not
                // needed. A negative or fractional text fails the unsigned conversion.
                if (xml.readElementText().toUInt(&ok), !ok)
                    return "number is not a non-negative integer";
                stack.pop_back();
            }
        } else if (xml.isEndElement()) {
            // At the end tag of extensions its level is still on the stack, so the sizes are equal
            // exactly then and not for elements inside it. Testing after the pop would switch the
            // normal checks back on too early.
            if (inExtensions && static_cast<int>(stack.size()) == extensionsDepth)
                inExtensions = false;
            stack.pop_back();
        }
    }
    // atEnd is also true after a parse error, so the loop simply stops there. Without this test a
    // truncated document would pass with the part read so far.
    if (xml.hasError())
        return "not well-formed: " + xml.errorString();
    return {};
}

// Builds an archive with the entry names exactly as given, so tests can make names and orders that
// the program's own writer is not asked for. A name ending in a slash with no data makes a folder
// entry. A failed assertion leaves only this helper, not the test that called it.
void WriteZip(const QString& aPath, const std::vector<std::pair<QString, QByteArray>>& aEntries) {
    int error = 0;
    // ZIP_TRUNCATE drops the content of a file already there, so the archive holds the given
    // entries and nothing else.
    zip_t* z = zip_open(QFile::encodeName(aPath).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(z, nullptr);
    for (const auto& [name, data] : aEntries) {
        // The source refers to the caller's bytes and does not own them (last argument 0). libzip
        // reads them only in zip_close, so aEntries must stay alive until then.
        zip_source_t* s = zip_source_buffer(z, data.constData(), static_cast<zip_uint64_t>(data.size()), 0);
        ASSERT_GE(zip_file_add(z, name.toUtf8().constData(), s, ZIP_FL_ENC_UTF_8), 0);
    }
    // Compression and writing happen here, not in zip_file_add, so errors with the file itself can
    // surface as late as this call.
    ASSERT_EQ(zip_close(z), 0);
}

} // namespace

TEST(RouteExchange, NumbersUseThePointAndNoExponent) {
    // Expected texts have at most 15 significant digits: -4.123456789012345 has 16 and ends as
    // -4.12345678901235. Small values are spelled out with zeros instead of an exponent, as XML
    // decimals demand.
    const std::pair<double, const char*> cases[] = {{52.5, "52.5"},
                                                    {5, "5"},
                                                    {-4.123456789012345, "-4.12345678901235"},
                                                    {0, "0"},
                                                    {0.000001, "0.000001"},
                                                    {-1.5e-7, "-0.00000015"},
                                                    {179.999999, "179.999999"},
                                                    {1e-5, "0.00001"}};
    for (const auto& [value, text] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(FormatExchangeNumber(value), QString::fromLatin1(text));
        double back = 0;
        ASSERT_TRUE(TryParseExchangeNumber(FormatExchangeNumber(value), back));
        // Rounding to 15 digits moves the longest value by about 5e-15, so the comparison leaves
        // room for 1e-14 rather than asking for equality.
        EXPECT_NEAR(back, value, 1e-14);
    }
    // Each text must be refused as a whole. QString's own conversion accepts nan and inf, and
    // 1.5abc starts with a valid number, so accepting whatever parses would let these through.
    for (const char* bad : {"52,5", "nan", "inf", "", "0x10", "1.5abc"}) {
        double v = 0;
        EXPECT_FALSE(TryParseExchangeNumber(QString::fromLatin1(bad), v)) << bad;
    }
}

TEST(RouteExchange, ReadsKML) {
    using K = TRouteImportErrorKind;
    // An Error written as {} is the default one, which stands for success. Points and Title are
    // compared only for cases that read; elsewhere they are placeholders.
    struct TCase {
        const char* Name;
        QString Text;
        TRouteImportError Error;
        int Points;
        QString Title;
    };
    // The documents made by Kml do not declare the orvendqm prefix, yet the cases below expect the
    // title from it, so the reader must cope with an undeclared prefix.
    const QString ext =
        QStringLiteral("<ExtendedData><orvendqm:name>Vecht &amp; Amstel</orvendqm:name></ExtendedData>");
    // The point index counts from 1, and 0 means no point is concerned. A tuple ends at white
    // space or a semicolon: "5.1, 52.3 5.2,52.4" is three tuples and fails at the first. "5.1,52.3
    // 5.15,52.35 5.2;52.4" is four, and although the third has no latitude either, the expected
    // index is 4, that of the end point. Empty text is a missing route, not malformed XML.
    const TCase cases[] = {
        {"two tuples separated by a space", KmlLine("5.1,52.3,0 5.2,52.4,0"), {}, 2, ""},
        {"line breaks, semicolons and tabs separate tuples",
         KmlLine("\r\n5.1,52.3\n5.15,52.35;5.2,52.4\t5.3,52.5\r\n"),
         {},
         4,
         ""},
        {"title from the extended data",
         Kml(ext + "<LineString><coordinates>5.1,52.3 5.2,52.4</coordinates></LineString>"),
         {},
         2,
         "Vecht & Amstel"},
        {"the standard name is the title where our own is absent",
         Kml("<name> Plain </name><LineString><coordinates>5.1,52.3 5.2,52.4</coordinates></LineString>"),
         {},
         2,
         "Plain"},
        {"our own name wins over the standard one",
         Kml("<name>Plain</name>" + ext +
             "<LineString><coordinates>5.1,52.3 5.2,52.4</coordinates></LineString>"),
         {},
         2,
         "Vecht & Amstel"},
        {"point placemarks before the line are passed over",
         "<kml><Document><Placemark><Point><coordinates>1,2</coordinates></Point></Placemark><Placemark>" +
             ext +
             "<LineString><coordinates>5.1,52.3 "
             "5.2,52.4</coordinates></LineString></Placemark></Document></kml>",
         {},
         2,
         "Vecht & Amstel"},
        {"elements with attributes are recognised like those without",
         Kml("<name xml:lang=\"nl\">Met</name><LineString id=\"l\"><coordinates id=\"c\">5.1,52.3 "
             "5.2,52.4</coordinates></LineString>",
             "<Placemark id=\"p1\">"),
         {},
         2,
         "Met"},
        {"empty text", "", {K::rieNoRoute, 0}, 0, ""},
        {"placemark without a line",
         Kml("<Point><coordinates>5.1,52.3</coordinates></Point>"),
         {K::rieNoRoute, 0},
         0,
         ""},
        {"no coordinates", KmlLine("  \r\n "), {K::rieNoPoints, 0}, 0, ""},
        {"one coordinate", KmlLine("5.1,52.3"), {K::rieTooFewPoints, 0}, 0, ""},
        {"a space after the comma splits the tuple",
         KmlLine("5.1, 52.3 5.2,52.4"),
         {K::rieInvalidPoint, 1},
         0,
         ""},
        {"bad end point", KmlLine("5.1,52.3 5.15,52.35 5.2;52.4"), {K::rieInvalidPoint, 4}, 0, ""},
        {"bad middle point", KmlLine("5.1,52.3 x,52.35 5.2,52.4"), {K::rieInvalidPoint, 2}, 0, ""},
        {"latitude 90 is accepted", KmlLine("5.1,90 5.2,52.4"), {}, 2, ""},
        {"latitude beyond 90 fails", KmlLine("5.1,90.000001 5.2,52.4"), {K::rieInvalidPoint, 1}, 0, ""},
        {"longitude beyond 180 fails", KmlLine("5.1,52 180.5,52.4"), {K::rieInvalidPoint, 2}, 0, ""},
        {"malformed XML",
         "<kml><Document><Placemark><LineString><coordinates>5.1,52.3 5.2,52.4</coordinates>"
         "</LineString></Placemark></kml>",
         {K::rieInvalidXML, 0},
         0,
         ""},
        {"entity declarations are refused",
         "<?xml version=\"1.0\"?><!DOCTYPE kml [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b "
         "\"&a;&a;&a;&a;&a;&a;\">]>" +
             Kml("<ExtendedData><orvendqm:name>&b;</orvendqm:name></ExtendedData><LineString><coordinates>"
                 "5.1,52.3 5.2,52.4</coordinates></LineString>"),
         {K::rieInvalidXML, 0},
         0,
         ""},
        {"undeclared entity", KmlLine("5.1,52.3 &x; 5.2,52.4"), {K::rieInvalidXML, 0}, 0, ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TRouteExchangeData data;
        // Starting from rieUnknown makes a reader that succeeds without setting the error fail the
        // test, since the kind must come out as rieNone.
        TRouteImportError error{TRouteImportErrorKind::rieUnknown, 0};
        const bool ok = ReadKMLDocument(c.Text, data, error);
        EXPECT_EQ(ok, c.Error.Kind == K::rieNone);
        EXPECT_EQ(error.Kind, c.Error.Kind);
        EXPECT_EQ(error.PointIndex, c.Error.PointIndex);
        if (ok) {
            EXPECT_EQ(static_cast<int>(data.Points.size()), c.Points);
            EXPECT_EQ(data.Title, c.Title);
        }
    }

    // Latitude and longitude are compared separately because KML has them the other way round from
    // TRouteExchangePoint; swapped values would still be in range here and pass the counts above.
    // The altitude after the second comma plays no part.
    TRouteExchangeData data;
    TRouteImportError error;
    ASSERT_TRUE(ReadKMLDocument(KmlLine("5.1,52.3,0 5.2,52.4,0"), data, error));
    EXPECT_EQ(data.Points[0].Lat, 52.3);
    EXPECT_EQ(data.Points[0].Lng, 5.1);
    EXPECT_EQ(data.Points[1].Lat, 52.4);
    EXPECT_EQ(data.Points[1].Lng, 5.2);
}

TEST(RouteExchange, ReadsGPX) {
    using K = TRouteImportErrorKind;
    // The root has neither version nor creator, which the schema asks for; the reader has to
    // accept it all the same.
    const QString head =
        QStringLiteral("<?xml version=\"1.0\"?><gpx xmlns=\"http://www.topografix.com/GPX/1/1\">");
    const QString tail = QStringLiteral("</gpx>");
    struct TCase {
        const char* Name;
        QString Body;
        TRouteImportError Error;
        // Comparing the whole list also checks the number of points, since a point without a name
        // contributes an empty string.
        QStringList Names; // of the points read
        QString Title;
    };
    // The first point has both a name and a symbol, the second only a symbol. Read as a track, the
    // points are called S1 and S2, and since the track has no name of its own the expected title
    // is n1, the name found inside its first point.
    const QString trk =
        QStringLiteral("<trk><trkseg><trkpt lat=\"52.1\" lon=\"5.1\"><name>n1</name><sym>S1</sym></trkpt>"
                       "<trkpt lat=\"52.2\" lon=\"5.2\"><sym>S2</sym></trkpt></trkseg></trk>");
    // A route is preferred even when a track stands before it, and an empty rte does not count as
    // the route found. The kinds differ by how far the reader gets: no usable rte or trk is
    // rieNoRoute, a route without points rieNoPoints, one point rieTooFewPoints. Point indexes
    // count from 1, so 52,5 in the second point gives 2. A point left unclosed makes the document
    // malformed, whatever its coordinates.
    const TCase cases[] = {
        {"route wins over track",
         trk + "<rte><name>Vecht &amp; co</name><rtept lat=\"52.1\" lon=\"5.1\"><name>A</name></rtept>"
               "<rtept lat=\"52.2\" lon=\"5.2\"><name>B &lt;2&gt;</name></rtept></rte>",
         {},
         {"A", "B <2>"},
         "Vecht & co"},
        {"track points take their names from the symbols", trk, {}, {"S1", "S2"}, "n1"},
        {"empty elements with single quotes, lon before lat",
         "<rte><rtept lon='5.1' lat='52.1'/><rtept lon='5.2' lat='52.2'/></rte>",
         {},
         {"", ""},
         ""},
        {"empty route element is passed over",
         "<rte/><rte><name>R</name><rtept lat=\"1\" lon=\"2\"/><rtept lat=\"3\" lon=\"4\"/></rte>",
         {},
         {"", ""},
         "R"},
        {"name in CDATA",
         "<rte><name><![CDATA[Cd <x>]]></name><rtept lat=\"1\" lon=\"2\"/><rtept lat=\"3\" lon=\"4\"/></rte>",
         {},
         {"", ""},
         "Cd <x>"},
        {"a point name in other letter case",
         "<rte><rtept lat=\"1\" lon=\"2\"><NAME>up</NAME></rtept><rtept lat=\"3\" lon=\"4\"/></rte>",
         {},
         {"up", ""},
         ""},
        {"track without segment", "<trk><name>T</name></trk>", {K::rieNoRoute, 0}, {}, ""},
        {"waypoints only", "<wpt lat=\"1\" lon=\"2\"/>", {K::rieNoRoute, 0}, {}, ""},
        {"route without points", "<rte><name>R</name></rte>", {K::rieNoPoints, 0}, {}, ""},
        {"route of one point", "<rte><rtept lat=\"1\" lon=\"2\"/></rte>", {K::rieTooFewPoints, 0}, {}, ""},
        {"decimal comma",
         "<rte><rtept lat=\"1\" lon=\"2\"/><rtept lat=\"52,5\" lon=\"4\"/></rte>",
         {K::rieInvalidPoint, 2},
         {},
         ""},
        {"missing longitude",
         "<rte><rtept lat=\"1\"/><rtept lat=\"3\" lon=\"4\"/></rte>",
         {K::rieInvalidPoint, 1},
         {},
         ""},
        {"latitude 90 accepted, 90.000001 not",
         "<rte><rtept lat=\"90\" lon=\"2\"/><rtept lat=\"90.000001\" lon=\"4\"/></rte>",
         {K::rieInvalidPoint, 2},
         {},
         ""},
        {"infinite coordinate",
         "<rte><rtept lat=\"inf\" lon=\"2\"/><rtept lat=\"3\" lon=\"4\"/></rte>",
         {K::rieInvalidPoint, 1},
         {},
         ""},
        {"unclosed point",
         "<rte><rtept lat=\"1\" lon=\"2\"><rtept lat=\"3\" lon=\"4\"/></rte>",
         {K::rieInvalidXML, 0},
         {},
         ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TRouteExchangeData data;
        TRouteImportError error{TRouteImportErrorKind::rieUnknown, 0};
        // Each body is placed between the shared root tags, so a case consists only of what
        // differs.
        const bool ok = ReadGPXDocument(head + c.Body + tail, data, error);
        EXPECT_EQ(ok, c.Error.Kind == K::rieNone);
        EXPECT_EQ(error.Kind, c.Error.Kind);
        EXPECT_EQ(error.PointIndex, c.Error.PointIndex);
        if (ok) {
            QStringList names;
            for (const auto& p : data.Points)
                names.append(p.Name);
            EXPECT_EQ(names, c.Names);
            EXPECT_EQ(data.Title, c.Title);
        }
    }
    TRouteExchangeData data;
    TRouteImportError error;
    // An empty document has no root element at all; it is reported as having no route rather than
    // as invalid XML.
    EXPECT_FALSE(ReadGPXDocument(QString(), data, error));
    EXPECT_EQ(error.Kind, K::rieNoRoute);
}

TEST(RouteExchange, RefusesDocumentsWithMorePointsThanARouteCanHave) {
    QString coordinates;
    coordinates.reserve((cMaxRouteDocumentPoints + 1) * 8);
    // Runs one past the limit: the loop includes cMaxRouteDocumentPoints itself. Every tuple is
    // valid, so the count is the only reason left to refuse the document.
    for (int i = 0; i <= cMaxRouteDocumentPoints; ++i)
        coordinates += QStringLiteral("1,2 ");
    TRouteExchangeData data;
    TRouteImportError error;
    EXPECT_FALSE(ReadKMLDocument(KmlLine(coordinates), data, error));
    EXPECT_EQ(error.Kind, TRouteImportErrorKind::rieTooLarge);
    // The points read before the limit was reached must not be left behind for a caller that
    // overlooks the result.
    EXPECT_TRUE(data.Points.empty());
}

namespace {

// Routes with what a writer can get wrong: numbers on the edges of their text form, texts
// that need escapes or hold characters XML cannot carry, names cut inside a surrogate pair,
// no points at all. Their GPX and KML documents as the program has always written them are
// kept in fixtures/exchange/written (see the README there).
struct TWrittenCase {
    // Also the base name of the fixtures: the case "numbers" is compared with numbers.gpx and
    // numbers.kml.
    const char* Name;
    TRouteExchangeOutput Route;
};

// Builds the routes in code, while the expected bytes lie in the fixtures. A changed value, name
// or order of points here therefore no longer matches the kept documents.
std::vector<TWrittenCase> WrittenCases() {
    auto base = [](const QString& aTitle) {
        TRouteExchangeOutput r;
        r.Title = aTitle;
        // The first two groups have all bits set: 4294967295 and 65535 as unsigned numbers, but -1
        // if either is taken as signed.
        r.GUID = QUuid::fromString(QStringLiteral("{FFFFFFFF-FFFF-0000-8293-A4B5C6D7E8F9}"));
        r.CreatedUnixSeconds = 1714564830;
        r.TimeUTC = QStringLiteral("2024-05-01T12:00:30.123Z");
        return r;
    };
    std::vector<TWrittenCase> cases;
    cases.push_back({"sample", SampleRoute()});

    TRouteExchangeOutput numbers = base(QStringLiteral("Getallen"));
    numbers.Description = QStringLiteral("Randen van de getallen");
    // Pairs of latitude and longitude, chosen for their text form and often no place on Earth. The
    // halves are real ties: 52.00006103515625 is 52 + 1/16384, which a double holds exactly, and
    // its 16 digits end in 5, so cutting to 15 digits shows which way a tie is rounded.
    const double edges[][2] = {
        {-33.918861, -70.6693},                  // negative
        {0.0000001, -0.00000015},                // tiny: exponent form rewritten
        {1e-5, -9.99999999999999e-5},            // the edge of Qt's decimal form
        {0.1 + 0.2, 52.123456789012345},         // more digits than fit
        {52.00006103515625, -5166550485.328125}, // exact halves at the last digit
        {89.99999999999999, 179.99999999999999}, // rounds up to 90 and to 180
        {-90, 180},                              // bounds: 180 is written as -180
        {-0.0, 359.5},                           // negative zero; past the meridian
        {123456789012345.6, 1e15},               // large
        {9.999999999999999e22, -1e20},           // very large: all its digits
        {4.9e-324, 2.2250738585072014e-308},     // the smallest doubles
        {std::nan(""), std::numeric_limits<double>::infinity()},
        {52.0 + 1.0 / 3.0, 5.0 - 2.0 / 3.0},
        {0.000099999999999999995, 99999999999999.95}, // round up to the next power of ten
    };
    for (const auto& e : edges)
        numbers.Points.push_back({e[0], e[1], QString()});
    cases.push_back({"numbers", numbers});

    // The ship takes two UTF-16 units, a surrogate pair, so text handled unit by unit can break it
    // in two.
    TRouteExchangeOutput texts = base(QString::fromUtf8("<Wad> & \"Eilanden\" 'rondje' \xF0\x9F\x9A\xA2 é"));
    // Control characters 1 and 31, U+FFFE and a lone surrogate may not occur in XML 1.0, not even
    // as references. The surrogate is added as a QChar because it has no UTF-8 form. The literal
    // &amp; must have its ampersand escaped again, or it would read back as a bare &.
    texts.Description = QString::fromUtf8("Regel 1\r\nRegel 2\tmet tab\x01\x1F en \xEF\xBF\xBE ") +
                        QChar(0xD800) + QStringLiteral(" eind ]]> &amp;");
    // Shortened GPX names are 12 units followed by three dots. In the third name eleven letters
    // precede the ship, so the cut falls between the halves of its surrogate pair; in the second
    // the cut comes before the ship. The last two names have 15 and 16 characters, on either side
    // of the length a shortened name has.
    texts.Points = {{53.1, 4.8, QStringLiteral("A&B<C>\"D\"")},
                    {53.2, 4.9, QString::fromUtf8("Twaalf tekens\xF0\x9F\x9A\xA2 en meer")},
                    {53.3, 5.0, QString::fromUtf8("abcdefghijk\xF0\x9F\x9A\xA2xyzuvw")},
                    {53.4, 5.1, QString::fromUtf8("Ĳsselmeer\x07")},
                    {53.5, 5.2, QStringLiteral("exactly 15 char")},
                    {53.6, 5.3, QStringLiteral("exactly 16 chars")}};
    cases.push_back({"texts", texts});

    // Everything that can be absent is: no title, no points, a null GUID and no time text. The
    // creation time lies one day before 1970, so it is a negative number.
    TRouteExchangeOutput empty = base(QString());
    empty.GUID = QUuid();
    empty.CreatedUnixSeconds = -86400;
    empty.TimeUTC.clear();
    cases.push_back({"empty", empty});

    // The only point is the first and the last at once, which matters for output that treats the
    // two ends differently.
    TRouteExchangeOutput single = base(QStringLiteral("Eén punt"));
    single.Points = {{52.37, 4.89, QString()}};
    cases.push_back({"single", single});

    // Forty computed coordinates, most with binary rounding noise in their last digits, and no
    // names, so GPX has to number the points and KML has no named points to list.
    TRouteExchangeOutput unnamed = base(QStringLiteral("Zonder namen"));
    for (int i = 0; i < 40; ++i)
        unnamed.Points.push_back({51.9 + i * 0.0137, 4.4 - i * 0.0071, QString()});
    cases.push_back({"unnamed", unnamed});
    return cases;
}

} // namespace

// The documents written now, to a file, as text and into a KMZ archive, are byte for byte those
// kept: the same layout, numbers, escapes and left-out characters.
TEST(RouteExchange, WritesTheDocumentsAsTheyWereAlwaysWritten) {
    TTempDir dir;
    for (const TWrittenCase& c : WrittenCases()) {
        for (const bool kml : {false, true}) {
            const QString name = QString::fromLatin1(c.Name) + (kml ? ".kml" : ".gpx");
            SCOPED_TRACE(name.toStdString());
            const QByteArray kept = ReadFixture(QStringLiteral("exchange/written/") + name);
            // Stops on an empty fixture, so a comparison never runs against nothing.
            ASSERT_FALSE(kept.isEmpty());
            const QString file = dir.File(name);
            if (kml)
                WriteKMLFile(file, c.Route);
            else
                WriteGPXFile(file, c.Route);
            EXPECT_EQ(ReadFile(file), kept);
            const QString text = kml ? WriteKMLDocument(c.Route) : WriteGPXDocument(c.Route);
            // The fixtures begin with a UTF-8 byte order mark. Writing a file adds it, while the
            // functions returning text do not, so it is put in front for the comparison.
            EXPECT_EQ("\xEF\xBB\xBF" + text.toUtf8(), kept);
            // A route hands its points over one at a time instead of as a list: the same bytes.
            TRouteExchangeOutput read = c.Route;
            // Without the list, PointCount and ReadPoint are the only source of points; leaving it
            // filled would hide a writer that still looks there.
            read.Points.clear();
            read.PointCount = c.Route.Points.size();
            // Holds a reference to the current case, which is fine because the copy is used up
            // within the same round of the loop.
            read.ReadPoint = [&c](size_t aIndex, TRouteExchangePoint& aPoint) {
                aPoint = c.Route.Points[aIndex];
            };
            const QString readText = kml ? WriteKMLDocument(read) : WriteGPXDocument(read);
            EXPECT_EQ("\xEF\xBB\xBF" + readText.toUtf8(), kept);
            if (kml) {
                const QString archive = dir.File(QString::fromLatin1(c.Name) + ".kmz");
                // This overload takes the route itself, the one used in KMZArchives takes finished
                // KML text. The entry name has an upper-case extension, so the reader has to
                // recognise it in any letter case.
                WriteKMZArchive(archive, QStringLiteral("route.KML"), c.Route);
                QString entry;
                TRouteImportError error;
                ASSERT_TRUE(ReadKMZArchive(archive, entry, error));
                // ReadKMZArchive hands the text over without a byte order mark, so it is added
                // here as for the other texts.
                EXPECT_EQ("\xEF\xBB\xBF" + entry.toUtf8(), kept);
            }
        }
    }
}

TEST(RouteExchange, WrittenGPXIsValidGPX11AndReadsBack) {
    const TRouteExchangeOutput route = SampleRoute();
    const QString text = WriteGPXDocument(route);
    EXPECT_TRUE(text.startsWith(
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<gpx")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("</trk>\r\n</gpx>\r\n")));
    // Looks for a line feed without a carriage return before it, so every line end must be CRLF.
    EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("[^\\r]\\n"))));
    EXPECT_EQ(CheckGPX11Structure(text), QString());
    // Shortened title and point names, default names for unnamed points, the symbols.
    EXPECT_TRUE(text.contains(QStringLiteral("    <name>Vecht &amp; Amst...</name>\r\n")));
    // Default names use the index from 0: the unnamed second point becomes W1, not W2.
    EXPECT_TRUE(text.contains(QStringLiteral("      <name>W1</name>\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("      <name>A very long ...</name>\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("<rtept lat=\"0.000001\" lon=\"-0.5\">")));
    EXPECT_TRUE(text.contains(QStringLiteral("      <sym>Route Start</sym>\r\n")));
    // The points are written twice, as a route and as a track, so each symbol counts double: one
    // end point gives 2, the three points between the ends give 6.
    EXPECT_EQ(text.count(QStringLiteral("<sym>Route End</sym>")), 2);
    EXPECT_EQ(text.count(QStringLiteral("<sym>Waypoint</sym>")), 6);
    EXPECT_TRUE(text.contains(QStringLiteral("    <time>2024-05-01T12:00:30.123Z</time>\r\n")));

    TRouteExchangeData back;
    TRouteImportError error;
    ASSERT_TRUE(ReadGPXDocument(text, back, error));
    // The title went out shortened to 12 characters and three dots, so the full one cannot come
    // back from GPX.
    EXPECT_EQ(back.Title, QStringLiteral("Vecht & Amst..."));
    ASSERT_EQ(back.Points.size(), route.Points.size());
    for (size_t i = 0; i < back.Points.size(); ++i) {
        // Exact equality holds because the sample coordinates have far fewer than 15 significant
        // digits and so survive the text form unchanged.
        EXPECT_EQ(back.Points[i].Lat, route.Points[i].Lat);
        EXPECT_EQ(back.Points[i].Lng, route.Points[i].Lng);
    }
    EXPECT_EQ(back.Points[1].Name, QStringLiteral("W1"));

    TTempDir dir;
    const QString file = dir.File("route.gpx");
    WriteExchangeFile(file, text);
    const QByteArray bytes = ReadFile(file);
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF<?xml"));
    const QString xmllint = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
    // An extra check by an independent parser, for well-formed XML only since no schema is passed.
    // Where xmllint is not installed it is left out and the test still counts; --nonet keeps it
    // off the network.
    if (!xmllint.isEmpty()) {
        QString output;
        EXPECT_TRUE(RunTool(xmllint, {QStringLiteral("--noout"), QStringLiteral("--nonet"), file}, &output))
            << output.toStdString();
    }
}

TEST(RouteExchange, WrittenKMLFollowsTheRouteLayoutAndReadsBack) {
    const TRouteExchangeOutput route = SampleRoute();
    const QString text = WriteKMLDocument(route);
    // Compared as one block, because indentation, line ends and element order are all part of the
    // layout. There is no XML declaration, the three times all repeat CreatedUnixSeconds, and the
    // title appears in the standard name as well as in orvendqm:name, which wins when read.
    // Coordinates start with the longitude.
    const QString expectedHead = QStringLiteral(
        "<kml xmlns=\"http://www.opengis.net/kml/2.2\">\r\n"
        "  <Document xmlns:orvendqm=\"https://quillmerefmx.app/xmlns/route/1\">\r\n"
        "    <ExtendedData>\r\n"
        "      <orvendqm:version>Windows/3.0</orvendqm:version>\r\n"
        "    </ExtendedData>\r\n"
        "    <Style id=\"style1\">\r\n"
        "      <LineStyle>\r\n"
        "        <width>1.5</width>\r\n"
        "        <color>7fff0000</color>\r\n"
        "      </LineStyle>\r\n"
        "    </Style>\r\n"
        "    <Placemark>\r\n"
        "      <name>Vecht &amp; Amstel &lt;Loenen&gt; &quot;tocht&quot;</name>\r\n"
        "      <description>Over de Vecht</description>\r\n"
        "      <ExtendedData>\r\n"
        "        <orvendqm:tCreated>1714564830</orvendqm:tCreated>\r\n"
        "        <orvendqm:tStart>1714564830</orvendqm:tStart>\r\n"
        "        <orvendqm:tEnd>1714564830</orvendqm:tEnd>\r\n"
        "        <orvendqm:uniqueId>TR1695529575</orvendqm:uniqueId>\r\n"
        "        <orvendqm:type>route</orvendqm:type>\r\n"
        "        <orvendqm:name>Vecht &amp; Amstel &lt;Loenen&gt; &quot;tocht&quot;</orvendqm:name>\r\n"
        "      </ExtendedData>\r\n"
        "      <styleUrl>#style1</styleUrl>\r\n"
        "      <LineString>\r\n"
        "        <extrude>1</extrude>\r\n"
        "        <altitudeMode>clampedToGround</altitudeMode>\r\n"
        "        <coordinates>\r\n"
        "          5.1,52.1\r\n");
    EXPECT_TRUE(text.startsWith(expectedHead)) << text.toStdString();
    // The named points follow the route's placemark as point placemarks of their own.
    EXPECT_TRUE(
        text.contains(QStringLiteral("          5.2,52.3\r\n        </coordinates>\r\n      </LineString>\r\n"
                                     "    </Placemark>\r\n"
                                     "    <Folder>\r\n"
                                     "      <name>Route points</name>\r\n"
                                     "      <Placemark>\r\n"
                                     "        <name>Start</name>\r\n"
                                     "        <ExtendedData>\r\n"
                                     "          <orvendqm:index>0</orvendqm:index>\r\n"
                                     "        </ExtendedData>\r\n"
                                     "        <Point>\r\n"
                                     "          <coordinates>5.1,52.1</coordinates>\r\n"
                                     "        </Point>\r\n"
                                     "      </Placemark>\r\n")))
        << text.toStdString();
    // The last placemark belongs to the end point. The unnamed points get none, which is why each
    // placemark carries the index of its point.
    EXPECT_TRUE(text.endsWith(QStringLiteral("          <coordinates>5.2,52.3</coordinates>\r\n"
                                             "        </Point>\r\n      </Placemark>\r\n    </Folder>\r\n"
                                             "  </Document>\r\n</kml>\r\n")))
        << text.toStdString();

    TRouteExchangeData back;
    TRouteImportError error;
    ASSERT_TRUE(ReadKMLDocument(text, back, error));
    // Unlike GPX, KML keeps the title at full length.
    EXPECT_EQ(back.Title, route.Title);
    ASSERT_EQ(back.Points.size(), route.Points.size());
    for (size_t i = 0; i < back.Points.size(); ++i) {
        EXPECT_EQ(back.Points[i].Lat, route.Points[i].Lat);
        EXPECT_EQ(back.Points[i].Lng, route.Points[i].Lng);
    }
}

TEST(RouteExchange, KMZArchives) {
    using K = TRouteImportErrorKind;
    TTempDir dir;
    const QByteArray kml = WriteKMLDocument(SampleRoute()).toUtf8();
    // Round trip through our own writer: one deflated entry.
    const QString ours = dir.File("ours.kmz");
    WriteKMZArchive(ours, QStringLiteral("route.KML"), WriteKMLDocument(SampleRoute()));
    {
        // The archive is opened with libzip directly, so the number of entries, the name and the
        // compression are checked without relying on the program's own reader.
        int e = 0;
        zip_t* z = zip_open(QFile::encodeName(ours).constData(), ZIP_RDONLY, &e);
        ASSERT_NE(z, nullptr);
        EXPECT_EQ(zip_get_num_entries(z, 0), 1);
        zip_stat_t st;
        ASSERT_EQ(zip_stat_index(z, 0, 0, &st), 0);
        EXPECT_STREQ(st.name, "route.KML");
        EXPECT_EQ(st.comp_method, ZIP_CM_DEFLATE);
        // Closes the archive without writing anything back.
        zip_discard(z);
    }
    QString text;
    TRouteImportError error;
    ASSERT_TRUE(ReadKMZArchive(ours, text, error));
    TRouteExchangeData data;
    ASSERT_TRUE(ReadKMLDocument(text, data, error));
    EXPECT_EQ(data.Points.size(), 5u);

    // A zip bomb: a few kilobytes that unpack to more than a route file can be.
    const QString bomb = dir.File("bomb.kmz");
    // Spaces compress to almost nothing, so the file is small while its unpacked entry is ten
    // bytes over the limit. The size that counts is therefore the unpacked one.
    WriteZip(bomb, {{"doc.kml", QByteArray(cMaxRouteDocumentBytes + 10, ' ')}});

    struct TCase {
        const char* Name;
        QString File;
        K Kind;
    };
    WriteZip(dir.File("image-first.kmz"), {{"files/pic.png", "png"}, {"doc.kml", kml}});
    WriteZip(dir.File("no-kml.kmz"), {{"pic.png", "png"}});
    // The content is the valid KML of the sample route, so nothing but the entry name can cause
    // the refusal.
    WriteZip(dir.File("escaping.kmz"), {{"../../evil.kml", kml}});
    // The first entry is a good KML; the absolute name comes second. The archive must still be
    // refused, so finding a usable entry first is not enough.
    WriteZip(dir.File("absolute.kmz"), {{"doc.kml", kml}, {"/etc/evil.txt", "x"}});
    dir.Write("empty.kmz", QByteArray());
    dir.Write("text.kmz", "this is no zip archive");
    // The kinds tell apart an archive whose KML is not in first place, one without any KML, and
    // files that cannot be accepted as an archive at all. An empty file belongs to the last group,
    // not to those without KML.
    const TCase cases[] = {
        {"image first", dir.File("image-first.kmz"), K::rieKMLNotFirst},
        {"no kml entry", dir.File("no-kml.kmz"), K::rieKMLMissing},
        {"entry escaping the folder", dir.File("escaping.kmz"), K::rieInvalidKMZ},
        {"absolute entry name", dir.File("absolute.kmz"), K::rieInvalidKMZ},
        {"not a zip archive", dir.File("text.kmz"), K::rieInvalidKMZ},
        {"empty file", dir.File("empty.kmz"), K::rieInvalidKMZ},
        {"entry too large", bomb, K::rieTooLarge},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        QString kmlText;
        TRouteImportError e;
        EXPECT_FALSE(ReadKMZArchive(c.File, kmlText, e));
        EXPECT_EQ(e.Kind, c.Kind);
        // A refusal must leave the text empty, also for the entry that is given up only because of
        // its size.
        EXPECT_TRUE(kmlText.isEmpty());
    }
}

TEST(RouteExchange, LoadExchangeTextSkipsTheByteOrderMarkAndRefusesHugeFiles) {
    TTempDir dir;
    QString text;
    // Starts as true so that the first successful call has to clear it.
    bool tooLarge = true;
    // The bytes C3 A9 are one character in UTF-8. The byte order mark must be gone from the text,
    // or it would stand before the first tag.
    ASSERT_TRUE(LoadExchangeText(dir.Write("a.gpx", "\xEF\xBB\xBF<gpx>\xC3\xA9</gpx>"), text, tooLarge));
    EXPECT_EQ(text, QStringLiteral("<gpx>\u00e9</gpx>"));
    EXPECT_FALSE(tooLarge);
    ASSERT_TRUE(LoadExchangeText(dir.Write("b.gpx", "<gpx/>"), text, tooLarge));
    EXPECT_EQ(text, QStringLiteral("<gpx/>"));
    QFile big(dir.File("big.gpx"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    // Gives the file its length without writing that much data; only the size matters here.
    ASSERT_TRUE(big.resize(cMaxRouteDocumentBytes + 1));
    big.close();
    EXPECT_FALSE(LoadExchangeText(dir.File("big.gpx"), text, tooLarge));
    EXPECT_TRUE(tooLarge);
    // A file that cannot be opened also gives false, so tooLarge is what tells the two failures
    // apart. It was true from the call before and has to be reset.
    EXPECT_FALSE(LoadExchangeText(dir.File("missing.gpx"), text, tooLarge));
    EXPECT_FALSE(tooLarge);
}

TEST(RouteExchange, WritingIntoAMissingFolderRaises) {
    TTempDir dir;
    EXPECT_THROW(WriteExchangeFile(dir.File("nope/route.gpx"), QStringLiteral("<gpx/>")), EQuillError);
    EXPECT_THROW(
        WriteKMZArchive(dir.File("nope/route.kmz"), QStringLiteral("r.kml"), QStringLiteral("<kml/>")),
        EQuillError);
    // The writers must fail without creating the folder on the way.
    EXPECT_FALSE(QFile::exists(dir.File("nope")));
}

// Files written by another program import, and that program reads ours.
TEST(RouteExchange, ExchangesFilesWithGpsbabel) {
    const QString gpsbabel = QStandardPaths::findExecutable(QStringLiteral("gpsbabel"));
    if (gpsbabel.isEmpty())
        GTEST_SKIP() << "gpsbabel is not installed";
    TTempDir dir;
    // The ampersand in the second name has to be escaped by gpsbabel and resolved by our reader.
    dir.Write("points.csv", "lat,lon,name\n52.1,5.1,Start\n52.2,5.15,Mid & more\n52.3,5.2,End\n");
    QString out;
    // The transform turns the waypoints into a route and, with del, removes them, so the GPX holds
    // the route alone. The KML is converted from this file next, so the order of the calls
    // matters. The third call makes a track instead.
    ASSERT_TRUE(RunTool(gpsbabel,
                        {"-i", "unicsv", "-f", dir.File("points.csv"), "-x", "transform,rte=wpt,del", "-o",
                         "gpx,gpxver=1.1", "-F", dir.File("theirs.gpx")},
                        &out))
        << out.toStdString();
    ASSERT_TRUE(
        RunTool(gpsbabel,
                {"-i", "gpx", "-f", dir.File("theirs.gpx"), "-o", "kml", "-F", dir.File("theirs.kml")}, &out))
        << out.toStdString();
    ASSERT_TRUE(RunTool(gpsbabel,
                        {"-i", "unicsv", "-f", dir.File("points.csv"), "-x", "transform,trk=wpt,del", "-o",
                         "gpx", "-F", dir.File("theirs-track.gpx")},
                        &out))
        << out.toStdString();

    for (const char* name : {"theirs.gpx", "theirs.kml", "theirs-track.gpx"}) {
        SCOPED_TRACE(name);
        QString text;
        bool tooLarge = false;
        ASSERT_TRUE(LoadExchangeText(dir.File(name), text, tooLarge));
        TRouteExchangeData data;
        TRouteImportError error;
        // Chosen by the file name, as the two formats have separate readers.
        const bool ok = QString::fromLatin1(name).endsWith(".kml") ? ReadKMLDocument(text, data, error)
                                                                   : ReadGPXDocument(text, data, error);
        ASSERT_TRUE(ok) << static_cast<int>(error.Kind);
        ASSERT_EQ(data.Points.size(), 3u);
        EXPECT_DOUBLE_EQ(data.Points[0].Lat, 52.1);
        EXPECT_DOUBLE_EQ(data.Points[1].Lng, 5.15);
        EXPECT_DOUBLE_EQ(data.Points[2].Lat, 52.3);
        // Point names are compared only for the route in GPX; for the other two files the test
        // looks at coordinates alone.
        if (QString::fromLatin1(name) == "theirs.gpx") {
            EXPECT_EQ(data.Points[1].Name, QStringLiteral("Mid & more"));
        }
    }

    // gpsbabel reads our GPX and KML and finds the route's points in them.
    WriteExchangeFile(dir.File("ours.gpx"), WriteGPXDocument(SampleRoute()));
    WriteExchangeFile(dir.File("ours.kml"), WriteKMLDocument(SampleRoute()));
    for (const auto& [format, file] : {std::pair{"gpx", "ours.gpx"}, std::pair{"kml", "ours.kml"}}) {
        SCOPED_TRACE(file);
        const QString converted = dir.File(QString::fromLatin1(file) + ".out.gpx");
        ASSERT_TRUE(
            RunTool(gpsbabel, {"-i", format, "-f", dir.File(file), "-o", "gpx", "-F", converted}, &out))
            << out.toStdString();
        const QString result = QString::fromUtf8(ReadFile(converted));
        // gpsbabel prints nine decimals, so 52.15 and 5.125 appear padded with zeros. Both points
        // looked for are unnamed ones between the ends, the second having the latitude that must
        // not be written with an exponent.
        EXPECT_TRUE(result.contains(QStringLiteral("lat=\"52.150000000\" lon=\"5.125000000\"")))
            << result.toStdString();
        EXPECT_TRUE(result.contains(QStringLiteral("lat=\"0.000001000\" lon=\"-0.500000000\"")))
            << result.toStdString();
    }
}

namespace {

// Unnamed points stay in the list as empty strings, so a position in it is the index of the point.
QStringList NamesOf(const TRouteExchangeData& aData) {
    QStringList names;
    for (const auto& p : aData.Points)
        names.append(p.Name);
    return names;
}

// The extension decides on the reader; a name not ending in .kml, in lower case, is read as GPX.
bool ReadFixtureDocument(const QString& aName, TRouteExchangeData& aData, TRouteImportError& aError) {
    const QString text = QString::fromUtf8(ReadFixture(QStringLiteral("exchange/") + aName));
    return aName.endsWith(QLatin1String(".kml")) ? ReadKMLDocument(text, aData, aError)
                                                 : ReadGPXDocument(text, aData, aError);
}

qint64 UTCMSecs(int aY, int aM, int aD, int aH, int aMin, int aS) {
    return QDateTime(QDate(aY, aM, aD), QTime(aH, aMin, aS), QTimeZone::utc()).toMSecsSinceEpoch();
}

} // namespace

// Everything an export writes comes back on import: title, description and point names.
// The route passes one place twice, with a name each time, so names cannot go by position.
TEST(RouteExchange, ExportedDocumentsReadBackEveryFieldTheyWrite) {
    TRouteExchangeOutput route = SampleRoute();
    // The same coordinates as the first point. Matching names to points by coordinates would give
    // one of the two the wrong name; the index stored in the KML keeps them apart.
    route.Points.push_back({52.1, 5.1, QStringLiteral("Start again")});
    route.Points.push_back({52.4, 5.3, QString()});
    struct TCase {
        const char* Name;
        bool KML;
        QString Title;
        QStringList Names;
    };
    // The point numbered W6 is the seventh, added last without a name. KML leaves unnamed points
    // empty, while GPX has replaced them by default names that then read back as if they were
    // given.
    const TCase cases[] = {
        // GPX writes the shortened title and point names and "W<i>" for a point without one.
        {"GPX",
         false,
         "Vecht & Amst...",
         {"Start", "W1", "A very long ...", "W3", "End", "Start again", "W6"}},
        {"KML", true, route.Title, {"Start", "", "A very long point name", "", "End", "Start again", ""}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString text = c.KML ? WriteKMLDocument(route) : WriteGPXDocument(route);
        TRouteExchangeData back;
        TRouteImportError error;
        ASSERT_TRUE(c.KML ? ReadKMLDocument(text, back, error) : ReadGPXDocument(text, back, error));
        EXPECT_EQ(back.Title, c.Title);
        EXPECT_EQ(back.Description, route.Description);
        EXPECT_EQ(NamesOf(back), c.Names);
        ASSERT_EQ(back.Points.size(), route.Points.size());
        for (size_t i = 0; i < back.Points.size(); ++i) {
            EXPECT_EQ(back.Points[i].Lat, route.Points[i].Lat);
            EXPECT_EQ(back.Points[i].Lng, route.Points[i].Lng);
        }
    }
    // Without a description and without named points the KML is written as it always was.
    TRouteExchangeOutput plain = SampleRoute();
    // Removing the description and the names takes away the two optional parts, so the document
    // must end right after the route's placemark.
    plain.Description.clear();
    for (auto& p : plain.Points)
        p.Name.clear();
    const QString text = WriteKMLDocument(plain);
    EXPECT_FALSE(text.contains(QStringLiteral("<description>")));
    EXPECT_FALSE(text.contains(QStringLiteral("<Folder>")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("    </Placemark>\r\n  </Document>\r\n</kml>\r\n")));
}

// The same through the route itself and its files, KMZ included.
TEST(RouteExchange, RouteExportedAndImportedKeepsTitleDescriptionAndPointNames) {
    TTempDir dir;
    TRoute route;
    route.SetTitle(QStringLiteral("Vecht"));
    // The line feed must come back as it is. Title and point names are all shorter than 15
    // characters, so the shortening in GPX does not touch them.
    route.SetDescription(QStringLiteral("Langs de forten\nen terug"));
    route.AddWaypoint(52.1, 5.1);
    route.AddWaypoint(52.3, 5.2);
    route.AddRoutepoint(52.1, 5.1)->SetName(QStringLiteral("Sluis"));
    route.AddRoutepoint(52.2, 5.15)->SetName(QStringLiteral("Brug"));
    route.AddRoutepoint(52.3, 5.2)->SetName(QStringLiteral("Haven"));
    // The route is saved and given its file name before exporting, since Export receives no path
    // and returns the file that Import then opens.
    ASSERT_TRUE(route.SaveToFile(dir.File("Vecht.rte")));
    route.SetFilename(dir.File("Vecht.rte"));
    for (const TRouteFormat format : {TRouteFormat::rfGPX, TRouteFormat::rfKML, TRouteFormat::rfKMZ}) {
        const QString file = route.Export(format, TRouteConvention::rcNone);
        SCOPED_TRACE(file.toStdString());
        // A new route for every format, so nothing from the import before can make up for a field
        // that was not read.
        TRoute back;
        ASSERT_TRUE(back.Import(file));
        EXPECT_EQ(back.Title(), route.Title());
        EXPECT_EQ(back.Description(), route.Description());
        ASSERT_EQ(back.RoutePoints()->Count(), 3);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(back.RoutePoints()->Items(i)->Name(), route.RoutePoints()->Items(i)->Name());
    }
}

// KML as other programs write it. The gpsbabel fixtures (tests/model/fixtures/exchange, see
// the README there) hold waypoints, a track and a route of other points, the track first.
TEST(RouteExchange, ReadsKMLAsOtherProgramsWriteIt) {
    using K = TRouteImportErrorKind;
    // The line that should be chosen in the cases with several; the one to be passed over runs
    // from 9,9 to 8,8, so the coordinates show at once which was taken.
    const QString line = QStringLiteral("<LineString><coordinates>1,1 2,2</coordinates></LineString>");
    auto placemark = [](const QString& aBody) { return "<Placemark>" + aBody + "</Placemark>"; };
    // Declares the gx prefix as well, so that gx:Track is a proper element of that namespace.
    auto document = [](const QString& aBody) {
        return "<kml xmlns=\"http://www.opengis.net/kml/2.2\" xmlns:gx=\"http://www.google.com/kml/ext/2.2\">"
               "<Document>" +
               aBody + "</Document></kml>";
    };
    struct TCase {
        const char* Name;
        QString Text; // or a fixture file name
        TRouteImportError Error;
        QStringList Coordinates; // "lat,lng" of the points read
        QStringList Names;
        QString Title;
    };
    // The MultiGeometry has six tuples, but 2,2 ends one line and starts the next, so five points
    // remain; the gap from 3,3 to 5,5 adds none. An error index counts across the lines: after two
    // points in the first, the bad start of the second is point 3. A Point placemark without an
    // index gives its name to the route point at the same coordinates, here 2,2. The row with the
    // description is used again by its position after the loop.
    const TCase cases[] = {
        {"gpsbabel: the route is taken, not the track before it (route points as placemarks)",
         "gpsbabel_route_and_track.kml",
         {},
         {"52.1,5.1", "52.2,5.15", "52.3,5.2"},
         {"Start", "Mid & more", "End"},
         "Path"},
        {"gpsbabel: the route, not the gx:Track and its line before it",
         "gpsbabel_gx_track.kml",
         {},
         {"52.1,5.1", "52.2,5.15", "52.3,5.2"},
         {"", "", ""},
         "Path"},
        {"a plain line after a placemark holding a gx:Track and a line",
         document(placemark("<name>Track</name><gx:Track><gx:coord>9 9 0</gx:coord></gx:Track>"
                            "<LineString><coordinates>9,9 8,8</coordinates></LineString>") +
                  placemark("<name>Plan</name>" + line)),
         {},
         {"1,1", "2,2"},
         {"", ""},
         "Plan"},
        {"a line styled as a route wins over an earlier plain line",
         document(placemark("<name>A</name><LineString><coordinates>9,9 8,8</coordinates></LineString>") +
                  placemark("<name>B</name><styleUrl>#route</styleUrl>" + line)),
         {},
         {"1,1", "2,2"},
         {"", ""},
         "B"},
        {"a MultiGeometry of lines is joined in order, a shared end point once",
         document(placemark("<name>M</name><MultiGeometry>"
                            "<LineString><coordinates>1,1 2,2</coordinates></LineString>"
                            "<LineString><coordinates>2,2 3,3</coordinates></LineString>"
                            "<LineString><coordinates>5,5 6,6</coordinates></LineString>"
                            "</MultiGeometry>")),
         {},
         {"1,1", "2,2", "3,3", "5,5", "6,6"},
         {"", "", "", "", ""},
         "M"},
        {"a bad point in a later line of a MultiGeometry is reported with its place in the whole",
         document(placemark("<MultiGeometry><LineString><coordinates>1,1 2,2</coordinates></LineString>"
                            "<LineString><coordinates>x,3 4,4</coordinates></LineString></MultiGeometry>")),
         {K::rieInvalidPoint, 3},
         {},
         {},
         ""},
        {"the description and a point placemark's name",
         document(placemark("<name>D</name><description><![CDATA[Met <b>vet</b>]]></description>" + line) +
                  placemark("<name>Twee</name><Point><coordinates>2,2,0</coordinates></Point>")),
         {},
         {"1,1", "2,2"},
         {"", "Twee"},
         "D"},
        {"only a gx:Track is no route",
         document(placemark("<gx:Track><gx:coord>9 9 0</gx:coord><gx:coord>8 8 0</gx:coord></gx:Track>")),
         {K::rieNoRoute, 0},
         {},
         {},
         ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TRouteExchangeData data;
        TRouteImportError error{K::rieUnknown, 0};
        // The documents end in </kml>, so only a fixture name can end in .kml and the two kinds of
        // text are not confused.
        const bool ok = c.Text.endsWith(QLatin1String(".kml")) ? ReadFixtureDocument(c.Text, data, error)
                                                               : ReadKMLDocument(c.Text, data, error);
        EXPECT_EQ(ok, c.Error.Kind == K::rieNone);
        // Compares kind and point index in one go.
        EXPECT_EQ(error, c.Error);
        if (!ok)
            continue;
        // Written with the same number format as the exporters, so 52.10 in a source appears as
        // 52.1 in the expected texts.
        QStringList coordinates;
        for (const auto& p : data.Points)
            coordinates.append(FormatExchangeNumber(p.Lat) + "," + FormatExchangeNumber(p.Lng));
        EXPECT_EQ(coordinates, c.Coordinates);
        EXPECT_EQ(NamesOf(data), c.Names);
        EXPECT_EQ(data.Title, c.Title);
    }
    TRouteExchangeData data;
    TRouteImportError error;
    // Index 6 is the case with the CDATA description; a row inserted before it shifts this number.
    // The markup inside the CDATA must come back as plain text.
    ASSERT_TRUE(ReadKMLDocument(cases[6].Text, data, error));
    EXPECT_EQ(data.Description, QStringLiteral("Met <b>vet</b>"));
}

TEST(RouteExchange, KMZWhoseFirstEntryIsAFolderOpensItsFirstKML) {
    TTempDir dir;
    const QByteArray kml = WriteKMLDocument(SampleRoute()).toUtf8();
    // Two folder entries come before the KML, so skipping just one would not be enough.
    WriteZip(dir.File("folders.kmz"), {{"doc/", {}}, {"doc/files/", {}}, {"doc/route.kml", kml}});
    // With a folder first, the image after it no longer counts as a wrong first entry. Of the two
    // KML entries the earlier must be taken: other.kml has no route, so choosing it would fail the
    // read below.
    WriteZip(dir.File("folder-then-image.kmz"),
             {{"files/", {}}, {"files/pic.png", "png"}, {"doc.kml", kml}, {"other.kml", "<kml/>"}});
    for (const char* name : {"folders.kmz", "folder-then-image.kmz"}) {
        SCOPED_TRACE(name);
        QString text;
        TRouteImportError error;
        ASSERT_TRUE(ReadKMZArchive(dir.File(name), text, error));
        TRouteExchangeData data;
        ASSERT_TRUE(ReadKMLDocument(text, data, error));
        EXPECT_EQ(data.Points.size(), 5u);
    }
    // Without a folder first, an image first still fails as before.
    WriteZip(dir.File("image-first.kmz"), {{"pic.png", "png"}, {"files/", {}}, {"doc.kml", kml}});
    QString text;
    TRouteImportError error;
    EXPECT_FALSE(ReadKMZArchive(dir.File("image-first.kmz"), text, error));
    EXPECT_EQ(error.Kind, TRouteImportErrorKind::rieKMLNotFirst);
}

// Elevation and time of GPX points: a time with a zone offset is the instant it names, and
// a route keeps the elevation but has no time for a point, which the import logs.
TEST(RouteExchange, GPXPointElevationAndTime) {
    // The three points differ in their times: 12:00 at +02:00 is 10:00 UTC, the second has half a
    // second, and the third names no zone. Its 02:30 on 27 October 2024 occurs twice in much of
    // Europe, when the clocks go back, so only reading it as UTC gives one clear answer.
    const QString gpx = QStringLiteral(
        "<gpx xmlns=\"http://www.topografix.com/GPX/1/1\" version=\"1.1\" creator=\"t\"><trk><name>T</name>"
        "<trkseg>"
        "<trkpt lat=\"52.1\" lon=\"5.1\"><ele>1.25</ele><time>2024-06-01T12:00:00+02:00</time></trkpt>"
        "<trkpt lat=\"52.2\" lon=\"5.2\"><ele>x</ele><time>2024-06-01T10:00:30.5Z</time></trkpt>"
        "<trkpt lat=\"52.3\" lon=\"5.3\"><time>2024-10-27T02:30:00</time></trkpt>"
        "</trkseg></trk></gpx>");
    TRouteExchangeData data;
    TRouteImportError error;
    ASSERT_TRUE(ReadGPXDocument(gpx, data, error));
    ASSERT_EQ(data.Points.size(), 3u);
    EXPECT_TRUE(data.Points[0].HasElevation);
    EXPECT_EQ(data.Points[0].Elevation, 1.25);
    EXPECT_FALSE(data.Points[1].HasElevation); // does not read: as if absent
    EXPECT_FALSE(data.Points[2].HasElevation);
    EXPECT_EQ(data.Points[0].TimeMSecsUTC, UTCMSecs(2024, 6, 1, 10, 0, 0));
    // The fraction .5 is 500 milliseconds on top of the whole seconds.
    EXPECT_EQ(data.Points[1].TimeMSecsUTC, UTCMSecs(2024, 6, 1, 10, 0, 30) + 500);
    EXPECT_EQ(data.Points[2].TimeMSecsUTC, UTCMSecs(2024, 10, 27, 2, 30, 0)); // no zone: UTC

    // The gpsbabel route: elevations and times on every route point.
    ASSERT_TRUE(ReadFixtureDocument(QStringLiteral("gpsbabel_route_and_track.gpx"), data, error));
    ASSERT_EQ(data.Points.size(), 3u);
    EXPECT_EQ(data.Points[2].Elevation, 3.0);
    EXPECT_EQ(data.Points[1].TimeMSecsUTC, UTCMSecs(2024, 5, 1, 10, 5, 0));

    // Created before the import so that the message logged during it is caught.
    TLogCapture log;
    TRoute route;
    ASSERT_TRUE(route.ReadFromGPXStr(gpx));
    ASSERT_EQ(route.RoutePoints()->Count(), 3);
    EXPECT_EQ(route.RoutePoints()->Items(0)->Altitude(), 1.25);
    // The elevation "x" did not read, and a route point without one has altitude 0.
    EXPECT_EQ(route.RoutePoints()->Items(1)->Altitude(), 0);
    EXPECT_TRUE(log.Text().contains(QStringLiteral("the times of 3 points are not kept")))
        << log.Text().toStdString();
}

// Every GPX we write is valid GPX 1.1, checked with libxml2 against the schema; a longitude
// of 180 (or one written as 180) becomes -180, the schema's range being [-180, 180).
TEST(RouteExchange, WrittenGPXValidatesAgainstTheGPX11Schema) {
    if (!HaveGPX11Schema())
        GTEST_SKIP() << "the GPX 1.1 schema is not at " << GPX11SchemaPath().toStdString()
                     << " (scripts/install-deps.sh puts it there)";
    struct TCase {
        const char* Name;
        double Lng;
        const char* Written;
    };
    // The range has to be judged after rounding: 179.99999999999997 is below 180 as a number, but
    // with 15 significant digits it becomes 180 and has to be written as -180. With 179.999999 all
    // digits fit, so it keeps its sign.
    const TCase cases[] = {
        {"180", 180, "-180"},
        {"a value written as 180", 179.99999999999997, "-180"}, // the double just below 180
        {"just below 180", 179.999999, "179.999999"},
        {"-180 stays", -180, "-180"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TRouteExchangeOutput route = SampleRoute();
        route.Points[1].Lng = c.Lng;
        const QString text = WriteGPXDocument(route);
        EXPECT_EQ(ValidateGPX11(text.toUtf8()), QString());
        EXPECT_EQ(text.count(QStringLiteral("lon=\"%1\"").arg(QString::fromLatin1(c.Written))),
                  2); // in the route and in the track
    }
    TRouteExchangeOutput empty = SampleRoute();
    empty.Title.clear();
    empty.Description.clear();
    // The corners of the coordinate range, with title and description empty as well: both poles
    // must be accepted, and the longitude of 180 validates only if it goes out as -180.
    empty.Points = {{-90, -180, QString()}, {90, 180, QString()}};
    EXPECT_EQ(ValidateGPX11(WriteGPXDocument(empty).toUtf8()), QString());
    // The check itself finds a fault: an element out of order.
    EXPECT_NE(ValidateGPX11("<gpx xmlns=\"http://www.topografix.com/GPX/1/1\" version=\"1.1\" creator=\"t\">"
                            "<rte/><wpt lat=\"1\" lon=\"1\"/></gpx>"),
              QString());
}

// The GPX reader works on the file's bytes: read as UTF-8 whatever the declaration says (as
// the text always was), bytes that are no UTF-8 become replacement characters, and a
// document type declaration is refused before anything in it takes effect.
TEST(RouteExchange, GPXIsReadFromItsUTF8Bytes) {
    using K = TRouteImportErrorKind;
    // Two valid points, the fewest a route may have, so the result of a case depends on the rest
    // of its document.
    const QByteArray points = "<rtept lat=\"1\" lon=\"2\"/><rtept lat=\"3\" lon=\"4\"/>";
    struct TCase {
        const char* Name;
        // Passed as bytes, not as a QString, so that input which is no valid UTF-8 can reach the
        // reader.
        QByteArray Bytes;
        K Kind;
        QString Title;
    };
    // C3 A9 read as Latin-1 would be two characters instead of one. The lone E9 announces a longer
    // sequence, but a tag follows: only that byte is replaced and the < after it must still open
    // the tag. The roots have no namespace, which is accepted, while rte with a prefix is not. In
    // the last case &#65; is A, &amp; is &, and the CDATA part is joined to them as text.
    const TCase cases[] = {
        {"a Latin-1 declaration does not change how UTF-8 is read",
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><gpx><rte><name>Caf\xC3\xA9</name>" + points +
             "</rte></gpx>",
         K::rieNone, QString::fromUtf8("Caf\xC3\xA9")},
        {"a byte that is no UTF-8 becomes the replacement character",
         "<gpx><rte><name>Caf\xE9</name>" + points + "</rte></gpx>", K::rieNone,
         QString::fromUtf8("Caf\xEF\xBF\xBD")},
        {"a document type declaration is refused",
         "<?xml version=\"1.0\"?><!DOCTYPE gpx [<!ENTITY a \"aaaa\">]><gpx><rte><name>&a;</name>" + points +
             "</rte></gpx>",
         K::rieInvalidXML, ""},
        {"an undeclared entity is malformed XML", "<gpx><rte><name>&a;</name>" + points + "</rte></gpx>",
         K::rieInvalidXML, ""},
        {"a prefixed route element is not the route",
         "<gpx><g:rte xmlns:g=\"x\">" + points + "</g:rte></gpx>", K::rieNoRoute, ""},
        {"character references and CDATA in a name",
         "<gpx><rte><name>&#65;&amp;<![CDATA[<b>]]></name>" + points + "</rte></gpx>", K::rieNone, "A&<b>"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TRouteExchangeData data;
        TRouteImportError error{K::rieUnknown, 0};
        EXPECT_EQ(ReadGPXDocument(c.Bytes, data, error), c.Kind == K::rieNone);
        EXPECT_EQ(error.Kind, c.Kind);
        if (c.Kind == K::rieNone) {
            EXPECT_EQ(data.Title, c.Title);
            EXPECT_EQ(data.Points.size(), 2u);
        }
    }
}
