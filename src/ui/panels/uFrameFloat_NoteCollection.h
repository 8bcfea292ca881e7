#pragma once

// The floating window over the chart in which the user browses the notes of one collection,
// or looks at and edits one note opened from the map: title, text, position, dates and the
// typed fields (the field rows of uFrameNoteProperty), a date-time stamp, delete and a route
// to the note.
//
// Contract:
// - The window holds no note or collection it does not show: DetachNote drops the note (and
//   its field rows) and BeforeNotesReload(true) the collection too. Reloads and removals of
//   collections elsewhere go through BeforeNotesReload first.
// - Deleting a note drops every reference to it before the collection frees it.
// - An empty note text shows as the memo's placeholder, which is never part of the text.
// - Main thread only.

#include "uFrameFloatCustom.h"

#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;
class QScrollArea;
class QStackedWidget;
class QTabWidget;
class QToolButton;
class QVBoxLayout;
class TECNativeMap;
class TECShapeMarker;
class TFrameNoteProperty;
class TNote;
class TNoteCollection;
class TNoteCollectionList;
class TNotesList;

// The field rows of the open note: owned, freed with the list or when it is cleared.
class TListedProperties {
public:
    void Add(TFrameNoteProperty* aRow) { fItems.push_back(aRow); }
    void Clear();
    int Count() const { return static_cast<int>(fItems.size()); }
    TFrameNoteProperty* Items(int aIndex) const { return fItems.at(static_cast<size_t>(aIndex)); }
    bool CurrReadOnlyState() const { return fCurrReadOnlyState; }
    void SetReadOnly(bool aReadOnly);
    // Over the visible rows: height plus top and bottom margin.
    int TotalHeight() const;
    ~TListedProperties() { Clear(); }

private:
    std::vector<TFrameNoteProperty*> fItems;
    bool fCurrReadOnlyState = false;
};

class TFrameFloat_NoteCollection : public TFrameFloatCustom {
public:
    using TMarkerEvent = std::function<void(TObject* Sender, TECShapeMarker* aMarker)>;

    static constexpr int cItemHeight = 60;
    static constexpr int cCalcHeightExtra = 8;

    TFrameFloat_NoteCollection(QWidget* aOwner, const QString& aName, const QString& aIniFilename);
    ~TFrameFloat_NoteCollection() override;

    bool MultipleInstancesAllowed() const override { return false; }
    void SetDefaultDimensions() override;
    void UpdateUnitsAndFormats(const TUnitsAndFormats& aUnitsAndFormats) override;
    void UpdateLanguage() override;

    void ShowNotes(TNoteCollection* aCollection);
    void EditNote(TNote* aNote, bool aSingleNote);
    void ShowNote(TNote* aNote, bool aSingleNote);
    void RefreshContent(TNoteCollection* aCollection);
    void BeforeNotesReload(bool ACollectionWillBeFreed);
    void DetachNote();
    void SetFocusToNote();
    void GotoNotes();
    void GotoNote();
    int CalcHeight() const;
    void SetReadOnly(bool aReadOnly);
    void DisplayPosition();

    TECNativeMap* Map() const { return fMap; }
    void SetMap(TECNativeMap* aMap) { fMap = aMap; }
    TNoteCollection* Collection() const { return fCurrCollection; }
    TNote* CurrentNote() const { return fCurrNote; }
    bool SingleNote() const { return fSingleNote; }
    bool CurrReadOnlyState() const { return fCurrReadOnlyState; }
    TListedProperties& ListedProperties() { return fListedProperties; }

    // Button handlers (what a click does).
    void btnBackClick();
    void btnDeleteClick();
    void btnRouteClick();
    void btnEditClick();
    void btnInsertDateTimeClick();
    void btnShareClick();
    void lbNotesItemClick(QListWidgetItem* aItem);
    void lblPositionClick();
    void imgInfoClick();

    TMarkerEvent OnRoute;
    TNotifyEvent OnAfterBack;
    TNotifyEvent OnAfterFill;
    TNotifyEvent OnEditNote;
    TNotifyEvent OnNoteSelected;
    // Whether the share service answers; the info dialog's availability hook unless replaced.
    static std::function<bool()> ShareServiceAvailable;
    // Opens a web address; the system browser unless replaced (tests).
    static std::function<void(const QString& aURL)> OpenURL;

    QLabel* imgMarker = nullptr;
    QStackedWidget* tcNoteCollection = nullptr;
    QWidget* tiNotes = nullptr;
    QListWidget* lbNotes = nullptr;
    QLineEdit* SearchBox = nullptr;
    QWidget* tiNote = nullptr;
    QWidget* layoutNoteButtons = nullptr;
    QToolButton* btnBack = nullptr;
    QToolButton* btnRoute = nullptr;
    QToolButton* btnInsertDateTime = nullptr;
    QWidget* layoutSend = nullptr;
    QToolButton* btnShare = nullptr;
    QToolButton* btnDelete = nullptr;
    QToolButton* btnEdit = nullptr;
    QLineEdit* editTitle = nullptr;
    QTabWidget* tcContent = nullptr;
    QWidget* tiContent_Note = nullptr;
    QWidget* tiContent_Fields = nullptr;
    QPlainTextEdit* Memo = nullptr;
    QScrollArea* sbNote = nullptr;
    QWidget* rectPosition = nullptr;
    QLabel* lblPosition = nullptr;
    QLabel* imgInfo = nullptr;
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
    void SetButtons(TNote* aNote);
    void SetTitleFrom(TNoteCollection* aCollection);
    void HookControls(QWidget* aParent);
    void DoControlEnter(QObject* aControl);
    void DoPositionChanged(TObject* Sender);
    void UpdateBackButton();
    void ApplyTexts();

    TECNativeMap* fMap = nullptr;                // not owned
    TNoteCollectionList* fCollections = nullptr; // not owned
    TNoteCollection* fCurrCollection = nullptr;  // not owned
    TNote* fCurrNote = nullptr;
    TNote* fHookedNote = nullptr; // the note whose position event points here
    // The notes the title edit, the memo and the position label write to (their tags).
    TNote* fTitleTag = nullptr;
    TNote* fMemoTag = nullptr;
    TNote* fPositionTag = nullptr;
    bool fCurrReadOnlyState = false;
    bool fSingleNote = false;
    bool fFilling = false;
    TListedProperties fListedProperties;
    QVBoxLayout* fRowsLayout = nullptr;
    std::unique_ptr<TNotesList> fNotesList;
    std::shared_ptr<int> fAlive = std::make_shared<int>(0);
};
