#pragma once

// What the mouse and the keys do on the chart, one tool at a time: the map frame hands every
// press, move, release, click, double click and key of the chart to the active tool and knows
// nothing of what a tool does. The default tool pans and clicks; the others (editing a route
// on its line, measuring, placing a note, choosing a route alternative) are switched on by a
// page, a button or what happens on the chart and give way to the default again on Escape.
//
// The map's mode that the program reads (gMapModus) answers from here: the open page sets
// its mode, which brings up the tool that belongs to it (the route page's line editing), and
// the active tool answers the mode back. Main thread only.

#include "uChartViewGlobals.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QAction;
class QKeyEvent;
class QToolButton;
class TECMapShapes;
class TECNativeMap;
class TECShape;
class TFrameMapAdvisedRoutes;
class TFrameMapNotes;
class TMapMeasure;
class TRouteEditMode;

class TMapTool {
public:
    virtual ~TMapTool() = default;
    virtual QString Name() const = 0;
    // The tool belongs to the page of this mode: it comes up when such a page becomes active.
    virtual bool BelongsTo(TMapModus) const { return false; }
    // The mode the program sees while the tool is active; aPageModus is the active page's.
    virtual TMapModus Modus(TMapModus aPageModus) const { return aPageModus; }
    virtual void Activate() {}
    virtual void Deactivate() {}
    virtual void MousePress(double, double) {}
    virtual void MouseMove(double, double) {}
    virtual void MouseRelease(double, double) {}
    virtual void Click(double, double) {}
    virtual void DoubleClick(TECShape*) {}
    // The mouse on a shape that hands it to the chart's tool (an alternative's line): a release
    // on it that is no drag, and the mouse coming over it and leaving it.
    virtual void ShapeMouseUp(TECShape*) {}
    virtual void ShapeMouseOver(TECShape*) {}
    virtual void ShapeMouseOut(TECShape*) {}
    // True when the key was the tool's.
    virtual bool Key(const QKeyEvent&) { return false; }
    // The button that shows the tool active (none for most).
    virtual QToolButton* Button() const { return nullptr; }
};

class TMapTools : public IMapModusSource {
public:
    // aDefault is the tool that is active when no other is.
    explicit TMapTools(std::unique_ptr<TMapTool> aDefault);
    ~TMapTools() override;
    TMapTools(const TMapTools&) = delete;
    TMapTools& operator=(const TMapTools&) = delete;

    // Adds a tool (owned); returns it.
    TMapTool* Add(std::unique_ptr<TMapTool> aTool);
    TMapTool& Active() const { return *fActive; }
    TMapTool& Default() const { return *fDefault; }
    bool IsActive(const TMapTool* aTool) const { return fActive == aTool; }
    // Deactivates the active tool and activates aTool (null: the default tool).
    void SetActive(TMapTool* aTool);
    // The tool of the active page (the default tool when none belongs to it).
    TMapTool* PageTool() const;
    // An interaction that ended by itself (a note dropped, the alternatives gone): while aTool
    // is active, the page's tool takes over.
    void Leave(const TMapTool* aTool);
    // Answers the mode of the map to gMapModus while installed.
    void Install();
    void Uninstall();

    // A click anywhere, before the tool has it (closes what floats over the chart).
    std::function<void(double aLat, double aLng)> OnBeforeClick;

    void MousePress(double aLat, double aLng) { fActive->MousePress(aLat, aLng); }
    void MouseMove(double aLat, double aLng) { fActive->MouseMove(aLat, aLng); }
    void MouseRelease(double aLat, double aLng) { fActive->MouseRelease(aLat, aLng); }
    void Click(double aLat, double aLng);
    void DoubleClick(TECShape* aShape) { fActive->DoubleClick(aShape); }
    void ShapeMouseUp(TECShape* aShape) { fActive->ShapeMouseUp(aShape); }
    void ShapeMouseOver(TECShape* aShape) { fActive->ShapeMouseOver(aShape); }
    void ShapeMouseOut(TECShape* aShape) { fActive->ShapeMouseOut(aShape); }
    // The active tool first; an Escape it leaves returns to the default tool.
    bool Key(const QKeyEvent& aKey);

    // IMapModusSource: the active page's mode sets the page's tool; the active tool answers.
    TMapModus MapModus() const override { return fActive->Modus(fPageModus); }
    void SetMapModus(TMapModus aValue) override;

private:
    std::unique_ptr<TMapTool> fDefault;
    std::vector<std::unique_ptr<TMapTool>> fTools;
    TMapTool* fActive = nullptr;
    TMapModus fPageModus = TMapModus::mmNone;
    bool fInstalled = false;
};

