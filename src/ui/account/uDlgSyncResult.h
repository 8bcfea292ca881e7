#pragma once

// The result of a route sync run: one row per action (or per failed action) with what
// happened to the route, and a text report of the rows on the clipboard. The dialog never
// owns or changes the actions; they must stay alive while it is shown.

#include "uDlgCustom.h"

class QCheckBox;
class QListWidget;
class TSyncAction;
class TSyncActions;

class TDlgSyncResult : public TDlgCustom {
public:
    explicit TDlgSyncResult(QWidget* aOwner);

    // Opens the dialog over aOwner (without waiting) when aActions is set and aFilter is 0,
    // or aFilter is 1 and some action failed; the dialog, or null when nothing is shown.
    static TDlgSyncResult* ShowResult(QWidget* aOwner, TSyncActions* aActions, int aFilter);

    int Filter() const { return fFilter; }
    // 0: every action; 1: the failed ones.
    void SetFilter(int aValue);
    TSyncActions* Actions() const { return fActions; }
    void SetActions(TSyncActions* aValue);
    // The report of the rows shown, one line each ended by CR LF.
    QString ReportText() const;
    void CopyToClipboard();
    void cbShowAllChange();

    QListWidget* lbMain = nullptr;
    QLabel* txtClipboard = nullptr;
    QCheckBox* cbShowAll = nullptr;

protected:
    void Display() override;

private:
    bool Accepted(const TSyncAction* aAction) const;

    TSyncActions* fActions = nullptr;
    int fFilter = 0;
};

// The result list's texts of an action: the route name, the translated detail and, for a
// failed action, the translated text of its outcome code.
QString SyncResultTitle(const TSyncAction& aAction);
QString SyncResultDetail(const TSyncAction& aAction);
QString SyncResultErrorText(int aStatus);
