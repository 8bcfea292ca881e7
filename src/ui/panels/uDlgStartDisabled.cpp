/*
 * Turns the verdict of AllowAppToStart on the version tasks into a callback, with a dialog first
 * when there is something to tell. The overloads of AllowedToContinue feed one another: the first
 * gathers the tasks from the global list, the second adds this build's version and the current
 * time, and the third decides. A warning and an end message each have their own page in the stack,
 * filled from the task that led to the verdict. The user's way of closing the dialog does not
 * influence the outcome.
 */
#include "uDlgStartDisabled.h"

#include "uAppVersionInfo.h"
#include "uDM_Language.h"
#include "uFormat.h"
#include "uHTMLText.h"
#include "uPalette.h"
#include "uSharedUtils.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// The radius is half the fixed side of 20, which turns the square label into a circle.
QLabel* MakeCircle(QWidget* aParent, const QString& aColour) {
    auto* circle = new QLabel(aParent);
    circle->setFixedSize(20, 20);
    circle->setStyleSheet(QStringLiteral("background: %1; border-radius: 10px;").arg(aColour));
    return circle;
}

// Falls back to Dutch while there is no language module, so that the date in a title can still be
// formatted.
QString CurrentLanguageISO() {
    return DM_Language ? DM_Language->LangManEngine.CurrentLanguageCode() : QStringLiteral("nl");
}

} // namespace

TDlgStartDisabled::TDlgStartDisabled(QWidget* aOwner) : TDialogCard(aOwner, 520, 276) {
    auto* card = new QVBoxLayout(rectBkGnd);
    card->setContentsMargins(12, 8, 12, 8);
    TabControl = new QStackedWidget(rectBkGnd);
    // Both pages share this layout. The pointers come in by reference because the lambda fills the
    // dialog's own members, which the Show methods use later. The design title stands only until
    // one of those methods puts in a title with the date.
    auto makePage = [this](QWidget*& aPage, QLabel*& aCircle, QLabel*& aTitle, THTMLText*& aText,
                           const QString& aColour, const QString& aDesignTitle) {
        aPage = new QWidget(TabControl);
        auto* page = new QVBoxLayout(aPage);
        page->setContentsMargins(0, 0, 0, 0);
        auto* top = new QHBoxLayout;
        aCircle = MakeCircle(aPage, aColour);
        aTitle = new QLabel(aDesignTitle, aPage);
        aTitle->setTextFormat(Qt::PlainText);
        aTitle->setStyleSheet(
            QStringLiteral("color: %1; font-size: 18px;").arg(CssColor(TPalette::TitleText)));
        top->addWidget(aCircle);
        top->addWidget(aTitle, 1);
        page->addLayout(top);
        aText = new THTMLText(aPage);
        page->addWidget(aText, 1);
        TabControl->addWidget(aPage);
    };
    makePage(tiWarning, circlePrioWarning, lblTitleWarning, textWarning, CssColor(TPalette::PrioWarning),
             InlineText(QStringLiteral("Binnenkort eindigt de ondersteuning")));
    makePage(tiMessage, circlePrioMsg, lblTitleMsg, textMessage, CssColor(TPalette::PrioMessage),
             InlineText(QStringLiteral("Deze versie wordt niet meer ondersteund")));
    card->addWidget(TabControl, 1);
    btnOK = AddCentredOKButton(rectBkGnd, card);
    SetButtonResult(btnOK, TModalResult::mrOk);
}

// The title names the EOL date, the last day of support, while the text below it is the EOS one:
// the warning period runs from EOS to EOL.
void TDlgStartDisabled::Show30dayWarning(const TVersionTaskInfo& aTask) {
    TabControl->setCurrentWidget(tiWarning);
    lblTitleWarning->setText(Format(InlineText(QStringLiteral("Op %s eindigt de ondersteuning")),
                                    {GetDateStr(aTask.EOL_Date, CurrentLanguageISO())}));
    textWarning->SetHTML(aTask.EOS_HTML);
}

void TDlgStartDisabled::ShowEOLMessage(const TVersionTaskInfo& aTask) {
    TabControl->setCurrentWidget(tiMessage);
    lblTitleMsg->setText(Format(InlineText(QStringLiteral("Op %s is de ondersteuning beeindigd")),
                                {GetDateStr(aTask.EOL_Date, CurrentLanguageISO())}));
    textMessage->SetHTML(aTask.EOL_HTML);
}

// Copies the version tasks out and lets go of the lock before deciding, so that neither the dialog
// nor aOnDecided runs while the admin tasks are locked. Tasks of another type are skipped; without
// a global list the decision is made on an empty vector.
TDlgStartDisabled* TDlgStartDisabled::AllowedToContinue(std::function<void(bool)> aOnDecided) {
    std::vector<TVersionTaskInfo> tasks;
    if (AdminTasks) {
        std::lock_guard guard(AdminTasks->Lock());
        for (std::size_t i = 0; i < AdminTasks->Count(); ++i)
            if (auto* version = dynamic_cast<const TAdminTask_Version*>(AdminTasks->Items(i)))
                tasks.push_back(version->Info());
    }
    return AllowedToContinue(tasks, std::move(aOnDecided));
}

TDlgStartDisabled* TDlgStartDisabled::AllowedToContinue(const std::vector<TVersionTaskInfo>& aTasks,
                                                        std::function<void(bool)> aOnDecided) {
    return AllowedToContinue(aTasks, BuildMajor(), BuildMinor(), NowLocal(), std::move(aOnDecided));
}

// Takes version and day as arguments, so the decision can be made for any build and date. When no
// dialog is needed, aOnDecided runs before this returns null; a caller must have its state ready
// before the call.
TDlgStartDisabled* TDlgStartDisabled::AllowedToContinue(const std::vector<TVersionTaskInfo>& aTasks,
                                                        int aMajor, int aMinor, TDateTime aToday,
                                                        std::function<void(bool)> aOnDecided) {
    std::optional<TVersionTaskInfo> task;
    const TAllowAppToStart verdict = AllowAppToStart(aTasks, aMajor, aMinor, aToday, task);
    if (verdict != TAllowAppToStart::aatsWarn && verdict != TAllowAppToStart::aatsNo) {
        if (aOnDecided)
            aOnDecided(true);
        return nullptr;
    }
    auto* dialog = new TDlgStartDisabled(nullptr);
    const bool allowed = verdict == TAllowAppToStart::aatsWarn;
    // Both branches read the task, so AllowAppToStart has to fill it for a warning as well as for
    // a refusal.
    if (allowed)
        dialog->Show30dayWarning(*task);
    else
        dialog->ShowEOLMessage(*task);
    // The modal result is ignored: a warning gives true and an end message false, however the
    // dialog is closed. Verdict and callback are held by the closure, because the locals here are
    // gone by the time it closes.
    dialog->ShowAsync([allowed, onDecided = std::move(aOnDecided)](TModalResult) {
        if (onDecided)
            onDecided(allowed);
    });
    return dialog;
}
