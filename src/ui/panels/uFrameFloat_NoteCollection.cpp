/*
 * Shows the notes of one collection as a list, one note with its text and fields, or a page saying
 * that there is nothing. ShowNotes fills the list; a click there leads through ShowNote and
 * _EditNote to FillNote, which loads the editors, and SetReadOnly then decides what can be
 * changed. Typing goes straight into the note through the tag pointers, so there is no separate
 * save step here. The window holds plain pointers to notes that belong to their collection.
 * DetachNote or BeforeNotesReload must therefore run before notes are freed.
 */
#include "uFrameFloat_NoteCollection.h"

#include "uAccountSettings.h"
#include "uAppVersionInfo.h"
#include "uCheckInternet.h"
#include "uConnectivityUtils.h"
#include "uDM_Language.h"
#include "uDlgInfoCustom.h"
#include "uECNativeMap.h"
#include "uFeedback.h"
#include "uFormat.h"
#include "uFrameNoteProperty.h"
#include "uGlobalParams.h"
#include "uLanguageUtils.h"
#include "uMaritimeConverters.h"
#include "uNoteCollection.h"
#include "uNoteShapeLink.h"
#include "uNotesListDelegate.h"
#include "uSettingsObject.h"
#include "uSharedUtils.h"
#include "uVersionInfo.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

QToolButton* BarButton(QWidget* aParent, const QString& aName, const QString& aText) {
    auto* button = new QToolButton(aParent);
    button->setObjectName(aName);
    button->setText(aText);
    button->setAutoRaise(true);
    button->setMinimumSize(28, 28);
    return button;
}

QString LanguageISO(const TUnitsAndFormatsRec& aSettings) {
    return TLanguageHelper::AsISO(aSettings.Language);
}

} // namespace

// The list of rows --------------------------------------------------------------------------

void TListedProperties::Clear() {
    // Deleted at once instead of with deleteLater: the rows hold fields of a note, and
    // btnDeleteClick lets the collection remove that note right after this. Qt takes a deleted row
    // out of its layout and parent by itself.
    for (TFrameNoteProperty* row : fItems)
        delete row;
    fItems.clear();
}

void TListedProperties::SetReadOnly(bool aReadOnly) {
    fCurrReadOnlyState = aReadOnly;
    for (TFrameNoteProperty* row : fItems)
        row->SetReadOnly(aReadOnly);
}

// Tests isHidden and not isVisible, because a row on a page that is not in front is not visible
// but still needs its height.
int TListedProperties::TotalHeight() const {
    int total = 0;
    for (const TFrameNoteProperty* row : fItems)
        if (!row->isHidden())
            total += row->height() + row->contentsMargins().top() + row->contentsMargins().bottom();
    return total;
}

// The window -------------------------------------------------------------------------------

std::function<bool()> TFrameFloat_NoteCollection::ShareServiceAvailable = [] {
    // Kept in a std::function so that another check can take its place; SetReadOnly reads an empty
    // one as no service.
    return InfoServiceAvailable(
        TInternetServiceHelper::ToString(TInternetService::isKestravaShareNotesService));
};

std::function<void(const QString&)> TFrameFloat_NoteCollection::OpenURL = [](const QString& aURL) {
    TConnectivityUtils::OpenURL(aURL);
};

