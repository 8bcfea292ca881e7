// The atomic writer every document and the ini file save through: what a commit, a cancel
// and a failure leave on disk, the backup beside the document, and which leftovers count as
// temporaries of a save that died.
#include "uAtomicFile.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Hidden and system entries are listed too, so a temporary cannot escape the comparison by its
// name or kind. Subfolders are left out, and the sort by name makes the result comparable with a
// fixed list.
QStringList Files(const TTempDir& aDir) {
    return QDir(aDir.Path()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// Gives 0 when the path cannot be examined, for instance because nothing is there yet. Within one
// file system two names with the same number are one file, which tells a hard link from a copy
// with equal content.
ino_t Inode(const QString& aPath) {
    struct stat info {};
    return ::stat(QFile::encodeName(aPath).constData(), &info) == 0 ? info.st_ino : 0;
}

} // namespace

TEST(TAtomicFile, CommitReplacesCancelKeepsAndNeitherLeavesATemporary) {
    TTempDir dir;
    const QString path = dir.Write("doc.rte", "old");
    // Group read is set on purpose: the commit puts a new file under the old name, so this bit
    // survives only if the writer carries the permissions over.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    {
        TAtomicFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Written in pieces larger and smaller than the buffer.
        file.write(QByteArray(300 * 1024, 'a'));
        file.write("tail");
        EXPECT_EQ(dir.Read("doc.rte"), "old"); // nothing replaced before the commit
        ASSERT_TRUE(file.Commit()) << file.ErrorText().toStdString();
    }
    EXPECT_EQ(dir.Read("doc.rte"), QByteArray(300 * 1024, 'a') + "tail");
    // The mask looks at three bits: the group may still read, and neither group writing nor
    // reading by others has crept in.
    EXPECT_EQ(QFileInfo(path).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup),
              QFile::ReadGroup); // the document keeps who may read it
    EXPECT_EQ(Files(dir), QStringList({"doc.rte"}));

    {
        TAtomicFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("never committed");
        // An explicit cancel and, in the next block, destruction without a commit must have the
        // same result: the content of the first commit stays and the temporary goes.
        file.Cancel();
    }
    {
        TAtomicFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("dropped with the object");
    }
    EXPECT_EQ(dir.Read("doc.rte"), QByteArray(300 * 1024, 'a') + "tail");
    EXPECT_EQ(Files(dir), QStringList({"doc.rte"}));

    QString error;
    EXPECT_TRUE(WriteFileAtomically(dir.File("new.nte"), "first", &error)) << error.toStdString();
    EXPECT_EQ(dir.Read("new.nte"), "first");

    // A link stays a link; the file it points at gets the new content.
    QDir(dir.Path()).mkpath("elsewhere");
    const QString target = dir.Write("elsewhere/real.ini", "old");
    ASSERT_TRUE(QFile::link(target, dir.File("linked.ini")));
    EXPECT_TRUE(WriteFileAtomically(dir.File("linked.ini"), "new", &error)) << error.toStdString();
    EXPECT_TRUE(QFileInfo(dir.File("linked.ini")).isSymLink());
    EXPECT_EQ(dir.Read("elsewhere/real.ini"), "new");
    // The temporary could also have been made beside the real file, so that folder is checked for
    // leftovers as well.
    EXPECT_EQ(QDir(dir.File("elsewhere")).entryList(QDir::Files | QDir::Hidden), QStringList({"real.ini"}));
    QFile::remove(dir.File("linked.ini"));
    QDir(dir.File("elsewhere")).removeRecursively();
}

TEST(TAtomicFile, TheBackupIsTheFormerDocumentAndTheDocumentNeverLeavesItsName) {
    TTempDir dir;
    const QString path = dir.File("Reis.trk");
    const QString backup = dir.File("Reis.bkp");
    struct TStep {
        const char* Why;
        QByteArray Content;
        QByteArray Backup; // empty: no backup expected
    };
    const TStep steps[] = {
        {"no document yet: nothing to back up", "one", ""},
        {"the first backup", "two", "one"},
        {"an older backup is replaced", "three", "two"},
    };
    // Each step saves over the result of the step before. At the end the document holds "three"
    // and the backup "two", while "one" is gone: one generation is kept.
    for (const TStep& step : steps) {
        SCOPED_TRACE(step.Why);
        // Taken before the save, because afterwards the name belongs to a new file. In the first
        // step it is 0, and it is not compared there.
        const ino_t before = Inode(path);
        TAtomicFile file(path);
        file.SetBackupName(backup);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(step.Content);
        ASSERT_TRUE(file.Commit()) << file.ErrorText().toStdString();
        EXPECT_EQ(dir.Read("Reis.trk"), step.Content);
        EXPECT_EQ(QFileInfo::exists(backup), !step.Backup.isEmpty());
        if (!step.Backup.isEmpty()) {
            EXPECT_EQ(dir.Read("Reis.bkp"), step.Backup);
            // The backup is the former file itself (a second name of it), not a copy made
            // after the document was moved away.
            EXPECT_EQ(Inode(backup), before);
        }
    }
    EXPECT_EQ(Files(dir), QStringList({"Reis.bkp", "Reis.trk"}));
}

