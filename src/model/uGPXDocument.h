#pragma once

#include "uDateTime.h"
#include "uObject.h"

#include <QString>
#include <QUuid>

#include <cstdint>
#include <memory>
#include <vector>

// In-memory form of a note collection as GPX. Every date-time in here is UTC, as in the
// file, so a time read is written back as the same instant (a local time in the repeated
// hour of the autumn clock change would name two); the mapper converts to and from the
// local times the notes keep.

// Raised for missing arguments, documents that are not GPX and files that cannot be read.
class EGPXError : public EQuillError {
public:
    using EQuillError::EQuillError;
};

enum class TGPXNoteFieldKind { gfkNone, gfkText, gfkTextBlock, gfkNumber, gfkImages, gfkYesNo };

enum class TGPXExportMode { gemInteroperable, gemFullFidelity };

class TGPXFieldDefinition : public TObject {
public:
    QUuid ID;
    QString Name;
    TGPXNoteFieldKind Kind = TGPXNoteFieldKind::gfkNone;
    QString Description;
};

class TGPXFieldValue : public TObject {
public:
    QUuid FieldID;
    QString Value;
};

class TGPXClusterSettings : public TObject {
public:
    bool HasSettings = false;
    std::uint32_t TextColor = 0;
    std::int32_t FontSize = 0;
    bool FillClusterList = false;
    std::int32_t MaxPixelDistance = 0;
    bool DrawWhenMoving = false;
    bool Proportional = false;
    QString Style;
    std::int32_t SwitchZoom = 0;
    std::int32_t SmallWidthHeight = 0;
    std::int32_t WidthHeight = 0;
    bool Clickable = false;
    bool ZoomWhenClicked = false;
    bool UseAddShapeToCluster = false;
    bool UseColorSizeCluster = false;
    bool UseDrawCluster = false;
    bool UseMouseOverCluster = false;
    bool UseMouseOutCluster = false;
};

class TGPXCollectionMetadata : public TObject {
public:
    TGPXCollectionMetadata();

    QString Name;
    QString Description;
    QString Author;
    QString Copyright;
    TDateTime TimeUTC;
    TDateTime DateCreatedUTC;
    TDateTime DateLastChangedUTC;
    QString MenuName;
    bool CanEditItems = true;
    bool CanEditStructure = true;
    bool CanDelete = true;
    bool CanShare = true;
    std::int32_t MinZoom = 6;
    std::int32_t MaxZoom = 16;
    std::vector<std::unique_ptr<TGPXFieldDefinition>> FieldDefinitions;
    TGPXClusterSettings ClusterSettings;
};

class TGPXWaypoint : public TObject {
public:
    double Latitude = 0;
    double Longitude = 0;
    QString Name;
    QString Description;
    QString Comment;
    QString ItemType;
    QString Symbol;
    TDateTime TimeUTC = 0; // 0: the waypoint has no time
    std::vector<std::unique_ptr<TGPXFieldValue>> FieldValues;
};

class TGPXDocument : public TObject {
public:
    TGPXCollectionMetadata Metadata;
    std::vector<std::unique_ptr<TGPXWaypoint>> Waypoints;
};
