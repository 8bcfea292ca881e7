// Opens the terminal window, a list settings page and the two report dialogs the way a user
// meets them, over a temporary profile: a main ini with tile servers and a layers folder, the
// boat-data engine with a TCP source on 127.0.0.1 and a file source. Each window is shown and
// then saved as <prefix>-terminal.png, <prefix>-listpage.png, <prefix>-info.png and
// <prefix>-commands.png (default prefix "panelsdialogsdemo").

#include "TestSupport.h"
#include "uAreaCatalog.h"
#include "uDM_NMEAEngine.h"
#include "uDlgInfo.h"
#include "uDlgInfoCommands.h"
#include "uFrameFloat_Terminal.h"
#include "uFrameSettings_customlist.h"
#include "uLayers.h"
#include "uNMEASource_File.h"
#include "uNMEASource_TCP.h"
#include "uOverlays.h"
#include "uSettingsObject.h"

#include <QApplication>
#include <QTcpServer>
#include <QTimer>

namespace {

// It derives from TObject so that its address can serve as the tag object of a list row, which is
// how main later finds the row to select.
struct TDemoDocument : TObject {
    explicit TDemoDocument(QString aName) : Name(std::move(aName)) {}
    QString Name;
};

// Keeps a reference to the caller's vector and hands raw route pointers to its rows. The vector
// must therefore outlive the page, and its elements must not be destroyed while the rows still
// carry their pointers.
class TDemoRoutesPage : public TFrameSettings_Customlist {
public:
    explicit TDemoRoutesPage(std::vector<std::unique_ptr<TDemoDocument>>& aRoutes) : fRoutes(aRoutes) {}
    void Display() override {
        // The guard lives until Display returns, so it covers the complete refill of the list.
        TDisplayingGuard displaying(*this);
        DisplayList(SortOrder(), [this] {
            for (const auto& route : fRoutes)
                AddItem(route->Name, route.get());
        });
    }
    // Ignores case, and reverses the result for soZA alone; under other sort orders it is
    // ascending. "Hoorn - Medemblik" against "Lemmer - Urk" gives a negative number, and a
    // positive one under soZA.
    int SortCompare(const QListWidgetItem* aItem1, const QListWidgetItem* aItem2) const override {
        const int order = aItem1->text().compare(aItem2->text(), Qt::CaseInsensitive);
        return SortOrder() == TSortOrder::soZA ? -order : order;
    }
    void SelectItemStyle(QListWidgetItem* aItem) override { aItem->setBackground(QColor(0xD6, 0xE4, 0xFF)); }
    // Paints white explicitly, because the colour set by SelectItemStyle stays on the item until
    // another background replaces it.
    void UnSelectItemStyle(QListWidgetItem* aItem) override { aItem->setBackground(Qt::white); }

private:
    std::vector<std::unique_ptr<TDemoDocument>>& fRoutes;
};

// Runs the pending events first, so that layouts and repaints queued by the preceding calls are in
// the picture. Returns false when the file can't be written, for instance into a folder that
// doesn't exist.
bool Save(QWidget& aWindow, const QString& aFile) {
    QApplication::processEvents();
    const bool saved = aWindow.grab().save(aFile);
    qInfo("%s %s", saved ? "saved" : "could not save", qPrintable(aFile));
    return saved;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString prefix = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("panelsdialogsdemo");
    // Declared ahead of the settings and the engine that use its files, so it is destroyed after
    // them.
    TTempDir dir;
    dir.Write(QStringLiteral("layers/sluizen.txt"),
              "Markers\r\n[GroupSettings]\r\nGroupType=locks\r\n"
              "Caption=NL=Sluizen\r\n[MarkerSettings]\r\n[StartMarkers]\r\n");
    dir.Write(QStringLiteral("layers/bruggen.txt"),
              "Markers\r\n[GroupSettings]\r\nGroupType=bridges\r\n"
              "Caption=NL=Bruggen\r\n[MarkerSettings]\r\n[StartMarkers]\r\n");
    TLocalAreaCatalog::InstallFactory();
    TSettings settings(dir.File(QStringLiteral("QuillmereFMX.ini")), nullptr);
    settings.Layers()->SetRootDir(dir.File(QStringLiteral("layers")));
    settings.Overlays()->AddOverlay()->SetName(QStringLiteral("OpenSeaMap"));
    TOverlay* chart = settings.Overlays()->AddOverlay();
    chart->SetName(QStringLiteral("Waterkaart Nederland"));
    settings.Overlays()->SetDefaultTileServer(chart, false);

    QTcpServer server;
    // Without a port argument the system picks a free one. serverPort() returns 0 until the server
    // listens, so this must come before the TCP source gets its port.
    server.listen(QHostAddress::LocalHost);
    auto engine = std::make_unique<TNMEAEngine>();
    // The global is a plain pointer and owns nothing; engine keeps the ownership, so the global is
    // cleared again before main returns.
    NMEAEngine = engine.get();
    auto tcp = std::make_unique<TNMEASource_TCP>();
    tcp->SetDisplayName(QStringLiteral("Marifoon AIS"));
    tcp->SetHost(QStringLiteral("127.0.0.1"));
    tcp->SetPort(server.serverPort());
    // The list takes over the source; tcp is null after the move, so the source has to be set up
    // before this line.
    engine->Sources()->Add(std::move(tcp));
    auto file = std::make_unique<TNMEASource_File>();
    file->SetDisplayName(QStringLiteral("Opname IJsselmeer"));
    // An RMC sentence with status V reports no valid fix, so the recording contains traffic but no
    // position.
    file->SetFilename(dir.Write(QStringLiteral("reis.nmea"), "$GPRMC,,V,,,,,,,,,,N*53\r\n"));
    engine->Sources()->Add(std::move(file));

    // Until the shell's command registry exists, a few commands as it would register them.
    TDlgInfoShell shell;
    shell.VersionInfo = [] { return QStringLiteral("ProductName=QuillmereFMX\nFileVersion=0.1.0.0\n"); };
    shell.Services = [] {
        return QStringList{QStringLiteral("Kaartgebieden downloaden"), QStringLiteral("Satellietbeelden"),
                           QStringLiteral("Route synchronisatie")};
    };
    // One of the three services is reported as unavailable, which gives the info dialog both
    // states to show.
    shell.ServiceAvailable = [](const QString& aService) {
        return aService != QStringLiteral("Satellietbeelden");
    };
    shell.CommandDefinitions = [] {
        return std::vector<TInfoCommand>{
            {QStringLiteral("Algemeen"), QStringLiteral("help"),
             QStringLiteral("Toon de beschikbare commando's")},
            {QStringLiteral("Algemeen"), QStringLiteral("info"),
             QStringLiteral("Toon de informatie over het programma")},
            {QStringLiteral("Kaartgebieden"), QStringLiteral("areas"),
             QStringLiteral("Lijst van de kaartgebieden")},
            {QStringLiteral("Kaartgebieden"), QStringLiteral("area download <id>"),
             QStringLiteral("Download een kaartgebied")},
            {QStringLiteral("Kaartgebieden"), QStringLiteral("area delete <id> [--keep-catalogue-entry]"),
             QStringLiteral("Verwijder een kaartgebied")},
            {QStringLiteral("Netwerk"), QStringLiteral("nettest"),
             QStringLiteral("Test de internetverbinding")},
        };
    };
    // Has to be set before the info dialogs are created, since they get their version text,
    // services and commands through it.
    SetDlgInfoShell(shell);

    bool ok = true;
    QWidget host;
    host.resize(420, 640);
    // The chart's water colour behind the floating window (a palette: a style sheet would
    // reach every window on the host).
    QPalette water = host.palette();
    water.setColor(QPalette::Window, QColor(0x5B, 0x7F, 0xA6));
    host.setPalette(water);
    host.setAutoFillBackground(true);
    // The host is passed as parent and nothing here deletes the terminal. The geometry set below
    // is relative to the host: 20 + 300 = 320 of 420 wide and 20 + 555 = 575 of 640 high, so water
    // stays visible all round.
    auto* terminal = TFrameFloatCustom::Create<TFrameFloat_Terminal>(
        &host, QStringLiteral("TFrameFloat_Terminal"), dir.File(QStringLiteral("QuillmereFMX.ini")));
    // The options the chart view's window factory gives the terminal.
    terminal->Options().SetCanMinimize(false);
    terminal->Options().SetHasMoreMenu(false);
    terminal->Options().SetHasInfoMenu(false);
    terminal->setGeometry(20, 20, 300, 555);
    host.show();
    terminal->show();
    terminal->PrintHdr(QStringLiteral("Areas"));
    for (const char* line : {"NL-01 Waddenzee [1] - lokaal beschikbaar", "NL-02 IJsselmeer [2] - update",
                             "NL-03 Zeeland [3] - niet gedownload"})
        terminal->Print(QString::fromLatin1(line));
    terminal->PrintCRLF().PrintHdr(QStringLiteral("Download NL-03 Zeeland"));
    // No call ends the progress before the picture is saved, so the picture shows a download that
    // is still running.
    terminal->ProgressStart();
    terminal->Progress(QStringLiteral("Download"), 200, 50);
    // Saves the host instead of the terminal, to get the floating window with its surroundings.
    // With &= the later saves still run after a failed one, and the failure still reaches the exit
    // code.
    ok &= Save(host, prefix + QStringLiteral("-terminal.png"));

    std::vector<std::unique_ptr<TDemoDocument>> routes;
    for (const char* name :
         {"Lemmer - Urk", "Enkhuizen - Stavoren", "Harlingen - Terschelling", "Hoorn - Medemblik",
          "Amsterdam - Muiden", "Kampen - Elburg", "Lelystad - Almere"})
        routes.push_back(std::make_unique<TDemoDocument>(QString::fromLatin1(name)));
    TDemoRoutesPage page(routes);
    page.resize(360, 480);
    page.Display();
    page.show();
    // Finds the row by the route's address, not by its position. routes[3] is "Hoorn - Medemblik",
    // the fourth of the seven names alphabetically, so it is the middle row whether the list runs
    // up or down.
    page.SelectItemByTagObject(routes[3].get());
    QApplication::processEvents();
    ok &= Save(page, prefix + QStringLiteral("-listpage.png"));
    page.ShowCheckboxes(true);
    // These indexes count rows of the sorted list, not elements of routes. In ascending order rows
    // 1 and 4 are "Enkhuizen - Stavoren" and "Kampen - Elburg", while routes[4] is "Amsterdam -
    // Muiden".
    page.lbSettings->item(1)->setCheckState(Qt::Checked);
    page.lbSettings->item(4)->setCheckState(Qt::Checked);
    ok &= Save(page, prefix + QStringLiteral("-listpage-check.png"));

    // A child of host that lives on the stack. It is declared after host, so it is destroyed first
    // and host doesn't try to delete it again.
    TDlgInfo info(&host);
    info.SetSettings(&settings);
    info.show();
    ok &= Save(info, prefix + QStringLiteral("-info.png"));
    info.hide();

    TDlgInfoCommands commands(&host);
    commands.SetSettings(&settings);
    commands.show();
    ok &= Save(commands, prefix + QStringLiteral("-commands.png"));
    commands.hide();

    // Both globals are reset while the objects behind them still exist; the engine is destroyed
    // when main returns.
    SetDlgInfoShell({});
    NMEAEngine = nullptr;
    return ok ? 0 : 1;
}
