#pragma once

// The offline chart areas from the terminal ("/AREAS"): the catalogue as a list, a
// first-in-first-out download queue worked off one area at a time with its progress, error,
// READY and CANCELLED lines, and the deletion of areas with their temporary and part files.
//
// The queue keeps area identifiers, never catalogue nodes: a node is looked up when its turn
// comes, so a catalogue refreshed in between is no danger. Downloads are started under this
// object's own handler set of the download manager, so the areas page's downloads never
// reach the terminal and the terminal's never reach the page. Main thread only.

#include <QString>

#include <cstdint>
#include <deque>
#include <optional>

class TFormMain;
class TFrameFloat_Terminal;
class TLocalAreaCatalog;
class TLocalAreaCatalogItem;
class TObject;

class TFormMainAreas {
public:
    explicit TFormMainAreas(TFormMain& aOwner) : fOwner(aOwner) {}
    // Empties the queue, lets go of the manager's handlers and stops every download.
    ~TFormMainAreas();
    TFormMainAreas(const TFormMainAreas&) = delete;
    TFormMainAreas& operator=(const TFormMainAreas&) = delete;

    // "/AREAS" with its argument and value.
    void Exec(const QString& aArg, const QString& aValue);

    void ShowAreas();
    void DownloadAreas(const QString& aAreas);
    void DownloadNextArea();
    void DeleteAreas(const QString& aAreas);

    // The identifiers still waiting, first to go first.
    const std::deque<std::int32_t>& Queue() const { return fAreaDownloadQueue; }
    bool DownloadActive() const { return fAreaDownloadActive; }

    // The download manager's events for the downloads started here.
    void DoAreaDownloadProgress(TObject* Sender, TLocalAreaCatalogItem* aArea, std::int64_t aMax,
                                std::int64_t aValue);
    void DoAreaDownloadError(TObject* Sender, TLocalAreaCatalogItem* aArea, std::int32_t aStatus,
                             const QString& aMessage);
    void DoAreaDownloadReady(TObject* Sender, TLocalAreaCatalogItem* aArea);
    void DoAreaDownloadTerminated(TObject* Sender, TLocalAreaCatalogItem* aArea);

private:
    TFrameFloat_Terminal* Terminal() const;
    TLocalAreaCatalog* Catalog() const;
    void Print(const QString& aLine) const;
    void StartDownload(TLocalAreaCatalogItem& aArea);
    // True when the area is gone from disk and its states are reset.
    void DeleteArea(TLocalAreaCatalogItem& aArea, const QString& aAreasFolder);

    TFormMain& fOwner;
    std::deque<std::int32_t> fAreaDownloadQueue;
    bool fAreaDownloadActive = false;
    // The identifier of the area whose download the queue started.
    std::optional<std::int32_t> fAreaDownloadCurrent;
};

// Whether the area has anything to delete: a local or partial state, a version, or any of its
// database, temporary download or part files on disk.
bool AreaHasSomethingToDelete(const TLocalAreaCatalogItem& aArea);
