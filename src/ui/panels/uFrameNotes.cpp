/*
 * Runs the notes panel: a page with the list of a collection, a page with one note and an empty
 * page. Opening a note hooks its position callback, fills the editors and sets the tag pointers
 * through which typing goes straight into the note. The panel does not own the note or its
 * collection, so DetachNote has to drop the hook, the tags and the field rows before a note is
 * freed. Going back updates the note's row in the list and then runs a one-time callback or
 * returns to the list. GotoNote and GotoNotes change the page only once control is back in the
 * event loop.
 */
#include "uFrameNotes.h"

#include "uAccountSettings.h"
#include "uAppVersionInfo.h"
#include "uCheckInternet.h"
#include "uConnectivityUtils.h"
#include "uDM_Language.h"
#include "uDateTime.h"
#include "uDlgInfoCustom.h"
#include "uECNativeMap.h"
#include "uFeedback.h"
#include "uFormat.h"
#include "uFrameNoteProperty.h"
#include "uGeneralSettings.h"
#include "uLanguageUtils.h"
#include "uMaritimeConverters.h"
#include "uNoteCollection.h"
#include "uNoteShapeLink.h"
#include "uNotesList.h"
#include "uNotesListDelegate.h"
#include "uSettingsObject.h"
#include "uSharedUtils.h"
#include "uVersionInfo.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyle>
#include <QTextBlock>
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

// The language, position formats of the general settings; Dutch and the defaults without them.
TLanguage Language() {
    const TGeneralSettings* general = ::Settings ? ::Settings->GeneralSettings() : nullptr;
    return general ? general->Language() : TLanguage::lngDutch;
}

// Asked again at each use and not stored, so a changed language setting counts from the next fill
// on.
QString ISO() {
    return TLanguageHelper::AsISO(Language());
}

} // namespace

// Decides with the account's e-mail address whether sharing is enabled. It is asked each time a
// note is opened, and an empty function counts as not available.
std::function<bool()> TFrameNotes::ShareServiceAvailable = [] {
    return InfoServiceAvailable(
        TInternetServiceHelper::ToString(TInternetService::isKestravaShareNotesService));
};

std::function<void(const QString&)> TFrameNotes::OpenURL = [](const QString& aURL) {
    TConnectivityUtils::OpenURL(aURL);
};

