#pragma once

// What the info boxes, side panels and property rows ask of a marker: its layer kind, its
// field values, the definitions (captions, units) of the fields and the description built
// from a list of fields. The marker layers install their own answers through
// SetMarkerAccess; until then the plain answers of this class serve: the kind from the
// group's settings or name, values straight from the shape's properties, the property key as
// caption and no units.
//
// Every text this class returns for HTML use (MarkerDescription) has its values escaped: they
// come from layer files and servers.

#include "uMarkerFields.h"
#include "uMarkerTypes.h"

#include <QColor>
#include <QString>

#include <memory>
#include <optional>

class TECShape;

enum class TFieldUnit { uNone, uMeter, uCount, uDays, uKG, uEuro, uBool };

struct TFieldDefInfo {
    TPOIField Field = TPOIField::fldNone;
    QString Caption;      // full caption (translated)
    QString ShortCaption; // short caption (translated)
    TFieldUnit Unit = TFieldUnit::uNone;
    QString IconStr;
    bool IsEmail = false;
    bool IsWeb = false;

    // "mailto:" in front unless already there; "http://" in front unless http(s) already.
    static QString AsEMail(const QString& aValue);
    static QString AsURL(const QString& aValue);
};

class TMarkerPropertyAccess {
public:
    virtual ~TMarkerPropertyAccess() = default;

    virtual TGroupType GetGroupType(const TECShape& aShape) const;
    virtual QString GetPropertyValue(const TECShape& aShape, TPOIField aField) const;
    // The shape carries the field, also with an empty value.
    virtual bool HasPropertyField(const TECShape& aShape, TPOIField aField) const;
    virtual bool HasPropertyValue(const TECShape& aShape, TPOIField aField) const;
    virtual std::optional<TFieldDefInfo> FieldDefByName(TPOIField aField) const;
    // A value with its unit word ("[fout]" for a value that is no number).
    virtual QString FormattedValue(const QString& aValue, TFieldUnit aUnit) const;
    // The caption, ": " and the formatted value, or the raw value for a field without definition.
    virtual QString LabeledField(const TECShape& aShape, TPOIField aField, bool aShortCaption) const;
    // HTML: one labelled line per listed field with a value, joined by "<br>"; aMaxLine gets
    // the length of the longest line. Empty when no field has a value.
    virtual QString MarkerDescription(const TECShape& aShape, const TPOIFields& aFields, int& aMaxLine) const;
    // The colour of the marker's group (its cluster colour); invalid when unknown.
    virtual QColor GroupColor(const TECShape& aShape) const;
    // The group's settings offer a detailed view of its markers.
    virtual bool ShowDetailedView(const TECShape& aShape) const;
    // The Visible flag of the data layer the marker's group was loaded from, when there is one.
    virtual std::optional<bool> LayerVisible(const TECShape& aShape) const;
};

TMarkerPropertyAccess& MarkerAccess();
// Installs the marker layers' answers (null: back to the plain ones).
void SetMarkerAccess(std::unique_ptr<TMarkerPropertyAccess> aAccess);

// The property key of a field inside map shapes.
QString MarkerKey(TPOIField aField);
