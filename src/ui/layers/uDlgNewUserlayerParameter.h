#pragma once

// The dialog that makes or edits one field definition of a user layer: name, kind,
// description and the default value that new notes of the layer start with.

#include "uDlgCustom.h"
#include "uNotes.h"

#include <QImage>

#include <memory>

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QStackedWidget;

// The display name of a field kind ("Tekst regel", …; "-" for none and unknown values).
QString ToString(TNoteFieldType aKind);

class TDlgNewUserlayerParameter : public TDlgCustom {
public:
    explicit TDlgNewUserlayerParameter(QWidget* aOwner);

    // Loads a copy of aValue for editing.
    void SetField(const TNoteField* Value);
    // Writes the controls into the dialog's field and returns it; the dialog keeps it.
    TNoteField* GetField();
    // Loads a picture file as the default of an image field; a file that is no readable
    // picture changes nothing.
    void LoadPictureFile(const QString& aFileName);
    const QImage& Picture() const { return fPicture; }

    QLineEdit* editFieldName = nullptr;
    QComboBox* cbFieldType = nullptr;
    QPlainTextEdit* memoDescription = nullptr;
    QStackedWidget* tcDefault = nullptr;
    QWidget* tiNone = nullptr;
    QWidget* tiText = nullptr;
    QWidget* tiTextBlock = nullptr;
    QWidget* tiNumber = nullptr;
    QWidget* tiImages = nullptr;
    QWidget* tiYesNo = nullptr;
    QLineEdit* editText = nullptr;
    QPlainTextEdit* memoTextBlock = nullptr;
    QLineEdit* editNumber = nullptr;
    QLabel* imgPicture = nullptr;
    QPushButton* btnChoosePicture = nullptr;
    QRadioButton* rbYes = nullptr;
    QRadioButton* rbNo = nullptr;
    QRadioButton* rbNoValue = nullptr;

protected:
    void Display() override;

private:
    QWidget* PageOf(TNoteFieldType aKind) const;
    TNoteFieldType SelectedKind() const;
    void ShowPicture();
    void UpdateOKButton();
    void btnChoosePictureClick();

    std::unique_ptr<TNoteField> fField;
    QImage fPicture;
    QString fStartDir;
    QString fTitle;
    bool fDisplaying = false;
};
