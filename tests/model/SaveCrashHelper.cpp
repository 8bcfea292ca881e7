// A helper program of the model tests: documents saved by a process that dies at any moment.
//
//   qfmx_save_crash_helper kill <format> <folder> <kills>
//     Makes one document of <format> (settings, route, route-rename, track, notes; trash: a
//     route moved to the trash and back; trash-batch: a folder of routes moved to the trash in
//     one batch through the collection's trash writer, and back; gpx: a route's GPX export) in
//     <folder>, then <kills> times starts a child that loads it and saves it in a loop, kills
//     the child with SIGKILL at a random moment and checks (in another child) that the
//     document is there, not empty and reads back whole. Exit 0 when every check held; the
//     first failure is printed.
//   qfmx_save_crash_helper fullsave <folder>
//     In a mount namespace of its own, mounts a small tmpfs on <folder> and saves settings
//     and a note collection that do not fit; prints what each save reported. Exit 77 when no
//     mount namespace can be had.
//
// The parent only forks, waits and kills: all model work happens in the children, so the
// parent stays one thread and forking it is safe.

#include "uIniFile.h"
#include "uNoteCollection.h"
#include "uRoute.h"
#include "uRouteTrashWriter.h"
#include "uRoutes.h"
#include "uTrack.h"
#include "uTracks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QUuid>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int cKeys = 40;
constexpr int cRoutePoints = 100;
constexpr int cTrackPoints = 500;
constexpr int cNotes = 40;
// Enough that an exported GPX goes to the file in several pieces, so kills land between them.
constexpr int cExportPoints = 3000;

// ---- the documents ----------------------------------------------------------------------

QString SettingsValue(int aKey, int aRound) {
    return QStringLiteral("%1:%2:").arg(aKey).arg(aRound) + QString(1000, QChar(u'a' + aKey % 26));
}

QString RouteFile(const QString& aFolder) {
    return QDir(aFolder).filePath(QStringLiteral("Vecht.rte"));
}

// The collection's answers, as the route list gives them: the folder, "title.rte" made unique.
void ConnectToFolder(TRoute& aRoute, const QString& aFolder) {
    aRoute.OnRequestRootDir = [aFolder](TObject*, QString& aRoot) { aRoot = aFolder; };
    aRoute.OnRequestFilename = [aFolder](TObject*, const QString& aTitle, QString& aName) {
        aName = aTitle + QStringLiteral(".rte");
        for (int n = 1; QFile::exists(QDir(aFolder).filePath(aName)); ++n)
            aName = QStringLiteral("%1 (%2).rte").arg(aTitle).arg(n);
    };
}

void FillRoute(TRoute& aRoute, const QString& aTitle) {
    aRoute.SetTitle(aTitle);
    for (int i = 0; i < cRoutePoints; ++i) {
        aRoute.AddWaypoint(52 + i * 1e-3, 5 + i * 1e-3);
        aRoute.AddRoutepoint(52 + i * 1e-3, 5 + i * 1e-3);
    }
}

QString ExportFile(const QString& aFolder) {
    return QDir(aFolder).filePath(QStringLiteral("Export.GPX"));
}

// The route whose GPX export is killed; an export is named after the route file.
void LoadExportRoute(TRoute& aRoute, const QString& aFolder) {
    aRoute.SetFilename(QDir(aFolder).filePath(QStringLiteral("Export.rte")));
    aRoute.LoadFromFile(true);
}

const QStringList cRenameTitles = {QStringLiteral("Noord"), QStringLiteral("Zuid")};

constexpr int cBatchRoutes = 8;

// Every trashed route of the folder listed again, as the trash dialog restores them.
void RestoreTrash(const QString& aFolder) {
    const QDir dir(aFolder);
    for (const QString& name : dir.entryList({QStringLiteral("*.rte~")}, QDir::Files))
        TRoute::RestoreFromTrash(dir.filePath(name));
}

QString NotesFile(const QString& aFolder) {
    return QDir(aFolder).filePath(QStringLiteral("havens.nte"));
}

