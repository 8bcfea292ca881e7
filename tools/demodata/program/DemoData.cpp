// Makes the demo profile: QuillmereFMX-demodata --profile <folder> [--force]
// [--region west,south,east,north] [--zoom min,max]. Prints what it made, or why it could not.
// With --serve it plays the profile's voyage on 127.0.0.1 (--port, default 10110) instead,
// until it is stopped.

#include "uDemoFeeder.h"
#include "uDemoProfile.h"

#include <QCommandLineParser>
#include <QGuiApplication>

#include <cstdio>

namespace {
// Blanks around a number are trimmed, but an empty part or stray text fails the conversion, so
// "4,,6" is refused. "4.5, 52, 6" with aCount 4 converts three numbers and still gives false.
// After false aValues may hold a partial list, so a caller must test the result before indexing
// it.
bool ParseNumbers(const QString& aText, int aCount, std::vector<double>& aValues) {
    aValues.clear();
    for (const QString& part : aText.split(u',')) {
        bool ok = false;
        aValues.push_back(part.trimmed().toDouble(&ok));
        if (!ok)
            return false;
    }
    return int(aValues.size()) == aCount;
}
} // namespace

// Returns 2 for a command line that cannot be used and 1 for work that failed, with the message on
// stderr. With --serve the code after a good start is that of the event loop.
int main(int argc, char* argv[]) {
    // Tiles are drawn with QPainter without any window.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt picks its platform plugin in this constructor, so the variable has to be set before it. A
    // value already in the environment is kept.
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption(
        {QStringLiteral("profile"), QStringLiteral("Folder of the demo profile."), QStringLiteral("folder")});
    parser.addOption(
        {QStringLiteral("force"), QStringLiteral("Make the profile again even when it is complete.")});
    parser.addOption({QStringLiteral("region"),
                      QStringLiteral("west,south,east,north in degrees (without the overview around the demo "
                                     "region)."),
                      QStringLiteral("box")});
    parser.addOption(
        {QStringLiteral("zoom"), QStringLiteral("min,max zoom level."), QStringLiteral("range")});
    parser.addOption(
        {QStringLiteral("serve"), QStringLiteral("Play the profile's voyage over TCP on 127.0.0.1.")});
    parser.addOption(
        {QStringLiteral("port"), QStringLiteral("Port of --serve (default 10110)."), QStringLiteral("port")});
    // Ends the program itself for --help and for an unknown option, so the code below sees known
    // options.
    parser.process(app);
    if (!parser.isSet(QStringLiteral("profile"))) {
        std::fprintf(stderr, "QuillmereFMX-demodata: --profile <folder> is required\n");
        return 2;
    }
    // Serving leaves this block by returning, so --force, --region and --zoom are not looked at in
    // this mode.
    if (parser.isSet(QStringLiteral("serve"))) {
        bool ok = true;
        const uint port = parser.isSet(QStringLiteral("port"))
                              ? parser.value(QStringLiteral("port")).toUInt(&ok)
                              : TDemoFeeder::cDefaultPort;
        // Checked before the cast to quint16 below, which would turn 65536 into 0. Text such as
        // "abc" leaves ok false.
        if (!ok || port == 0 || port > 65535) {
            std::fprintf(stderr, "QuillmereFMX-demodata: --port needs a number from 1 to 65535\n");
            return 2;
        }
        TDemoFeeder feeder;
        QString error;
        // Load comes first and Listen runs after it has succeeded, so the port is not opened for a
        // voyage that could not be read.
        if (!feeder.Load(TDemoPaths(parser.value(QStringLiteral("profile"))).Voyage, error) ||
            !feeder.Listen(quint16(port), error)) {
            std::fprintf(stderr, "QuillmereFMX-demodata: %s\n", qPrintable(error));
            return 1;
        }
        std::printf("Demo voyage: %d fixes on 127.0.0.1:%u\n", feeder.Fixes(), port);
        // Output to a pipe is buffered, and exec() does not return while the feeder plays: without
        // the flush a waiting program would not see the line above.
        std::fflush(stdout);
        return app.exec();
    }
    TDemoOptions options;
    options.Root = parser.value(QStringLiteral("profile"));
    options.Force = parser.isSet(QStringLiteral("force"));
    std::vector<double> v;
    if (parser.isSet(QStringLiteral("region"))) {
        // ParseNumbers stands first, so v is indexed when it holds four values. "4.5,52,6,53"
        // passes; "6,52,4.5,53" fails because west is not below east, which also rules out a
        // region across the 180° meridian.
        if (!ParseNumbers(parser.value(QStringLiteral("region")), 4, v) || v[0] >= v[2] || v[1] >= v[3] ||
            v[1] < -80 || v[3] > 80 || v[0] < -180 || v[2] > 180) {
            std::fprintf(stderr, "QuillmereFMX-demodata: --region needs west,south,east,north\n");
            return 2;
        }
        options.Region = {v[0], v[1], v[2], v[3]};
        // The overview around the demo region belongs to that region: a region of one's own
        // gets none.
        options.Overviews.clear();
    }
    if (parser.isSet(QStringLiteral("zoom"))) {
        // Equal limits are allowed and give one level. Fractions are cut off below: "7.9,12" makes
        // levels 7 to 12.
        if (!ParseNumbers(parser.value(QStringLiteral("zoom")), 2, v) || v[0] < 0 || v[1] > 18 ||
            v[0] > v[1]) {
            std::fprintf(stderr, "QuillmereFMX-demodata: --zoom needs min,max between 0 and 18\n");
            return 2;
        }
        options.MinZoom = int(v[0]);
        options.MaxZoom = int(v[1]);
    }
    try {
        const TDemoReport r = MakeDemoProfile(options);
        // For a reused profile the counts of the report are not printed.
        if (r.Reused) {
            std::printf("Demo profile %s is complete; reused.\n", qPrintable(options.Root));
            return 0;
        }
        std::printf("Demo profile %s made in %.1f s:\n", qPrintable(options.Root), r.Milliseconds / 1000.0);
        std::printf("  chart area: %lld tiles, %.1f MB\n", r.TileCount, r.DatabaseBytes / 1048576.0);
        std::printf("  layers: %d locks, %d bridges\n", r.Locks, r.Bridges);
        for (const QString& d : r.Dropped)
            std::printf("  left out: %s\n", qPrintable(d));
        std::printf("  voyage: %d fixes, %d AIS sentences, %.1f MB\n", r.Fixes, r.AISSentences,
                    r.VoyageBytes / 1048576.0);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "QuillmereFMX-demodata: %s\n", qPrintable(ExceptionMessage(e)));
        return 1;
    }
}
