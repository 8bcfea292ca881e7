// The route import dialog offscreen over real files in a temporary folder and the route
// collection of a real settings tree: progress, the per-file reasons and the result.

#include "RoutesTestSupport.h"
#include "uDlgImportRoutes.h"
#include "uRoute.h"
#include "uRoutes.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>

#include <gtest/gtest.h>

#include <optional>

namespace {

// Builds small GPX documents, writes them to a temporary folder and runs them through
// TDlgImportRoutes::Import, reading the dialog's widgets during and after the import. SetUp points
// the route collection at a real folder, since an imported route is also saved there. Import
// returns while files are still being read, so a test checks the starting state first, calls
// Finish, and then checks the result. The imported route's ID comes back through a callback that
// fills Answer after btnOK is clicked. The last two tests need no fixture: one checks the error
// texts, the other an empty file list.
QByteArray Gpx(const QByteArray& aRoutes) {
    return "<?xml version=\"1.0\"?><gpx version=\"1.1\" creator=\"GPSBabel - https://www.gpsbabel.org\" "
           "xmlns=\"http://www.topografix.com/GPX/1/1\">" +
           aRoutes + "</gpx>";
}
// The last point has no name on purpose, so tests can see what the import makes of named and
// unnamed ends. aTitle goes into the XML unescaped, so it must not hold characters such as & or <.
QByteArray TwoPoints(const QByteArray& aTitle) {
    return Gpx(
        "<rte><name>" + aTitle +
        "</name><rtept lat=\"52.1\" lon=\"5.1\"><name>A</name></rtept>"
        "<rtept lat=\"52.2\" lon=\"5.2\"><name>B</name></rtept><rtept lat=\"52.3\" lon=\"5.3\"/></rte>");
}

// gtest builds a new fixture object for each test, so titles taken in one test are not taken in
// the next and Answer starts without a value.
class DlgImportRoutesTest : public ::testing::Test {
protected:
    // The folder has to exist before routes are saved to it. A failed ASSERT here makes gtest skip
    // the test body, so no test runs against a missing folder by accident.
    void SetUp() override {
        RoutesDir = fx.Dir.File("routes");
        ASSERT_TRUE(QDir().mkpath(RoutesDir));
        Routes()->SetRootDir(RoutesDir);
    }
    TRoutes* Routes() const { return fx.Root->Routes(); }
    // Returns the full path for Start, while the dialog is expected to show just aName.
    QString Write(const QString& aName, const QByteArray& aData) {
        const QString path = fx.Dir.File(aName);
        WriteFile(path, aData);
        return path;
    }
    // The callback captures the fixture and only stores the ID; it may come later than the click
    // on btnOK, which is why tests wait for Answer.
    TDlgImportRoutes* Start(const QStringList& aFiles) {
        return TDlgImportRoutes::Import(nullptr, Routes(), aFiles,
                                        [this](const QUuid& aID) { Answer = aID; });
    }
    // An ASSERT in a helper leaves only the helper. After a timeout the test itself goes on, and
    // its next expectations fail as well.
    static void Finish(TDlgImportRoutes* aDialog) {
        ASSERT_TRUE(WaitFor([aDialog] { return !aDialog->Running(); }));
    }
    // Gives nullptr when the collection holds no route with this ID, so callers assert the result
    // before they use it.
    TRoute* RouteByID(const QUuid& aID) const {
        for (int i = 0; i < Routes()->Routes().Count(); ++i)
            if (Routes()->Routes()[i]->GUID() == aID)
                return Routes()->Routes()[i];
        return nullptr;
    }

