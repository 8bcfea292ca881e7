#pragma once

// The end-of-support policy of this program version. The maker's admin tasks carry one task
// per version with the date support ends (EOS) and the date the version stops (EOL): before
// EOS the program starts quietly; from EOS up to and including EOL it warns and starts; after
// EOL it shows why it stops and does not start.

#include "uAdminTasks.h"
#include "uDateTime.h"
#include "uDlgCustom.h"

#include <optional>
#include <vector>

class QLabel;
class QPushButton;
class QStackedWidget;
class THTMLText;

class TDlgStartDisabled : public TDialogCard {
public:
    explicit TDlgStartDisabled(QWidget* aOwner = nullptr);

    // Decides for this build's version on today's date; a warning or the end message is shown
    // first, and aOnDecided(true) means the start-up may go on. Returns the dialog shown, or
    // null when none was needed (aOnDecided has then already run).
    static TDlgStartDisabled* AllowedToContinue(const std::vector<TVersionTaskInfo>& aTasks,
                                                std::function<void(bool)> aOnDecided);
    // The same for the version tasks of the global admin tasks (none: a quiet start).
    static TDlgStartDisabled* AllowedToContinue(std::function<void(bool)> aOnDecided);
    static TDlgStartDisabled* AllowedToContinue(const std::vector<TVersionTaskInfo>& aTasks, int aMajor,
                                                int aMinor, TDateTime aToday,
                                                std::function<void(bool)> aOnDecided);

    void Show30dayWarning(const TVersionTaskInfo& aTask);
    void ShowEOLMessage(const TVersionTaskInfo& aTask);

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
