#pragma once

// The sources the chart's search bar searches: the marker layers on the map, an explicit list
// of map groups (the home-harbour lookup), and the user's note collections.

#include "uSearchEngine.h"
#include "uSearchTexts.h"

#include <functional>
#include <memory>
#include <vector>

class TECShape;
class TECShapes;
class TECShapeMarker;
class TNote;
class TNoteCollection;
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
    bool PrepareSome(const QDeadlineTimer& aUntil) override;

protected:
    virtual std::vector<TECShapes*> GroupsToSearch() const;
    // Whether a group takes part at all (settings, CanSearch, a loaded layer); TMapSource also
    // skips nameless groups and those whose name begins with "_".
    virtual bool Searchable(const TECShapes& aGroup) const;
    // The two detail lines of a listed marker.
    virtual void Details(const TECShapeMarker& aMarker, QString& aDetail, QString& aDetail2) const;

private:
    // A group's first markers and their searchable fields, as they were at the group's count
    // of changes Mark. When the group changed, only the markers added or touched since are
    // made again (all of them when a marker was taken away or the group as a whole changed).
    struct TGroupTexts {
        const TECShapes* Group = nullptr;
        std::weak_ptr<int> Alive;
        std::uint64_t Mark = 0;
        bool Complete = false; // every marker the group had at Mark is here
        std::vector<std::weak_ptr<TECShape>> Markers;
        TSearchTexts Texts;
    };
    // The kept texts of aGroup, taken out of fTexts, or new ones.
    TGroupTexts TakeTexts(const TECShapes& aGroup);
    // Brings aTexts up to the group as it is now, as far as aUntil allows; true when done.
    static bool Update(const TECShapes& aGroup, TGroupTexts& aTexts, const QDeadlineTimer& aUntil);

    std::vector<TGroupTexts> fTexts;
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
    bool PrepareSome(const QDeadlineTimer& aUntil) override;

private:
    // A collection's notes with their title and text as they were folded. A note's texts are
    // held here too: while they are, a changed title or text has other characters than these,
    // which tells the change without a count of changes.
    struct TNoteTexts {
        const TNote* Note = nullptr;
        QString Title, Text;
    };
    // The texts of a collection's first notes: those up to the first note that is not the
    // one kept or has other texts. When made, every note of the collection is here.
    struct TCollectionTexts {
        const TNoteCollection* Collection = nullptr;
        std::vector<TNoteTexts> Notes;
        TSearchTexts Texts;
    };
    TCollectionTexts TakeTexts(const TNoteCollection& aCollection);
    static bool Update(const TNoteCollection& aCollection, TCollectionTexts& aTexts,
                       const QDeadlineTimer& aUntil);

    std::vector<TCollectionTexts> fTexts;
};
