#pragma once

// The program as the updater starts it again (without arguments): it takes the program's
// single-instance lock, as the program's start does, notes in $QFMX_TEST_RESTART_MARKER that it
// was started, and holds the lock until the updater has seen it ("QuillmereFMX is back" in the
// updater's log below $HOME), so that the updater's window closes on the program's return.

#include "uSingleInstance.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

inline bool UpdaterSawTheProgram() {
    QDirIterator it(QDir::homePath(), {QStringLiteral("AppUpdater.txt")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile log(it.next());
        if (log.open(QIODevice::ReadOnly) && log.readAll().contains("QuillmereFMX is back"))
            return true;
    }
    return false;
}

inline int RunAsRestartedProgram() {
    const TAppMutex mutex;
    QFile marker(qEnvironmentVariable("QFMX_TEST_RESTART_MARKER"));
    if (!mutex.Owned() || !marker.open(QIODevice::Append))
        return 1;
    marker.write("restarted\n");
    marker.close();
    QElapsedTimer clock;
    clock.start();
    while (!UpdaterSawTheProgram() && clock.elapsed() < 90000)
        QThread::msleep(50);
    return 0;
}
