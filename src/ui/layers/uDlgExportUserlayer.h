#pragma once

// The permissions the recipients of an exported user layer get. The dialog changes the
// collection it is given, so the caller hands it the copy it will export.

#include "uDlgCustom.h"

class QCheckBox;
class QLabel;
class TNoteCollection;

class TDlgExportUserlayer : public TDlgCustom {
public:
    explicit TDlgExportUserlayer(QWidget* aOwner);

    void SetCollection(TNoteCollection* Value);

    QLabel* lblInfo = nullptr;
    QCheckBox* cbCanEditStructure = nullptr;
    QCheckBox* cbCanEditItems = nullptr;

protected:
    void Display() override;

private:
    TNoteCollection* fCollection = nullptr; // the caller's
    bool fUpdating = false;
};