TFrameNotes::TFrameNotes(QWidget* aOwner) : QWidget(aOwner) {
    setObjectName(QStringLiteral("FrameNotes"));
    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(0, 0, 0, 0);
    tcMain = new QStackedWidget(this);
    tcMain->setObjectName(QStringLiteral("tcMain"));
    main->addWidget(tcMain);

    tiNotes = new QWidget(tcMain);
    tiNotes->setObjectName(QStringLiteral("tiNotes"));
    auto* notes = new QVBoxLayout(tiNotes);
    notes->setContentsMargins(0, 0, 0, 0);
    SearchBox = new QLineEdit(tiNotes);
    SearchBox->setObjectName(QStringLiteral("SearchBox"));
    SearchBox->setClearButtonEnabled(true);
    SearchBox->hide();
    notes->addWidget(SearchBox);
    lbNotes = new QListWidget(tiNotes);
    lbNotes->setObjectName(QStringLiteral("lbNotes"));
    lbNotes->setItemDelegate(new TNotesListDelegate(lbNotes));
    notes->addWidget(lbNotes, 1);
    tcMain->addWidget(tiNotes);
    // Made after the list and search box it works on, and before the signal handlers below that
    // use it.
    fNotesList = std::make_unique<TNotesList>(lbNotes, SearchBox, cItemHeight);

    tiNote = new QWidget(tcMain);
    tiNote->setObjectName(QStringLiteral("tiNote"));
    auto* note = new QVBoxLayout(tiNote);
    note->setContentsMargins(0, 0, 0, 0);
    layoutButtons = new QWidget(tiNote);
    layoutButtons->setObjectName(QStringLiteral("layoutButtons"));
    auto* bar = new QHBoxLayout(layoutButtons);
    bar->setContentsMargins(0, 0, 0, 0);
    btnBack = BarButton(layoutButtons, QStringLiteral("btnBack"), QString());
    btnBack->setToolButtonStyle(Qt::ToolButtonTextOnly);
    btnRoute = BarButton(layoutButtons, QStringLiteral("btnRoute"), QStringLiteral("➤"));
    btnInsertDateTime = BarButton(layoutButtons, QStringLiteral("btnInsertDateTime"), QStringLiteral("◷"));
    layoutSend = new QWidget(layoutButtons);
    layoutSend->setObjectName(QStringLiteral("layoutSend"));
    auto* send = new QHBoxLayout(layoutSend);
    send->setContentsMargins(0, 0, 0, 0);
    btnShare = BarButton(layoutSend, QStringLiteral("btnShare"), QStringLiteral("✉"));
    send->addWidget(btnShare);
    btnDelete = BarButton(layoutButtons, QStringLiteral("btnDelete"), QString());
    btnDelete->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
    bar->addWidget(btnBack);
    bar->addWidget(btnRoute);
    bar->addStretch(1);
    bar->addWidget(btnInsertDateTime);
    bar->addWidget(layoutSend);
    bar->addWidget(btnDelete);
    note->addWidget(layoutButtons);
    layoutPosition = new QWidget(tiNote);
    layoutPosition->setObjectName(QStringLiteral("layoutPosition"));
    auto* position = new QHBoxLayout(layoutPosition);
    position->setContentsMargins(0, 0, 0, 0);
    lblPosition = new QLabel(layoutPosition);
    lblPosition->setObjectName(QStringLiteral("lblPosition"));
    lblPosition->setCursor(Qt::PointingHandCursor);
    // QLabel has no clicked signal; the event filter turns a mouse release on these labels into
    // one.
    lblPosition->installEventFilter(this);
    imgInfo = new QLabel(layoutPosition);
    imgInfo->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(16, 16));
    imgInfo->setObjectName(QStringLiteral("imgInfo"));
    imgInfo->installEventFilter(this);
    position->addWidget(lblPosition, 1);
    position->addWidget(imgInfo);
    note->addWidget(layoutPosition);
    sbNote = new QScrollArea(tiNote);
    sbNote->setObjectName(QStringLiteral("sbNote"));
    sbNote->setWidgetResizable(true);
    sbNote->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(sbNote);
    fNoteLayout = new QVBoxLayout(content);
    fNoteLayout->setContentsMargins(0, 0, 0, 0);
    auto* layoutTitle = new QHBoxLayout;
    imgMarker = new QLabel(content);
    imgMarker->setObjectName(QStringLiteral("imgMarker"));
    imgMarker->setFixedSize(28, 28);
    editTitle = new QLineEdit(content);
    editTitle->setObjectName(QStringLiteral("editTitle"));
    layoutTitle->addWidget(imgMarker);
    layoutTitle->addWidget(editTitle, 1);
    fNoteLayout->addLayout(layoutTitle);
    Memo = new QPlainTextEdit(content);
    Memo->setObjectName(QStringLiteral("Memo"));
    // No scroll bar is needed, because ResizeMemo makes the memo as high as its text and sbNote
    // scrolls the note as a whole.
    Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    fNoteLayout->addWidget(Memo);
    // Has to remain the last item of the layout: DisplayFields inserts the field rows just before
    // it.
    fNoteLayout->addStretch(1);
    sbNote->setWidget(content);
    note->addWidget(sbNote, 1);
    tcMain->addWidget(tiNote);

    tiNoContent = new QWidget(tcMain);
    tiNoContent->setObjectName(QStringLiteral("tiNoContent"));
    auto* empty = new QVBoxLayout(tiNoContent);
    lblNoContent1 = new QLabel(tiNoContent);
    lblNoContent1->setStyleSheet(QStringLiteral("font-weight: bold;"));
    lblNoContent2 = new QLabel(tiNoContent);
    lblNoContent2->setWordWrap(true);
    // Centred as text over the whole width, so the wrapped lines get the height they need.
    lblNoContent2->setAlignment(Qt::AlignHCenter);
    empty->addWidget(lblNoContent1, 0, Qt::AlignHCenter);
    empty->addWidget(lblNoContent2);
    empty->addStretch(1);
    tcMain->addWidget(tiNoContent);
    tcMain->setCurrentWidget(tiNoContent);

    // A popup window closes by itself when the user clicks outside it, so no code here has to hide
    // it after use.
    PopupInfo = new QFrame(this, Qt::Popup);
    PopupInfo->setObjectName(QStringLiteral("PopupInfo"));
    auto* info = new QVBoxLayout(PopupInfo);
    lblAuthor = new QLabel(PopupInfo);
    lblDateCreated = new QLabel(PopupInfo);
    lblDateLastChanged = new QLabel(PopupInfo);
    for (QLabel* label : {lblAuthor, lblDateCreated, lblDateLastChanged}) {
        label->installEventFilter(this);
        info->addWidget(label);
    }
    UpdateLanguage();

    connect(btnBack, &QToolButton::clicked, this, [this] { btnBackClick(); });
    connect(btnRoute, &QToolButton::clicked, this, [this] { btnRouteClick(); });
    connect(btnInsertDateTime, &QToolButton::clicked, this, [this] { btnInsertDateTimeClick(); });
    connect(btnShare, &QToolButton::clicked, this, [this] { btnShareClick(); });
    connect(btnDelete, &QToolButton::clicked, this, [this] { btnDeleteClick(); });
    connect(lbNotes, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* aItem) { lbNotesItemClick(aItem); });
    connect(SearchBox, &QLineEdit::textChanged, this,
            [this](const QString& aText) { fNotesList->Filter(aText); });
    connect(tcMain, &QStackedWidget::currentChanged, this, [this] { UpdateBackButton(); });
    // textEdited fires for typing only, so the setText in FillNote does not get here. The marker's
    // name follows the title at once; a note without a marker changes only its title.
    connect(editTitle, &QLineEdit::textEdited, this, [this](const QString& aText) {
        if (fFilling || !fTitleTag)
            return;
        fTitleTag->SetTitle(aText);
        if (TNoteMarker* marker = fTitleTag->Marker())
            marker->SetName(aText);
    });
    // textChanged also fires when the code sets the text, hence the tests. ResizeMemo comes before
    // them because the memo must grow for a text that is filled in as well as for one that is
    // typed.
    connect(Memo, &QPlainTextEdit::textChanged, this, [this] {
        ResizeMemo();
        if (fFilling || !fMemoTag)
            return;
        fMemoTag->SetText(Memo->toPlainText());
    });
}

