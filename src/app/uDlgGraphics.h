#pragma once

// The graphics choice: the alternative (plain raster) drawing, taken at the next start. When the
// command line already asks for it, the box shows it ticked and cannot be changed.

#include <QDialog>

#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;
class QWidget;

class TDlgGraphics : public QDialog {
public:
    TDlgGraphics(bool aCommandLineActive, bool aAlternativeGraphics);

    // True when the user changed the choice and saved it (the caller then restarts the program).
    static bool Execute(bool aCommandLineActive);
    // The same without waiting (no nested event loop, so a typed command that opens it ends at
    // once): aOnDone gets the answer when the dialog closes; the dialog frees itself.
    static TDlgGraphics* ExecuteAsync(bool aCommandLineActive, QWidget* aParent,
                                      std::function<void(bool)> aOnDone);

    // The choice the dialog would save, and whether OK is offered; for the caller and tests.
    bool Changed() const;
    bool Accepted(int aModalResult) const;

    QLabel* lblExplanation = nullptr;
    QCheckBox* cbAlternativeGraphics = nullptr;
    QWidget* rectCommandLineNotice = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    void UpdateOKButton();
    // Saves the choice when the dialog closed with an accepted change; true then.
    bool SaveWhenAccepted(int aModalResult);

    bool fCommandLineActive = false;
    bool fInitialAlternativeGraphics = false;
    bool fUpdating = false;
};
