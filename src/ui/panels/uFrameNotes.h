#pragma once

// The notes of a track on its page: a list of the notes, one note open with its title, text,
// position, dates and field rows, and a page for no notes. The track page embeds it: it sets
// Map, OnAfterFill and OnEditNote, shows the track's notes with ShowNotes, opens a note it has
// just added with EditNote and SetFocusToNote, and sizes its notes area with CalcHeight.
//
// Contract:
// - The frame holds no note it does not show: DetachNote forgets the note and its field rows;
//   deleting a note drops every reference to it before the collection frees it.
// - An empty note text shows as the memo's placeholder, which is never part of the text.
// - Main thread only.

#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
class TECNativeMap;
class TECShapeMarker;
class TFrameNoteProperty;
class TNote;
class TNoteCollection;
class TNotesList;
class TObject;

class TFrameNotes : public QWidget {
public:
    using TNotifyEvent = std::function<void(TObject* Sender)>;
    using TMarkerEvent = std::function<void(TObject* Sender, TECShapeMarker* aMarker)>;

    static constexpr int cItemHeight = 70;
    static constexpr int cCalcHeightExtra = 8;

    explicit TFrameNotes(QWidget* aOwner = nullptr);
    ~TFrameNotes() override;

    void ShowNotes(TNoteCollection* aCollection);
    void EditNote(TNote* aNote);
    void ShowNote(TNote* aNote);
    void DetachNote();
    void SetFocusToNote();
    void GotoNotes();
    void GotoNote();
    void RefreshContent();
    int CalcHeight() const;
    void UpdateLanguage();

    TECNativeMap* Map() const { return fMap; }
    void SetMap(TECNativeMap* aMap) { fMap = aMap; }
    TNoteCollection* Collection() const { return fCollection; }
    TNote* CurrentNote() const { return fCurrNote; }
    int RowCount() const { return static_cast<int>(fListedProperties.size()); }
    TFrameNoteProperty* Row(int aIndex) const { return fListedProperties.at(static_cast<size_t>(aIndex)); }

    void btnBackClick();
    void btnDeleteClick();
    void btnRouteClick();
    void btnInsertDateTimeClick();
    void btnShareClick();
    void lbNotesItemClick(QListWidgetItem* aItem);
    void lblPositionClick();
    void imgInfoClick();

    TMarkerEvent OnRoute;
    TNotifyEvent OnAfterBack;
    TNotifyEvent OnAfterFill;
    TNotifyEvent OnEditNote;
    // Whether the share service answers; the info dialog's availability hook unless replaced.
    static std::function<bool()> ShareServiceAvailable;
    // Opens a web address; the system browser unless replaced (tests).
    static std::function<void(const QString& aURL)> OpenURL;

    QStackedWidget* tcMain = nullptr;
    QWidget* tiNotes = nullptr;
    QListWidget* lbNotes = nullptr;
    QLineEdit* SearchBox = nullptr;
    QWidget* tiNote = nullptr;
    QWidget* layoutButtons = nullptr;
    QToolButton* btnBack = nullptr;
    QToolButton* btnRoute = nullptr;
    QToolButton* btnInsertDateTime = nullptr;
    QWidget* layoutSend = nullptr;
    QToolButton* btnShare = nullptr;
    QToolButton* btnDelete = nullptr;
    QWidget* layoutPosition = nullptr;
    QLabel* lblPosition = nullptr;
    QLabel* imgInfo = nullptr;
    QScrollArea* sbNote = nullptr;
    QLabel* imgMarker = nullptr;
    QLineEdit* editTitle = nullptr;
    QPlainTextEdit* Memo = nullptr;
    QWidget* tiNoContent = nullptr;
    QLabel* lblNoContent1 = nullptr;
    QLabel* lblNoContent2 = nullptr;
    QFrame* PopupInfo = nullptr;
    QLabel* lblAuthor = nullptr;
    QLabel* lblDateCreated = nullptr;
    QLabel* lblDateLastChanged = nullptr;

protected:
    bool eventFilter(QObject* aWatched, QEvent* aEvent) override;

private:
    void _EditNote(TNote* aNote);
    void FillNotes(TNote* aSelected);
    void FillNote();
    void DisplayFields(TNote* aNote);
    void ClearRows();
    void ResizeMemo();
    void DisplayPosition();
    void UpdateBackButton();

    TECNativeMap* fMap = nullptr;
    TNoteCollection* fCollection = nullptr;
    TNote* fCurrNote = nullptr;
    TNote* fHookedNote = nullptr;
    TNote* fTitleTag = nullptr;
    TNote* fMemoTag = nullptr;
    TNote* fPositionTag = nullptr;
    bool fFilling = false;
    std::vector<TFrameNoteProperty*> fListedProperties; // owned by the frame as their parent
    QVBoxLayout* fNoteLayout = nullptr;
    std::unique_ptr<TNotesList> fNotesList;
    std::shared_ptr<int> fAlive = std::make_shared<int>(0);
};