// The hook captures this panel and the note can outlive it, so the hook is taken off here. The
// note must therefore still exist at this point, or have been detached earlier.
TFrameNotes::~TFrameNotes() {
    PopupInfo->hide();
    ClearRows();
    if (fHookedNote)
        fHookedNote->OnPositionChanged = nullptr;
}

void TFrameNotes::UpdateLanguage() {
    btnBack->setText(InlineText(QStringLiteral("Terug")));
    btnBack->setToolTip(InlineText(QStringLiteral("Toon notities")));
    btnRoute->setToolTip(InlineText(QStringLiteral("Route")));
    btnInsertDateTime->setToolTip(InlineText(QStringLiteral("Voeg datum-tijd stempel toe")));
    btnShare->setToolTip(InlineText(QStringLiteral("Verstuur deze notitie")));
    btnDelete->setToolTip(InlineText(QStringLiteral("Verwijder deze notitie")));
    imgInfo->setToolTip(InlineText(QStringLiteral("Meer info...")));
    editTitle->setPlaceholderText(InlineText(QStringLiteral("titel van deze notitie")));
    Memo->setPlaceholderText(InlineText(QStringLiteral("Je notities")));
    lblNoContent1->setText(InlineText(QStringLiteral("Geen notities gevonden")));
    lblNoContent2->setText(
        InlineText(QStringLiteral("Klik met de rechter muisknop op de kaart om een notitie toe te voegen")));
    SearchBox->setPlaceholderText(InlineText(QStringLiteral("Zoeken")));
}

// The list ---------------------------------------------------------------------------------

void TFrameNotes::ShowNotes(TNoteCollection* aCollection) {
    // The same collection again keeps the open note and the filled list and only changes the page.
    // For another collection the note is let go first, while its pointers still belong to the old
    // one.
    if (aCollection != fCollection) {
        DetachNote();
        fCollection = aCollection;
        FillNotes(nullptr);
    }
    GotoNotes();
}

void TFrameNotes::FillNotes(TNote* aSelected) {
    fNotesList->Fill(fCollection, aSelected, ISO());
    // The callbacks of this panel get a null sender, so a handler cannot find the panel through
    // its argument.
    if (OnAfterFill)
        OnAfterFill(nullptr);
}

int TFrameNotes::CalcHeight() const {
    return fNotesList->CalcHeight(cCalcHeightExtra);
}

