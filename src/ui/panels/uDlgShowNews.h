#pragma once

// The news viewer: one news item at a time with arrows over the whole list or its
// high-priority items. The shown item counts as read after 5 seconds or when the user closes
// with OK (or a link in the text); the close cross leaves it as it was. The marks are held in
// the items and saved with the settings' next save; OnRead lets the main window refresh its
// badges, OnResized centre the viewer after its height followed the text (300 to 2000).

#include "uDlgCustom.h"
#include "uGeoPoint.h" // TNotifyEvent

class QLabel;
class QPushButton;
class QTimer;
class QToolButton;
class THTMLText;
class TNewsItem;
class TNewsItems;

class TDlgShowNews : public TDialogCard, public TObject {
public:
    static constexpr int cMarkAsReadMs = 5000;
    static constexpr int cMinHeight = 300;
    static constexpr int cMaxHeight = 2000;

    explicit TDlgShowNews(QWidget* aOwner);

    // Not owned; must outlive the dialog.
    void SetNewsItems(TNewsItems* aValue) { fNewsItems = aValue; }
    TNewsItems* NewsItems() const { return fNewsItems; }
    // The item at aIndex of the list, none outside it.
    void SetNewsItemIndex(int aIndex);
    void SetPrioOnly(bool aValue) { fPrioOnly = aValue; }
    bool PrioOnly() const { return fPrioOnly; }
    TNewsItem* CurrItem() const { return fCurrItem; }
    TNotifyEvent OnRead;
    TNotifyEvent OnResized;

    void DisplayItem(TNewsItem* aItem);
    void SetButtons();
    void MarkAsRead();
    void timerMarkAsReadTimer() { MarkAsRead(); }
    void CloseDlg();
    // The height for the text now shown (the body's height with the fixed parts).
    void BodyResize();
    void btnPrevClick();
    void btnNextClick();
    void btnCloseClick();

    QWidget* layoutTop = nullptr;
    QLabel* lblTitle = nullptr;
    QWidget* layoutPrio = nullptr;
    QLabel* imgMarkAsRead = nullptr;
    QToolButton* btnClose = nullptr;
    QLabel* lblSubTitle = nullptr;
    THTMLText* Body = nullptr;
    QWidget* layoutBottom = nullptr;
    QToolButton* btnPrev = nullptr;
    QToolButton* btnNext = nullptr;
    QPushButton* btnOK = nullptr;
    QTimer* timerMarkAsRead = nullptr;

protected:
    void Display() override;

private:
    TNewsItems* fNewsItems = nullptr;
    TNewsItem* fCurrItem = nullptr;
    bool fPrioOnly = false;
};
