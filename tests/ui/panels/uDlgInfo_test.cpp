// The report dialogs over real parts (offscreen platform): program settings on a temporary
// main ini with a layers folder and tile servers, the area catalogue, the boat-data engine
// with a TCP source on 127.0.0.1 and a file source, the shell's hooks, and the clipboard.
#include "uDlgInfo.h"
#include "uDlgInfoCommands.h"

#include "TestSupport.h"
#include "uAreaCatalog.h"
#include "uDM_NMEAEngine.h"
#include "uGlobalParams.h"
#include "uLayers.h"
#include "uNMEASource_File.h"
#include "uNMEASource_TCP.h"
#include "uOverlays.h"
#include "uSettingsObject.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTextEdit>

namespace {

// The layer file as the marker layers write it; "<b>" in its name must stay text.
const QByteArray cLockLayer = "Markers\r\n[GroupSettings]\r\nGroupType=locks\r\nCaption=NL=Sluizen\r\n"
                              "Visible=True\r\n[MarkerSettings]\r\n[StartMarkers]\r\n";

// Each test gets a fresh fixture, but the parts it builds are also put into process-wide places:
// the catalogue factory, NMEAEngine and the dialog shell. TearDown has to undo every one of those,
// or the next test starts with pointers into a destroyed fixture.
class DlgInfoTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Read before InstallFactory, so that TearDown can put back what was there.
        fPreviousFactory = TCustomLocalAreaCatalog::Factory;
        TLocalAreaCatalog::InstallFactory();
        // The layer file has to be on disk before RefreshLayers scans the folder set by
        // SetRootDir.
        fDir.Write(QStringLiteral("layers/sluizen & <b>NL.txt"), cLockLayer);
        fSettings = std::make_unique<TSettings>(fDir.File(QStringLiteral("QuillmereFMX.ini")), nullptr);
        fSettings->Layers()->SetRootDir(fDir.File(QStringLiteral("layers")));
        fSettings->Layers()->RefreshLayers();
        TOverlays* overlays = fSettings->Overlays();
        overlays->AddOverlay()->SetName(QStringLiteral("OpenSeaMap"));
        TOverlay* chart = overlays->AddOverlay();
        chart->SetName(QStringLiteral("Waterkaart"));
        // Makes the second overlay the default, so that the "(actief)" mark in the report can't be
        // confused with simply marking the first one.
        overlays->SetDefaultTileServer(chart, false);

        // Without a port argument Qt picks a free one, which serverPort() hands to the TCP source
        // below. A failed ASSERT in SetUp skips the test body, but TearDown still runs.
        ASSERT_TRUE(fServer.listen(QHostAddress::LocalHost));
        // The global only borrows the engine; fEngine stays the owner.
        NMEAEngine = fEngine.get();
        auto tcp = std::make_unique<TNMEASource_TCP>();
        tcp->SetDisplayName(QStringLiteral("Marifoon"));
        tcp->SetHost(QStringLiteral("127.0.0.1"));
        tcp->SetPort(fServer.serverPort());
        // Added first because ARunningTcpSourceReportsWhatItReceived fetches this source as
        // Items(0). Neither source is started here, so a plain report finds them inactive.
        fEngine->Sources()->Add(std::move(tcp));
        auto file = std::make_unique<TNMEASource_File>();
        file->SetDisplayName(QStringLiteral("Opname"));
        file->SetFilename(fDir.Write(QStringLiteral("reis.nmea"), "$GPRMC,,V,,,,,,,,,,N*53\r\n"));
        fEngine->Sources()->Add(std::move(file));

