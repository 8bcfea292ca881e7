#pragma once

// The tracks page ("Tracks") of the settings side bar: the stored tracks but the one being
// recorded, in six sort orders, a preview of a clicked track on the chart, playback of a
// recorded track, a route made from a track, and deletion to the trash one by one or by check
// marks, with the trash of tracks a click away. A track that is open on the chart (active or
// played back) is never deleted from here.
//
// The page knows nothing of the chart: previews, playback, routes from tracks and the open
// track come and go through its events, which the main window connects. Main thread only.

#include "uFrameSettings_customlist.h"

#include <functional>

class QAction;
class QMenu;
class QPushButton;
class QToolButton;
class TTrack;
class TTrashedItem;
class TTracks;

using TTrackPageEvent = std::function<void(TObject* Sender, TTrack* aTrack)>;
using TTrackPreviewEvent = std::function<void(TObject* Sender, TTrack* aPrevTrack, TTrack* aTrack)>;
using TTracksTotalsEvent = std::function<void(TObject* Sender, TTracks* aTracks)>;
using TGetActiveTrackEvent = std::function<TTrack*()>;

class TFrameSettings_Tracks : public TFrameSettings_Customlist {
public:
    // The item data roles of the rows' look.
    static constexpr int cRoleStyle = Qt::UserRole + 1;
    static constexpr int cRoleDetail = Qt::UserRole + 2;

    explicit TFrameSettings_Tracks(QWidget* aOwner = nullptr);
    ~TFrameSettings_Tracks() override;

    static TFrameSettings_Tracks* Edit(QWidget* aOwner, TTracks* aTracks);
    // Registers Edit as the page of the tracks collection.
    static void Register();

    TTracks* Tracks() const { return fTracks; }
    void SetTracks(TTracks* aValue);

    void Display() override;
    int SortCompare(const QListWidgetItem* aItem1, const QListWidgetItem* aItem2) const override;
    void DoAfterSort() override;
    bool CanDeleteItem(QListWidgetItem* aItem) override;
    int DeleteTagObject(TObject* aObject) override;
    void DeleteCheckedItems() override;
    void SelectItemStyle(QListWidgetItem* aItem) override;
    void UnSelectItemStyle(QListWidgetItem* aItem) override;
    void UpdateTotals() override;
    void popupSortPopup();
    void PopupListPopup();

    static TTrack* TrackOf(const QListWidgetItem* aItem);
    // Whether the list shows aTrack: every stored track but the one being recorded, which is
    // the trip recorder's. The count beside the page's title is that of these tracks.
    static bool Listed(const TTrack& aTrack);
    static int ListedCount(const TTracks* aTracks);
    // Whether aTrack is open on the chart (a track or playback page) or being recorded.
    bool IsActive(const TTrack* aTrack) const;

    void DoPreviewTrack(QListWidgetItem* aItem);
    void DoItemBtnMoreClick();
    void DoItemBtnPlayClick(TTrack* aTrack);
    void btnCreateRouteFromTrackClick();
    void btnDeleteTrackClick();
    void btnShowTrashClick();
    void DoAfterItemRestore(TObject* Sender, TTrashedItem* aItem);
    void ItemPopup_Show();
    void ItemPopup_Hide();
    void ClearPreview();
    void RemoveTrackFromMap() { ClearPreview(); }
    // The entry whose track the chart previews now, or null.
    QListWidgetItem* PreviewedItem() const { return fPrevPreviewedItem; }
    // The play and more buttons of the selected row (null without a selected row).
    QToolButton* PlayButton() const { return fPlayButton; }
    QToolButton* MoreButton() const { return fMoreButton; }

    TTrackPageEvent OnPlaybackTrack;
    TGetActiveTrackEvent OnGetActiveTrack;
    TTrackPreviewEvent OnPreviewTrack;
    TTrackPageEvent OnCreateRouteFromTrack;
    TTracksTotalsEvent OnUpdateTotals;

    QMenu* PopupItem = nullptr;
    QAction* btnCreateRouteFromTrack = nullptr;
    QAction* btnDeleteTrack = nullptr;
    QPushButton* btnShowTrash = nullptr;
    QPushButton* btnShowTrash2 = nullptr;
    QAction* itemSort_OldestFirst = nullptr;
    QAction* itemSort_NewestFirst = nullptr;
    QAction* itemSort_LongestFirst = nullptr;
    QAction* itemSort_ShortestFirst = nullptr;

protected:
    void TranslateDesignTexts() override;
    bool eventFilter(QObject* aWatched, QEvent* aEvent) override;

private:
    void StyleItem(QListWidgetItem* aItem, bool aSelected);

    TTracks* fTracks = nullptr;                    // not owned
    QListWidgetItem* fPrevPreviewedItem = nullptr; // not owned
    TTrack* fPreviewedTrack = nullptr;             // the track of that entry, not owned
    QToolButton* fPlayButton = nullptr;            // owned by the selected row
    QToolButton* fMoreButton = nullptr;            // owned by the selected row
};