bool Prepare(const QString& aFormat, const QString& aFolder) {
    if (aFormat == u"settings") {
        TIniFile ini(QDir(aFolder).filePath(QStringLiteral("settings.ini")));
        for (int k = 0; k < cKeys; ++k)
            ini.WriteString(QStringLiteral("data"), QStringLiteral("k%1").arg(k), SettingsValue(k, 0));
        ini.WriteInteger(QStringLiteral("data"), QStringLiteral("round"), 0);
        ini.UpdateFile();
        return true;
    }
    if (aFormat == u"route") {
        TRoute route;
        FillRoute(route, QStringLiteral("Vecht"));
        return route.SaveToFile(RouteFile(aFolder));
    }
    if (aFormat == u"route-rename") {
        TRoute route;
        ConnectToFolder(route, aFolder);
        FillRoute(route, cRenameTitles[0]);
        return route.SaveToFile();
    }
    if (aFormat == u"trash") {
        TRoute route;
        FillRoute(route, QStringLiteral("Vecht"));
        return route.SaveToFile(RouteFile(aFolder));
    }
    if (aFormat == u"trash-batch") {
        for (int i = 0; i < cBatchRoutes; ++i) {
            TRoute route;
            ConnectToFolder(route, aFolder);
            FillRoute(route, QStringLiteral("Route %1").arg(i));
            if (!route.SaveToFile())
                return false;
        }
        return true;
    }
    if (aFormat == u"track") {
        TTracks tracks(nullptr);
        tracks.SetRootDir(aFolder);
        TTrack* track = tracks.Add();
        track->SetTitle(QStringLiteral("Reis"));
        for (int i = 0; i < cTrackPoints; ++i) {
            auto* p = new TTrackpoint(52.0 + i * 1e-5, 5.0 + i * 1e-5, 6.5, 45, 47);
            p->SetDateTimeUTC(45500.0 + i / 172800.0);
            track->TrackPoints()->AddPoint(p);
        }
        return track->SaveToFile(QString(), true);
    }
    if (aFormat == u"gpx") {
        TRoute route;
        route.SetTitle(QStringLiteral("Export"));
        route.AddWaypoint(52, 5);
        route.AddWaypoint(53, 6);
        for (int i = 0; i < cExportPoints; ++i)
            route.AddRoutepoint(52 + i * 1.1e-4, 5 + i * 1.3e-4);
        if (!route.SaveToFile(QDir(aFolder).filePath(QStringLiteral("Export.rte"))))
            return false;
        TRoute saved;
        LoadExportRoute(saved, aFolder);
        return saved.Export(TRouteFormat::rfGPX, TRouteConvention::rcNone) == ExportFile(aFolder);
    }
    if (aFormat == u"notes") {
        TUserLayer c;
        c.SetFilename(NotesFile(aFolder));
        c.DisableUpdate();
        c.SetName(QStringLiteral("Havens"));
        for (int i = 0; i < cNotes; ++i) {
            TNote* n = c.Add();
            n->SetPosition(52 + i * 0.01, 4.5);
            n->SetTitle(QStringLiteral("Haven %1").arg(i));
        }
        return c.SaveToFile();
    }
    return false;
}

