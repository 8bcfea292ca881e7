#pragma once

// Shape groups of the chart component: a named group of markers that the chart draws
// together, with a free data slot for the object that styles the group (the layer's group
// settings, a note collection, the notices). Only the part that the settings tree and the
// layer list rely on lives here so far; the chart view grows it.

#include <QString>

#include <memory>
#include <vector>

class TObject; // the data slot holds any object of the program; the group never frees it

class TECShapeMarker {
public:
    TECShapeMarker(double aLatitude, double aLongitude) : fLatitude(aLatitude), fLongitude(aLongitude) {}
    double Latitude() const { return fLatitude; }
    double Longitude() const { return fLongitude; }

private:
    double fLatitude;
    double fLongitude;
};

// The markers of one group, owned by it, in the order they were added.
class TECShapeList {
public:
    int Count() const { return static_cast<int>(fItems.size()); }
    TECShapeMarker* getMarker(int aIndex) const;
    TECShapeMarker* Add(double aLatitude, double aLongitude);
    void Clear() { fItems.clear(); }

private:
    std::vector<std::unique_ptr<TECShapeMarker>> fItems;
};

class TECShapes {
public:
    explicit TECShapes(const QString& aName = QString()) : fName(aName) {}
    TECShapes(const TECShapes&) = delete;
    TECShapes& operator=(const TECShapes&) = delete;

    const QString& Name() const { return fName; }
    TObject* Data() const { return fData; }
    void SetData(TObject* aData) { fData = aData; }
    TECShapeList& Markers() { return fMarkers; }
    const TECShapeList& Markers() const { return fMarkers; }
    void Clear() { fMarkers.Clear(); }

private:
    QString fName;
    TObject* fData = nullptr; // not owned
    TECShapeList fMarkers;
};
