/*
 * Shows nautical values in labels and reads numbers from spin boxes. A label formats fValue
 * through fMaskInfo and writes it with WriteText, which drops the text while the label is cleared;
 * SetValue ends that state. The number inputs turn a typed point or comma into the program's
 * decimal separator; Core strips prefix and suffix, validate judges the text as it is typed and
 * valueFromText makes the number.
 */
#include "uFMXMaritimeEdit.h"

#include "uDM_Language.h"
#include "uFormatSettings.h"

#include <QLineEdit>
#include <QRegularExpression>

#include <cmath>

TFMXMaritimeLabel::TFMXMaritimeLabel(QWidget* aOwner)
    : QLabel(aOwner), fMaskInfo(std::make_unique<TMaskInfo>()) {
    setTextFormat(Qt::PlainText);
    fMaskInfo->SetMask(TMask::DDD);
    fMaskInfo->SetLanguage(TLanguage::lngEnglish);
    fMaskInfo->SetUnitSpeed(TUnitSpeed::suKnots);
    fMaskInfo->SetUnitDistance(TUnitDistance::duMile);
}

QString TFMXMaritimeLabel::ValueText() const {
    int code = 0;
    const QString text = fMaskInfo->ValueToString(fValue, code);
    // A value outside the mask's range shows as no value rather than as an empty label.
    return code < 0 ? TFMXMaritimeLabel::cNoValue : text;
}

void TFMXMaritimeLabel::WriteText(const QString& aText) {
    if (!fCleared)
        setText(aText);
}

void TFMXMaritimeLabel::Clear() {
    // From here on WriteText drops what a change of mask, language or unit would write, so the
    // no-value text stays; for the same reason the next line calls setText directly.
    fCleared = true;
    setText(cNoValue);
}

void TFMXMaritimeLabel::SetValue(double aValue) {
    fValue = aValue;
    // Must be reset before Refresh, whose text WriteText would otherwise drop.
    fCleared = false;
    Refresh();
}

void TFMXMaritimeLabel::Refresh() {
    const QString value = ValueText();
    const TMask mask = fMaskInfo->Mask();
    if (value == cNoValue)
        WriteText(value);
    else if (SpeedMasks.Contains(mask))
        WriteText(value + u' ' + clUnitSpeedShort(fMaskInfo->Language(), fMaskInfo->UnitSpeed()));
    else if (DistanceMasks.Contains(mask))
        WriteText(value + u' ' + clUnitDistance(fMaskInfo->Language(), fMaskInfo->UnitDistance()));
    else
        WriteText(value);
}

void TFMXMaritimeLabel::SetMask(TMask aValue) {
    fMaskInfo->SetMask(aValue);
    WriteText(ValueText());
}

void TFMXMaritimeLabel::SetLanguage(TLanguage aValue) {
    fMaskInfo->SetLanguage(aValue);
    WriteText(ValueText());
}

void TFMXMaritimeLabel::SetUnitSpeed(TUnitSpeed aValue) {
    fMaskInfo->SetUnitSpeed(aValue);
    if (SpeedMasks.Contains(fMaskInfo->Mask()))
        WriteText(ValueText());
}

void TFMXMaritimeLabel::SetUnitDistance(TUnitDistance aValue) {
    fMaskInfo->SetUnitDistance(aValue);
    if (DistanceMasks.Contains(fMaskInfo->Mask()))
        WriteText(ValueText());
}

namespace {
QChar CurrentDecimalSeparator() {
    const QChar separator = ProgramFormatSettings().DecimalSeparator;
    // Callers search for this character and replace with it, so an unset separator falls back to a
    // point.
    return separator.isNull() ? QChar(u'.') : separator;
}
} // namespace

