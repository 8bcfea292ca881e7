/*
 * Lists the library's documents with a picture per kind, or a text when there are none, and copies
 * dropped PDF files into the library folder. The list box overrides the drag events and hands
 * their data to the page through two callbacks, so the page decides and the list box merely
 * answers the drag source. Display refreshes the library, rebuilds the rows and picks the page of
 * the stack; a drop ends with the same call. Each row carries its file name for the click.
 */
#include "uFrameSettings_library.h"

#include "uAppSettings.h"
#include "uDM_Language.h"
#include "uDirectories.h"
#include "uFormat.h"
#include "uLibraryDocuments.h"
#include "uLocalLibrary.h"
#include "uPalette.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QScrollArea>
#include <QStackedWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// The list's two pictures: a book for a PDF, an "i" for a how-to page.
QIcon LibraryIcon(bool aBook) {
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    if (aBook) {
        painter.setBrush(TPalette::Accent);
        painter.drawRoundedRect(QRectF(6, 3, 20, 26), 3, 3);
        painter.setBrush(Qt::white);
        painter.drawRect(QRectF(10, 8, 12, 2));
    } else {
        painter.setBrush(TPalette::PieGreen);
        painter.drawEllipse(QRectF(3, 3, 26, 26));
        painter.setPen(Qt::white);
        QFont font = painter.font();
        font.setBold(true);
        painter.setFont(font);
        painter.drawText(QRectF(3, 3, 26, 26), Qt::AlignCenter, QStringLiteral("i"));
    }
    return QIcon(pixmap);
}

// Keeps the URLs that name a local file; a web link or plain text yields nothing. Null data gives
// an empty list, for which the drag is refused and a drop copies nothing.
QStringList LocalFiles(const QMimeData* aData) {
    QStringList files;
    if (!aData || !aData->hasUrls())
        return files;
    for (const QUrl& url : aData->urls())
        if (url.isLocalFile() && !url.toLocalFile().isEmpty())
            files << url.toLocalFile();
    return files;
}

// Goes by the last suffix and not by the content: "Gids.PDF" passes, "gids.pdf.txt" doesn't.
bool IsPdf(const QString& aFile) {
    return QFileInfo(aFile).suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0;
}

} // namespace

TLibraryListBox::TLibraryListBox(QWidget* aParent) : QListWidget(aParent) {
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DropOnly);
}

void TLibraryListBox::dragEnterEvent(QDragEnterEvent* aEvent) {
    // Without a handler the drag is refused. The base class isn't called, so the callback alone
    // decides and not the types the list's model would take.
    const Qt::DropAction action = OnDragOver ? OnDragOver(aEvent->mimeData()) : Qt::IgnoreAction;
    if (action == Qt::IgnoreAction) {
        aEvent->ignore();
        return;
    }
    // The action is set outright: a source that proposes a move is still offered a copy.
    aEvent->setDropAction(action);
    aEvent->accept();
}

void TLibraryListBox::dragMoveEvent(QDragMoveEvent* aEvent) {
    const Qt::DropAction action = OnDragOver ? OnDragOver(aEvent->mimeData()) : Qt::IgnoreAction;
    if (action == Qt::IgnoreAction) {
        aEvent->ignore();
        return;
    }
    aEvent->setDropAction(action);
    aEvent->accept();
}

void TLibraryListBox::dropEvent(QDropEvent* aEvent) {
    if (OnDragDrop)
        OnDragDrop(aEvent->mimeData());
    // Reported as a copy whatever the source proposed and however the handler fared, so a source
    // offering a move has no cause to delete its original.
    aEvent->setDropAction(Qt::CopyAction);
    aEvent->accept();
}

TFrameSettings_library::TFrameSettings_library(QWidget* aOwner) : TFrameSettings_CustomScrollbox(aOwner) {
    auto* content = new QVBoxLayout(ScrollContent);
    content->setContentsMargins(0, 0, 0, 0);
    TabControl = new QStackedWidget(ScrollContent);
    TabControl->setProperty("styleLookup", QStringLiteral("pro_tabcontrolstyle"));
    tiItems = new QWidget(TabControl);
    tiNoItems = new QWidget(TabControl);
    TabControl->addWidget(tiItems);
    TabControl->addWidget(tiNoItems);
    auto* items = new QVBoxLayout(tiItems);
    items->setContentsMargins(0, 0, 0, 0);
    lbItems = new TLibraryListBox(tiItems);
    lbItems->setProperty("styleLookup", QStringLiteral("transparentlistboxstyle"));
    lbItems->setFrameShape(QFrame::NoFrame);
    lbItems->setIconSize(QSize(32, 32));
    lbItems->setMinimumHeight(300);
    lbItems->OnDragOver = [](const QMimeData* aData) { return lbItemsDragOver(aData); };
    lbItems->OnDragDrop = [this](const QMimeData* aData) { lbItemsDragDrop(aData); };
    items->addWidget(lbItems);
    auto* empty = new QVBoxLayout(tiNoItems);
    imgClock = new QLabel(tiNoItems);
    imgClock->setPixmap(LibraryIcon(true).pixmap(64, 64));
    imgClock->setAlignment(Qt::AlignCenter);
    lblNoItems1 = new QLabel(tiNoItems);
    lblNoItems1->setAlignment(Qt::AlignCenter);
    lblNoItems1->setStyleSheet(QStringLiteral("color: %1;").arg(CssColor(TPalette::TitleText)));
    empty->addStretch(1);
    empty->addWidget(imgClock);
    empty->addWidget(lblNoItems1);
    empty->addStretch(1);
    content->addWidget(TabControl);
    connect(lbItems, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* aItem) { lbItemsItemClick(aItem); });
    // Needs lblNoItems1, so it comes after the controls are built. In a constructor the call
    // reaches this class's own version, not one of a derived class.
    TranslateDesignTexts();
    TabControl->setCurrentWidget(tiNoItems);
}