TFrameFloat_NoteCollection::TFrameFloat_NoteCollection(QWidget* aOwner, const QString& aName,
                                                       const QString& aIniFilename)
    : TFrameFloatCustom(aOwner, aName, aIniFilename) {
    imgMarker = new QLabel(rectTitle);
    imgMarker->setObjectName(QStringLiteral("imgMarker"));
    imgMarker->setFixedSize(28, 28);
    imgMarker->setAlignment(Qt::AlignCenter);
    // The marker picture goes to the left of the title. If the title bar has some other kind of
    // layout, the label stays a child of the bar without a place in it.
    if (auto* title = qobject_cast<QHBoxLayout*>(rectTitle->layout()))
        title->insertWidget(0, imgMarker);

    auto* page = new QVBoxLayout(tiFullSize);
    page->setContentsMargins(6, 4, 6, 6);
    tcNoteCollection = new QStackedWidget(tiFullSize);
    tcNoteCollection->setObjectName(QStringLiteral("tcNoteCollection"));
    page->addWidget(tcNoteCollection);

    // The list.
    tiNotes = new QWidget(tcNoteCollection);
    tiNotes->setObjectName(QStringLiteral("tiNotes"));
    auto* notes = new QVBoxLayout(tiNotes);
    notes->setContentsMargins(0, 0, 0, 0);
    SearchBox = new QLineEdit(tiNotes);
    SearchBox->setObjectName(QStringLiteral("SearchBox"));
    SearchBox->setClearButtonEnabled(true);
    notes->addWidget(SearchBox);
    lbNotes = new QListWidget(tiNotes);
    lbNotes->setObjectName(QStringLiteral("lbNotes"));
    lbNotes->setItemDelegate(new TNotesListDelegate(lbNotes));
    // Qt then measures one row and takes that height for the others. This holds because FillNotes
    // gives its items the same height, cItemHeight, which CalcHeight and UpdateSearchBox also
    // count with.
    lbNotes->setUniformItemSizes(true);
    notes->addWidget(lbNotes, 1);
    tcNoteCollection->addWidget(tiNotes);

    // One note.
    tiNote = new QWidget(tcNoteCollection);
    tiNote->setObjectName(QStringLiteral("tiNote"));
    auto* note = new QVBoxLayout(tiNote);
    note->setContentsMargins(0, 0, 0, 0);
    layoutNoteButtons = new QWidget(tiNote);
    layoutNoteButtons->setObjectName(QStringLiteral("layoutNoteButtons"));
    auto* bar = new QHBoxLayout(layoutNoteButtons);
    bar->setContentsMargins(0, 0, 0, 0);
    btnBack = BarButton(layoutNoteButtons, QStringLiteral("btnBack"), QStringLiteral("‹"));
    btnRoute = BarButton(layoutNoteButtons, QStringLiteral("btnRoute"), QStringLiteral("➤"));
    btnInsertDateTime =
        BarButton(layoutNoteButtons, QStringLiteral("btnInsertDateTime"), QStringLiteral("◷"));
    // A widget of its own around the button: SetReadOnly puts the reason why sending is not
    // possible in its tooltip, while btnShare keeps its normal hint.
    layoutSend = new QWidget(layoutNoteButtons);
    layoutSend->setObjectName(QStringLiteral("layoutSend"));
    auto* send = new QHBoxLayout(layoutSend);
    send->setContentsMargins(0, 0, 0, 0);
    btnShare = BarButton(layoutSend, QStringLiteral("btnShare"), QStringLiteral("✉"));
    send->addWidget(btnShare);
    btnDelete = BarButton(layoutNoteButtons, QStringLiteral("btnDelete"), QString());
    btnDelete->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
    btnEdit = BarButton(layoutNoteButtons, QStringLiteral("btnEdit"), QStringLiteral("✎"));
    btnEdit->setCheckable(true);
    bar->addWidget(btnBack);
    bar->addWidget(btnRoute);
    bar->addStretch(1);
    bar->addWidget(btnInsertDateTime);
    bar->addWidget(layoutSend);
    bar->addWidget(btnDelete);
    bar->addWidget(btnEdit);
    note->addWidget(layoutNoteButtons);
    editTitle = new QLineEdit(tiNote);
    editTitle->setObjectName(QStringLiteral("editTitle"));
    editTitle->setStyleSheet(QStringLiteral("font-weight: bold;"));
    note->addWidget(editTitle);
    tcContent = new QTabWidget(tiNote);
    tcContent->setObjectName(QStringLiteral("tcContent"));
    tiContent_Note = new QWidget(tcContent);
    tiContent_Note->setObjectName(QStringLiteral("tiContent_Note"));
    auto* memoPage = new QVBoxLayout(tiContent_Note);
    memoPage->setContentsMargins(0, 0, 0, 0);
    Memo = new QPlainTextEdit(tiContent_Note);
    Memo->setObjectName(QStringLiteral("Memo"));
    memoPage->addWidget(Memo);
    tiContent_Fields = new QWidget(tcContent);
    tiContent_Fields->setObjectName(QStringLiteral("tiContent_Fields"));
    auto* fieldsPage = new QVBoxLayout(tiContent_Fields);
    fieldsPage->setContentsMargins(0, 0, 0, 0);
    sbNote = new QScrollArea(tiContent_Fields);
    sbNote->setObjectName(QStringLiteral("sbNote"));
    sbNote->setWidgetResizable(true);
    sbNote->setFrameShape(QFrame::NoFrame);
    auto* rows = new QWidget(sbNote);
    fRowsLayout = new QVBoxLayout(rows);
    fRowsLayout->setContentsMargins(0, 0, 0, 0);
    fRowsLayout->setSpacing(2);
    // This stretch has to stay the last item: it pushes the rows to the top, and DisplayFields
    // inserts new rows just before it.
    fRowsLayout->addStretch(1);
    sbNote->setWidget(rows);
    fieldsPage->addWidget(sbNote);
    // The order of the tabs matters, as ApplyTexts sets their titles by index: 0 for the note, 1
    // for the fields.
    tcContent->addTab(tiContent_Note, QString());
    tcContent->addTab(tiContent_Fields, QString());
    note->addWidget(tcContent, 1);
    rectPosition = new QWidget(tiNote);
    rectPosition->setObjectName(QStringLiteral("rectPosition"));
    auto* position = new QHBoxLayout(rectPosition);
    position->setContentsMargins(0, 0, 0, 0);
    lblPosition = new QLabel(rectPosition);
    lblPosition->setObjectName(QStringLiteral("lblPosition"));
    lblPosition->setCursor(Qt::PointingHandCursor);
    // A QLabel has no clicked signal, so clicks on it arrive through eventFilter.
    lblPosition->installEventFilter(this);
    imgInfo = new QLabel(rectPosition);
    imgInfo->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(16, 16));
    imgInfo->setObjectName(QStringLiteral("imgInfo"));
    imgInfo->setCursor(Qt::PointingHandCursor);
    imgInfo->installEventFilter(this);
    position->addWidget(lblPosition, 1);
    position->addWidget(imgInfo);
    note->addWidget(rectPosition);
    tcNoteCollection->addWidget(tiNote);

    // Nothing to show.
    tiNoContent = new QWidget(tcNoteCollection);
    tiNoContent->setObjectName(QStringLiteral("tiNoContent"));
    auto* empty = new QVBoxLayout(tiNoContent);
    lblNoContent1 = new QLabel(tiNoContent);
    lblNoContent1->setStyleSheet(QStringLiteral("font-weight: bold;"));
    lblNoContent2 = new QLabel(tiNoContent);
    lblNoContent2->setWordWrap(true);
    // The labels take the page's width and centre their own text: a wrapped label aligned in the
    // layout gets the height of its unwrapped width and loses its first and last lines.
    for (QLabel* label : {lblNoContent1, lblNoContent2})
        label->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    empty->addStretch(1);
    empty->addWidget(lblNoContent1);
    empty->addWidget(lblNoContent2);
    empty->addStretch(1);
    tcNoteCollection->addWidget(tiNoContent);

    // With Qt::Popup the frame is a window of its own that Qt closes on a click outside it.
    PopupInfo = new QFrame(this, Qt::Popup);
    PopupInfo->setObjectName(QStringLiteral("PopupInfo"));
    auto* rectInfo = new QVBoxLayout(PopupInfo);
    rectInfo->setContentsMargins(8, 8, 8, 8);
    lblAuthor = new QLabel(PopupInfo);
    lblDateCreated = new QLabel(PopupInfo);
    lblDateLastChanged = new QLabel(PopupInfo);
    for (QLabel* label : {lblAuthor, lblDateCreated, lblDateLastChanged}) {
        label->installEventFilter(this);
        rectInfo->addWidget(label);
    }

    // Comes after the widgets and both tabs exist, since it writes to them without checking.
    ApplyTexts();
    SearchBox->hide();
    layoutSend->hide();
    tcContent->setCurrentWidget(tiContent_Note);
    tcNoteCollection->setCurrentWidget(tiNoContent);

    connect(btnBack, &QToolButton::clicked, this, [this] { btnBackClick(); });
    connect(btnRoute, &QToolButton::clicked, this, [this] { btnRouteClick(); });
    connect(btnInsertDateTime, &QToolButton::clicked, this, [this] { btnInsertDateTimeClick(); });
    connect(btnShare, &QToolButton::clicked, this, [this] { btnShareClick(); });
    connect(btnDelete, &QToolButton::clicked, this, [this] { btnDeleteClick(); });
    connect(btnEdit, &QToolButton::clicked, this, [this] { btnEditClick(); });
    connect(lbNotes, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* aItem) { lbNotesItemClick(aItem); });
    connect(SearchBox, &QLineEdit::textChanged, this, [this](const QString& aText) { FilterList(aText); });
    // Whether the back button shows depends on the page in front, so a change in either stack
    // brings it up to date.
    connect(tcNoteCollection, &QStackedWidget::currentChanged, this, [this] { UpdateBackButton(); });
    connect(tcMain, &QStackedWidget::currentChanged, this, [this] { UpdateBackButton(); });
    // textEdited comes from typing and not from setText, so loading a title does not write it
    // back. The name of the marker on the map follows the title with each key.
    connect(editTitle, &QLineEdit::textEdited, this, [this](const QString& aText) {
        if (fFilling || !fTitleTag)
            return;
        fTitleTag->SetTitle(aText);
        if (TNoteMarker* marker = fTitleTag->Marker())
            marker->SetName(aText);
    });
    // Unlike textEdited, textChanged also fires when the program sets the text. The two checks
    // keep FillNote from writing to a note while it loads the memo.
    connect(Memo, &QPlainTextEdit::textChanged, this, [this] {
        if (fFilling || !fMemoTag)
            return;
        fMemoTag->SetText(Memo->toPlainText());
    });
}

