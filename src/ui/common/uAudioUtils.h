#pragma once

#include <QString>

// One sound at a time (anchor-watch alarm, notification bar); main thread only.
// False when the file does not exist (a playing sound then goes on). A name beginning with
// ":/" is one of the program's own resources.
bool PlayAudio(const QString& aSoundFile, bool aLoop);
void StopAudio();
bool IsAudioPlaying();
// True while the last sound file is still being read (loading runs on a thread of its own).
bool IsAudioLoading();
