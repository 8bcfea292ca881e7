#pragma once

// One editor row for one field of a note: the field's name on the left and, by the field's
// type, a line of text, a block of text, a number (digits and a decimal comma), a yes/no
// choice or pictures with add, delete, zoom and the picture viewer. What the user changes is
// written into the field at once; showing a value writes nothing back.
//
// Contract:
// - The row does not own its field; the owner frees the row before the field goes.
// - Pictures added from files pass the picture list's size check; a file that fails is
//   skipped (logged).
// - Main thread only.

#include "uProImageList.h"

#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QStackedWidget;
class QToolButton;
class QPushButton;
class TNoteField;

class TFrameNoteProperty : public QWidget {
public:
    static constexpr int cHeightLine = 32;
    static constexpr int cHeightBlock = 120;
    static constexpr int cHeightImages = 200;

    explicit TFrameNoteProperty(QWidget* aOwner = nullptr);
    ~TFrameNoteProperty() override;

    TNoteField* Field() const { return fField; }
    void SetField(TNoteField* aField);
    void SetReadOnly(bool aReadOnly);
    bool ReadOnly() const { return fReadOnly; }

    TProImageList& Images() { return fImages; }
    int ImageIndex() const { return fImageIndex; }
    void ShowImage(int aIndex);
    void SetImageNavigation();
    // The picture box was clicked: the button bar toggles (zoom only for a fitted picture).
    void layoutImgMainClick();
    void AddImage();
    void AddImageFiles(const QStringList& aFiles);
    void DeleteImage();
    void ZoomImage();
    // Whether the shown picture is fitted into the box (larger than it), so it can be zoomed.
    bool ImageFitted() const { return fFitted; }

    // The picture files the user chooses; the file dialog unless replaced (tests).
    static std::function<QStringList(QWidget* aParent, const QString& aFolder)> ChooseImageFiles;
    // Opens the viewer; TDlgImageViewer::ShowImages unless replaced (tests).
    static std::function<void(QWidget* aOwner, TProImageList& aImages, int aIndex, const QString& aTitle)>
        ShowViewer;

    QLabel* lblName = nullptr;
    QStackedWidget* tcValues = nullptr;
    QWidget* tiText = nullptr;
    QWidget* tiTextBlock = nullptr;
    QWidget* tiNumber = nullptr;
    QWidget* tiImages = nullptr;
    QWidget* tiYesNo = nullptr;
    QLineEdit* editTextValue = nullptr;
    QPlainTextEdit* memoTextBlockValue = nullptr;
    QLineEdit* editNumberValue = nullptr;
    QStackedWidget* tcImages = nullptr;
    QWidget* tiHasImages = nullptr;
    QWidget* tiNoImages = nullptr;
    QLabel* Image = nullptr;
    QToolButton* btnPrev = nullptr;
    QToolButton* btnNext = nullptr;
    QWidget* rectImageButtons = nullptr;
    QToolButton* btnZoomImage = nullptr;
    QWidget* layoutEditButtons = nullptr;
    QToolButton* btnAddImage = nullptr;
    QToolButton* btnDeleteImage = nullptr;
    QPushButton* btnAddImage2 = nullptr;
    QStackedWidget* tcYesNo = nullptr;
    QWidget* tiYesNo_RW = nullptr;
    QWidget* tiYesNo_R = nullptr;
    QRadioButton* rbNo = nullptr;
    QRadioButton* rbYes = nullptr;
    QLabel* lblYesNoValue = nullptr;
    QLabel* imgInfo = nullptr;

protected:
    bool eventFilter(QObject* aWatched, QEvent* aEvent) override;

private:
    void Display();
    void SaveImages();
    void SetYesNo(bool aYes);
    void SetImageButtons(bool aVisible);

    TNoteField* fField = nullptr; // not owned
    TProImageList fImages;
    int fImageIndex = -1;
    bool fReadOnly = false;
    bool fUpdating = false;
    bool fFitted = false;
    QString fImageFolder;
};
