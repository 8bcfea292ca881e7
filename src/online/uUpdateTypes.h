#pragma once

// The kinds of data update, with their tokens (as documents and typed commands write them) and
// their Dutch display names.

#include "uSet.h"

#include <QString>

#include <cstdint>

enum class TUpdateType {
    utNone,
    utAll,
    utMaster,
    utNews,
    utTips,
    utDataset,
    utApplication,
    utMicroMessage,
    utNtM,
    utTSD,
    utTasks,
    utAreaCatalog,
    utNautiloft,
    utFiles
};
using TUpdateTypes = TSet<TUpdateType, std::uint16_t>;

// How an update notification stands, as the main window, the about page and the chart view
// show it.
enum class TUpdateNotifyState { unsInProgress, unsSucceeded, unsFailed };

struct TUpdateTypeHelper {
    static QString ToString(TUpdateType aValue);
    // Documents: the type whose token equals aText exactly, else utNone.
    static TUpdateType FromString(const QString& aText);
    // Typed commands: compared without regard to case, else utNone.
    static TUpdateType FromStringIgnoreCase(const QString& aText);
    // The display name in the current language; empty for utNone.
    static QString Displayname(TUpdateType aValue);
    // Every token from "utNone" to "utFiles", joined by ", ".
    static QString AvailableTypes();
};
