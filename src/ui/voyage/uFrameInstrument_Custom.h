#pragma once

// The base of the instrument panels of a track page: a rounded tile with a title bar whose
// button collapses the panel to its title bar and expands it again (animated), and the last
// fix and average speed that every panel draws from. The value panels add rows of a title
// and a value.
//
// Contract:
// - Main thread only. The track is not owned; the page that shows the panel gives it (and
//   null before the track goes).
// - The collapse state is "expanded" or "collapsed" (TagString); a new panel is expanded.

#include "uDateTime.h"
#include "uObject.h"
#include "uUnitsAndFormats.h"

#include <QFrame>
#include <QString>

#include <functional>

class QLabel;
class QToolButton;
class QVariantAnimation;
class QVBoxLayout;
class TTrack;
class TGeneralSettings;
class TWaypoint;

using TOnLogEvent = std::function<void(TObject* Sender, const QString& aMsg)>;

class TFrameInstrument_Custom : public QFrame, public TObject {
public:
    static constexpr int cTitleHeight = 29;
    static constexpr int cMargin = 4;
    static constexpr int cAnimationMs = 200;

    explicit TFrameInstrument_Custom(QWidget* aOwner);

    // --- the slots the panels override ---------------------------------------------------
    virtual void SetTrack(TTrack* aValue) { fTrack = aValue; }
    virtual void UpdateDisplay() {}
    virtual void InitDisplay() {}
    virtual void UpdateDisplay(TDateTime aDateTime, double aLat, double aLng, double aSpeed, double aCourse,
                               double aHeading);
    virtual void UpdateUnitsAndFormats(const TUnitsAndFormats& aUnitsAndFormats);

    void Expand();
    void Collapse();
    void UpdateExpandCollapse();
    void RefreshDisplay() { UpdateDisplay(); }
    void SetTitle(const QString& aValue);
    const QString& Title() const { return fTitle; }
    double ETASpeed() const;
    void Log(const QString& aMsg);
    static QString HoursToDurationStr(double aHours);

    TTrack* Track() const { return fTrack; }
    double AverageSpeed() const { return fAverageSpeed; }
    void SetAverageSpeed(double aValue) { fAverageSpeed = aValue; }
    const QString& TagString() const { return fTagString; }
    double CollapseValue() const { return fCollapseValue; }
    double ExpandValue() const { return fExpandValue; }
    TDateTime FixDateTime() const { return fDateTime; }

    TOnLogEvent OnLog;

    QFrame* rectBkGnd = nullptr;
    QFrame* rectTitle = nullptr;
    QLabel* lblTitle = nullptr;
    QToolButton* btnCollapseExpand = nullptr;
    QWidget* layoutBody = nullptr; // the panel's own content, below the title bar
    QVariantAnimation* aniExpand = nullptr;
    QVariantAnimation* aniCollapse = nullptr;

protected:
    void btnCollapseExpandClick();
    void AniCollapseFinish();
    void AniExpandFinish();
    // The body's height inside the background (its height minus the title bar's).
    int BodyHeight() const;

    QString fTitle;
    TTrack* fTrack = nullptr;
    double fCollapseValue = 0;
    double fExpandValue = 0;
    TDateTime fDateTime = 0;
    double fLat = 0;
    double fLng = 0;
    double fSpeed = 0;
    double fCourse = 0;
    double fHeading = 0;
    double fAverageSpeed = 0;
    QString fTagString;
};

// One row of a value panel: a title at the left (75 wide) and the value beside it.
struct TInstrumentRow {
    QWidget* Row = nullptr;
    QLabel* Title = nullptr;
    QLabel* Value = nullptr;
};

class TFrameInstrument_CustomValue : public TFrameInstrument_Custom {
public:
    static constexpr int cRowHeight = 40;

    explicit TFrameInstrument_CustomValue(QWidget* aOwner);

    // Keeps the designed font: the labels call it when they paint.
    void AdjustFont(QFont& aFont, const QString& aText, const QRect& aRect) const;

protected:
    TInstrumentRow AddRow(const QString& aDutchTitle);
    // A big centred value (font size aPointSize) with its hint.
    QLabel* AddBigValue(int aPointSize, const QString& aDutchHint);
    // Rows of equal height that fit aCount times into the body, at most cRowHeight.
    void FitRows(int aCount);

    QVBoxLayout* fRows = nullptr;
};

// What the panels show their values in: the general settings, or Dutch defaults without a
// settings tree.
struct TInstrumentFormats {
    TLanguage Language = TLanguage::lngDutch;
    TUnitDistance UnitDistance = TUnitDistance::duMile;
    TUnitSpeed UnitSpeed = TUnitSpeed::suKnots;
    TMask FormatCourse = TMask::DDD;
    TMask FormatSpeed = TMask::CCc;
    TMask FormatLat = TMask::DDMMmm;
    TMask FormatLng = TMask::DDDMMmm;
    static TInstrumentFormats Current();
    QString Distance(double aNM) const;
    QString Position(double aLat, double aLng) const;
    // A route point as the route page names it: its name, or its position when it has none.
    QString PointName(const TWaypoint& aPoint) const;
    QString Course(double aDegrees) const;
    // The speed in the unit's figure (knots x 1.852 for km/h) in the speed format.
    QString SpeedFigure(double aKnots) const;
    // The arrival time of a UTC time, in local time, long form.
    QString ArrivalTime(TDateTime aUTC) const;
};
