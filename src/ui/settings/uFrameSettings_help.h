#pragma once

// The help page: links to the maker's help pages on the web and a card that pages through the
// tips the update service delivers, unread ones first. A tip counts as read once the card has
// shown it: the application settings are saved at once and OnBadgeUpdate lets the main window
// refresh its menu's counters. Main thread only.

#include "uDesignTexts.h"
#include "uFrameSettings_customscrollbox.h"

#include <functional>

class QLabel;
class QToolButton;
class TAppSettings;
class TNewsItem;
class TNewsItems;
class TServerTextBrowser;

class TFrameSettings_Help : public TFrameSettings_CustomScrollbox {
public:
    // The addresses behind the links.
    static inline const QString cDefaultTermsURL = QStringLiteral("https://www.kestrava.nl/voorwaarden");
    static inline const QString cDefaultPrivacyURL = QStringLiteral("https://www.kestrava.nl/privacy");
    static inline const QString cDefaultQuickStartURL =
        QStringLiteral("https://www.kestrava.nl/quillmere/manual_quickstart.asp");
    static inline const QString cDefaultPortalURL = QStringLiteral("https://www.kestrava.nl/mijnquillmere");

    explicit TFrameSettings_Help(QWidget* aOwner = nullptr);

    static TFrameSettings_Help* Edit(QWidget* aOwner, TAppSettings* aAppSettings);
    static void Register();

    TAppSettings* AppSettings() const { return fAppSettings; }
    void SetAppSettings(TAppSettings* aValue);
    // Raised at once when a tip is on the card already.
    void SetOnBadgeUpdate(std::function<void(TObject* Sender)> aValue);
    TNewsItem* CurrTip() const { return fCurrTip; }

    void Display() override;
    void DisplayTip(TNewsItem* aTip);
    void SetButtons();
    void btnPrevClick();
    void btnNextClick();

    QWidget* layoutTermsAndConditions = nullptr;
    QWidget* layoutPrivacyStatement = nullptr;
    QWidget* layoutQuickStart = nullptr;
    QWidget* layoutPortal = nullptr;
    QWidget* rectTip = nullptr;
    QWidget* layoutTitle = nullptr;
    QLabel* lblTitle = nullptr;
    QLabel* rectNew = nullptr;
    TServerTextBrowser* Body = nullptr;
    QWidget* layoutTipButtons = nullptr;
    QToolButton* btnPrev = nullptr;
    QToolButton* btnNext = nullptr;

protected:
    void TranslateDesignTexts() override;

private:
    template <class W> W* Caption(W* aControl, const QString& aDutch) {
        fTexts.Set(aControl, aDutch);
        return aControl;
    }
    TNewsItems* Tips() const;
    QWidget* LinkRow(const QString& aDutch, const QString& aURL);

    TAppSettings* fAppSettings = nullptr;
    TNewsItem* fCurrTip = nullptr;
    std::function<void(TObject* Sender)> fOnBadgeUpdate;
    TDesignTexts fTexts;
};