// Loads the document and saves it again and again; writes a byte to aReady after each save.
[[noreturn]] void SaveLoop(const QString& aFormat, const QString& aFolder, int aReady) {
    const auto saved = [aReady] { [[maybe_unused]] auto n = ::write(aReady, "s", 1); };
    if (aFormat == u"settings") {
        TIniFile ini(QDir(aFolder).filePath(QStringLiteral("settings.ini")));
        for (int round = ini.ReadInteger(QStringLiteral("data"), QStringLiteral("round"), 0) + 1;; ++round) {
            for (int k = 0; k < cKeys; ++k)
                ini.WriteString(QStringLiteral("data"), QStringLiteral("k%1").arg(k),
                                SettingsValue(k, round));
            ini.WriteInteger(QStringLiteral("data"), QStringLiteral("round"), round);
            ini.UpdateFile();
            saved();
        }
    }
    if (aFormat == u"route") {
        TRoute route;
        route.SetFilename(RouteFile(aFolder));
        route.LoadFromFile(true);
        for (int round = 0;; ++round) {
            route.SetDescription(QStringLiteral("round %1").arg(round));
            route.SaveToFile(RouteFile(aFolder));
            saved();
        }
    }
    if (aFormat == u"route-rename") {
        TRoute route;
        ConnectToFolder(route, aFolder);
        // A kill between the new name and the removal of the old one leaves both; the route
        // goes on from one of them, as the list would show both.
        int current = QFileInfo::exists(QDir(aFolder).filePath(cRenameTitles[0] + ".rte")) ? 0 : 1;
        QFile::remove(QDir(aFolder).filePath(cRenameTitles[1 - current] + ".rte"));
        route.SetFilename(cRenameTitles[current] + ".rte");
        route.LoadFromFile(true);
        for (;;) {
            current = 1 - current;
            route.SetTitle(cRenameTitles[current]);
            route.SaveToFile();
            saved();
        }
    }
    if (aFormat == u"trash") {
        // The route goes to the trash and comes back, again and again.
        for (;;) {
            RestoreTrash(aFolder);
            TRoute route;
            route.SetFilename(RouteFile(aFolder));
            route.LoadFromFile(false);
            route.SaveToTrash();
            saved();
        }
    }
    if (aFormat == u"trash-batch") {
        // As the routes page deletes the checked routes: each route handed to the collection's
        // trash writer and taken out of the list, then the trash restored for the next round.
        for (;;) {
            RestoreTrash(aFolder);
            TRoutes routes(nullptr);
            routes.SetRootDir(aFolder);
            std::vector<TRoute*> all;
            for (const auto& route : routes.Routes())
                all.push_back(route.get());
            for (TRoute* route : all) {
                routes.TrashWriter().TrashRoute(route);
                routes.Routes().Remove(route);
            }
            routes.TrashWriter().Flush();
            saved();
        }
    }
    if (aFormat == u"track") {
        TTracks tracks(nullptr);
        tracks.SetRootDir(aFolder);
        TTrack* track = tracks.Tracks().TrackByFilename(QStringLiteral("Reis.trk"));
        for (int round = 0; track;) {
            track->SetDescription(QStringLiteral("round %1").arg(++round));
            track->SaveToFile(QString(), true);
            saved();
        }
    }
    if (aFormat == u"gpx") {
        TRoute route;
        LoadExportRoute(route, aFolder);
        for (;;) {
            route.Export(TRouteFormat::rfGPX, TRouteConvention::rcNone);
            saved();
        }
    }
    if (aFormat == u"notes") {
        TUserLayer c;
        c.LoadFromFile(NotesFile(aFolder));
        c.DisableUpdate();
        for (int round = 0;; ++round) {
            c.SetName(QStringLiteral("Havens %1").arg(round));
            c.SaveToFile();
            saved();
        }
    }
    ::_exit(3);
}