// One note ---------------------------------------------------------------------------------

void TFrameNotes::_EditNote(TNote* aNote) {
    if (!aNote)
        return;
    const bool service = ShareServiceAvailable ? ShareServiceAvailable() : false;
    // Switches at once, unlike GotoNote, so the note page is already current when the callbacks
    // below run.
    tcMain->setCurrentWidget(tiNote);
    // Opening another note takes the hook off the previous one; otherwise a move of that note
    // would still refresh this panel.
    if (aNote != fCurrNote)
        DetachNote();
    fCurrNote = aNote;
    fHookedNote = aNote;
    // The weak pointer expires with the panel's fAlive, so a late call from the note does nothing
    // instead of using a destroyed panel.
    std::weak_ptr<int> alive = fAlive;
    // The note has one slot for this callback, so the assignment replaces a handler that was set
    // before.
    aNote->OnPositionChanged = [this, alive](TObject*) {
        if (!alive.expired())
            DisplayPosition();
    };
    // The list takes over the collection of the note, which may differ from the one shown so far,
    // so that going back leads to the list the note is in.
    fCollection = aNote->Parent();
    FillNotes(aNote);
    FillNote();
    btnRoute->setVisible(TNoteShapeLink::MarkerOf(aNote) != nullptr);
    // Shows again what ShowNote hides, since the same widgets serve both ways of opening a note.
    btnDelete->setVisible(true);
    btnInsertDateTime->setVisible(true);
    layoutSend->setVisible(true);
    btnDelete->setEnabled(aNote->CanDelete());
    btnInsertDateTime->setEnabled(aNote->CanEdit());
    const QString email = AccountEMail();
    // Worked out once, on opening: an account or service that becomes available later counts only
    // when a note is opened again. The hint is made from the same two values, so it fits the state
    // of the button.
    btnShare->setEnabled(!email.isEmpty() && service);
    layoutSend->setToolTip(NoteShareHint(email, service));
    if (OnEditNote)
        OnEditNote(nullptr);
}

void TFrameNotes::EditNote(TNote* aNote) {
    _EditNote(aNote);
    // FillNote left the focus in the memo; editing starts in the title.
    if (aNote)
        editTitle->setFocus();
}

void TFrameNotes::ShowNote(TNote* aNote) {
    // The order matters: _EditNote shows the buttons and sets the editors by CanEdit, so hiding
    // and locking must come after it to have effect. OnEditNote has already been called by then.
    _EditNote(aNote);
    if (!aNote)
        return;
    btnDelete->hide();
    btnInsertDateTime->hide();
    layoutSend->hide();
    editTitle->setReadOnly(true);
    Memo->setReadOnly(true);
}