        TDlgInfoShell shell;
        shell.VersionInfo = [] { return QStringLiteral("FileVersion=1.2.3.4\n"); };
        shell.Services = [] {
            return QStringList{QStringLiteral("Kaartgebieden"), QStringLiteral("Routeplanner")};
        };
        // This hook captures the fixture, so it must not stay in the shell after the test. It logs
        // each question in fAsked and answers yes for one of the two services, which gives the
        // report one True and one False.
        shell.ServiceAvailable = [this](const QString& aService) {
            fAsked << aService;
            return aService == QStringLiteral("Kaartgebieden");
        };
        // Each entry covers one rule of the commands report: "Kaart" and "kaart" share one
        // category, an empty description keeps a command out, a syntax of 40 characters runs past
        // the description column, and the last two entries, flagged true, show up in expert mode
        // only.
        shell.CommandDefinitions = [] {
            return std::vector<TInfoCommand>{
                {QStringLiteral("Kaart"), QStringLiteral("areas"),
                 QStringLiteral("Lijst van de kaartgebieden"), false},
                {QStringLiteral("kaart"), QStringLiteral("0123456789"), QStringLiteral("Tien tekens"), false},
                {QStringLiteral("Kaart"), QStringLiteral("geheim"), QString(), false},
                {QStringLiteral("Diagnose"), QString(40, u'x'), QStringLiteral("Veertig tekens"), false},
                {QStringLiteral("Diagnose"), QStringLiteral("tiles debug"),
                 QStringLiteral("Alleen voor experts"), true},
                {QStringLiteral("Expert"), QStringLiteral("sql"), QStringLiteral("Expertcategorie"), true},
            };
        };
        SetDlgInfoShell(shell);
    }
    // The order matters. The hooks go first because one captures this fixture, and NMEAEngine is
    // cleared before fEngine is destroyed so that it never dangles. The two flags are reset for
    // every test, whether or not it changed them.
    void TearDown() override {
        SetDlgInfoShell({});
        paramExpertModus = false;
        gAreaTilesOnlyLocal = false;
        NMEAEngine = nullptr;
        fEngine.reset();
        fSettings.reset();
        TCustomLocalAreaCatalog::Factory = fPreviousFactory;
    }

    // Builds a new dialog for each call, so a flag or hook changed between two calls shows up in
    // the second text. The dialog is never shown; the settings are all it is given.
    template <typename T> QString Report() {
        T dialog;
        dialog.SetSettings(fSettings.get());
        return dialog.ReportText();
    }

    // Members are destroyed in reverse order, so the folder outlasts the engine and the settings
    // whose paths point into it.
    TTempDir fDir;
    QTcpServer fServer;
    std::unique_ptr<TNMEAEngine> fEngine = std::make_unique<TNMEAEngine>();
    std::unique_ptr<TSettings> fSettings;
    decltype(TCustomLocalAreaCatalog::Factory) fPreviousFactory;
    QStringList fAsked;
};

} // namespace

TEST_F(DlgInfoTest, InformationReportInItsOrder) {
    const QString report = Report<TDlgInfo>();
    const QStringList sections = {QStringLiteral("Versie informatie"),
                                  QStringLiteral("Tile servers"),
                                  QStringLiteral("Lokaal beschikbare kaartgebieden"),
                                  QStringLiteral("Beschikbare gegevens"),
                                  QStringLiteral("Overige instellingen"),
                                  QStringLiteral("NMEA Engine Instellingen - Bronnen"),
                                  QStringLiteral("NMEA Engine Instellingen - Filter"),
                                  QStringLiteral("NMEA Engine Instellingen - Overig"),
                                  QStringLiteral("Mappen")};
    // Each search starts where the previous header was found, so the loop checks order as well as
    // presence. A header that is missing or comes too early gives -1, which fails ASSERT_GE even
    // when at is still 0. The added line break stops a match on a longer line that merely begins
    // with the same words.
    qsizetype at = 0;
    for (const QString& section : sections) {
        SCOPED_TRACE(section.toStdString());
        const qsizetype found = report.indexOf(section + u'\n', at);
        ASSERT_GE(found, at);
        at = found;
    }
    EXPECT_TRUE(report.contains(QStringLiteral("Commandline: ")));
    EXPECT_TRUE(report.contains(QStringLiteral("FileVersion=1.2.3.4\n"))) << "the shell's version block";
    // The line breaks on both sides pin the two servers as neighbouring lines in the order they
    // were added.
    EXPECT_TRUE(report.contains(QStringLiteral("\nOpenSeaMap\nWaterkaart (actief)\n")));
    EXPECT_TRUE(report.contains(QStringLiteral("Lokaal beschikbare kaartgebieden\nGeen beschikbaar\n")));
    // The file has Caption=NL=Sluizen, and the report shows only "Sluizen", without the language
    // prefix.
    EXPECT_TRUE(report.contains(QStringLiteral("Sluizen - niet geladen (sluizen & <b>NL.txt)\n")))
        << "a file name goes in as text, never as markup\n"
        << report.toStdString();
    EXPECT_TRUE(report.contains(
        QStringLiteral("Kaartgebieden beschikbaar: True\nRouteplanner beschikbaar: False\n")));
    // Comparing the whole list also proves that each service is asked about once, in the order of
    // the Services hook.
    EXPECT_EQ(fAsked, (QStringList{QStringLiteral("Kaartgebieden"), QStringLiteral("Routeplanner")}));
    EXPECT_TRUE(report.contains(QStringLiteral("Naam: Marifoon (ID ")));
    EXPECT_TRUE(report.contains(QStringLiteral("127.0.0.1")));
    // Both are False because SetUp adds the source without starting it.
    EXPECT_TRUE(report.contains(QStringLiteral("Actief: False\nNMEA beschikbaar: False\n")));
    EXPECT_FALSE(report.contains(QStringLiteral("Opname"))) << "a file source is for experts";
    EXPECT_TRUE(report.contains(QStringLiteral("CoG/SoG modus: ")));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), report) << "the clipboard holds the report as plain text";
}

