#include "uAudioUtils.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>
#include <QSoundEffect>
#include <QUrl>

namespace {

bool gPlaying = false;
QPointer<QSoundEffect> gEffect; // owned by the application object, so it goes with it

} // namespace

bool PlayAudio(const QString& aSoundFile, bool aLoop) {
    if (!QFileInfo(aSoundFile).isFile())
        return false;
    StopAudio();
    if (!gEffect)
        gEffect = new QSoundEffect(QCoreApplication::instance());
    // A sound of the program's own resources (":/...") is played from there.
    gEffect->setSource(aSoundFile.startsWith(QStringLiteral(":/"))
                           ? QUrl(QStringLiteral("qrc") + aSoundFile)
                           : QUrl::fromLocalFile(QFileInfo(aSoundFile).absoluteFilePath()));
    gEffect->setLoopCount(aLoop ? QSoundEffect::Infinite : 1);
    gEffect->play();
    gPlaying = true;
    return true;
}

void StopAudio() {
    if (!gPlaying)
        return;
    if (gEffect)
        gEffect->stop();
    gPlaying = false;
}

bool IsAudioPlaying() {
    return gPlaying;
}

bool IsAudioLoading() {
    return gEffect && gEffect->status() == QSoundEffect::Loading;
}
