/*
 * Lets the user edit a working layer, fUserLayer, through edits and check boxes that write
 * straight to it. SetUserLayer fills that layer and Display spreads it over the widgets, with
 * fDisplaying set to hold back the handlers of the line edits and check boxes. Adding, editing and
 * deleting a field run through another dialog and finish in a callback, which updates the layer
 * and the list together, because the list entries carry raw pointers to the layer's fields.
 * UserLayer() moves the layer out and Cancel frees it, so code that uses it checks for null first.
 */
#include "uDlgNewUserLayer.h"

#include "uDM_Language.h"
#include "uDlgNewUserlayerParameter.h"
#include "uDlgYesNo.h"
#include "uFMX.GraphicsUtils.h"
#include "uFormat.h"
#include "uFrameMarkerEditor.h"
#include "uGlobalParams.h"
#include "uNoteCollection.h"
#include "uPalette.h"
#include "uSharedUtils.h"

#include <QCheckBox>
#include <QDropEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Qt::UserRole itself holds the pointer to the field, so the detail text takes the next role.
constexpr int cDetailRole = Qt::UserRole + 1;

// "listboxitembottomdetail": the entry's text with its detail line in grey below it.
class TBottomDetailDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The style draws the entry with its text removed, which leaves the background and the
    // selection, and the two lines are then painted over it. In an entry of 300 by 40 the area is
    // 284 by 36, so the name gets the upper 18 pixels and the detail the lower 18.
    void paint(QPainter* aPainter, const QStyleOptionViewItem& aOption,
               const QModelIndex& aIndex) const override {
        QStyleOptionViewItem option(aOption);
        initStyleOption(&option, aIndex);
        const QString detail = aIndex.data(cDetailRole).toString();
        // Without this the style would draw the name as well, underneath the two lines painted
        // below.
        option.text.clear();
        option.widget->style()->drawControl(QStyle::CE_ItemViewItem, &option, aPainter, option.widget);
        const QRect area = aOption.rect.adjusted(8, 2, -8, -2);
        const bool selected = aOption.state & QStyle::State_Selected;
        aPainter->save();
        aPainter->setPen(aOption.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        aPainter->drawText(area.adjusted(0, 0, 0, -area.height() / 2), Qt::AlignLeft | Qt::AlignVCenter,
                           aIndex.data(Qt::DisplayRole).toString());
        // The grey is used only for an unselected entry; on a selected one the detail takes the
        // highlight's text colour, as the name does, to stay readable.
        aPainter->setPen(selected ? aOption.palette.color(QPalette::HighlightedText) : TPalette::CaptionText);
        QFont small = aPainter->font();
        small = ScaledFont(small, 0.85);
        // The small font has to be set before fontMetrics() is asked below, or the detail would be
        // cut off by the measure of the larger font.
        aPainter->setFont(small);
        aPainter->drawText(area.adjusted(0, area.height() / 2, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                           aPainter->fontMetrics().elidedText(detail, Qt::ElideRight, area.width()));
        // The view paints its entries with the same painter, so the pen and the small font must
        // not carry over to the next one.
        aPainter->restore();
    }
    // Doubles the standard height to make room for the second line, with a minimum of 40: a height
    // of 17 gives 40 and a height of 24 gives 48.
    QSize sizeHint(const QStyleOptionViewItem& aOption, const QModelIndex& aIndex) const override {
        QSize size = QStyledItemDelegate::sizeHint(aOption, aIndex);
        size.setHeight(std::max(size.height() * 2, 40));
        return size;
    }
};

// The mark beside an edit that must be filled in. It is returned so that the caller can place it
// and, as SetReadOnly does, hide it when nothing can be typed.
QLabel* RequiredDot(QWidget* aParent) {
    auto* dot = new QLabel(QStringLiteral("\u25CF"), aParent);
    dot->setStyleSheet(QStringLiteral("color: %1; font-size: 9px;").arg(CssColor(TPalette::DangerFill)));
    return dot;
}

// Makes a locked edit look like plain text. Going back to editable sets an empty style sheet,
// which removes the local rules and returns the edit to the style it inherits.
void SetEditReadOnly(QLineEdit* aEdit, bool aReadOnly) {
    aEdit->setReadOnly(aReadOnly);
    aEdit->setProperty("styleLookup", aReadOnly ? QStringLiteral("transparentedit") : QString());
    aEdit->setStyleSheet(aReadOnly ? QStringLiteral("QLineEdit { background: transparent; border: none; }")
                                   : QString());
}

// The counterpart of SetEditReadOnly for multi-line text, with a filled background in place of a
// transparent one.
void SetMemoReadOnly(QPlainTextEdit* aMemo, bool aReadOnly) {
    aMemo->setReadOnly(aReadOnly);
    aMemo->setProperty("styleLookup", aReadOnly ? QStringLiteral("pro_memostyle") : QString());
    aMemo->setStyleSheet(aReadOnly ? QStringLiteral("QPlainTextEdit { background: %1; border: none; }")
                                         .arg(CssColor(TPalette::ReadOnlyFill))
                                   : QString());
}

} // namespace

