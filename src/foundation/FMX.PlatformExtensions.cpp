/*
 * Answers questions about the desktop through one shared object behind an abstract interface. Font
 * families come from Qt's font database, running programs from /proc and text sizes from Qt's font
 * metrics, while addresses are handed to ShowURL. The two list methods append to the caller's list
 * without clearing it first.
 */
#include "FMX.PlatformExtensions.h"

#include "uFMX.ShellUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>

#include <algorithm>

const std::unique_ptr<TPlatformExtensions> PlatformExtensions = std::make_unique<TPlatformExtensionsLinux>();

void TPlatformExtensionsLinux::GetSystemFonts(QStringList& aFontList) {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    QString last;
    for (const QString& family : QFontDatabase::families()) {
        // Compares with the last name kept only, so it relies on equal names standing next to each
        // other in the database's list.
        if (!last.isNull() && family.compare(last, Qt::CaseInsensitive) == 0)
            continue;
        aFontList.append(family);
        last = family;
    }
}

void TPlatformExtensionsLinux::GetRunningAplications(QStringList& aApplist) {
    const QDir proc(QStringLiteral("/proc"));
    QList<qint64> pids;
    for (const QString& entry : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        // Process directories have purely numeric names; other entries such as /proc/sys fail the
        // conversion and are skipped.
        bool ok = false;
        const qint64 pid = entry.toLongLong(&ok);
        if (ok)
            pids.append(pid);
    }
    // Sorted as numbers, since as text 10 would come before 9.
    std::sort(pids.begin(), pids.end());
    for (qint64 pid : pids) {
        const QString base = QStringLiteral("/proc/%1/").arg(pid);
        // The executable's own name where it can be read, else the kernel's short name.
        QString name = QFileInfo(QFile::symLinkTarget(base + QStringLiteral("exe"))).fileName();
        // A process that ended after the listing yields neither name and is left out.
        if (name.isEmpty()) {
            QFile comm(base + QStringLiteral("comm"));
            if (comm.open(QIODevice::ReadOnly))
                name = QString::fromLocal8Bit(comm.readAll()).trimmed();
        }
        if (!name.isEmpty())
            aApplist.append(name);
    }
}

void TPlatformExtensionsLinux::GetTextMetrics(const QString& aText, const QFont& aFont, QRectF& aTextRect,
                                              float& aAscent, float& aDescent, float& aCapHeight,
                                              float& aXHeight) {
    if (aText.isEmpty()) {
        aTextRect = QRectF();
        return;
    }
    const QFontMetricsF metrics(aFont);
    const QRectF box = metrics.boundingRect(QRectF(0, 0, 1000, 1000),
                                            Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, aText);
    // Moves the box to the origin, so only its width and height carry information.
    aTextRect = box.translated(-box.topLeft());
    aAscent = static_cast<float>(metrics.ascent());
    aDescent = static_cast<float>(metrics.descent());
    aCapHeight = static_cast<float>(metrics.capHeight());
    // Estimated rather than measured: a capital height of 10 gives 7.
    aXHeight = 0.7f * aCapHeight;
}

bool TPlatformExtensionsLinux::ShellOpen(const QString& aUrl) {
    return ShowURL(aUrl);
}