void TFrameNotes::FillNote() {
    if (!fCurrNote)
        return;
    // Keeps the change handlers from writing the texts filled in below back into the note.
    fFilling = true;
    const QImage* picture = fCurrNote->GetBitmap();
    if (picture && !picture->isNull())
        imgMarker->setPixmap(
            QPixmap::fromImage(picture->scaled(24, 24, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    else
        imgMarker->clear();
    editTitle->setReadOnly(!fCurrNote->CanEdit());
    Memo->setReadOnly(!fCurrNote->CanEdit());
    // DisplayPosition reads this tag, so it is set first.
    fPositionTag = fCurrNote;
    DisplayPosition();
    editTitle->setText(fCurrNote->Title());
    editTitle->selectAll();
    fTitleTag = fCurrNote;
    // An empty text shows the memo's placeholder; nothing of it is in the memo's text.
    fMemoTag = nullptr;
    Memo->setPlainText(fCurrNote->Text());
    fMemoTag = fCurrNote;
    fFilling = false;
    ResizeMemo();
    // The field rows are built anew at each fill, so pointers to earlier rows are no longer valid
    // afterwards.
    DisplayFields(fCurrNote);
    Memo->setFocus();
}

// The rows hold plain pointers to the fields of a note, so they have to go before that note does.
// Deleting a row also removes it from the layout and from its parent widget.
void TFrameNotes::ClearRows() {
    for (TFrameNoteProperty* row : fListedProperties)
        delete row;
    fListedProperties.clear();
}

void TFrameNotes::DisplayFields(TNote* aNote) {
    ClearRows();
    if (!aNote)
        return;
    int index = 0;
    for (const auto& field : aNote->Fields()) {
        auto* row = new TFrameNoteProperty(sbNote->widget());
        row->setObjectName(QStringLiteral("FNP_%1").arg(index++));
        // Inserts before the stretch and so keeps the order of the fields: with title, memo and
        // stretch the count is 3 and the first row goes to index 2; the count is then 4 and the
        // second row goes to index 3.
        fNoteLayout->insertWidget(fNoteLayout->count() - 1, row);
        // The note remains the owner of the field. This call also gives the row its height, which
        // depends on the kind of field.
        row->SetField(field.get());
        fListedProperties.push_back(row);
    }
}

void TFrameNotes::ResizeMemo() {
    // The memo grows with its text; the scroll box scrolls the whole note.
    const int lines = std::max(1, Memo->document()->blockCount());
    // The layout of a QPlainTextEdit gives its document height in lines and not in pixels, wrapped
    // lines included, hence the line spacing: 5 lines at a spacing of 16 make 80 pixels.
    int height = static_cast<int>(Memo->document()->documentLayout()->documentSize().height() *
                                  Memo->fontMetrics().lineSpacing());
    // For these two results the height is taken from the number of paragraphs instead, at 21
    // pixels each: 3 paragraphs give 63. An empty text counts as one.
    if (height == 0 || height == 17)
        height = lines * 21;
    Memo->setFixedHeight(height + Memo->contentsMargins().top() + Memo->contentsMargins().bottom() + 8);
}

void TFrameNotes::DisplayPosition() {
    // Without a note the label is cleared and hidden, so no position of an earlier note stays on
    // show.
    if (!fPositionTag) {
        lblPosition->clear();
        lblPosition->hide();
        return;
    }
    const TGeneralSettings* general = ::Settings ? ::Settings->GeneralSettings() : nullptr;
    const TMask lat = general ? general->FormatLatitude() : TMask::DDMMmm;
    const TMask lng = general ? general->FormatLongitude() : TMask::DDDMMmm;
    lblPosition->setText(
        PositionAsString(fPositionTag->Latitude(), fPositionTag->Longitude(), lat, lng, Language()));
    // Exactly 0, 0 counts as having no position and is hidden; a point on the equator such as 0, 5
    // is still shown.
    lblPosition->setVisible(!(fPositionTag->Latitude() == 0 && fPositionTag->Longitude() == 0));
}

void TFrameNotes::SetFocusToNote() {
    FocusNoteText(editTitle, Memo);
}

// Buttons ----------------------------------------------------------------------------------

void TFrameNotes::btnInsertDateTimeClick() {
    // insertPlainText changes the text even when the memo is read-only for the user, so this test
    // is what protects a note that may not be edited.
    if (Memo->isReadOnly())
        return;
    // Inserted at the cursor, in place of a selection if there is one. The memo's textChanged
    // handler then stores the new text in the note.
    Memo->insertPlainText(GetDateTimeStr(NowLocal(), ISO(), false) + QLatin1Char(' '));
}

void TFrameNotes::lbNotesItemClick(QListWidgetItem* aItem) {
    if (TNote* note = TNotesList::NoteOf(aItem))
        EditNote(note);
}

void TFrameNotes::btnBackClick() {
    if (fMemoTag) {
        // Only the row of this note needs new text, since its title may have changed. If the list
        // has no row for it, the whole list is filled again.
        if (QListWidgetItem* item = fNotesList->ItemOf(fMemoTag))
            fNotesList->UpdateItem(item, fMemoTag, ISO());
        else
            FillNotes(fMemoTag);
    }
    // The callback works once. It is taken out and cleared before it runs, so it can set a new one
    // for the next time without that being wiped; a std::function that was moved from is not sure
    // to be empty, hence the explicit null.
    TNotifyEvent after = std::move(OnAfterBack);
    OnAfterBack = nullptr;
    // The callback takes the place of the return to the list, so it decides which page comes next.
    // The note remains attached in either case.
    if (after)
        after(nullptr);
    else
        GotoNotes();
}

void TFrameNotes::btnDeleteClick() {
    // A local copy, because DetachNote sets fMemoTag to null before the note is deleted.
    TNote* note = fMemoTag;
    if (!note)
        return;
    // Nothing here may point at the note once the collection frees it.
    DetachNote();
    // DeleteNote returns the note to select next. GotoNotes then shows the empty page if no rows
    // are left.
    FillNotes(DeleteNote(note));
    GotoNotes();
}

void TFrameNotes::btnRouteClick() {
    // The marker is looked up again at the click, so one that has gone since the note was opened
    // gives no route request.
    TNote* note = TNotesList::NoteOf(lbNotes->currentItem());
    if (TECShapeMarker* marker = TNoteShapeLink::MarkerOf(note); marker && OnRoute)
        OnRoute(nullptr, marker);
}

void TFrameNotes::btnShareClick() {
    TNote* note = fMemoTag;
    if (!note || !OpenURL)
        return;
    OpenURL(NoteShareURL(*note, note->Text(), ISO()));
}

void TFrameNotes::lblPositionClick() {
    if (!fMap || !fPositionTag)
        return;
    // The collection is made visible before the map moves; a hidden one would leave the chart
    // centred on a spot without the note.
    if (TNoteCollection* collection = fPositionTag->Parent())
        collection->SetVisible(true);
    fMap->setCenter(fPositionTag->Latitude(), fPositionTag->Longitude());
}

void TFrameNotes::imgInfoClick() {
    if (fCurrNote)
        FillNoteInfo(*fCurrNote, ISO(), lblAuthor, lblDateCreated, lblDateLastChanged);
    // The size comes first because the position depends on the width: with an icon 16 wide and a
    // popup of 200, x is 16 - 200 = -184, which lines up their right edges, with the popup just
    // below the icon.
    PopupInfo->adjustSize();
    PopupInfo->move(imgInfo->mapToGlobal(QPoint(imgInfo->width() - PopupInfo->width(), imgInfo->height())));
    PopupInfo->show();
}

// Pages and lifecycle ----------------------------------------------------------------------

void TFrameNotes::GotoNote() {
    std::weak_ptr<int> alive = fAlive;
    // Waits until the running handler is finished, so a page is not hidden while one of its own
    // buttons is still handling a click.
    QTimer::singleShot(0, this, [this, alive] {
        if (!alive.expired())
            tcMain->setCurrentWidget(tiNote);
    });
}

void TFrameNotes::GotoNotes() {
    std::weak_ptr<int> alive = fAlive;
    QTimer::singleShot(0, this, [this, alive] {
        if (alive.expired())
            return;
        // The rows are counted when the timer fires and not when GotoNotes is called, so a fill
        // later in the same handler still decides between the list and the empty page.
        tcMain->setCurrentWidget(lbNotes->count() > 0 ? tiNotes : tiNoContent);
        fNotesList->UpdateSearchBox();
    });
}

void TFrameNotes::UpdateBackButton() {
    btnBack->setVisible(tcMain->currentWidget() == tiNote);
}

void TFrameNotes::RefreshContent() {
    // An open note is read again from its own data, which also rebuilds its field rows; the list
    // is left as it is until the user goes back.
    if (tcMain->currentWidget() == tiNote) {
        FillNote();
        return;
    }
    // The empty page is the list without notes: notes added since then show.
    FillNotes(fCurrNote);
    // GotoNotes is what replaces the empty page by the list, if the fill has found notes.
    if (tcMain->currentWidget() == tiNoContent)
        GotoNotes();
}

// Must run while the note still exists, since it writes to the note's callback. It does not change
// the page or clear the editors, but with the tags null their handlers write nowhere. Calling it
// without a note is harmless.
void TFrameNotes::DetachNote() {
    if (fHookedNote)
        fHookedNote->OnPositionChanged = nullptr;
    fHookedNote = nullptr;
    fCurrNote = nullptr;
    fTitleTag = nullptr;
    fMemoTag = nullptr;
    fPositionTag = nullptr;
    ClearRows();
}

bool TFrameNotes::eventFilter(QObject* aWatched, QEvent* aEvent) {
    if (aEvent->type() == QEvent::MouseButtonRelease) {
        // The labels in the popup act like the position label: a click on one of them also centres
        // the map on the note.
        if (aWatched == lblPosition || aWatched == lblAuthor || aWatched == lblDateCreated ||
            aWatched == lblDateLastChanged) {
            lblPositionClick();
            return true;
        }
        if (aWatched == imgInfo) {
            imgInfoClick();
            return true;
        }
    }
    return QWidget::eventFilter(aWatched, aEvent);
}
