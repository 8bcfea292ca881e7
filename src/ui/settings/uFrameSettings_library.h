#pragma once

// The settings page of the document library: the reference documents of the library folder,
// opened by a click, and PDF files dragged onto the list copied into the folder. Main thread
// only.

#include "uFrameSettings_customscrollbox.h"

#include <QListWidget>

#include <functional>

class QMimeData;
class QLabel;
class QStackedWidget;
class TAppSettings;
class TLocalLibrary;

using TFileClickedEvent = std::function<void(TObject* Sender, const QString& aFilename)>;

// The document list: file drags are put to the page before anything is accepted.
class TLibraryListBox : public QListWidget {
public:
    explicit TLibraryListBox(QWidget* aParent = nullptr);
    std::function<Qt::DropAction(const QMimeData* aData)> OnDragOver;
    std::function<void(const QMimeData* aData)> OnDragDrop;

protected:
    void dragEnterEvent(QDragEnterEvent* aEvent) override;
    void dragMoveEvent(QDragMoveEvent* aEvent) override;
    void dropEvent(QDropEvent* aEvent) override;
};

class TFrameSettings_library : public TFrameSettings_CustomScrollbox {
public:
    explicit TFrameSettings_library(QWidget* aOwner = nullptr);

    static TFrameSettings_library* Edit(QWidget* aOwner, TAppSettings* aAppSettings);
    // Makes the page known to the settings factory for the library page type.
    static void Register();

    TAppSettings* AppSettings() const { return fAppSettings; }
    void SetAppSettings(TAppSettings* aValue);
    void Display() override;

    // Copy when the data carries local files, all of them PDF; otherwise none.
    static Qt::DropAction lbItemsDragOver(const QMimeData* aData);
    void lbItemsDragDrop(const QMimeData* aData);
    void lbItemsItemClick(QListWidgetItem* aItem);
    QString LibraryFolder() const;

    // A click on a document; without a handler the document opens in the desktop's viewer.
    TFileClickedEvent OnBookClicked;

    QStackedWidget* TabControl = nullptr;
    QWidget* tiItems = nullptr;
    QWidget* tiNoItems = nullptr;
    TLibraryListBox* lbItems = nullptr;
    QLabel* imgClock = nullptr;
    QLabel* lblNoItems1 = nullptr;

    static constexpr int cItemHeight = 50;
    static constexpr int cFilenameRole = Qt::UserRole + 90;

protected:
    void TranslateDesignTexts() override;

private:
    TLocalLibrary* Library() const;

    TAppSettings* fAppSettings = nullptr; // not owned
};