    TRouteServicesFixture fx;
    QString RoutesDir;
    // Being optional, it tells "not answered yet" from "answered with a null ID", which is the
    // expected answer when nothing was imported.
    std::optional<QUuid> Answer;
};

TEST_F(DlgImportRoutesTest, OneFileShowsNoFileBarAndCountsOneOfOne) {
    TDlgImportRoutes* dialog = Start({Write("vecht.gpx", TwoPoints("Vecht"))});
    ASSERT_TRUE(dialog);
    // isVisibleTo asks whether the widget would show along with the dialog, so the check does not
    // depend on the dialog being on screen.
    EXPECT_FALSE(dialog->pbFiles->isVisibleTo(dialog));
    EXPECT_EQ(dialog->lblFile->text(), "vecht.gpx");
    EXPECT_EQ(dialog->lblPointStatus->text(), "Bestand lezen...");
    EXPECT_FALSE(dialog->btnOK->isEnabled());
    Finish(dialog);
    EXPECT_EQ(dialog->lblResult->text(), "1 van 1 bestanden geimporteerd");
    EXPECT_FALSE(dialog->memoFailures->isVisibleTo(dialog));
    EXPECT_TRUE(dialog->btnOK->isEnabled());

    // Looking the ID up in the collection shows that the route was really added, not just read
    // from the file.
    TRoute* route = RouteByID(dialog->LastImportedRouteID());
    ASSERT_TRUE(route);
    EXPECT_EQ(route->Title(), "Vecht");
    // The file calls the first point A and leaves the last one unnamed, yet both ends are expected
    // to carry the fixed names for departure and destination.
    EXPECT_EQ(route->Waypoints()->First()->Name(), "Vertrek punt");
    EXPECT_EQ(route->Waypoints()->Last()->Name(), "Bestemming");
    EXPECT_TRUE(QFileInfo::exists(route->GetFullFilename()));

    dialog->btnOK->click();
    ASSERT_TRUE(WaitFor([this] { return Answer.has_value(); }));
    EXPECT_EQ(*Answer, route->GUID());
}

TEST_F(DlgImportRoutesTest, AOnePointFileInTheMiddleIsReportedAndTheThirdRouteIsReturned) {
    // Three files with one bad one: the count must become 2 of 3, and the failure must not stop
    // the third file from being read.
    const QStringList files{Write("eerste.gpx", TwoPoints("Eerste")),
                            Write("een punt.gpx", Gpx("<rte><rtept lat=\"52.1\" lon=\"5.1\"/></rte>")),
                            Write("derde.gpx", TwoPoints("Derde"))};
    TDlgImportRoutes* dialog = Start(files);
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->pbFiles->isVisibleTo(dialog));
    EXPECT_EQ(dialog->pbFiles->maximum(), 3);
    EXPECT_EQ(dialog->lblFile->text(), "Bestand 1 van 3\neerste.gpx");
    EXPECT_FALSE(dialog->close()) << "closing is refused while files are read";
    // Done is a second way to end the dialog besides close(), so it has to be refused during the
    // import too.
    dialog->Done(TModalResult::mrCancel);
    EXPECT_TRUE(dialog->isVisible());
    Finish(dialog);
    EXPECT_EQ(dialog->lblResult->text(), "2 van 3 bestanden geimporteerd");
    EXPECT_TRUE(dialog->memoFailures->isVisibleTo(dialog));
    EXPECT_EQ(dialog->memoFailures->toPlainText(),
              "een punt.gpx\nDe route bevat maar 1 punt. Er zijn minstens twee punten nodig.");
    TRoute* third = RouteByID(dialog->LastImportedRouteID());
    ASSERT_TRUE(third);
    EXPECT_EQ(third->Title(), "Derde");
    dialog->btnOK->click();
    ASSERT_TRUE(WaitFor([this] { return Answer.has_value(); }));
    EXPECT_EQ(*Answer, third->GUID());
}

TEST_F(DlgImportRoutesTest, ABrokenZipAndAMissingFileFailWithTheirReasonsAndNothingIsReturned) {
    // The data starts with the zip signature but holds no archive, so the failure has to come from
    // opening it. The second path is never written, which gives a different reason.
    const QString kmz = Write("kapot.kmz", "PK\x03\x04 this is no archive");
    TDlgImportRoutes* dialog = Start({kmz, fx.Dir.File("weg.gpx")});
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->lblPointStatus->text(), "Uitpakken...") << "lower-case .kmz";
    Finish(dialog);
    EXPECT_EQ(dialog->lblResult->text(), "0 van 2 bestanden geimporteerd");
    // Failures stand in file order, each as name and reason on two lines, with an empty line
    // between them.
    EXPECT_EQ(
        dialog->memoFailures->toPlainText(),
        "kapot.kmz\nHet KMZ-bestand kon niet als archief worden geopend.\n\nweg.gpx\nBestand niet gevonden");
    EXPECT_TRUE(dialog->LastImportedRouteID().isNull());
    dialog->btnOK->click();
    ASSERT_TRUE(WaitFor([this] { return Answer.has_value(); }));
    EXPECT_TRUE(Answer->isNull());
}

