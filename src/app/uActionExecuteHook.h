#pragma once

// One hook for every action of the application: each time an action is triggered (from a
// menu, a button, a shortcut or code), OnActionExecute runs once with the action. The hook
// takes the actions that are already in its window when it is made and every action added to
// a widget afterwards, anywhere in the application; an action is taken once per hook. Handled
// comes in as false; the action does its own work whatever the handler sets.
//
// Main thread only.

#include <QObject>

#include <functional>

class QAction;

class TActionExecuteHook : public QObject {
public:
    // The hook lives as long as aWindow and watches the whole application meanwhile.
    explicit TActionExecuteHook(QObject* aWindow);
    ~TActionExecuteHook() override;

    std::function<void(QAction* aAction, bool& aHandled)> OnActionExecute;

    // The name the usage log gives an action: its object name, else its text without the
    // accelerator marks.
    static QString ActionName(const QAction* aAction);

protected:
    bool eventFilter(QObject* aWatched, QEvent* aEvent) override;

private:
    void Take(QAction* aAction);

    // Marks the actions this hook took (a later hook takes them again).
    int fId;
};