TFrameSettings_library* TFrameSettings_library::Edit(QWidget* aOwner, TAppSettings* aAppSettings) {
    auto* page = new TFrameSettings_library(aOwner);
    page->SetAppSettings(aAppSettings);
    page->setVisible(true);
    return page;
}

void TFrameSettings_library::Register() {
    RegisterSettingsPage(TSettingsType::stLibrary, [](QObject* aOwner, TObject* aObject) -> TSettingsPage* {
        return Edit(qobject_cast<QWidget*>(aOwner), dynamic_cast<TAppSettings*>(aObject));
    });
}

void TFrameSettings_library::TranslateDesignTexts() {
    lblNoItems1->setText(InlineText(u"Geen naslagwerken gevonden"));
}

void TFrameSettings_library::SetAppSettings(TAppSettings* aValue) {
    fAppSettings = aValue;
    Display();
}

TLocalLibrary* TFrameSettings_library::Library() const {
    return fAppSettings ? fAppSettings->LocalLibrary() : nullptr;
}

QString TFrameSettings_library::LibraryFolder() const {
    TLocalLibrary* library = Library();
    // A library without a root folder, or no library at all, falls back on gLibraryDir. The result
    // can still be empty, which the drop handler tests for.
    return library && !library->RootDir().isEmpty() ? library->RootDir() : gLibraryDir;
}

void TFrameSettings_library::Display() {
    lbItems->setUpdatesEnabled(false);
    lbItems->clear();
    if (TLocalLibrary* library = Library()) {
        // The refresh comes before the loop, as the rows are made from the library's items; after
        // a drop this is what lets the copied files show up.
        library->RefreshLibrary();
        for (int i = 0; i < library->Count(); ++i) {
            const TLocalLibraryItem* document = library->Item(i);
            auto* item = new QListWidgetItem(document->Title(), lbItems);
            item->setData(cFilenameRole, document->Filename());
            item->setData(Qt::UserRole + 91, QStringLiteral("pro_listboxitemlibrary"));
            item->setSizeHint(QSize(0, cItemHeight));
            if (document->Kind() == TLibraryItemKind::lkKnowledge)
                item->setIcon(LibraryIcon(true));
            else if (document->Kind() == TLibraryItemKind::lkHowto)
                item->setIcon(LibraryIcon(false));
        }
    }
    lbItems->setUpdatesEnabled(true);
    // Goes by the rows made, so a missing library and an empty one both lead to the text.
    TabControl->setCurrentWidget(lbItems->count() == 0 ? tiNoItems : tiItems);
}

void TFrameSettings_library::lbItemsItemClick(QListWidgetItem* aItem) {
    const QString filename = aItem ? aItem->data(cFilenameRole).toString() : QString();
    if (filename.isEmpty())
        return;
    if (OnBookClicked)
        OnBookClicked(this, filename);
    else
        OpenLibraryDocument(filename);
}

Qt::DropAction TFrameSettings_library::lbItemsDragOver(const QMimeData* aData) {
    const QStringList files = LocalFiles(aData);
    if (files.isEmpty())
        return Qt::IgnoreAction;
    // One wrong file refuses the whole drag: two PDFs and a text file give no copy. Web links were
    // left out before this test and don't spoil it.
    for (const QString& file : files)
        if (!IsPdf(file))
            return Qt::IgnoreAction;
    return Qt::CopyAction;
}

// Handles each file by itself: a refusal or failure is logged and the next one still gets its
// turn.
void TFrameSettings_library::lbItemsDragDrop(const QMimeData* aData) {
    const QString folder = LibraryFolder();
    for (const QString& source : LocalFiles(aData)) {
        // Only the file's own name is used: nothing in a dropped path can reach outside the
        // library folder, and nothing but a PDF gets in.
        const QString name = QFileInfo(source).fileName();
        QString error;
        // The suffix is tested again, because dropEvent passes the data on without asking
        // lbItemsDragOver. The first check that fails gives the logged reason. A document already
        // there is not overwritten: of two dropped files called gids.pdf from different folders
        // the first is copied and the second refused, as the name is taken by then.
        if (!IsPdf(source))
            error = QStringLiteral("not a PDF document");
        else if (folder.isEmpty())
            error = QStringLiteral("no library folder");
        else if (QFileInfo::exists(QDir(folder).filePath(name)))
            error = QStringLiteral("the file already exists");
        else {
            QFile file(source);
            if (!file.copy(QDir(folder).filePath(name)))
                error = file.errorString();
        }
        if (!error.isEmpty())
            Log(Format(QStringLiteral("Unable to copy %s to library: %s"), {source, error}),
                TLogLevel::llError);
    }
    Display();
}