// Empty when the document is whole, else what is wrong with it.
QString Check(const QString& aFormat, const QString& aFolder) {
    const auto present = [](const QString& aFile) -> QString {
        const QFileInfo info(aFile);
        if (!info.isFile())
            return QStringLiteral("%1 is missing").arg(aFile);
        if (info.size() == 0)
            return QStringLiteral("%1 is empty").arg(aFile);
        return QString();
    };
    if (aFormat == u"settings") {
        const QString file = QDir(aFolder).filePath(QStringLiteral("settings.ini"));
        if (QString wrong = present(file); !wrong.isEmpty())
            return wrong;
        TIniFile ini(file);
        const int round = ini.ReadInteger(QStringLiteral("data"), QStringLiteral("round"), -1);
        for (int k = 0; k < cKeys; ++k)
            if (ini.ReadString(QStringLiteral("data"), QStringLiteral("k%1").arg(k), QString()) !=
                SettingsValue(k, round))
                return QStringLiteral("key k%1 is not of save %2").arg(k).arg(round);
        return QString();
    }
    const auto checkRoute = [&](const QString& aFile, const QString& aTitle) -> QString {
        if (QString wrong = present(aFile); !wrong.isEmpty())
            return wrong;
        TRoute route;
        route.SetFilename(aFile);
        route.LoadFromFile(true);
        if (route.Title() != aTitle || route.Waypoints()->Count() != cRoutePoints ||
            route.RoutePoints()->Count() != cRoutePoints)
            return QStringLiteral("%1 holds '%2' with %3 waypoints")
                .arg(aFile, route.Title())
                .arg(route.Waypoints()->Count());
        return QString();
    };
    if (aFormat == u"route")
        return checkRoute(RouteFile(aFolder), QStringLiteral("Vecht"));
    if (aFormat == u"route-rename") {
        QStringList found;
        for (const QString& title : cRenameTitles) {
            const QString file = QDir(aFolder).filePath(title + ".rte");
            if (!QFileInfo::exists(file))
                continue;
            found << file;
            if (QString wrong = checkRoute(file, title); !wrong.isEmpty())
                return wrong;
        }
        return found.isEmpty() ? QStringLiteral("no route file left") : QString();
    }
    if (aFormat == u"trash" || aFormat == u"trash-batch") {
        // Each route listed or in the trash, once; a listed file never says deleted (the
        // account would be told to delete a route the user still has).
        QMap<QUuid, QStringList> files;
        const QDir dir(aFolder);
        for (const QString& name :
             dir.entryList({QStringLiteral("*.rte"), QStringLiteral("*.rte~")}, QDir::Files)) {
            TRoute route;
            route.SetFilename(dir.filePath(name));
            route.LoadFromFile(true);
            if (route.Waypoints()->Count() != cRoutePoints)
                return QStringLiteral("%1 holds %2 waypoints").arg(name).arg(route.Waypoints()->Count());
            if (name.endsWith(u".rte") &&
                route.SyncData().LocalRouteStatus() == TLocalRouteStatus::lrsDeleted)
                return QStringLiteral("%1 is listed but marked deleted").arg(name);
            files[route.GUID()] << name;
        }
        const int expected = aFormat == u"trash" ? 1 : cBatchRoutes;
        if (files.size() != expected)
            return QStringLiteral("%1 routes instead of %2").arg(files.size()).arg(expected);
        for (const QStringList& names : files)
            if (names.size() != 1)
                return QStringLiteral("one route in %1").arg(names.join(QStringLiteral(" and ")));
        return QString();
    }
    if (aFormat == u"track") {
        const QString file = QDir(aFolder).filePath(QStringLiteral("Reis.trk"));
        if (QString wrong = present(file); !wrong.isEmpty())
            return wrong;
        TTrack track;
        track.SetFilename(file);
        track.LoadFromFile(true);
        if (!track.BodyLoaded() || track.TrackPoints()->Count() != cTrackPoints)
            return QStringLiteral("%1 holds %2 points").arg(file).arg(track.TrackPoints()->Count());
        return QString();
    }
    if (aFormat == u"notes") {
        const QString file = NotesFile(aFolder);
        if (QString wrong = present(file); !wrong.isEmpty())
            return wrong;
        TUserLayer c;
        c.LoadFromFile(file);
        c.DisableUpdate();
        if (c.Count() != cNotes)
            return QStringLiteral("%1 holds %2 notes").arg(file).arg(c.Count());
        return QString();
    }
    if (aFormat == u"gpx") {
        const QString file = ExportFile(aFolder);
        if (QString wrong = present(file); !wrong.isEmpty())
            return wrong;
        TRoute route;
        if (!route.Import(file) || route.RoutePoints()->Count() != cExportPoints)
            return QStringLiteral("%1 holds %2 points").arg(file).arg(route.RoutePoints()->Count());
        return QString();
    }
    return QStringLiteral("unknown format");
}

// ---- the processes ----------------------------------------------------------------------

