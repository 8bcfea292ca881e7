#pragma once

// The dialog in which the user designs a user layer: its titles, description, author and
// copyright, its permissions (expert mode), its marker and the fields every note carries.
// It works on a layer of its own, which the caller takes after OK.

#include "uDlgCustom.h"

#include <QListWidget>

#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QStackedWidget;
class QTabWidget;
class QToolButton;
class TFrameMarkerEditor;
class TNoteField;
class TUserLayer;

// The field list: an entry dropped on another entry reports both rows; the list itself moves
// nothing.
class TFieldListBox : public QListWidget {
public:
    explicit TFieldListBox(QWidget* aParent);
    std::function<void(int aFromRow, int aToRow)> OnDropOnItem;

protected:
    void dropEvent(QDropEvent* aEvent) override;
};

class TDlgNewUserLayer : public TDlgCustom {
public:
    explicit TDlgNewUserLayer(QWidget* aOwner);
    ~TDlgNewUserLayer() override;

    bool IsNew() const { return fIsNew; }
    void SetIsNew(bool aValue);
    // Copies aValue into the working layer and shows it.
    void SetUserLayer(TUserLayer* aValue);
    // Hands the working layer to the caller (null once taken or after Cancel); an empty menu
    // title becomes the layer's name first.
    std::unique_ptr<TUserLayer> UserLayer();
    // The working layer while the dialog still owns it.
    TUserLayer* WorkingLayer() const { return fUserLayer.get(); }
    bool FieldsChanged() const { return fFieldsChanged; }

    // The field actions behind the buttons; each asks its own question or dialog and calls
    // aDone (when given) once the change is made or refused.
    void AddField(std::function<void()> aDone = nullptr);
    void EditField(std::function<void()> aDone = nullptr);
    void DeleteField(std::function<void()> aDone = nullptr);
    // A field entry dropped on another one moves there.
    void lbFieldsDragDrop(int aFromRow, int aToRow);
    void imgMarkerClick();
    TFrameMarkerEditor* FrameMarkerEditor() const { return fFrameMarkerEditor; }

    QTabWidget* tcMain = nullptr;
    QWidget* tiMetadata = nullptr;
    QWidget* tiAuthorData = nullptr;
    QWidget* tiPermissions = nullptr;
    QLineEdit* editCaption = nullptr;
    QLineEdit* editMenuCaption = nullptr;
    QLabel* Circle1 = nullptr;
    QLabel* Circle2 = nullptr;
    QPlainTextEdit* memoDescription = nullptr;
    QToolButton* imgMarker = nullptr;
    QLineEdit* editAuthor = nullptr;
    QPlainTextEdit* memoCopyright = nullptr;
    QLabel* lblDateCreated = nullptr;
    QLabel* lblDateChanged = nullptr;
    QCheckBox* cbCanDelete = nullptr;
    QCheckBox* cbCanEditStructure = nullptr;
    QCheckBox* cbCanShare = nullptr;
    QCheckBox* cbCanEditItems = nullptr;
    QPushButton* btnAddField = nullptr;
    QPushButton* btnDeleteField = nullptr;
    QPushButton* btnEditField = nullptr;
    QStackedWidget* tcFields = nullptr;
    TFieldListBox* lbFields = nullptr;
    QLabel* lblNoFields = nullptr;

protected:
    void Display() override;
    void showEvent(QShowEvent* aEvent) override;
    void resizeEvent(QResizeEvent* aEvent) override;

private:
    void UpdateTitle();
    void UpdateOKButton();
    void UpdateFieldButtons();
    void UpdateFieldsPage();
    void SetReadOnly(bool aValue);
    void FillFields();
    QListWidgetItem* AddFieldItem(TNoteField* aField);
    void ShowFieldItem(QListWidgetItem* aItem, const TNoteField* aField);
    TNoteField* SelectedField() const;
    void ShowMarker();
    void DoCloseEditor(const QImage* aBitmap, std::uint32_t aColor);
    void PermissionChanged(QCheckBox* aBox);

    bool fIsNew = false;
    bool fFieldsChanged = false;
    bool fDisplaying = false;
    std::unique_ptr<TUserLayer> fUserLayer;
    TFrameMarkerEditor* fFrameMarkerEditor = nullptr;
};