// With a comma as separator "5.5" becomes "5,5". Thousands separators get no special treatment:
// with a point, "1,234.5" becomes "1.234.5", which validate refuses.
QString MaritimeFilteredText(const QString& aText) {
    QString text = aText;
    if (CurrentDecimalSeparator() == u',')
        text.replace(u'.', u',');
    else
        text.replace(u',', u'.');
    return text;
}

TFMXMaritimeNumberInput::TFMXMaritimeNumberInput(QWidget* aOwner) : QDoubleSpinBox(aOwner) {
    // valueChanged then comes when editing ends, not on each key, so half-typed numbers are not
    // reported.
    setKeyboardTracking(false);
}

QString TFMXMaritimeNumberInput::Core(const QString& aText) const {
    QString text = aText;
    if (!prefix().isEmpty() && text.startsWith(prefix()))
        text.remove(0, prefix().size());
    if (!suffix().isEmpty() && text.endsWith(suffix()))
        text.chop(suffix().size());
    return text.trimmed();
}

QValidator::State TFMXMaritimeNumberInput::validate(QString& aInput, int& aPos) const {
    // Each separator is one character, so the cursor position stays where it was.
    aInput = MaritimeFilteredText(aInput);
    (void)aPos;
    const QString core = Core(aInput);
    if (core.isEmpty() || core == QStringLiteral("-") || core == QStringLiteral("+"))
        return QValidator::Intermediate;
    // Escaped, since a bare point in the pattern would match any character.
    const QString separator = QRegularExpression::escape(QString(CurrentDecimalSeparator()));
    static const QString cPattern = QStringLiteral("^[+-]?\\d*(%1\\d*)?$");
    const QRegularExpression number(cPattern.arg(separator));
    if (!number.match(core).hasMatch())
        return QValidator::Invalid;
    // With one decimal allowed, "5,25" has 4 - 1 - 1 = 2 digits after the comma and is refused.
    const qsizetype at = core.indexOf(CurrentDecimalSeparator());
    if (at >= 0 && core.size() - at - 1 > decimals())
        return QValidator::Invalid;
    if (core.startsWith(u'-') && minimum() >= 0)
        return QValidator::Invalid;
    bool ok = false;
    const double value = QString(core).replace(CurrentDecimalSeparator(), u'.').toDouble(&ok);
    if (!ok)
        return QValidator::Intermediate; // "5," on the way to "5,5"
    // Out of range is only Intermediate, as further typing may mend it: between 10 and 50, "5" can
    // still become "50".
    return value >= minimum() && value <= maximum() ? QValidator::Acceptable : QValidator::Intermediate;
}

// A number outside the range is clamped, so 25 with a maximum of 20 gives 20; empty, unreadable or
// infinite input gives the minimum.
double TFMXMaritimeNumberInput::valueFromText(const QString& aText) const {
    QString core = Core(MaritimeFilteredText(aText));
    core.replace(CurrentDecimalSeparator(), u'.');
    bool ok = false;
    const double value = core.toDouble(&ok);
    return ok && std::isfinite(value) ? std::clamp(value, minimum(), maximum()) : minimum();
}

QString TFMXMaritimeNumberInput::textFromValue(double aValue) const {
    QString text = QString::number(aValue, 'f', decimals());
    text.replace(u'.', CurrentDecimalSeparator());
    return text;
}

// Qt calls this when editing ends with text that is not acceptable; what still fails afterwards is
// left to the spin box's correction mode.
void TFMXMaritimeNumberInput::fixup(QString& aInput) const {
    aInput = MaritimeFilteredText(aInput);
}

TFMXMaritimeSpinBox::TFMXMaritimeSpinBox(QWidget* aOwner) : TFMXMaritimeNumberInput(aOwner) {}

TFMXMaritimeNumberBox::TFMXMaritimeNumberBox(QWidget* aOwner) : TFMXMaritimeNumberInput(aOwner) {
    // Only the arrows go; checking and conversion stay those of the base class.
    setButtonSymbols(QAbstractSpinBox::NoButtons);
}