template <typename F> int InChild(F aWork) {
    const pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(aWork());
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Empty when the document is whole, else why not (also when it cannot be read at all).
QString Checked(const QString& aFormat, const QString& aFolder) {
    try {
        return Check(aFormat, aFolder);
    } catch (const std::exception& e) {
        return QStringLiteral("unreadable: %1").arg(QString::fromLocal8Bit(e.what()));
    }
}

int Kill(const QString& aFormat, const QString& aFolder, int aKills) {
    QDir().mkpath(aFolder);
    if (InChild([&] { return Prepare(aFormat, aFolder) ? 0 : 1; }) != 0) {
        std::fprintf(stderr, "%s: the first save failed\n", qPrintable(aFormat));
        return 1;
    }
    const unsigned seed = std::random_device{}();
    std::mt19937 random(seed);
    // Each child first checks what the one before it left (a fork less per kill), then saves
    // in a loop until it is killed; the last child only checks.
    for (int i = 0; i <= aKills; ++i) {
        const bool last = i == aKills;
        int ready[2];
        if (::pipe(ready) != 0)
            return 1;
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(ready[0]);
            const QString wrong = Checked(aFormat, aFolder);
            if (!wrong.isEmpty()) {
                std::fprintf(stderr, "%s: damaged after kill %d (seed %u): %s\n", qPrintable(aFormat), i,
                             seed, qPrintable(wrong));
                ::_exit(1);
            }
            if (last)
                ::_exit(0);
            try {
                SaveLoop(aFormat, aFolder, ready[1]);
            } catch (const std::exception& e) {
                std::fprintf(stderr, "%s: saving failed: %s\n", qPrintable(aFormat), e.what());
            }
            ::_exit(2);
        }
        ::close(ready[1]);
        // Killed at a random moment of the save after the second one: the second tells how
        // long one save takes.
        char byte = 0;
        bool running = ::read(ready[0], &byte, 1) == 1;
        const auto first = std::chrono::steady_clock::now();
        running = running && ::read(ready[0], &byte, 1) == 1;
        if (running) {
            const auto save = std::chrono::duration_cast<std::chrono::microseconds>(
                                  std::chrono::steady_clock::now() - first)
                                  .count();
            std::uniform_int_distribution<long> delay(0, std::max<long>(save, 500));
            ::usleep(useconds_t(delay(random)));
            ::kill(pid, SIGKILL);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        ::close(ready[0]);
        if (last) {
            if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
                return 1;
            std::printf("%s: %d kills, the document whole after each\n", qPrintable(aFormat), aKills);
            return 0;
        }
        if (!running || !WIFSIGNALED(status)) {
            if (WIFEXITED(status) && WEXITSTATUS(status) == 1)
                return 1; // the check failed and said why
            std::fprintf(stderr, "%s: the saving child ended by itself (status %d)\n", qPrintable(aFormat),
                         status);
            return 1;
        }
    }
    return 1;
}

bool WriteText(const char* aPath, const QByteArray& aText) {
    const int fd = ::open(aPath, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, aText.constData(), size_t(aText.size())) == aText.size();
    ::close(fd);
    return ok;
}

// A mount namespace of our own, with a 64 KiB tmpfs on aFolder that vanishes with us.
bool SmallDisk(const QString& aFolder) {
    const uid_t uid = ::geteuid();
    const gid_t gid = ::getegid();
    if (::unshare(CLONE_NEWNS) != 0) {
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
            return false;
        WriteText("/proc/self/setgroups", "deny");
        WriteText("/proc/self/uid_map", QByteArray("0 ") + QByteArray::number(uid) + " 1");
        WriteText("/proc/self/gid_map", QByteArray("0 ") + QByteArray::number(gid) + " 1");
    }
    if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return false;
    return ::mount("tmpfs", QFile::encodeName(aFolder).constData(), "tmpfs", 0, "size=64k") == 0;
}

int FullSave(const QString& aFolder) {
    QDir().mkpath(aFolder);
    if (!SmallDisk(aFolder)) {
        std::printf("no mount namespace: %s\n", std::strerror(errno));
        return 77;
    }
    const QString big(100 * 1024, u'x');
    {
        const QString file = QDir(aFolder).filePath(QStringLiteral("settings.ini"));
        TIniFile ini(file);
        ini.WriteString(QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"));
        ini.UpdateFile();
        ini.WriteString(QStringLiteral("a"), QStringLiteral("big"), big);
        try {
            ini.UpdateFile();
            std::printf("settings: saved\n");
        } catch (const EIniFileError& e) {
            std::printf("settings: %s\n", qPrintable(e.Message()));
        }
        TIniFile back(file);
        std::printf("settings kept: %d\n",
                    back.ReadString(QStringLiteral("a"), QStringLiteral("b"), "") == "c" &&
                        !back.ValueExists(QStringLiteral("a"), QStringLiteral("big")));
        QFile::remove(file);
    }
    {
        TUserLayer c;
        c.SetFilename(NotesFile(aFolder));
        c.SetName(QStringLiteral("Havens"));
        const bool first = c.SaveToFile();
        c.SetDescription(big);
        const bool second = c.SaveToFile();
        std::printf("notes: first %d, second %d, changed %d\n", first, second, c.HasChanged());
        c.SetHasChanged(false);
    }
    std::printf("left: %s\n", qPrintable(QDir(aFolder).entryList(QDir::Files | QDir::Hidden).join(u' ')));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const QStringList args = [&] {
        QStringList list;
        for (int i = 1; i < argc; ++i)
            list << QString::fromLocal8Bit(argv[i]);
        return list;
    }();
    if (args.size() == 4 && args[0] == u"kill")
        return Kill(args[1], args[2], args[3].toInt());
    if (args.size() == 2 && args[0] == u"fullsave")
        return FullSave(args[1]);
    std::fprintf(stderr, "usage: %s kill <format> <folder> <kills> | fullsave <folder>\n", argv[0]);
    return 2;
}