TFrameFloat_NoteCollection::~TFrameFloat_NoteCollection() {
    PopupInfo->hide();
    // The rows are also children of the scroll area. Deleting them here, before the base class
    // deletes its child widgets, makes sure that they are deleted once.
    fListedProperties.Clear();
    // The note can live longer than this window, so its callback must not keep pointing here.
    if (fHookedNote)
        fHookedNote->OnPositionChanged = nullptr;
    fHookedNote = nullptr;
}

// Runs at construction and after a change of language, so a fixed text set here follows the
// language without further work. Texts that depend on a note's state are set in SetReadOnly.
void TFrameFloat_NoteCollection::ApplyTexts() {
    auto hint = [](QWidget* aWidget, const char* aDutch) {
        aWidget->setToolTip(InlineText(QString::fromUtf8(aDutch)));
    };
    hint(btnBack, "Toon de lijst");
    hint(btnRoute, "Navigeer naar");
    hint(btnInsertDateTime, "Voeg datum-tijd stempel toe");
    hint(btnShare, "Geef feedback");
    hint(btnDelete, "Verwijder deze notitie");
    hint(btnEdit, "Bewerk deze notitie");
    hint(imgInfo, "Meer info...");
    editTitle->setPlaceholderText(InlineText(QStringLiteral("titel van deze notitie")));
    Memo->setPlaceholderText(InlineText(QStringLiteral("je notities")));
    tcContent->setTabText(0, InlineText(QStringLiteral("Notitie")));
    tcContent->setTabText(1, InlineText(QStringLiteral("Gegevens")));
    lblNoContent1->setText(InlineText(QStringLiteral("Geen informatie gevonden")));
    lblNoContent2->setText(
        InlineText(QStringLiteral("Klik met de rechter muisknop op de kaart om informatie toe te voegen")));
    SearchBox->setPlaceholderText(InlineText(QStringLiteral("Zoeken")));
}

