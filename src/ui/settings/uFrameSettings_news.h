#pragma once

// The news page: the list of the news items the update service delivered and a reading view.
// An item counts as read once it has been open for 3 seconds; the user can mark it unread again
// or delete it (a deleted item keeps its mark in the stored list and is never listed again).
// Every mark is saved at once and OnBadgeUpdate lets the main window refresh the menu's
// counters. While an item is open the page's own back button stands in for the host's and the
// host's title reads "Nieuwsbericht". Main thread only.

#include "uDesignTexts.h"
#include "uFrameSettings_customscrollbox.h"

#include <QColor>
#include <QPointer>

#include <functional>

class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QStackedWidget;
class QTimer;
class QToolButton;
class TAppSettings;
class TNewsItem;
class TNewsItems;
class TServerTextBrowser;

// The badge data of a list row, as the row's style reads it.
enum TNewsRowRole : int {
    cNewsBadgeTextRole = Qt::UserRole + 60, // "badgevalue.text"
    cNewsBadgeFillRole,                     // "badge.fill.color"
    cNewsBadgeVisibleRole,                  // "badge.visible"
    cNewsDetailRole,                        // the date under the title
    cNewsItemRole,                          // the news item (a pointer)
};

class TFrameSettings_News : public TFrameSettings_CustomScrollbox {
public:
    static constexpr int cItemHeight = 50;
    static constexpr int cMarkAsReadMs = 3000;
    static constexpr QRgb cBadgeRead = 0xFF008000;
    static constexpr QRgb cBadgeUnread = 0xFFFF0000;
    static inline const QString cDefaultNewsURL = QStringLiteral("https://www.kestrava.nl/nieuws/");

    explicit TFrameSettings_News(QWidget* aOwner = nullptr);
    ~TFrameSettings_News() override;

    static TFrameSettings_News* Edit(QWidget* aOwner, TAppSettings* aAppSettings);
    static void Register();

    TAppSettings* AppSettings() const { return fAppSettings; }
    void SetAppSettings(TAppSettings* aValue);
    void SetTitleLabel(QLabel* aValue) { fTitleLabel = aValue; }
    void SetBackButton(QToolButton* aValue) { fBackButton = aValue; }
    std::function<void(TObject* Sender)> OnBadgeUpdate;
    // The news letter's address.
    QString NewsURL = cDefaultNewsURL;

    TNewsItem* CurrItem() const { return fCurrItem; }

    void Display() override;
    void DisplayItem(TNewsItem* aItem);
    void SetItemBadge(QListWidgetItem* aListItem);
    void SetMessageBadge();
    void GotoItems();
    void MarkAsRead();
    void MarkAsUnRead();
    void MarkAsDeleted();
    void lbNewsItemsItemClick(QListWidgetItem* aItem);
    void btnBackClick();
    void btnDeleteClick() { MarkAsDeleted(); }
    void imgMarkAsReadClick();
    void timerMarkAsReadTimer();
    void btnReadNewsOnlineClick();

    QStackedWidget* TabControl = nullptr;
    QWidget* tiItems = nullptr;
    QListWidget* lbNewsItems = nullptr;
    QWidget* tiItem = nullptr;
    QLabel* lblTitle = nullptr;
    QWidget* layoutPrio = nullptr;
    QLabel* circlePrio = nullptr;
    QToolButton* imgMarkAsRead = nullptr;
    QToolButton* btnDelete = nullptr;
    QLabel* lblSubTitle = nullptr;
    TServerTextBrowser* Body = nullptr;
    QWidget* tiNoItems = nullptr;
    QToolButton* btnBack = nullptr;
    QTimer* timerMarkAsRead = nullptr;
    QPushButton* btnReadNewsOnline = nullptr;

protected:
    void TranslateDesignTexts() override;

private:
    template <class W> W* Caption(W* aControl, const QString& aDutch) {
        fTexts.Set(aControl, aDutch);
        return aControl;
    }
    TNewsItems* News() const;
    void Save();
    QListWidgetItem* ListItemOf(const TNewsItem* aItem) const;
    void RaiseBadgeUpdate();

    TNewsItem* fCurrItem = nullptr;
    TAppSettings* fAppSettings = nullptr;
    QPointer<QLabel> fTitleLabel;
    QPointer<QToolButton> fBackButton;
    QString fOldText;
    TDesignTexts fTexts;
};