// InternalMove limits dragging to entries of this list and makes the view accept the drop, but the
// move itself is left to dropEvent and the owner.
TFieldListBox::TFieldListBox(QWidget* aParent) : QListWidget(aParent) {
    setDragEnabled(true);
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::InternalMove);
    setDefaultDropAction(Qt::MoveAction);
}

void TFieldListBox::dropEvent(QDropEvent* aEvent) {
    // Pressing an entry to drag it makes it the current one, so the current row is the row the
    // drag started from.
    const int from = currentRow();
    QListWidgetItem* target = itemAt(aEvent->position().toPoint());
    // The drop is refused to the view, which would otherwise move or remove the entry itself;
    // the owner reorders its fields and rebuilds the list once the drag is over.
    aEvent->setDropAction(Qt::IgnoreAction);
    aEvent->ignore();
    // A drop below the last entry has no target and changes nothing.
    if (!target || from < 0 || !OnDropOnItem)
        return;
    // Row numbers are passed on instead of item pointers, because the items are deleted when the
    // owner rebuilds the list.
    const int to = row(target);
    QPointer<TFieldListBox> self(this);
    // A delay of 0 runs the callback from the event loop, after this handler has returned.
    // OnDropOnItem is checked again there because it can be replaced in between.
    QTimer::singleShot(0, this, [self, from, to] {
        if (self && self->OnDropOnItem)
            self->OnDropOnItem(from, to);
    });
}