// The rows fail at different stages, yet each must leave the system's own wording in ErrorText,
// doc.nte unchanged and no temporary behind.
TEST(TAtomicFile, FailuresGiveTheSystemsReasonAndLeaveTheDocument) {
    TTempDir dir;
    const QString path = dir.Write("doc.nte", "kept");
    QDir(dir.Path()).mkpath("folder.nte");
    // The folder at the backup's name has a folder inside it, so it cannot be removed or replaced
    // as an empty one could.
    QDir(dir.Path()).mkpath("busy.bkp/inside");
    struct TCase {
        const char* Why;
        QString Target;
        QString Backup;
        QString Reason;
    };
    // The name of 250 letters fits the usual limit of 255 bytes by itself. The temporary adds a
    // dot and six characters, which makes 257, so the failure comes from the temporary's name and
    // not from the document's.
    const TCase cases[] = {
        {"the folder does not exist", dir.File("missing/doc.nte"), QString(), "No such file or directory"},
        {"a folder stands at the document's name", dir.File("folder.nte"), QString(), "Not a regular file"},
        {"no name is left for the temporary file", dir.File(QString(250, u'n')), QString(),
         "File name too long"},
        {"a folder stands at the backup's name", path, dir.File("busy.bkp"), "Is a directory"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Why);
        TAtomicFile file(c.Target);
        file.SetBackupName(c.Backup);
        // The chain stops at the first step that fails, so ErrorText is read right after the
        // failing call, whichever one it was. The 3 is the number of bytes in "new".
        const bool ok = file.open(QIODevice::WriteOnly) && file.write("new") == 3 && file.Commit();
        EXPECT_FALSE(ok);
        EXPECT_EQ(file.ErrorText(), c.Reason);
        EXPECT_EQ(dir.Read("doc.nte"), "kept");
    }
    // The folders made above do not show here, since Files lists no folders.
    EXPECT_EQ(Files(dir), QStringList({"doc.nte"}));
    QString error;
    EXPECT_FALSE(CopyFileAtomically(dir.File("none"), dir.File("copy"), &error));
    EXPECT_EQ(error, "No such file or directory");
}

// A leftover is recognised by its name alone: a document name, a dot and six letters or digits
// that are not all small letters. The near misses in the table each break one part of that rule.
TEST(TAtomicFile, LeftoversOfSavesThatDiedAreRemovedAndNothingElse) {
    TTempDir dir;
    struct TCase {
        const char* Name;
        bool OfRoute;  // removed by RemoveStaleTemporaries("Route.rte")
        bool InFolder; // removed by RemoveStaleTemporariesIn(folder, {".rte", ".nte"})
        const char* Why;
    };
    const TCase cases[] = {
        {"Route.rte", false, false, "the document itself"},
        {"Route.rte.Ab12Cd", true, true, "a temporary of the document"},
        {"Route.rte.A0b1c2", true, true, "mixed letters and digits"},
        {"Other.rte.Zz9zz9", false, true, "a temporary of another route"},
        {"Gone.nte.QWERTY", false, true, "a temporary of a collection that no longer exists"},
        {"Route.rte.backup", false, false, "all small letters: a copy a user named so"},
        {"Route.rte.Ab12C", false, false, "five characters"},
        {"Route.rte.Ab12Cde", false, false, "seven characters"},
        {"Route.rte.Ab-2Cd", false, false, "not letters and digits only"},
        {"Notes.txt.Ab12Cd", false, false, "not of a document kind asked for"},
        {".rte.Ab12Cd", false, false, "no document name before the extension"},
    };
    for (const TCase& c : cases)
        dir.Write(c.Name, "x");
    // The two are Route.rte.Ab12Cd and Route.rte.A0b1c2. They are gone before the folder is swept,
    // so that later call also counts 2, the ones of Other.rte and Gone.nte, although four rows
    // have InFolder set.
    EXPECT_EQ(RemoveStaleTemporaries(dir.File("Route.rte")), 2);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Why);
        EXPECT_EQ(QFileInfo::exists(dir.File(c.Name)), !c.OfRoute) << c.Name;
    }
    EXPECT_EQ(RemoveStaleTemporariesIn(dir.Path(), {".rte", ".nte"}), 2);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Why);
        EXPECT_EQ(QFileInfo::exists(dir.File(c.Name)), !c.OfRoute && !c.InFolder) << c.Name;
    }
    // What the writer itself makes is recognised.
    TAtomicFile file(dir.File("Route.rte"));
    // The file stays open while the folder is listed, so its temporary is there to be found. The
    // sweeps above removed the older ones of Route.rte, which leaves exactly the one made here.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    QStringList temporaries;
    for (const QString& name : Files(dir))
        if (IsAtomicTemporaryOf(name, "Route.rte"))
            temporaries << name;
    EXPECT_EQ(temporaries.size(), 1);
}
