/*
 * Lets the user tick layer kinds in a searchable list and keeps the choice in an ini section.
 * ChooseAsync drives it: the stored set goes into fTestGroupTypes, Display turns it into rows, and
 * OK reads the rows back, saves them and closes. Between Display and OK the ticks live only in the
 * rows, so closing in another way leaves the set and the file as they were. The search only hides
 * rows and never touches their ticks.
 */
#include "uDlgTestLayers.h"

#include "uDM_Language.h"
#include "uDirectories.h"
#include "uDlgCustom.h"
#include "uGuardedCall.h"
#include "uIniFile.h"
#include "uLogging.h"
#include "uPalette.h"

#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>

namespace {

// Written and compared by the same constant. On loading, a key with another value counts as not
// chosen.
const QString cUse = QStringLiteral("use");
// A QPointer, so it turns null by itself when the dialog is destroyed together with its parent and
// the finished signal never comes.
QPointer<TDlgTestLayers> gDlgTestLayers;

} // namespace

// Builds the controls without any rows; SetTestGroupTypes or Display has to follow to fill the
// list.
TDlgTestLayers::TDlgTestLayers(QWidget* aParent, const QString& aIniFilename)
    : QDialog(aParent), fIniFilename(aIniFilename) {
    // The style sheet selects by this name, which keeps the page fill on the dialog itself instead
    // of on its child widgets too.
    setObjectName(QStringLiteral("DlgTestLayers"));
    setStyleSheet(QStringLiteral("#DlgTestLayers { background: %1; }").arg(CssColor(TPalette::PageFill)));
    resize(420, 560);
    auto* main = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* titles = new QVBoxLayout;
    lblTitle = new QLabel(this);
    lblTitle->setStyleSheet(QStringLiteral("color: %1; font-weight: bold; font-size: 16px;")
                                .arg(CssColor(TPalette::HeadingText)));
    lblSubTitle = new QLabel(this);
    lblSubTitle->setStyleSheet(QStringLiteral("color: %1;").arg(CssColor(TPalette::TitleText)));
    titles->addWidget(lblTitle);
    titles->addWidget(lblSubTitle);
    top->addLayout(titles, 1);
    btnClose = new QToolButton(this);
    btnClose->setText(QStringLiteral("\u2715"));
    btnClose->setProperty("styleLookup", QStringLiteral("stoptoolbutton"));
    btnClose->setAutoRaise(true);
    top->addWidget(btnClose, 0, Qt::AlignTop);
    main->addLayout(top);
    SearchBox = new QLineEdit(this);
    SearchBox->setClearButtonEnabled(true);
    main->addWidget(SearchBox);
    Listbox = new QListWidget(this);
    // Rows are ordered by their text, so a row number says nothing about the kind; that is why
    // each row carries its kind in UserRole.
    Listbox->setSortingEnabled(true);
    main->addWidget(Listbox, 1);
    auto* select = new QHBoxLayout;
    btnSelectNone = new QPushButton(this);
    btnSelectAll = new QPushButton(this);
    SetButtonStyle(btnSelectNone, QStringLiteral("pro_btnroundrect"));
    SetButtonStyle(btnSelectAll, QStringLiteral("pro_btnroundrect"));
    select->addWidget(btnSelectNone);
    select->addWidget(btnSelectAll);
    main->addLayout(select);
    btnOK = new QPushButton(this);
    SetButtonStyle(btnOK, QStringLiteral("pro_btnroundrect"));
    btnOK->setDefault(true);
    main->addWidget(btnOK, 0, Qt::AlignHCenter);

    connect(SearchBox, &QLineEdit::textChanged, this, [this] { FilterRows(); });
    connect(Listbox, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* aItem) { ListboxItemClick(aItem); });
    connect(btnSelectNone, &QPushButton::clicked, this, [this] { SelectNone(); });
    connect(btnSelectAll, &QPushButton::clicked, this, [this] { SelectAll(); });
    connect(btnClose, &QToolButton::clicked, this, [this] { reject(); });
    // The rows must be read before accept, because accept emits finished and the handler in
    // ChooseAsync then takes the set from the dialog.
    connect(btnOK, &QPushButton::clicked, this, [this] {
        RunLogged("TDlgTestLayers.btnOKClick", [&] { btnOKClick(); });
        accept();
    });
    TranslateDesignTexts();
    btnOK->setFocus();
}