// Starts with an empty layer of its own, so a new layer can be designed without a call to
// SetUserLayer. The widgets are built first and the signals connected after that, so the handlers
// find every widget they use and the building itself triggers none of them.
TDlgNewUserLayer::TDlgNewUserLayer(QWidget* aOwner)
    : TDlgCustom(aOwner, 540, 570), fUserLayer(std::make_unique<TUserLayer>()) {
    tcMain = new QTabWidget(rectBackground);
    tcMain->setFixedHeight(235);

    // The three pages are created without a parent; addTab puts them in the tab widget, which then
    // owns them.
    tiMetadata = new QWidget;
    auto* metadata = new QHBoxLayout(tiMetadata);
    auto* metaForm = new QFormLayout;
    editCaption = new QLineEdit(tiMetadata);
    Circle1 = RequiredDot(tiMetadata);
    auto* captionRow = new QHBoxLayout;
    captionRow->addWidget(editCaption, 1);
    captionRow->addWidget(Circle1);
    metaForm->addRow(InlineText(QStringLiteral("Titel")), captionRow);
    editMenuCaption = new QLineEdit(tiMetadata);
    Circle2 = RequiredDot(tiMetadata);
    auto* menuRow = new QHBoxLayout;
    menuRow->addWidget(editMenuCaption, 1);
    menuRow->addWidget(Circle2);
    metaForm->addRow(InlineText(QStringLiteral("Menu titel")), menuRow);
    memoDescription = new QPlainTextEdit(tiMetadata);
    metaForm->addRow(InlineText(QStringLiteral("Omschrijving")), memoDescription);
    metadata->addLayout(metaForm, 1);
    imgMarker = new QToolButton(tiMetadata);
    imgMarker->setAutoRaise(true);
    imgMarker->setIconSize(QSize(72, 75));
    imgMarker->setCursor(Qt::PointingHandCursor);
    imgMarker->setToolTip(InlineText(QStringLiteral("Klik om deze marker te wijzigen")));
    metadata->addWidget(imgMarker, 0, Qt::AlignTop);

    tiAuthorData = new QWidget;
    auto* authorForm = new QFormLayout(tiAuthorData);
    editAuthor = new QLineEdit(tiAuthorData);
    authorForm->addRow(InlineText(QStringLiteral("Auteur")), editAuthor);
    memoCopyright = new QPlainTextEdit(tiAuthorData);
    memoCopyright->setFixedHeight(80);
    authorForm->addRow(InlineText(QStringLiteral("Copyright")), memoCopyright);
    lblDateCreated = new QLabel(tiAuthorData);
    lblDateChanged = new QLabel(tiAuthorData);
    authorForm->addRow(lblDateCreated);
    authorForm->addRow(lblDateChanged);

    tiPermissions = new QWidget;
    auto* permissions = new QVBoxLayout(tiPermissions);
    auto* whole =
        new QGroupBox(InlineText(QStringLiteral("Permissies voor de gehele collectie")), tiPermissions);
    auto* wholeLayout = new QVBoxLayout(whole);
    cbCanDelete = new QCheckBox(InlineText(QStringLiteral("Mag worden verwijderd")), whole);
    cbCanEditStructure = new QCheckBox(InlineText(QStringLiteral("Structuur mag worden gewijzigd")), whole);
    cbCanShare = new QCheckBox(InlineText(QStringLiteral("Mag worden gedeeld")), whole);
    wholeLayout->addWidget(cbCanDelete);
    wholeLayout->addWidget(cbCanEditStructure);
    wholeLayout->addWidget(cbCanShare);
    auto* items =
        new QGroupBox(InlineText(QStringLiteral("Permissies voor de items in de collectie")), tiPermissions);
    auto* itemsLayout = new QVBoxLayout(items);
    cbCanEditItems = new QCheckBox(InlineText(QStringLiteral("Mogen worden gemaakt en gewijzigd")), items);
    itemsLayout->addWidget(cbCanEditItems);
    permissions->addWidget(whole);
    permissions->addWidget(items);
    permissions->addStretch(1);

    tcMain->addTab(tiMetadata, InlineText(QStringLiteral("Informatie")));
    tcMain->addTab(tiAuthorData, InlineText(QStringLiteral("Auteur")));
    tcMain->addTab(tiPermissions, InlineText(QStringLiteral("Permissies")));
    // The page is hidden outside expert mode instead of left out, because Display fills its check
    // boxes in either mode.
    tcMain->setTabVisible(tcMain->indexOf(tiPermissions), paramExpertModus);
    rectBackgroundLayout->addWidget(tcMain);

    auto* fieldsHeader = new QHBoxLayout;
    auto* fieldsTitle =
        new QLabel(InlineText(QStringLiteral("De velden in je gegevens set")), rectBackground);
    fieldsTitle->setStyleSheet(
        QStringLiteral("color: %1; font-weight: bold;").arg(CssColor(TPalette::TitleText)));
    btnAddField = new QPushButton(QStringLiteral("+"), rectBackground);
    btnAddField->setToolTip(InlineText(QStringLiteral("Voeg een nieuw veld toe")));
    btnDeleteField = new QPushButton(QStringLiteral("\u2715"), rectBackground);
    btnDeleteField->setToolTip(InlineText(QStringLiteral("Verwijder geselecteerde item")));
    btnEditField = new QPushButton(QStringLiteral("\u270E"), rectBackground);
    btnEditField->setToolTip(InlineText(QStringLiteral("Wijzig geselecteerde item")));
    fieldsHeader->addWidget(fieldsTitle, 1);
    for (QPushButton* button : {btnAddField, btnDeleteField, btnEditField}) {
        button->setFixedSize(28, 28);
        button->setCursor(Qt::PointingHandCursor);
        fieldsHeader->addWidget(button);
    }
    rectBackgroundLayout->addLayout(fieldsHeader);
    // Two pages, the list and the "no fields" text; UpdateFieldsPage picks one by the number of
    // entries.
    tcFields = new QStackedWidget(rectBackground);
    lbFields = new TFieldListBox(tcFields);
    lbFields->setItemDelegate(new TBottomDetailDelegate(lbFields));
    lblNoFields = new QLabel(InlineText(QStringLiteral("Geen velden gevonden")), tcFields);
    lblNoFields->setAlignment(Qt::AlignCenter);
    lblNoFields->setStyleSheet(QStringLiteral("color: %1;").arg(CssColor(TPalette::CaptionText)));
    tcFields->addWidget(lbFields);
    tcFields->addWidget(lblNoFields);
    rectBackgroundLayout->addWidget(tcFields, 1);

    // The marker editor is a child that lies over the dialog and is in no layout, so resizeEvent
    // and imgMarkerClick have to position it themselves.
    fFrameMarkerEditor = new TFrameMarkerEditor(this);
    fFrameMarkerEditor->hide();
    fFrameMarkerEditor->OnCloseEditor = [this](QObject*, const QImage* aBitmap, std::uint32_t aColor) {
        DoCloseEditor(aBitmap, aColor);
    };

    InitTabNavigation(this, {editCaption, editMenuCaption, memoDescription, editAuthor, memoCopyright,
                             cbCanShare, cbCanDelete, cbCanEditStructure, cbCanEditItems});

    // The layer's name is also part of the dialog title for an existing layer, so typing here
    // refreshes the title too.
    connect(editCaption, &QLineEdit::textChanged, this, [this](const QString& aText) {
        if (fDisplaying || !fUserLayer)
            return;
        fUserLayer->SetName(aText);
        UpdateTitle();
        UpdateOKButton();
    });
    connect(editMenuCaption, &QLineEdit::textChanged, this, [this](const QString& aText) {
        if (fDisplaying || !fUserLayer)
            return;
        fUserLayer->SetMenuName(aText);
        UpdateOKButton();
    });
    connect(editAuthor, &QLineEdit::textChanged, this, [this](const QString& aText) {
        if (!fDisplaying && fUserLayer)
            fUserLayer->SetAuthor(aText);
    });
    connect(memoDescription, &QPlainTextEdit::textChanged, this, [this] {
        if (fUserLayer)
            fUserLayer->SetDescription(memoDescription->toPlainText());
    });
    connect(memoCopyright, &QPlainTextEdit::textChanged, this, [this] {
        if (fUserLayer)
            fUserLayer->SetCopyright(memoCopyright->toPlainText());
    });
    // One handler serves the four boxes; PermissionChanged finds out by pointer which of them was
    // toggled.
    for (QCheckBox* box : {cbCanShare, cbCanDelete, cbCanEditItems, cbCanEditStructure})
        connect(box, &QCheckBox::toggled, this, [this, box] { PermissionChanged(box); });
    // Covers both a click by the user and setCurrentItem or setCurrentRow from code, so the edit
    // and delete buttons follow the selection in each case.
    connect(lbFields, &QListWidget::currentRowChanged, this, [this] { UpdateFieldButtons(); });
    lbFields->OnDropOnItem = [this](int aFrom, int aTo) { lbFieldsDragDrop(aFrom, aTo); };
    connect(btnAddField, &QPushButton::clicked, this, [this] { AddField(); });
    connect(btnEditField, &QPushButton::clicked, this, [this] { EditField(); });
    connect(btnDeleteField, &QPushButton::clicked, this, [this] { DeleteField(); });
    connect(imgMarker, &QToolButton::clicked, this, [this] { imgMarkerClick(); });
    connect(tcMain, &QTabWidget::currentChanged, this, [this](int aIndex) {
        if (tcMain->widget(aIndex) == tiMetadata)
            editCaption->setFocus();
        else
            editAuthor->setFocus();
    });
    // Cancel frees the working layer at once.
    connect(btnClose, &QToolButton::clicked, this, [this] { fUserLayer.reset(); });
    UpdateTitle();
}

