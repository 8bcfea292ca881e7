// The lock that keeps the program to one run per user: where it lives with and without the
// session's runtime folder, and that a second lock of the same name is refused with a reason.

#include "TestSupport.h"
#include "uSingleInstance.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

mode_t ModeOf(const QString& aPath) {
    struct stat info {};
    ::lstat(QFile::encodeName(aPath).constData(), &info);
    return info.st_mode & 07777;
}

} // namespace

// Where the lock goes, for the ways the session and the temporary folder can be found. The
// per-user name in the temporary folder is only used when it is this user's private folder.
TEST(LockFolder, IsAlwaysAFolderOfTheUsersOwn) {
    enum class TTmpEntry { teNone, teOpenFolder, teLink, teFile };
    struct TCase {
        const char* Why;
        bool Runtime;
        TTmpEntry Entry;
        const char* Expected; // "run", "tmp" or "home"
    };
    const TCase cases[] = {
        {"the session's runtime folder", true, TTmpEntry::teNone, "run"},
        {"no runtime folder: a private one made in the temporary folder", false, TTmpEntry::teNone, "tmp"},
        {"our own folder there, left open to others, is closed again", false, TTmpEntry::teOpenFolder, "tmp"},
        {"a link put there by someone is not followed", false, TTmpEntry::teLink, "home"},
        {"a file of that name leaves it to the home folder", false, TTmpEntry::teFile, "home"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Why);
        TTempDir root;
        QDir().mkpath(root.File("run"));
        QFile::setPermissions(root.File("run"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QDir().mkpath(root.File("tmp"));
        QDir().mkpath(root.File("home"));
        QDir().mkpath(root.File("elsewhere"));
        const QString own = root.File(QStringLiteral("tmp/QuillmereFMX-%1").arg(::getuid()));
        switch (c.Entry) {
        case TTmpEntry::teNone:
            break;
        case TTmpEntry::teOpenFolder:
            ASSERT_TRUE(QDir().mkpath(own));
            ASSERT_EQ(::chmod(QFile::encodeName(own).constData(), 0777), 0);
            break;
        case TTmpEntry::teLink:
            ASSERT_TRUE(QFile::link(root.File("elsewhere"), own));
            break;
        case TTmpEntry::teFile:
            root.Write(QStringLiteral("tmp/QuillmereFMX-%1").arg(::getuid()), "x");
            break;
        }
        TEnvironmentSetting runtime("XDG_RUNTIME_DIR",
                                    c.Runtime ? QFile::encodeName(root.File("run")) : QByteArray());
        TEnvironmentSetting tmp("TMPDIR", QFile::encodeName(root.File("tmp")));
        TEnvironmentSetting home("HOME", QFile::encodeName(root.File("home")));
        const QString expected = QString::fromLatin1(c.Expected) == QLatin1String("run") ? root.File("run")
                                 : QString::fromLatin1(c.Expected) == QLatin1String("tmp")
                                     ? own
                                     : root.File("home/.cache/QuillmereFMX");
        const QString folder = LockFolder();
        EXPECT_EQ(folder, expected);
        EXPECT_TRUE(QFileInfo(folder).isDir());
        if (folder == own) {
            EXPECT_EQ(ModeOf(own), mode_t(0700));
        }
        EXPECT_TRUE(QDir(root.File("elsewhere")).isEmpty());
    }
}

// A second lock of the same name is refused and says that another run holds it; once the
// first is released the name is free again.
TEST(AppMutex, ASecondLockIsRefusedWithItsReason) {
    TTempDir root;
    TEnvironmentSetting runtime("XDG_RUNTIME_DIR", QByteArray());
    TEnvironmentSetting tmp("TMPDIR", QFile::encodeName(root.Path()));
    const QString name = QStringLiteral("lock-test");
    auto first = std::make_unique<TAppMutex>(name);
    ASSERT_TRUE(first->Owned()) << first->Failure().toStdString();
    EXPECT_TRUE(first->LockFilename().startsWith(root.Path() + QStringLiteral("/QuillmereFMX-")));
    {
        TAppMutex second(name);
        EXPECT_FALSE(second.Owned());
        EXPECT_TRUE(second.HeldByAnother());
        EXPECT_EQ(second.Failure(),
                  QStringLiteral("another QuillmereFMX of this user holds ") + first->LockFilename());
    }
    // Whoever looks for the holder (the updater, waiting for the restarted program) finds this
    // process, without taking the lock from a start at that moment.
    EXPECT_EQ(TAppMutex::LockFilenameOf(name), first->LockFilename());
    EXPECT_EQ(TAppMutex::Holder(first->LockFilename()), qint64(::getpid()));
    first.reset();
    EXPECT_EQ(TAppMutex::Holder(TAppMutex::LockFilenameOf(name)), 0);
    TAppMutex again(name);
    EXPECT_TRUE(again.Owned());
    EXPECT_EQ(TAppMutex::Holder(root.File("no such lock")), 0);
}
