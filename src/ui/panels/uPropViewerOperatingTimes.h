#pragma once

// The property row of the lock and bridge panels that shows the marker's operating times:
// the operating-times viewer filling the row, without a key column. The schedule is loaded
// while the viewer's deferred layout is off, so the first layout runs once the row has its
// final width.

#include "uFrameOperatingService.h"
#include "uPropViewer.h"

class TPropertyViewerOperatingTimes : public TCustomPropertyViewer {
public:
    explicit TPropertyViewerOperatingTimes(QWidget* aOwner);

    // The row for a marker's operating-times field, taking the rest of the owner's height;
    // empty for a null marker or a field without definition. Null only for a null owner.
    static TPropertyViewerOperatingTimes* AddText(QWidget* aOwner, const TECShape* aMarker, TPOIField aField);

    QString Key() const { return fKey; }
    void SetKey(const QString& aValue) { fKey = aValue; }
    QString Value() const { return fValue; }
    // Stores the schedule JSON and shows it.
    void SetValue(const QString& aValue);
    TTranslatableStrings& GetTranslatableStrings() { return fFrameOperatingService->TranslatableStrings(); }
    void Translate() { fFrameOperatingService->Translate(); }
    TFrameOperatingService* FrameOperatingService() const { return fFrameOperatingService; }

private:
    TFrameOperatingService* fFrameOperatingService = nullptr;
    QString fKey;
    QString fValue;
};

// Named "PropertyViewerOperatingTimes" + the number of such rows in the owner.
TPropertyViewerOperatingTimes* CreatePropertyViewerOperatingTimes(QWidget* aOwner);