// Defined here because the header only declares TUserLayer, and the unique_ptr needs the complete
// type to delete it.
TDlgNewUserLayer::~TDlgNewUserLayer() = default;

// The flag selects the title and is also passed to the marker editor when that opens.
void TDlgNewUserLayer::SetIsNew(bool aValue) {
    fIsNew = aValue;
    UpdateTitle();
}

// Does nothing for a null aValue, or once the working layer has been taken or freed.
void TDlgNewUserLayer::SetUserLayer(TUserLayer* aValue) {
    if (!fUserLayer || !aValue)
        return;
    fUserLayer->CopyFrom(aValue);
    Display();
}

// Meant to be called once, after OK, because the move leaves fUserLayer null. Any handler that
// still fires then stops at its null check, while FieldsChanged() keeps its answer, since that
// flag lives in the dialog and not in the layer. With the name "Parks" and an empty menu title,
// the caller receives a layer with the menu name "Parks".
std::unique_ptr<TUserLayer> TDlgNewUserLayer::UserLayer() {
    if (fUserLayer && editMenuCaption->text().isEmpty())
        fUserLayer->SetMenuName(fUserLayer->Name());
    return std::move(fUserLayer);
}

// Each showing returns the dialog to a height of 570 and keeps its width. The OK button needs only
// a title here, since UserLayer() fills in an empty menu title; once either edit changes,
// UpdateOKButton asks for both.
void TDlgNewUserLayer::showEvent(QShowEvent* aEvent) {
    resize(width(), 570);
    btnOK->setEnabled(!editCaption->text().isEmpty());
    TDlgCustom::showEvent(aEvent);
    // The OK rule at opening looks at the title as it is shown.
    btnOK->setEnabled(!editCaption->text().isEmpty());
}