TDlgTestLayers* TDlgTestLayers::ChooseAsync(QWidget* aParent, std::function<void(TGroupTypes)> aDone) {
    auto* dialog = new TDlgTestLayers(aParent);
    gDlgTestLayers = dialog;
    // An empty set is the request to load the stored choice.
    dialog->SetTestGroupTypes(TGroupTypes());
    // The dialog is also the context of the connection, so the handler disappears with it and a
    // destroyed dialog calls nothing.
    connect(dialog, &QDialog::finished, dialog, [dialog, done = std::move(aDone)](int aResult) {
        // Another call of ChooseAsync may have put a newer dialog here; that one must stay
        // registered.
        if (gDlgTestLayers == dialog)
            gDlgTestLayers = nullptr;
        const TGroupTypes chosen = aResult == QDialog::Accepted ? dialog->TestGroupTypes() : TGroupTypes();
        // Deletion waits for the event loop, as the dialog is still emitting finished at this
        // point. The chosen set was copied before, so the callback does not depend on the dialog.
        dialog->deleteLater();
        if (done)
            done(chosen);
    });
    // Window modality blocks the parent's window; without a parent there is none to block, so the
    // whole application is.
    dialog->setWindowModality(aParent ? Qt::WindowModal : Qt::ApplicationModal);
    dialog->open();
    return dialog;
}

TDlgTestLayers* TDlgTestLayers::Current() {
    return gDlgTestLayers;
}

void TDlgTestLayers::TranslateDesignTexts() {
    setWindowTitle(InlineText(u"Test modus"));
    lblTitle->setText(InlineText(u"Test modus"));
    lblSubTitle->setText(InlineText(u"Selecteer de te laden lagen"));
    btnSelectNone->setText(InlineText(u"Selecteer niets"));
    btnSelectAll->setText(InlineText(u"Selecteer alles"));
    btnOK->setText(InlineText(u"OK"));
}

void TDlgTestLayers::changeEvent(QEvent* aEvent) {
    QDialog::changeEvent(aEvent);
    if (aEvent->type() == QEvent::LanguageChange)
        TranslateDesignTexts();
}

// A file name given to the constructor goes before the program's main ini file.
QString TDlgTestLayers::IniFilename() const {
    return fIniFilename.isEmpty() ? gIniFilename : fIniFilename;
}

void TDlgTestLayers::SetTestGroupTypes(const TGroupTypes& aValue) {
    if (aValue.IsEmpty())
        LoadProperties();
    else
        fTestGroupTypes = aValue;
    Display();
}

// The set is emptied first, so a missing file, a missing section or no file name at all means that
// nothing is chosen. An error while reading is logged and keeps the kinds found up to then.
void TDlgTestLayers::LoadProperties() {
    fTestGroupTypes = TGroupTypes();
    const QString filename = IniFilename();
    if (filename.isEmpty() || !QFileInfo::exists(filename))
        return;
    try {
        TIniFile ini(filename);
        for (int i = 0; i < cGroupTypeCount; ++i) {
            const auto kind = static_cast<TGroupType>(i);
            if (ini.ReadString(cSection, TGroupTypeHelper::ToString(kind), QString()) == cUse)
                fTestGroupTypes.Include(kind);
        }
    } catch (const std::exception& e) {
        LogError(QStringLiteral("TDlgTestLayers.LoadProperties - Error loading from file: ") +
                 QString::fromUtf8(e.what()));
    }
}