TEST_F(DlgInfoTest, ARunningTcpSourceReportsWhatItReceived) {
    // Connected before StartSource, so that the source's connection finds the handler in place.
    // The inner loop sends five copies of one RMC sentence to each client.
    QObject::connect(&fServer, &QTcpServer::newConnection, [this] {
        while (QTcpSocket* client = fServer.nextPendingConnection())
            for (int i = 0; i < 5; ++i)
                client->write("$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A\r\n");
    });
    TNMEASource* tcp = fEngine->Sources()->Items(0);
    // The wait that follows needs both conditions: a source can be running before its first
    // sentence has come in.
    ASSERT_NE(fEngine->StartSource(tcp), nullptr);
    // A loaded machine (the whole suite in parallel) may take longer than the default wait.
    ASSERT_TRUE(
        WaitFor([&] { return tcp->GetIsRunning() && tcp->NMEAAvailable(); }, std::chrono::seconds(30)));
    const QString report = Report<TDlgInfo>();
    // "RMC" is the sentence type that follows the two-letter talker in $GPRMC.
    EXPECT_TRUE(
        report.contains(QStringLiteral("Actief: True\nNMEA beschikbaar: True\nOntvangen zinnen: RMC")))
        << report.toStdString();
    // Stopped here, while the server and the engine both still exist.
    fEngine->StopSource(tcp, true);
}

TEST_F(DlgInfoTest, ExpertModeListsEverySource) {
    // Set before the report is built. The same sources without this flag give a report that leaves
    // out "Opname".
    paramExpertModus = true;
    const QString report = Report<TDlgInfo>();
    EXPECT_TRUE(report.contains(QStringLiteral("Naam: Marifoon (ID ")));
    EXPECT_TRUE(report.contains(QStringLiteral("Naam: Opname (ID "))) << report.toStdString();
}

TEST_F(DlgInfoTest, WithoutTheShellsAnswerServicesFollowTheOfflineSwitch) {
    // Starts from the installed shell and drops one hook only, so "Routeplanner" is still in the
    // list of services.
    TDlgInfoShell shell = DlgInfoShell();
    shell.ServiceAvailable = nullptr;
    SetDlgInfoShell(shell);
    // The fixture's hook answers no for this service, so True can only come from the fallback.
    EXPECT_TRUE(InfoServiceAvailable(QStringLiteral("Routeplanner")));
    EXPECT_TRUE(Report<TDlgInfo>().contains(QStringLiteral("Routeplanner beschikbaar: True")));
    // With the hook still absent, this switch alone turns the answer to False.
    gAreaTilesOnlyLocal = true;
    EXPECT_TRUE(Report<TDlgInfo>().contains(QStringLiteral("Routeplanner beschikbaar: False")));
}

