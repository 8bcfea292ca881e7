#include "uMainThread.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

bool IsMainThread() {
    auto* app = QCoreApplication::instance();
    return app != nullptr && QThread::currentThread() == app->thread();
}

void QueueToMain(std::function<void()> aCall) {
    auto* app = QCoreApplication::instance();
    if (app == nullptr)
        return; // no event loop: nothing could ever run it
    QMetaObject::invokeMethod(app, std::move(aCall), Qt::QueuedConnection);
}

void SyncToMain(const std::function<void()>& aCall) {
    auto* app = QCoreApplication::instance();
    if (app == nullptr || IsMainThread()) {
        aCall();
        return;
    }
    QMetaObject::invokeMethod(app, aCall, Qt::BlockingQueuedConnection);
}
