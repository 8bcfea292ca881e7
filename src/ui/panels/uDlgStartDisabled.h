#pragma once

// The end-of-support policy of this program version. The maker's admin tasks carry one task
// per version with the date support ends (EOS) and the date the version stops (EOL): before
// EOS the program starts quietly; from EOS up to and including EOL it warns and starts; after
// EOL it shows why it stops and does not start.

#include "uDateTime.h"
#include "uDlgCustom.h"

#include <optional>
#include <vector>

class QLabel;
class QPushButton;
class QStackedWidget;
class THTMLText;

enum class TAllowAppToStart { aatsYes, aatsNo, aatsWarn };

// A version task of the admin tasks: the version it applies to and its dates and texts.
struct TAdminTask_Version {
    int Major = 0;
    int Minor = 0;
    TDateTime EOS_Date = 0; // support ends (whole days)
    TDateTime EOL_Date = 0; // end of life (whole days)
    QString EOS_HTML;       // HTML of the warning
    QString EOL_HTML;       // HTML of the end message
};

// The first task, in list order, whose version (major, then minor) is equal to or lower than
// the given one decides; without one the answer is aatsYes. aToday and the task dates count
// as whole days.
TAllowAppToStart AllowAppToStart(const std::vector<TAdminTask_Version>& aTasks, int aMajor, int aMinor,
                                 TDateTime aToday, std::optional<TAdminTask_Version>& aTask);

class TDlgStartDisabled : public TDialogCard {
public:
    explicit TDlgStartDisabled(QWidget* aOwner = nullptr);

    // Decides for this build's version on today's date; a warning or the end message is shown
    // first, and aOnDecided(true) means the start-up may go on. Returns the dialog shown, or
    // null when none was needed (aOnDecided has then already run).
    static TDlgStartDisabled* AllowedToContinue(const std::vector<TAdminTask_Version>& aTasks,
                                                std::function<void(bool)> aOnDecided);
    static TDlgStartDisabled* AllowedToContinue(const std::vector<TAdminTask_Version>& aTasks, int aMajor,
                                                int aMinor, TDateTime aToday,
                                                std::function<void(bool)> aOnDecided);

    void Show30dayWarning(const TAdminTask_Version& aTask);
    void ShowEOLMessage(const TAdminTask_Version& aTask);

    QStackedWidget* TabControl = nullptr;
    QWidget* tiWarning = nullptr;
    QLabel* circlePrioWarning = nullptr;
    QLabel* lblTitleWarning = nullptr;
    THTMLText* textWarning = nullptr;
    QWidget* tiMessage = nullptr;
    QLabel* circlePrioMsg = nullptr;
    QLabel* lblTitleMsg = nullptr;
    THTMLText* textMessage = nullptr;
    QPushButton* btnOK = nullptr;
};
