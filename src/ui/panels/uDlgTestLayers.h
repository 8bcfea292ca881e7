#pragma once

// The test-mode dialog in which the user picks the marker layer kinds the layer loader loads.
// The choice is kept in the main ini file, section "LoadGroups": one key per chosen kind
// (its file keyword) with the value "use". Main thread only.

#include "uMarkerTypes.h"

#include <QDialog>

#include <functional>

class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QToolButton;

class TDlgTestLayers : public QDialog {
public:
    explicit TDlgTestLayers(QWidget* aParent = nullptr, const QString& aIniFilename = QString());

    // Opens the dialog over aParent's window with the stored choice and returns at once;
    // aDone follows once with the kinds to load: the user's when the dialog closes with OK
    // (then stored), none otherwise. The dialog frees itself; gone with its parent before an
    // answer, it calls nothing.
    static TDlgTestLayers* ChooseAsync(QWidget* aParent, std::function<void(TGroupTypes aChosen)> aDone);
    // The dialog while it is open, null otherwise.
    static TDlgTestLayers* Current();

    const TGroupTypes& TestGroupTypes() const { return fTestGroupTypes; }
    // An empty set shows the stored choice; any other set is shown as the choice.
    void SetTestGroupTypes(const TGroupTypes& aValue);
    void LoadProperties();
    void SaveProperties();
    void Display();
    void SelectItems(bool aValue);
    void SelectAll() { SelectItems(true); }
    void SelectNone() { SelectItems(false); }
    void ListboxItemClick(QListWidgetItem* aItem);
    void btnOKClick();
    QString IniFilename() const;

    static inline const QString cSection = QStringLiteral("LoadGroups");

    QLabel* lblTitle = nullptr;
    QLabel* lblSubTitle = nullptr;
    QListWidget* Listbox = nullptr;
    QLineEdit* SearchBox = nullptr;
    QPushButton* btnSelectNone = nullptr;
    QPushButton* btnSelectAll = nullptr;
    QToolButton* btnClose = nullptr;
    QPushButton* btnOK = nullptr;

protected:
    void keyPressEvent(QKeyEvent* aEvent) override;
    void changeEvent(QEvent* aEvent) override;

private:
    void TranslateDesignTexts();
    void FilterRows();

    QString fIniFilename;
    TGroupTypes fTestGroupTypes;
};
