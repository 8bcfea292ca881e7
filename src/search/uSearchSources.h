#pragma once

// The sources the chart's search bar searches: the marker layers on the map, an explicit list
// of map groups (the home-harbour lookup), and the user's note collections.

#include "uSearchEngine.h"

#include <functional>
#include <vector>

class TECShapes;
class TECShapeMarker;
class TNoteCollections;

// The marker layers of the map: every shape group of the map control, in the map's order.
class TMapSource : public TCustomSource {
public:
    using TMapGroups = std::function<std::vector<TECShapes*>()>;
    using TOnGetMarkerGraphic = std::function<void(TCustomSource* Sender, TECShapeMarker* aMarker)>;

    explicit TMapSource(const QString& aTitle = QString()) : TCustomSource(aTitle) {}

    // The map control's groups; the chart view hands in its own.
    TMapGroups Map;
    TOnGetMarkerGraphic OnGetMarkerGraphic;

    int Search(const QString& aArgument, TSearchResults& aSearchResults, int aSearchResultLimit) override;
    std::uint64_t DataStamp() const override;

protected:
    virtual std::vector<TECShapes*> GroupsToSearch() const;
    // Whether a group takes part at all (settings, CanSearch, a loaded layer); TMapSource also
    // skips nameless groups and those whose name begins with "_".
    virtual bool Searchable(const TECShapes& aGroup) const;
    // The two detail lines of a listed marker.
    virtual void Details(const TECShapeMarker& aMarker, QString& aDetail, QString& aDetail2) const;
};

// An explicit list of groups; "*" is searched literally and only harbours get details.
class TMapGroupSource : public TMapSource {
public:
    using TMapSource::TMapSource;
    std::vector<TECShapes*> Groups;
    int GroupCount() const { return static_cast<int>(Groups.size()); }
    bool StarMatchesAll() const override { return false; }

protected:
    std::vector<TECShapes*> GroupsToSearch() const override { return Groups; }
    bool Searchable(const TECShapes& aGroup) const override;
    void Details(const TECShapeMarker& aMarker, QString& aDetail, QString& aDetail2) const override;
};

// One group per note collection, whatever its kind or visibility.
class TNoteCollectionsSource : public TCustomSource {
public:
    explicit TNoteCollectionsSource(const QString& aTitle = QString()) : TCustomSource(aTitle) {}
    TNoteCollections* NoteCollections = nullptr;

    int Search(const QString& aArgument, TSearchResults& aSearchResults, int aSearchResultLimit) override;
    std::uint64_t DataStamp() const override;
    // The note is still in one of the collections (a deleted note's result is stale).
    bool IsLive(const TSearchResult& aResult) const override;
};