void TDlgTestLayers::SaveProperties() {
    try {
        TIniFile ini(IniFilename());
        // Only chosen kinds get a key, so the old keys have to go first. With kinds A and B stored
        // and only B ticked now, A's key would otherwise remain and A would be loaded again next
        // time.
        ini.EraseSection(cSection);
        for (int i = 0; i < cGroupTypeCount; ++i) {
            const auto kind = static_cast<TGroupType>(i);
            if (fTestGroupTypes.Contains(kind))
                ini.WriteString(cSection, TGroupTypeHelper::ToString(kind), cUse);
        }
        ini.UpdateFile();
    } catch (const std::exception& e) {
        LogError(QStringLiteral("TDlgTestLayers.SaveProperties - Error saving to file: ") +
                 QString::fromUtf8(e.what()));
    }
}

// Rebuilds all rows from fTestGroupTypes; ticks not yet taken over by OK are lost.
void TDlgTestLayers::Display() {
    Listbox->setUpdatesEnabled(false);
    Listbox->clear();
    // Starts at 1: the kind with value 0 gets no row, so it can't be ticked and is not in a set
    // made by OK.
    for (int i = 1; i < cGroupTypeCount; ++i) {
        const auto kind = static_cast<TGroupType>(i);
        auto* item = new QListWidgetItem(
            QStringLiteral("%1 (%2)").arg(TGroupTypeHelper::Caption(kind), TGroupTypeHelper::ToString(kind)));
        item->setData(Qt::UserRole, i);
        // The row's click ticks it, on the box or on the text alike; a box of its own that
        // the view toggled too would undo the click.
        item->setFlags(item->flags() & ~Qt::ItemIsUserCheckable);
        item->setCheckState(fTestGroupTypes.Contains(kind) ? Qt::Checked : Qt::Unchecked);
        Listbox->addItem(item);
    }
    Listbox->setUpdatesEnabled(true);
    // New rows start visible, so text still in the search box has to be applied again.
    FilterRows();
}

// Matches on the whole row text, so both the caption and the keyword in brackets can be searched,
// regardless of case. Only spaces in the box count as no search and show every row.
void TDlgTestLayers::FilterRows() {
    const QString text = SearchBox->text().trimmed();
    for (int i = 0; i < Listbox->count(); ++i)
        Listbox->item(i)->setHidden(!text.isEmpty() &&
                                    !Listbox->item(i)->text().contains(text, Qt::CaseInsensitive));
}

// Works on hidden rows as well: after a search, selecting all also ticks the rows that don't
// match.
void TDlgTestLayers::SelectItems(bool aValue) {
    Listbox->setUpdatesEnabled(false);
    for (int i = 0; i < Listbox->count(); ++i)
        Listbox->item(i)->setCheckState(aValue ? Qt::Checked : Qt::Unchecked);
    Listbox->setUpdatesEnabled(true);
}

void TDlgTestLayers::ListboxItemClick(QListWidgetItem* aItem) {
    if (aItem)
        aItem->setCheckState(aItem->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

void TDlgTestLayers::btnOKClick() {
    // Every row counts, also those the search hides.
    SearchBox->clear();
    // Built anew from the ticks, so that kinds unticked since loading drop out. The rows must have
    // been filled by Display before, as an empty list is saved as an empty choice.
    fTestGroupTypes = TGroupTypes();
    for (int i = 0; i < Listbox->count(); ++i)
        if (Listbox->item(i)->checkState() == Qt::Checked)
            fTestGroupTypes.Include(static_cast<TGroupType>(Listbox->item(i)->data(Qt::UserRole).toInt()));
    SaveProperties();
}

// Escape ends the dialog like the close button, with nothing saved. Other keys go on to QDialog,
// where Enter presses the default button.
void TDlgTestLayers::keyPressEvent(QKeyEvent* aEvent) {
    if (aEvent->key() == Qt::Key_Escape) {
        aEvent->accept();
        reject();
        return;
    }
    QDialog::keyPressEvent(aEvent);
}