// The default: the map pans itself; a click closes the search results.
class TMapToolPan : public TMapTool {
public:
    explicit TMapToolPan(std::function<void()> aHideSearchResults)
        : fHideSearchResults(std::move(aHideSearchResults)) {}
    QString Name() const override { return QStringLiteral("pan"); }
    void Click(double, double) override {
        if (fHideSearchResults)
            fHideSearchResults();
    }

private:
    std::function<void()> fHideSearchResults;
};

// Editing the active route on its line: a click sets the route's next point, a double click
// on its line starts the line editing. Belongs to the route page.
class TMapToolRouteEdit : public TMapTool {
public:
    explicit TMapToolRouteEdit(TRouteEditMode& aRouteEdit) : fRouteEdit(aRouteEdit) {}
    QString Name() const override { return QStringLiteral("routeedit"); }
    bool BelongsTo(TMapModus aModus) const override { return aModus == TMapModus::mmEditRoute; }
    void Click(double aLat, double aLng) override;
    void DoubleClick(TECShape* aShape) override;

private:
    TRouteEditMode& fRouteEdit;
};

// Measuring a distance and a course between two points on the chart; its button shows it on.
class TMapToolMeasure : public TMapTool {
public:
    TMapToolMeasure(TMapMeasure& aMeasure, TECMapShapes& aShapes, TECNativeMap& aMap, QToolButton* aButton,
                    QAction* aAction);
    QString Name() const override { return QStringLiteral("measure"); }
    void Activate() override;
    void Deactivate() override;
    void Click(double aLat, double aLng) override;
    QToolButton* Button() const override { return fButton; }

private:
    void ShowState(bool aOn);

    TMapMeasure& fMeasure;
    TECMapShapes& fShapes;
    TECNativeMap& fMap;
    QToolButton* fButton;
    QAction* fAction;
};

// Placing a note: a long press on a note's marker lets the marker follow the mouse (where the
// note's collection lets the user move its items); the drop saves the note at its new place and
// hands the chart back to the page's tool. Escape, or any other tool, ends the placing with the
// note where it was. A click on the chart meanwhile does nothing.
class TMapToolPlaceNote : public TMapTool {
public:
    TMapToolPlaceNote(TMapTools& aTools, TFrameMapNotes& aNotes) : fTools(aTools), fNotes(aNotes) {}
    QString Name() const override { return QStringLiteral("placenote"); }
    // The long press on a note's marker: a note being placed stays where it was, this one
    // follows the mouse and the tool becomes active; a note that cannot move leaves it off.
    void Place(TECShape* aMarker);
    // The marker being placed (null when none; set only while the tool is active).
    TECShape* Marker() const { return fMarker.lock().get(); }
    // The end of a drag of a note's marker: the placed note is saved there, any other marker
    // goes back onto its note.
    void Dropped(TECShape* aMarker);
    void Deactivate() override;
    void Click(double, double) override {}

private:
    TMapTools& fTools;
    TFrameMapNotes& fNotes;
    std::weak_ptr<TECShape> fMarker;
};

// Choosing one of the planner's route alternatives on the chart while they are shown: a release
// on an alternative's line chooses it, the mouse over a line brings it to the front while it is
// there. Everything else on the chart does what the page's tool does. Leaving the tool (Escape)
// leaves the alternatives and their chooser as they are, the chosen line on top.
class TMapToolChooseAlternative : public TMapTool {
public:
    TMapToolChooseAlternative(TMapTools& aTools, TFrameMapAdvisedRoutes& aAlternatives)
        : fTools(aTools), fAlternatives(aAlternatives) {}
    QString Name() const override { return QStringLiteral("choosealternative"); }
    void Deactivate() override;
    void MousePress(double aLat, double aLng) override { fTools.PageTool()->MousePress(aLat, aLng); }
    void MouseMove(double aLat, double aLng) override { fTools.PageTool()->MouseMove(aLat, aLng); }
    void MouseRelease(double aLat, double aLng) override { fTools.PageTool()->MouseRelease(aLat, aLng); }
    void Click(double aLat, double aLng) override { fTools.PageTool()->Click(aLat, aLng); }
    void DoubleClick(TECShape* aShape) override { fTools.PageTool()->DoubleClick(aShape); }
    void ShapeMouseUp(TECShape* aShape) override;
    void ShapeMouseOver(TECShape* aShape) override;
    void ShapeMouseOut(TECShape* aShape) override;

private:
    TMapTools& fTools;
    TFrameMapAdvisedRoutes& fAlternatives;
};
