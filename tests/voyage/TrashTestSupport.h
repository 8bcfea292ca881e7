#pragma once

// Documents trashed by the document model in a test's folders: a route, a recorded track and
// a user layer, each saved first and then moved to the trash as the pages do it.

#include "QfmxTestPaths.h"
#include "TestSupport.h"

#include "uNoteCollection.h"
#include "uRoute.h"
#include "uTrack.h"
#include "uTracks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

// The model tests' fixtures (the folder is given by the build).
inline QString ModelFixture(const QString& aName) {
    return QStringLiteral(QFMX_MODEL_FIXTURES_DIR "/") + aName;
}

// A route saved as aFile in aFolder and trashed by the model.
inline void TrashRoute(const QString& aFolder, const QString& aFile, const QString& aTitle) {
    const QString path = QDir(aFolder).filePath(aFile);
    TRoute route;
    route.SetTitle(aTitle);
    route.AddWaypoint(52.1, 5.1);
    route.AddWaypoint(52.3, 5.2);
    route.AddRoutepoint(52.1, 5.1);
    route.AddRoutepoint(52.3, 5.2);
    route.SetFilename(path);
    ASSERT_TRUE(route.SaveToFile(path));
    route.SaveToTrash();
    ASSERT_TRUE(QFileInfo::exists(path + "~"));
}

// A recorded track of the folder's collection, trashed by the model; the bare file name.
inline QString TrashTrack(const QString& aFolder, const QString& aTitle) {
    TTracks tracks(nullptr);
    tracks.SetRootDir(aFolder);
    TTrack* track = tracks.Add();
    const QString untitled = track->Filename();
    track->SetTitle(aTitle);
    track->TrackPoints()->AddPoint(new TTrackpoint(52, 5));
    track->TrackPoints()->AddPoint(new TTrackpoint(52.5, 5));
    EXPECT_TRUE(track->SaveToFile(QString(), false));
    if (untitled != track->Filename())
        QFile::remove(QDir(aFolder).filePath(untitled));
    const QString file = track->Filename();
    track->SaveToTrash();
    EXPECT_TRUE(QFileInfo::exists(QDir(aFolder).filePath(file + "~")));
    return file;
}

// A user layer named aName saved as aFile and trashed by the model.
inline void TrashLayer(const QString& aFolder, const QString& aFile, const QString& aName) {
    const QString path = QDir(aFolder).filePath(aFile);
    ASSERT_TRUE(QFile::copy(ModelFixture(QStringLiteral("collection_v1.nte")), path));
    QFile(path).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    TUserLayer layer;
    layer.LoadFromFile(path);
    layer.SetName(aName);
    layer.SetDescription(aName + " beschrijving");
    ASSERT_TRUE(layer.SaveToFile());
    layer.SaveToTrash();
    ASSERT_TRUE(QFileInfo::exists(path + "~"));
}