void TFrameFloat_NoteCollection::SetDefaultDimensions() {
    TFrameFloatCustom::SetDefaultDimensions();
    fMinWidth = 450;
    fDefMaxHeight = 400;
}

void TFrameFloat_NoteCollection::UpdateLanguage() {
    TFrameFloatCustom::UpdateLanguage();
    ApplyTexts();
    // Without a collection the title is a translated word and has to be set again. With a note
    // open it is the collection's own name, which does not change with the language.
    if (!fCurrNote)
        SetTitleFrom(fCurrCollection);
}

void TFrameFloat_NoteCollection::UpdateUnitsAndFormats(const TUnitsAndFormats& aUnitsAndFormats) {
    TFrameFloatCustom::UpdateUnitsAndFormats(aUnitsAndFormats);
    // Latitude and longitude often change together; one test over the whole set gives one redraw.
    const bool position =
        std::any_of(aUnitsAndFormats.begin(), aUnitsAndFormats.end(), [](TUnitAndFormat aKind) {
            return aKind == TUnitAndFormat::uafLatitudeFormat || aKind == TUnitAndFormat::uafLongitudeFormat;
        });
    if (position)
        DisplayPosition();
}

void TFrameFloat_NoteCollection::SetTitleFrom(TNoteCollection* aCollection) {
    lblTitle->setText(aCollection ? aCollection->Name() : InlineText(QStringLiteral("Gegevens")));
}

// Showing ----------------------------------------------------------------------------------

void TFrameFloat_NoteCollection::ShowNotes(TNoteCollection* aCollection) {
    fSingleNote = false;
    // For another collection the pointers to the former note are dropped before the new list is
    // built. For the same collection the current note stays attached and just the list is filled
    // again.
    if (aCollection != fCurrCollection) {
        DetachNote();
        fCurrCollection = aCollection;
        fCollections = aCollection ? aCollection->Parent() : nullptr;
        SetTitleFrom(aCollection);
    }
    FillNotes(nullptr);
    GotoNotes();
}

void TFrameFloat_NoteCollection::_EditNote(TNote* aNote) {
    if (!aNote)
        return;
    // Opening the same note again keeps its rows and pointers until FillNote loads them afresh.
    if (aNote != fCurrNote)
        DetachNote();
    tcNoteCollection->setCurrentWidget(tiNote);
    fCurrNote = aNote;
    aNote->Attached = true;
    if (fHookedNote && fHookedNote != aNote)
        fHookedNote->OnPositionChanged = nullptr;
    fHookedNote = aNote;
    // The callback is stored in the note, which can outlive the window. The weak pointer expires
    // with fAlive, and it is tested before a member of the window is touched.
    std::weak_ptr<int> alive = fAlive;
    aNote->OnPositionChanged = [this, alive](TObject* Sender) {
        if (!alive.expired())
            DoPositionChanged(Sender);
    };
    // Taken from the note itself, so a note can be opened directly, without ShowNotes for its
    // collection first. The list is filled as well, so that the back button finds the right rows
    // with this note selected.
    fCurrCollection = aNote->Parent();
    fCollections = fCurrCollection ? fCurrCollection->Parent() : nullptr;
    FillNotes(aNote);
    FillNote();
    // The handler runs before EditNote or ShowNote set the read-only state and the buttons, so
    // changes it makes to those are overwritten.
    if (OnEditNote)
        OnEditNote(this);
}

void TFrameFloat_NoteCollection::EditNote(TNote* aNote, bool aSingleNote) {
    // Set before _EditNote, whose change of page updates the back button from this flag. The
    // explicit call below covers the case where the note page is already in front and no change is
    // signalled.
    fSingleNote = aSingleNote;
    UpdateBackButton();
    _EditNote(aNote);
    if (!aNote)
        return;
    SetTitleFrom(aNote->Parent());
    SetReadOnly(!aNote->CanEdit());
    // After SetReadOnly, because both set the visibility of the same buttons and the last one
    // wins.
    SetButtons(aNote);
}

void TFrameFloat_NoteCollection::ShowNote(TNote* aNote, bool aSingleNote) {
    fSingleNote = aSingleNote;
    UpdateBackButton();
    _EditNote(aNote);
    if (!aNote)
        return;
    // Opens for reading even if the note may be edited; the edit button then switches to editing.
    SetReadOnly(true);
    SetButtons(aNote);
}

