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

void TPlatformExtensionsLinux::GetSystemFonts(QStringList& FontList) {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    QString last;
    for (const QString& family : QFontDatabase::families()) {
        if (!last.isNull() && family.compare(last, Qt::CaseInsensitive) == 0)
            continue;
        FontList.append(family);
        last = family;
    }
}

void TPlatformExtensionsLinux::GetRunningAplications(QStringList& Applist) {
    const QDir proc(QStringLiteral("/proc"));
    QList<qint64> pids;
    for (const QString& entry : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool ok = false;
        const qint64 pid = entry.toLongLong(&ok);
        if (ok)
            pids.append(pid);
    }
    std::sort(pids.begin(), pids.end());
    for (qint64 pid : pids) {
        const QString base = QStringLiteral("/proc/%1/").arg(pid);
        // The executable's own name where it can be read, else the kernel's short name.
        QString name = QFileInfo(QFile::symLinkTarget(base + QStringLiteral("exe"))).fileName();
        if (name.isEmpty()) {
            QFile comm(base + QStringLiteral("comm"));
            if (comm.open(QIODevice::ReadOnly))
                name = QString::fromLocal8Bit(comm.readAll()).trimmed();
        }
        if (!name.isEmpty())
            Applist.append(name);
    }
}

void TPlatformExtensionsLinux::GetTextMetrics(const QString& Text, const QFont& aFont, QRectF& TextRect,
                                              float& Ascent, float& Descent, float& CapHeight,
                                              float& XHeight) {
    if (Text.isEmpty()) {
        TextRect = QRectF();
        return;
    }
    const QFontMetricsF metrics(aFont);
    const QRectF box = metrics.boundingRect(QRectF(0, 0, 1000, 1000),
                                            Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, Text);
    TextRect = box.translated(-box.topLeft());
    Ascent = static_cast<float>(metrics.ascent());
    Descent = static_cast<float>(metrics.descent());
    CapHeight = static_cast<float>(metrics.capHeight());
    XHeight = 0.7f * CapHeight;
}

bool TPlatformExtensionsLinux::ShellOpen(const QString& Url) {
    return ShowURL(Url);
}