void TDlgNewUserLayer::resizeEvent(QResizeEvent* aEvent) {
    TDlgCustom::resizeEvent(aEvent);
    // Centres the marker editor again; max keeps its top edge inside the dialog when the editor is
    // the taller of the two. With heights of 570 and 400 it lands at 85, and with 400 and 500 at 0
    // instead of -50.
    fFrameMarkerEditor->move((width() - fFrameMarkerEditor->width()) / 2,
                             std::max(0, (height() - fFrameMarkerEditor->height()) / 2));
}

// Fills the widgets from the working layer. SetReadOnly is called explicitly at the end, because
// PermissionChanged, which normally calls it, ignores toggles while fDisplaying is set.
void TDlgNewUserLayer::Display() {
    TDlgCustom::Display();
    if (!fUserLayer)
        return;
    // Held until all widgets are filled; the edits would otherwise also re-evaluate the OK button
    // halfway, with a new title beside the old menu title.
    fDisplaying = true;
    tcMain->setCurrentWidget(tiMetadata);
    UpdateTitle();
    editCaption->setText(fUserLayer->Name());
    editMenuCaption->setText(fUserLayer->MenuName());
    memoDescription->setPlainText(fUserLayer->Description());
    editAuthor->setText(fUserLayer->Author());
    memoCopyright->setPlainText(fUserLayer->Copyright());
    // The dates are written for the current language, or for Dutch when there is no language
    // module.
    const QString iso = DM_Language ? DM_Language->LangManEngine.CurrentLanguageCode() : QStringLiteral("nl");
    lblDateCreated->setText(Format(InlineText(QStringLiteral("Gemaakt: %s")),
                                   {GetDateTimeStr(fUserLayer->DateCreated(), iso, false)}));
    lblDateChanged->setText(Format(InlineText(QStringLiteral("Gewijzigd: %s")),
                                   {GetDateTimeStr(fUserLayer->DateLastChanged(), iso, false)}));
    ShowMarker();
    FillFields();
    cbCanShare->setChecked(fUserLayer->CanShare());
    cbCanDelete->setChecked(fUserLayer->CanDelete());
    cbCanEditStructure->setChecked(fUserLayer->CanEditStructure());
    cbCanEditItems->setChecked(fUserLayer->CanEditItems());
    UpdateFieldButtons();
    SetReadOnly(!fUserLayer->CanEditStructure());
    fDisplaying = false;
}