TEST_F(DlgInfoTest, WithoutSettingsTheReportIsEmpty) {
    TDlgInfo dialog;
    dialog.SetSettings(nullptr);
    // Null settings are accepted: the text and the clipboard end up empty, while the title is
    // still filled in.
    EXPECT_TRUE(dialog.ReportText().isEmpty());
    EXPECT_TRUE(QGuiApplication::clipboard()->text().isEmpty());
    EXPECT_EQ(dialog.lblTitle->text(), QStringLiteral("Informatie"));
}

TEST_F(DlgInfoTest, CommandsReportPadsSyntaxesToOneColumn) {
    const QString report = Report<TDlgInfoCommands>();
    // Syntax and padding add up to 38: "areas" is 5 + 33 and the digits are 10 + 28. The 40
    // characters are already past that column and get two spaces. An empty line separates the
    // categories, and the heading keeps the first spelling, "Kaart".
    const QString expected = QStringLiteral("Kaart\n") + QStringLiteral("areas") + QString(33, u' ') +
                             QStringLiteral("Lijst van de kaartgebieden\n") + QStringLiteral("0123456789") +
                             QString(28, u' ') + QStringLiteral("Tien tekens\n") +
                             QStringLiteral("\nDiagnose\n") + QString(40, u'x') +
                             QStringLiteral("  Veertig tekens\n");
    EXPECT_EQ(report, expected) << report.toStdString();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), report);

    // The same column holds for the expert commands: "tiles debug" is 11 + 27 and "sql" is 3 + 35.
    // The "Expert" category has no other command, so its heading appears in this mode only.
    paramExpertModus = true;
    const QString expert = Report<TDlgInfoCommands>();
    EXPECT_TRUE(expert.contains(QStringLiteral("tiles debug") + QString(27, u' ') +
                                QStringLiteral("Alleen voor experts")));
    EXPECT_TRUE(expert.endsWith(QStringLiteral("\nExpert\nsql") + QString(35, u' ') +
                                QStringLiteral("Expertcategorie\n")));
    EXPECT_FALSE(expert.contains(QStringLiteral("geheim"))) << "a command without description is not listed";
}

TEST(CommandReportLine, DescriptionsStartInColumn38) {
    // The padding is 38 minus the length, but at least 2. At 36 both rules give 2; at 37 the
    // subtraction would leave 1, so the minimum wins and the description moves to column 39.
    const std::pair<int, int> cases[] = {{0, 38}, {10, 28}, {36, 2}, {37, 2}, {38, 2}, {40, 2}};
    for (const auto& [length, spaces] : cases) {
        SCOPED_TRACE(length);
        EXPECT_EQ(CommandReportLine(QString(length, u's'), QStringLiteral("d")),
                  QString(length, u's') + QString(spaces, u' ') + u'd');
    }
}

TEST_F(DlgInfoTest, TheDialogShowsItsReportOnTheCard) {
    TDlgInfoCommands dialog;
    dialog.SetSettings(fSettings.get());
    // The dialog has to be shown and its events handled before its width and its pixels mean
    // anything.
    dialog.show();
    QApplication::processEvents();
    EXPECT_EQ(dialog.width(), 856);
    EXPECT_EQ(dialog.lblTitle->text(), QStringLiteral("Beschikbare commando's"));
    const QImage image = dialog.grab().toImage();
    // Sampled halfway across and 12 pixels above the bottom edge, where the bare card is expected.
    EXPECT_EQ(image.pixelColor(dialog.width() / 2, dialog.height() - 12), QColor(0xF4, 0xF5, 0xF7))
        << "the card";
    // The first header is drawn in dark text at the top left of the report area.
    const QRect area(dialog.RE->mapTo(&dialog, QPoint(0, 0)), QSize(120, 30));
    // QRect::bottom() and right() are the last row and column inside the area, so "<" leaves those
    // out and 119 x 29 pixels are checked. The low limit of 20 proves that text is drawn without
    // depending on the exact font.
    int dark = 0;
    for (int y = area.top(); y < area.bottom(); ++y)
        for (int x = area.left(); x < area.right(); ++x)
            dark += image.pixelColor(x, y).lightness() < 100 ? 1 : 0;
    EXPECT_GT(dark, 20);
}
