#pragma once

// A label that shows a value in one of the maritime display formats (positions, distances,
// speeds, courses, times), with its unit for speeds and distances, and number inputs that take
// either "." or "," as decimal separator: whichever a boater types becomes the separator the
// program currently writes numbers with (those of the program's language, whatever the
// system's locale says).

#include "uMaritimeConverters.h"

#include <QDoubleSpinBox>
#include <QLabel>

#include <memory>

class TFMXMaritimeLabel : public QLabel {
public:
    static inline const QString cNoValue = QStringLiteral("-");

    explicit TFMXMaritimeLabel(QWidget* aOwner = nullptr);

    double Value() const { return fValue; }
    // Stores the value and writes it with its unit (Refresh).
    void SetValue(double aValue);
    // Writes the value in the current format; speeds and distances get their unit.
    void Refresh();

    // The format setters write the value without a unit; callers that change the format call
    // Refresh afterwards.
    TMask Mask() const { return fMaskInfo->Mask(); }
    void SetMask(TMask aValue);
    TLanguage Language() const { return fMaskInfo->Language(); }
    void SetLanguage(TLanguage aValue);
    TUnitSpeed UnitSpeed() const { return fMaskInfo->UnitSpeed(); }
    void SetUnitSpeed(TUnitSpeed aValue);
    TUnitDistance UnitDistance() const { return fMaskInfo->UnitDistance(); }
    void SetUnitDistance(TUnitDistance aValue);
    const TMaskInfo& MaskInfo() const { return *fMaskInfo; }
    QString MaskStr() const { return fMaskInfo->MaskStr(); }
    // False while the label shows exactly "-" (no value).
    bool HasValue() const { return text() != cNoValue; }
    // Shows "-" and keeps it through format changes until the next SetValue: a new format
    // must not bring an old value back.
    void Clear();

private:
    QString ValueText() const;

    void WriteText(const QString& aText);

    std::unique_ptr<TMaskInfo> fMaskInfo;
    double fValue = 0;
    bool fCleared = false;
};

// Typed text with either separator turned into the current decimal separator.
QString MaritimeFilteredText(const QString& aText);

// The shared behaviour of the two maritime boxes: typed text is filtered first, then checked
// and read as a number with the current decimal separator (whatever the system locale says).
class TFMXMaritimeNumberInput : public QDoubleSpinBox {
public:
    explicit TFMXMaritimeNumberInput(QWidget* aOwner = nullptr);

    QValidator::State validate(QString& aInput, int& aPos) const override;
    double valueFromText(const QString& aText) const override;
    QString textFromValue(double aValue) const override;
    void fixup(QString& aInput) const override;

private:
    // The text between prefix and suffix, with surrounding spaces removed.
    QString Core(const QString& aText) const;
};

// A spin box with up and down buttons.
class TFMXMaritimeSpinBox : public TFMXMaritimeNumberInput {
public:
    explicit TFMXMaritimeSpinBox(QWidget* aOwner = nullptr);
};

// A number box: typed or dragged numbers, no buttons.
class TFMXMaritimeNumberBox : public TFMXMaritimeNumberInput {
public:
    explicit TFMXMaritimeNumberBox(QWidget* aOwner = nullptr);
};