// Tolerates a missing layer, which is the state after Cancel; the name in the title is then empty.
void TDlgNewUserLayer::UpdateTitle() {
    if (fIsNew)
        lblTitle->setText(InlineText(QStringLiteral("Beschrijf je nieuwe gegevens set")));
    else
        lblTitle->setText(Format(InlineText(QStringLiteral("Mijn plaatsen: %s")),
                                 {fUserLayer ? fUserLayer->Name() : QString()}));
}

// Runs only when one of the two titles is edited; showEvent applies its own rule at opening.
void TDlgNewUserLayer::UpdateOKButton() {
    btnOK->setEnabled(!editCaption->text().isEmpty() && !editMenuCaption->text().isEmpty());
}

// Editing and deleting work on the current entry, so both buttons are off while there is none.
void TDlgNewUserLayer::UpdateFieldButtons() {
    const bool selected = lbFields->currentItem() != nullptr;
    btnDeleteField->setEnabled(selected);
    btnEditField->setEnabled(selected);
}

void TDlgNewUserLayer::UpdateFieldsPage() {
    // The cast gives both branches of the conditional a common type; a TFieldListBox pointer and a
    // QLabel pointer have none of their own.
    tcFields->setCurrentWidget(lbFields->count() > 0 ? static_cast<QWidget*>(lbFields) : lblNoFields);
}

// Writes one toggled permission to the layer. Only the structure permission has an effect on the
// dialog itself.
void TDlgNewUserLayer::PermissionChanged(QCheckBox* aBox) {
    if (fDisplaying || !fUserLayer)
        return;
    const bool value = aBox->isChecked();
    if (aBox == cbCanShare)
        fUserLayer->SetCanShare(value);
    else if (aBox == cbCanDelete)
        fUserLayer->SetCanDelete(value);
    else if (aBox == cbCanEditItems)
        fUserLayer->SetCanEditItems(value);
    else if (aBox == cbCanEditStructure) {
        fUserLayer->SetCanEditStructure(value);
        UpdateTitle();
        // Clearing the box locks the dialog at once. SetReadOnly leaves the check boxes alone, so
        // the user can tick it again and unlock everything.
        SetReadOnly(!value);
    }
}

// Switches the text edits, the marks, the field buttons and the list between editing and viewing.
// It can be called repeatedly in either direction, because each call sets every property anew.
void TDlgNewUserLayer::SetReadOnly(bool aValue) {
    SetEditReadOnly(editCaption, aValue);
    SetEditReadOnly(editMenuCaption, aValue);
    SetEditReadOnly(editAuthor, aValue);
    SetMemoReadOnly(memoDescription, aValue);
    SetMemoReadOnly(memoCopyright, aValue);
    // The buttons are hidden here, while UpdateFieldButtons only enables or disables them, so
    // neither method undoes the other's work.
    for (QWidget* widget :
         std::initializer_list<QWidget*>{Circle1, Circle2, btnAddField, btnEditField, btnDeleteField})
        widget->setVisible(!aValue);
    lbFields->setEnabled(!aValue);
    editAuthor->setPlaceholderText(aValue ? QString() : InlineText(QStringLiteral("Jouw naam als auteur")));
    editCaption->setPlaceholderText(InlineText(QStringLiteral("Naam voor deze gegevens set")));
    editMenuCaption->setPlaceholderText(
        InlineText(QStringLiteral("Naam van de menu keuze als je rechts-klikt op de kaart")));
}