void TFrameFloat_NoteCollection::FillNotes(TNote* aSelected) {
    // Painting is held back while the list is emptied and filled, so that it does not flicker. The
    // clear deletes the old items, so a QListWidgetItem pointer from before this call is no longer
    // valid.
    lbNotes->setUpdatesEnabled(false);
    lbNotes->clear();
    if (fCurrCollection) {
        SetTitleFrom(fCurrCollection);
        for (const auto& note : fCurrCollection->Notes()) {
            auto* item = new QListWidgetItem(lbNotes);
            item->setSizeHint(QSize(0, cItemHeight));
            UpdateItem(item, note.get());
            if (note.get() == aSelected)
                item->setSelected(true), lbNotes->setCurrentItem(item);
        }
    }
    lbNotes->setUpdatesEnabled(true);
    // New items start out visible, so a search that is still in the box has to be applied again.
    if (!SearchBox->text().isEmpty())
        FilterList(SearchBox->text());
    UpdateSearchBox();
    if (OnAfterFill)
        OnAfterFill(this);
}

void TFrameFloat_NoteCollection::UpdateItem(QListWidgetItem* aItem, TNote* aNote) const {
    // Stored as void* and therefore to be read back as void*: QVariant's value<void*>() gives null
    // for a pointer stored under another type. The text goes in a role of its own because
    // FilterList searches it too.
    aItem->setData(Qt::UserRole, QVariant::fromValue(static_cast<void*>(aNote)));
    aItem->setText(aNote->Title());
    aItem->setData(TNotesListDelegate::cDetailRole, aNote->Text());
    aItem->setData(TNotesListDelegate::cDateRole,
                   GetDateTimeStr(aNote->DateCreated(), LanguageISO(Settings()), false));
}

QListWidgetItem* TFrameFloat_NoteCollection::ItemOf(const TNote* aNote) const {
    for (int i = 0; i < lbNotes->count(); ++i)
        if (lbNotes->item(i)->data(Qt::UserRole).value<void*>() == aNote)
            return lbNotes->item(i);
    // No row is a normal outcome, for instance after the list was cleared; btnBackClick then fills
    // the list again.
    return nullptr;
}

void TFrameFloat_NoteCollection::UpdateSearchBox() {
    const int count = lbNotes->count();
    // The number of rows that fit, rounded to the nearest. With room for 3.6 rows this is 4: four
    // notes need no search box, five do. A box with text in it stays, or the user could not undo
    // the filter.
    int visible =
        static_cast<int>(std::lround(static_cast<double>(lbNotes->viewport()->height()) / cItemHeight));
    visible = std::min(visible, count);
    SearchBox->setVisible(visible != count || !SearchBox->text().isEmpty());
}

void TFrameFloat_NoteCollection::FilterList(const QString& aText) {
    for (int i = 0; i < lbNotes->count(); ++i) {
        QListWidgetItem* item = lbNotes->item(i);
        // Matches on the title or the note's text, without regard to case. Rows are hidden and not
        // removed, so clearing the box brings them back without a refill.
        const bool match =
            aText.isEmpty() || item->text().contains(aText, Qt::CaseInsensitive) ||
            item->data(TNotesListDelegate::cDetailRole).toString().contains(aText, Qt::CaseInsensitive);
        item->setHidden(!match);
    }
}

int TFrameFloat_NoteCollection::CalcHeight() const {
    // Counts hidden rows too, so a search does not shrink the height asked for. Without notes the
    // outcome is the fixed extra, plus the search box if that is not hidden.
    const int count = lbNotes->count();
    int height = count * cItemHeight;
    if (count > 0)
        height += lbNotes->contentsMargins().top() + lbNotes->contentsMargins().bottom();
    if (!SearchBox->isHidden())
        height += SearchBox->sizeHint().height();
    return height + cCalcHeightExtra;
}

