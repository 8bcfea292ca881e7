#pragma once

// The side panel of the notices to mariners: every notice in three groups (new, current,
// expired) with when the list was last updated, a search box over the rows, and, for an empty
// list, a page that offers to fetch the notices now. A click on a row asks the host to show
// that notice on the chart. Rows keep only the notice's hash: the host finds the notice's
// marker by it, so a list rebuilt by an update is never reached through an old row.

#include "uCustomContentFrame.h"

#include <QString>

#include <functional>

class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class TDM_UpdateService;
class TNotice;
class TNotices;

// The notice with this hash on the map (the host looks its marker up by the hash).
using TNoticeHashEvent = std::function<void(TObject* Sender, const QString& aNoticeHashMD5)>;

class TContentFrameNotices : public TCustomContentFrame {
public:
    explicit TContentFrameNotices(QWidget* aOwner);

    // The stored list (not owned); loaded from its file when it is not yet.
    void SetNotices(TNotices* aValue);
    TNotices* Notices() const { return fNotices; }
    // The update service whose state the panel shows; the global one unless set.
    void SetUpdateService(TDM_UpdateService* aValue) { fUpdateService = aValue; }

    void Display() override;
    void RefreshDisplay() { Display(); }
    void UpdateLanguage() override;
    void InitializeUpdate();
    void FinalizeUpdate();
    void UpdateProgress(const QString& aMsg, bool aLastMsg);
    // Selects the row of the notice with this hash and scrolls it into view.
    void SelectNotice(const QString& aNoticeHashMD5);
    void SelectNotice(const TNotice* aNotice);
    void btnUpdateClick();

    TNoticeHashEvent OnLocateOnMap;
    TNotifyEvent OnRequestUpdate; // kept for the host; never raised

    QWidget* layoutTitle = nullptr;
    QLabel* lblTitle = nullptr;
    QLabel* lblLastUpdated = nullptr;
    QStackedWidget* TabControl = nullptr;
    QWidget* tiNotices = nullptr;
    QLineEdit* SearchBox1 = nullptr;
    QListWidget* ListBox = nullptr;
    QWidget* tiNoNotices = nullptr;
    QLabel* imgClock = nullptr;
    QLabel* lblNoItems1 = nullptr;
    QLabel* lblNoItems2 = nullptr;
    QPushButton* btnUpdate = nullptr;
    QProgressBar* aniUpdate = nullptr;
    QLabel* lblUpdate = nullptr;

    // The role of a row's notice hash, and of a header row's mark.
    static constexpr int cHashRole = 0x0100 + 1;
    static constexpr int cHeaderRole = 0x0100 + 2;
    // The empty page's clock picture, in device-independent pixels.
    static constexpr int cClockSize = 64;

private:
    void DoLocateOnMap(QListWidgetItem* aItem);
    void AddHeader(const QString& aText);
    void AddRow(const TNotice* aNotice);
    void ApplyFilter();
    TDM_UpdateService* Service() const;

    TNotices* fNotices = nullptr;
    TDM_UpdateService* fUpdateService = nullptr;
};