// Stores in the entry what the delegate and SelectedField read back: the text, the detail line and
// the field's address. When HelperText returns its argument unchanged, a number field named
// "Hoogte" reads "Hoogte (Getal)".
void TDlgNewUserLayer::ShowFieldItem(QListWidgetItem* aItem, const TNoteField* aField) {
    aItem->setText(Format(QStringLiteral("%s (%s)"), {aField->Name(), ToString(aField->Kind())}));
    aItem->setData(cDetailRole, aField->Description());
    // The const is cast away because SelectedField hands the same pointer out for editing and
    // removing.
    aItem->setData(Qt::UserRole, QVariant::fromValue(static_cast<void*>(const_cast<TNoteField*>(aField))));
}

QListWidgetItem* TDlgNewUserLayer::AddFieldItem(TNoteField* aField) {
    // Constructing the item with the list as parent appends it and makes the list its owner.
    // Entries have to stay in the order of the fields, since lbFieldsDragDrop uses row numbers as
    // field indexes.
    auto* item = new QListWidgetItem(lbFields);
    item->setFlags(item->flags() | Qt::ItemIsDragEnabled);
    ShowFieldItem(item, aField);
    return item;
}

// Rebuilds the list from the layer. Needed after any change that removes or replaces field
// objects, because the old entries would keep pointers to them. The selection is lost, so a caller
// that wants one sets it again.
void TDlgNewUserLayer::FillFields() {
    lbFields->clear();
    if (fUserLayer)
        for (const auto& field : fUserLayer->Fields())
            AddFieldItem(field.get());
    UpdateFieldsPage();
    UpdateFieldButtons();
}

// Returns null without a current entry. The field belongs to the layer, so the pointer is good
// only as long as the layer keeps that field.
TNoteField* TDlgNewUserLayer::SelectedField() const {
    QListWidgetItem* item = lbFields->currentItem();
    return item ? static_cast<TNoteField*>(item->data(Qt::UserRole).value<void*>()) : nullptr;
}

// Returns while the field dialog is still open; the work is done in the callback. By then this
// dialog may be gone or its layer taken, which is why self and fUserLayer are tested before use.
// aDone is called for any result of the field dialog.
void TDlgNewUserLayer::AddField(std::function<void()> aDone) {
    if (!fUserLayer)
        return;
    auto* dialog = new TDlgNewUserlayerParameter(this);
    QPointer<TDlgNewUserLayer> self(this);
    dialog->ShowAsync([self, dialog, aDone](TModalResult aResult) {
        if (self && self->fUserLayer && aResult == TModalResult::mrOk) {
            TNoteField* field = self->fUserLayer->Fields().AddField();
            // The layer gets a field of its own that is filled from the dialog's field, because
            // GetField returns an object the dialog keeps owning.
            field->CopyFrom(dialog->GetField());
            self->lbFields->setCurrentItem(self->AddFieldItem(field));
            // The first field added has to bring the list forward in place of the "no fields"
            // text.
            self->UpdateFieldsPage();
            self->fFieldsChanged = true;
        }
        if (aDone)
            aDone();
    });
}

// Works like AddField, but fills the dialog with a copy of the selected field, so the layer's
// field stays as it was unless the user confirms.
void TDlgNewUserLayer::EditField(std::function<void()> aDone) {
    TNoteField* field = SelectedField();
    if (!field)
        return;
    auto* dialog = new TDlgNewUserlayerParameter(this);
    dialog->SetField(field);
    QPointer<TDlgNewUserLayer> self(this);
    dialog->ShowAsync([self, dialog, field, aDone](TModalResult aResult) {
        // The field may have gone while the dialog was open; only a field still listed is changed.
        if (self && self->fUserLayer && aResult == TModalResult::mrOk &&
            self->fUserLayer->Fields().IndexOf(field) >= 0) {
            field->CopyFrom(dialog->GetField());
            // The entry is looked up by the field's address instead of by a remembered row, since
            // rows can shift while the dialog is open. Only its texts are refreshed, so the
            // selection stays.
            for (int row = 0; row < self->lbFields->count(); ++row)
                if (self->lbFields->item(row)->data(Qt::UserRole).value<void*>() == field)
                    self->ShowFieldItem(self->lbFields->item(row), field);
            self->fFieldsChanged = true;
        }
        if (aDone)
            aDone();
    });
}