TEST_F(DlgImportRoutesTest, ATakenTitleIsMadeUniqueAndAnUntitledRouteGetsTheImportTitle) {
    TDlgImportRoutes* dialog =
        Start({Write("a.gpx", TwoPoints("Vecht")), Write("b.gpx", TwoPoints("Vecht")),
               Write("c.gpx",
                     Gpx("<rte><rtept lat=\"52.1\" lon=\"5.1\"/><rtept lat=\"52.2\" lon=\"5.2\"/></rte>"))});
    ASSERT_TRUE(dialog);
    Finish(dialog);
    QStringList titles;
    for (int i = 0; i < Routes()->Routes().Count(); ++i)
        titles << Routes()->Routes()[i]->Title();
    // One "Vecht" among three titles means the second file was kept under another title, neither
    // dropped nor stored as a duplicate. How that title is formed is left open.
    EXPECT_EQ(titles.count("Vecht"), 1) << titles.join(", ").toStdString();
    EXPECT_EQ(titles.size(), 3);
    EXPECT_TRUE(titles.contains("Geimporteerde route")) << titles.join(", ").toStdString();
    dialog->btnOK->click();
}

TEST_F(DlgImportRoutesTest, ASaveFailureIsReportedPerFile) {
    // Replaces the folder set in SetUp by one that was not created. The GPX file itself lies
    // elsewhere and is valid, so reading succeeds and saving is the step that fails.
    Routes()->SetRootDir(fx.Dir.File("no such folder"));
    TDlgImportRoutes* dialog = Start({Write("a.gpx", TwoPoints("Vecht"))});
    ASSERT_TRUE(dialog);
    Finish(dialog);
    EXPECT_EQ(dialog->memoFailures->toPlainText(), "a.gpx\nDe route kon niet worden opgeslagen.");
    EXPECT_EQ(dialog->lblResult->text(), "0 van 1 bestanden geimporteerd");
    dialog->btnOK->click();
}

TEST(DlgImportRoutesTexts, EveryErrorKindHasItsReason) {
    using K = TRouteImportErrorKind;
    struct TCase {
        // The number beside the kind matters for rieInvalidPoint: 7 there must appear as
        // "Routepunt 7".
        TRouteImportError Error;
        // With rieNoPoints a title is quoted in the text, and an empty title selects the wording
        // without quotes.
        QString Title;
        QString Text;
    };
    const TCase cases[] = {
        {{K::rieFileNotFound, 0}, "", "Bestand niet gevonden"},
        {{K::rieUnsupportedFormat, 0}, "", "Het bestandsformaat wordt niet ondersteund."},
        {{K::rieReadFailed, 0}, "", "Het bestand kon niet worden gelezen."},
        {{K::rieInvalidKMZ, 0}, "", "Het KMZ-bestand kon niet als archief worden geopend."},
        {{K::rieKMLMissing, 0}, "", "Het KMZ-bestand bevat geen KML-bestand."},
        {{K::rieKMLNotFirst, 0}, "", "Het KML-bestand staat niet als eerste in het KMZ-archief."},
        {{K::rieNoRoute, 0}, "", "Geen herkenbare route of track gevonden."},
        {{K::rieNoPoints, 0}, "Vecht", "De route \"Vecht\" bevat geen routepunten."},
        {{K::rieNoPoints, 0}, "", "De route bevat geen routepunten."},
        {{K::rieTooFewPoints, 0}, "", "De route bevat maar 1 punt. Er zijn minstens twee punten nodig."},
        {{K::rieInvalidPoint, 7}, "", QString::fromUtf8("Routepunt 7 bevat ongeldige coördinaten.")},
        {{K::rieNone, 0}, "", QString::fromUtf8("Het bestand kon niet worden geïmporteerd.")},
        {{K::rieUnknown, 0}, "", QString::fromUtf8("Het bestand kon niet worden geïmporteerd.")},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(TDlgImportRoutes::DescribeImportError(c.Error, c.Title), c.Text) << c.Text.toStdString();
}

TEST(DlgImportRoutesNoFiles, NoFilesShowsNothingAndAnswersTheEmptyID) {
    std::optional<QUuid> answer;
    // The null collection is acceptable because there is no file to import. The callback must run
    // before Import returns, as the answer is checked without waiting.
    EXPECT_EQ(TDlgImportRoutes::Import(nullptr, nullptr, {}, [&](const QUuid& aID) { answer = aID; }),
              nullptr);
    ASSERT_TRUE(answer.has_value());
    EXPECT_TRUE(answer->isNull());
}

} // namespace
