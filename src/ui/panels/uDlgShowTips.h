#pragma once

// Pages through the tips: title and HTML body of one tip at a time, with arrows to the
// previous and next tip. Every tip the user reaches is marked read, the first one as soon as
// the dialog opens, and OnUpdateBadges tells the main window to refresh its badges.

#include "uDlgCustom.h"
#include "uGeoPoint.h" // TNotifyEvent

class QLabel;
class QPushButton;
class QToolButton;
class THTMLText;

// What the dialog needs of a tips list (the news-item list of the online services).
class TTipsList {
public:
    virtual ~TTipsList() = default;
    virtual int Count() const = 0;
    virtual QString Title(int aIndex) const = 0;
    virtual QString Body(int aIndex) const = 0; // HTML from the update server
    virtual void SetMarkAsRead(int aIndex, bool aValue) = 0;
};

// The dialog is the sender of its events, so the main window can tell whose read tips changed
// the badges.
class TDlgShowTips : public TDialogCard, public TObject {
public:
    explicit TDlgShowTips(QWidget* aOwner);

    // Not owned; must outlive the dialog.
    void SetTips(TTipsList* aTips) { fTips = aTips; }
    TNotifyEvent OnUpdateBadges;

    int CurrTip() const { return fCurrTip; }

    QWidget* layoutTop = nullptr;
    QLabel* lblTitle = nullptr;
    THTMLText* Body = nullptr;
    QToolButton* btnPrev = nullptr;
    QToolButton* btnNext = nullptr;
    QPushButton* btnOK = nullptr;

protected:
    void Display() override;

private:
    void DisplayTip(int aIndex);
    void SetButtons();
    void btnPrevClick();
    void btnNextClick();

    int fCurrTip = 0;
    TTipsList* fTips = nullptr;
};