// Asks for confirmation first, because removing a field cannot be undone.
void TDlgNewUserLayer::DeleteField(std::function<void()> aDone) {
    TNoteField* field = SelectedField();
    if (!field)
        return;
    QPointer<TDlgNewUserLayer> self(this);
    TDlgConfirm::Confirm(
        this, InlineText(QStringLiteral("Verwijder veld")),
        InlineText(QStringLiteral("Dit veld wordt ook in alle notities verwijderd en kan niet worden "
                                  "teruggedraaid. Wil je het veld echt verwijderen?")),
        [self, field, aDone](TModalResult aResult) {
            // Remove comes last in the condition, so it runs only after OK and with a layer
            // present. Its result decides whether the change is recorded and the list rebuilt,
            // which drops the entry that pointed to the field.
            if (self && self->fUserLayer && aResult == TModalResult::mrOk &&
                self->fUserLayer->Fields().Remove(field)) {
                self->fFieldsChanged = true;
                self->FillFields();
            }
            if (aDone)
                aDone();
        });
}

// Moves one field to the row it was dropped on and shifts those in between. Rows outside the list
// and a drop on the entry itself change nothing.
void TDlgNewUserLayer::lbFieldsDragDrop(int aFromRow, int aToRow) {
    if (!fUserLayer)
        return;
    TNoteFields& fields = fUserLayer->Fields();
    if (aFromRow < 0 || aToRow < 0 || aFromRow >= fields.Count() || aToRow >= fields.Count() ||
        aFromRow == aToRow)
        return;
    // The list owns its fields and has no move of its own: it is copied back in the new order,
    // which keeps every field's identifier.
    std::vector<TNoteField*> order;
    for (const auto& field : fields)
        order.push_back(field.get());
    TNoteField* moved = order[static_cast<size_t>(aFromRow)];
    // Taking the field out before inserting it makes it end at aToRow in both directions. With A,
    // B, C, D, a move from 0 to 2 gives B, C, A, D, and a move from 3 to 1 gives A, D, B, C.
    order.erase(order.begin() + aFromRow);
    order.insert(order.begin() + aToRow, moved);
    TNoteFields reordered;
    for (TNoteField* field : order)
        reordered.NewField()->CopyFrom(field);
    fields.CopyFrom(&reordered);
    fFieldsChanged = true;
    // The entries still hold the addresses from before the copy, so the list is rebuilt before
    // anything reads them. The moved field is then selected again at its new row.
    FillFields();
    lbFields->setCurrentRow(aToRow);
}

// Has to be called after each change of the layer's bitmap, because the button keeps an icon made
// from it at that moment.
void TDlgNewUserLayer::ShowMarker() {
    if (!fUserLayer)
        return;
    imgMarker->setIcon(QIcon(QPixmap::fromImage(fUserLayer->Bitmap())));
}

// Positions the editor just before showing it and hands it the current picture and cluster colour
// as the starting point.
void TDlgNewUserLayer::imgMarkerClick() {
    if (!fUserLayer)
        return;
    fFrameMarkerEditor->move((width() - fFrameMarkerEditor->width()) / 2,
                             std::max(0, (height() - fFrameMarkerEditor->height()) / 2));
    fFrameMarkerEditor->ShowEditor(fIsNew, fUserLayer->Bitmap(), fUserLayer->ClusterSettings().Color);
}

// A null image means that no marker was chosen: the editor is hidden, and the picture and the
// colour both stay as they were.
void TDlgNewUserLayer::DoCloseEditor(const QImage* aBitmap, std::uint32_t aColor) {
    fFrameMarkerEditor->hide();
    if (!aBitmap || !fUserLayer)
        return;
    // copy() makes a deep copy, so the layer's picture does not depend on the image the editor
    // holds.
    fUserLayer->SetBitmap(aBitmap->copy());
    fUserLayer->ClusterSettings().Color = aColor;
    ShowMarker();
}