void TFrameFloat_NoteCollection::FillNote() {
    if (!fCurrNote)
        return;
    // Stays set while the editors are loaded, so that their change signals do not write to a note.
    fFilling = true;
    SetTitleFrom(fCurrNote->Parent());
    const QImage* picture = fCurrNote->GetBitmap();
    if (picture && !picture->isNull())
        imgMarker->setPixmap(
            QPixmap::fromImage(picture->scaled(24, 24, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    else
        imgMarker->clear();
    // Set before DisplayPosition, which reads the position from this tag.
    fPositionTag = fCurrNote;
    DisplayPosition();
    editTitle->setText(fCurrNote->Title());
    // The title is selected as a whole, so that typing replaces it.
    editTitle->selectAll();
    fTitleTag = fCurrNote;
    // An empty text shows the memo's placeholder: nothing of it is in the memo's text.
    fMemoTag = nullptr;
    // Fires textChanged while the memo has no tag; the tag follows when the text is in.
    Memo->setPlainText(fCurrNote->Text());
    fMemoTag = fCurrNote;
    fFilling = false;
    DisplayFields(fCurrNote);
    // After DisplayFields, since the controls in the new rows have to be hooked too.
    HookControls(tiNote);
}

void TFrameFloat_NoteCollection::DisplayFields(TNote* aNote) {
    fListedProperties.Clear();
    if (aNote) {
        int index = 0;
        for (const auto& field : aNote->Fields()) {
            auto* row = new TFrameNoteProperty(sbNote->widget());
            row->setObjectName(QStringLiteral("FNP_%1").arg(index++));
            // Before the closing stretch: with the stretch alone the count is 1 and the first row
            // goes to 0, the second to 1, so the rows keep the order of the fields.
            fRowsLayout->insertWidget(fRowsLayout->count() - 1, row);
            row->SetField(field.get());
            fListedProperties.Add(row);
        }
    }
    // Back to the text first: without fields the tab bar is hidden, and the user could not leave
    // an empty fields page.
    tcContent->setCurrentWidget(tiContent_Note);
    tcContent->tabBar()->setVisible(fListedProperties.Count() > 0);
}

void TFrameFloat_NoteCollection::HookControls(QWidget* aParent) {
    const auto children = aParent->findChildren<QWidget*>();
    for (QWidget* child : children)
        if (qobject_cast<QLineEdit*>(child) || qobject_cast<QPlainTextEdit*>(child) ||
            qobject_cast<QRadioButton*>(child)) {
            // Removing first leaves one filter on a control, however often FillNote comes here for
            // the same editors.
            child->removeEventFilter(this);
            child->installEventFilter(this);
        }
}

void TFrameFloat_NoteCollection::DoControlEnter(QObject* aControl) {
    // The stamp is meant for running text: focus in a plain text editor enables the button, focus
    // in the title or a radio button disables it.
    btnInsertDateTime->setEnabled(qobject_cast<QPlainTextEdit*>(aControl) != nullptr);
}

void TFrameFloat_NoteCollection::SetReadOnly(bool aReadOnly) {
    fCurrReadOnlyState = aReadOnly;
    TNote* note = fCurrNote;
    const bool service = ShareServiceAvailable ? ShareServiceAvailable() : false;
    btnRoute->setVisible(TNoteShapeLink::MarkerOf(note) != nullptr);
    btnDelete->setVisible(note && note->CanDelete());
    btnEdit->setVisible(note && note->CanEdit());
    // Reads back what the line above set. isHidden gives that answer even while the window itself
    // is not shown, when isVisible would be false.
    btnEdit->setChecked(!btnEdit->isHidden() && !aReadOnly);
    btnShare->setVisible(note && note->CanShare());
    // The :: picks the global settings object; Settings() without it gives this window's units and
    // formats.
    const QString email =
        ::Settings && ::Settings->AccountSettings() ? ::Settings->AccountSettings()->EMail() : QString();
    btnShare->setEnabled(!btnShare->isHidden() && !email.isEmpty() && service);
    // A missing account address is reported before a missing connection, so with both the user
    // first reads what to fill in.
    if (email.isEmpty())
        layoutSend->setToolTip(InlineText(QStringLiteral("Kan bericht niet versturen. Vul je accountgegevens "
                                                         "in op de accountpagina van de instellingen.")));
    else if (!service)
        layoutSend->setToolTip(
            InlineText(QStringLiteral("Kan bericht niet versturen. Internet niet beschikbaar.")));
    else
        layoutSend->setToolTip(QString());
    btnInsertDateTime->setVisible(note && note->CanEdit() && !aReadOnly);
    const bool editable = note && note->CanEdit() && !aReadOnly;
    editTitle->setReadOnly(!editable);
    Memo->setReadOnly(!editable);
    const QString transparent = QStringLiteral("background: transparent; border: none;");
    // A new style sheet replaces the old one as a whole, so the bold type is repeated in both
    // cases.
    editTitle->setStyleSheet(editable ? QStringLiteral("font-weight: bold;")
                                      : transparent + QStringLiteral("font-weight: bold;"));
    Memo->setStyleSheet(editable ? QString() : transparent);
    editTitle->setProperty("styleLookup", editable ? QString() : QStringLiteral("transparentedit"));
    Memo->setProperty("styleLookup", editable ? QString() : QStringLiteral("pro_memostyle_transparent"));
    fListedProperties.SetReadOnly(aReadOnly);
}

void TFrameFloat_NoteCollection::SetButtons(TNote* aNote) {
    if (!aNote || !aNote->Parent())
        return;
    TNoteCollection* collection = aNote->Parent();
    // Judges by the collection where SetReadOnly judged by the note, and therefore comes after it.
    // Expert mode shows edit, delete and share whatever the collection allows.
    const bool edit = paramExpertModus || collection->CanEditItems();
    btnEdit->setVisible(edit);
    btnDelete->setVisible(edit);
    btnShare->setVisible(paramExpertModus || collection->CanShare());
    // Off until the memo gets the focus; DoControlEnter then turns it on.
    btnInsertDateTime->setEnabled(false);
}

void TFrameFloat_NoteCollection::btnEditClick() {
    // A checkable button has already changed state when clicked is sent, so pressed means editing
    // from now on.
    SetReadOnly(!btnEdit->isChecked());
}

void TFrameFloat_NoteCollection::lbNotesItemClick(QListWidgetItem* aItem) {
    // Read from the item first: ShowNote fills the list again, which deletes aItem, so the item
    // must not be used after that call.
    auto* note = aItem ? static_cast<TNote*>(aItem->data(Qt::UserRole).value<void*>()) : nullptr;
    if (!note)
        return;
    ShowNote(note, false);
    SetFocusToNote();
    if (OnNoteSelected)
        OnNoteSelected(this);
}

void TFrameFloat_NoteCollection::SetFocusToNote() {
    // A note that still has the title for new notes gets the focus in its title, selected for
    // overtyping. Others get the cursor at the end of their text, ready to add to it.
    if (editTitle->text() != InlineText(QStringLiteral("Nieuwe notitie"))) {
        QTextCursor cursor = Memo->textCursor();
        cursor.movePosition(QTextCursor::End);
        Memo->setTextCursor(cursor);
        Memo->setFocus();
    } else {
        editTitle->selectAll();
        editTitle->setFocus();
    }
}

void TFrameFloat_NoteCollection::btnInsertDateTimeClick() {
    // Read-only stops the user's typing but not insertPlainText, so the check is needed here. The
    // inserted stamp reaches the note through the memo's textChanged.
    if (Memo->isReadOnly())
        return;
    Memo->insertPlainText(GetDateTimeStr(NowLocal(), LanguageISO(Settings()), false) + QLatin1Char(' '));
}

void TFrameFloat_NoteCollection::DisplayPosition() {
    if (!fPositionTag) {
        lblPosition->clear();
        lblPosition->hide();
        return;
    }
    const TUnitsAndFormatsRec& formats = Settings();
    lblPosition->setText(PositionAsString(fPositionTag->Latitude(), fPositionTag->Longitude(),
                                          formats.FormatLat, formats.FormatLng, formats.Language));
    // Latitude and longitude both exactly 0 count as no position; a note at 0 north and 4 east
    // does show its position.
    lblPosition->setVisible(!(fPositionTag->Latitude() == 0 && fPositionTag->Longitude() == 0));
}

void TFrameFloat_NoteCollection::DoPositionChanged(TObject*) {
    DisplayPosition();
}

void TFrameFloat_NoteCollection::lblPositionClick() {
    if (!fMap || !fPositionTag)
        return;
    // The collection is made visible before the map moves, so that the map does not centre on a
    // note whose collection is switched off.
    if (TNoteCollection* collection = fPositionTag->Parent())
        collection->SetVisible(true);
    fMap->setCenter(fPositionTag->Latitude(), fPositionTag->Longitude());
}

void TFrameFloat_NoteCollection::imgInfoClick() {
    const QString iso = LanguageISO(Settings());
    if (fCurrNote) {
        lblAuthor->setText(fCurrNote->Author());
        lblAuthor->setVisible(!fCurrNote->Author().isEmpty());
        lblDateCreated->setText(Format(InlineText(QStringLiteral("Gemaakt: %s")),
                                       {GetDateTimeStr(fCurrNote->DateCreated(), iso, false)}));
        lblDateLastChanged->setText(Format(InlineText(QStringLiteral("Gewijzigd: %s")),
                                           {GetDateTimeStr(fCurrNote->DateChanged(), iso, false)}));
    }
    // The size has to be final before the move, which calculates with it. For a popup of 200 by 80
    // and an icon 16 wide the offset is -184, -80: right edges in line and the popup resting on
    // top of the icon.
    PopupInfo->adjustSize();
    PopupInfo->move(
        imgInfo->mapToGlobal(QPoint(imgInfo->width() - PopupInfo->width(), -PopupInfo->height())));
    PopupInfo->show();
}

void TFrameFloat_NoteCollection::btnBackClick() {
    // Edits went to the note and not to its row, so the row is updated before the list comes back.
    if (fMemoTag) {
        if (QListWidgetItem* item = ItemOf(fMemoTag))
            UpdateItem(item, fMemoTag);
        else
            FillNotes(fMemoTag);
    }
    // Taken out and cleared before the call, so it runs once and may itself set a new OnAfterBack.
    // The explicit nullptr is needed as a move alone need not leave the source empty. If there is
    // a handler, it decides where to go instead of the list.
    TNotifyEvent after = std::move(OnAfterBack);
    OnAfterBack = nullptr;
    if (after)
        after(this);
    else
        GotoNotes();
}

void TFrameFloat_NoteCollection::btnDeleteClick() {
    TNote* note = fMemoTag;
    if (!note)
        return;
    TNoteCollection* collection = note->Parent();
    // Nothing here may point at the note once the collection frees it.
    DetachNote();
    // The marker leaves the map and is let go while the note still exists; after Remove the note
    // must not be touched.
    if (TNoteMarker* marker = note->Marker())
        marker->RemoveFromMap();
    note->DetachMarker();
    int index = -1;
    if (collection)
        index = collection->Remove(note);
    TNote* select = nullptr;
    // Selects the note above the deleted one: after deleting index 3 that is index 2. After index
    // 0, or -1 without a collection, nothing is selected.
    if (collection && index > 0 && index - 1 < collection->Count())
        select = collection->Notes()[index - 1];
    FillNotes(select);
    // A note opened on its own has no list to go back to, so the window closes.
    if (fSingleNote)
        Close();
    else
        GotoNotes();
}

void TFrameFloat_NoteCollection::btnRouteClick() {
    QListWidgetItem* item = lbNotes->currentItem();
    // The current row comes first; _EditNote makes that the open note. Without a row or a note in
    // it, the note on the page is used.
    auto* note = item ? static_cast<TNote*>(item->data(Qt::UserRole).value<void*>()) : fCurrNote;
    if (!note)
        note = fCurrNote;
    if (TECShapeMarker* marker = TNoteShapeLink::MarkerOf(note); marker && OnRoute)
        OnRoute(this, marker);
}

void TFrameFloat_NoteCollection::btnShareClick() {
    TNote* note = fMemoTag;
    if (!note)
        return;
    const QString email =
        ::Settings && ::Settings->AccountSettings() ? ::Settings->AccountSettings()->EMail() : QString();
    // Position, GUID, date and text of the note travel in the address that is opened. SetReadOnly
    // disables the button when the account has no e-mail address.
    const QString url = CreateFeedbackURL(email, XAID.ToString(), ProductName(), FileVersion(),
                                          note->Latitude(), note->Longitude(), note->GUID().toString(),
                                          Format(InlineText(QStringLiteral("Notitie datum: %s")),
                                                 {GetDateStr(note->DateCreated(), LanguageISO(Settings()))}),
                                          note->AsText());
    if (OpenURL)
        OpenURL(url);
}

// Pages and lifecycle ----------------------------------------------------------------------

void TFrameFloat_NoteCollection::GotoNote() {
    std::weak_ptr<int> alive = fAlive;
    // Delay 0 runs this when control is back in the event loop, after the handler now running has
    // finished.
    QTimer::singleShot(0, this, [this, alive] {
        if (!alive.expired())
            tcNoteCollection->setCurrentWidget(tiNote);
    });
}

void TFrameFloat_NoteCollection::GotoNotes() {
    std::weak_ptr<int> alive = fAlive;
    QTimer::singleShot(0, this, [this, alive] {
        if (alive.expired())
            return;
        // The count is taken when the timer fires, so notes added since the call still bring up
        // the list. The search box comes last, because it measures the list's height on the page
        // now in front.
        tcNoteCollection->setCurrentWidget(lbNotes->count() > 0 ? tiNotes : tiNoContent);
        UpdateSearchBox();
    });
}

void TFrameFloat_NoteCollection::UpdateBackButton() {
    btnBack->setVisible(tcNoteCollection->currentWidget() == tiNote && !fSingleNote);
}

// Drops the pointers to the note and its field rows together, but leaves the collection and the
// list alone. Text still in the editors then belongs to no note: without tags, typing is not
// stored.
void TFrameFloat_NoteCollection::DetachNote() {
    if (fHookedNote)
        fHookedNote->OnPositionChanged = nullptr;
    fHookedNote = nullptr;
    fCurrNote = nullptr;
    fMemoTag = nullptr;
    fTitleTag = nullptr;
    fPositionTag = nullptr;
    fListedProperties.Clear();
}

void TFrameFloat_NoteCollection::BeforeNotesReload(bool ACollectionWillBeFreed) {
    DetachNote();
    // If the collection itself stays, its pointer is kept and RefreshContent can fill the list
    // from it again. The list is emptied in both cases, since its items hold pointers to notes.
    if (ACollectionWillBeFreed) {
        fCurrCollection = nullptr;
        fCollections = nullptr;
    }
    lbNotes->clear();
}

void TFrameFloat_NoteCollection::RefreshContent(TNoteCollection* aCollection) {
    if (aCollection && aCollection != fCurrCollection) {
        // Another collection replaces what is shown, including an open note; null or the same
        // collection refreshes the page in front.
        ShowNotes(aCollection);
        return;
    }
    if (tcNoteCollection->currentWidget() == tiNote) {
        FillNote();
        // FillNote made new rows for the fields, which have to get the current read-only state
        // again.
        fListedProperties.SetReadOnly(fCurrReadOnlyState);
    } else if (tcNoteCollection->currentWidget() == tiNotes) {
        FillNotes(fCurrNote);
    }
}

bool TFrameFloat_NoteCollection::eventFilter(QObject* aWatched, QEvent* aEvent) {
    if (aEvent->type() == QEvent::MouseButtonRelease) {
        // The labels in the info popup act like the position label: a click centres the map on the
        // note.
        if (aWatched == lblPosition || aWatched == lblAuthor || aWatched == lblDateCreated ||
            aWatched == lblDateLastChanged) {
            lblPositionClick();
            return true;
        }
        if (aWatched == imgInfo) {
            imgInfoClick();
            return true;
        }
    } else if (aEvent->type() == QEvent::FocusIn && aWatched->isWidgetType() &&
               tiNote->isAncestorOf(static_cast<QWidget*>(aWatched))) {
        DoControlEnter(aWatched);
    }
    return TFrameFloatCustom::eventFilter(aWatched, aEvent);
}
