#pragma once

// The question which source delivers the navigation data (position, speed and course of the
// own ship) and which the AIS data, when several could. Each list offers the sources that
// can deliver that data and run (or are the source the dialog is asked about); at most one
// item of a list carries the check mark, none chooses no source.
//
// The dialog never waits in a nested event loop: SelectDelivery opens it and the answer
// arrives in a callback. It holds no pointer it dereferences after a source went: choices are
// kept as source ids and looked up again when OK is pressed. Main thread only.

#include "uDlgCustom.h"

#include <functional>

class QLabel;
class QListWidget;
class QListWidgetItem;
class QStackedWidget;
class TNMEAEngine;
class TNMEASource;
class TNMEASources;

class TDlgSetSourceDelivery : public TDlgCustom {
public:
    TDlgSetSourceDelivery(QWidget* aOwner, TNMEAEngine* aEngine, TNMEASource* aSource);

    // Opens the dialog over aOwner; aOnDone(true) when the user closed it with OK. Without an
    // engine aOnDone(true) runs at once, nothing is shown and the result is null.
    static TDlgSetSourceDelivery* SelectDelivery(QWidget* aOwner, TNMEAEngine* aEngine, TNMEASource* aSource,
                                                 std::function<void(bool aConfirmed)> aOnDone);

    // Applies the marked choices; false (and the dialog stays open) when the engine refused.
    bool SaveChoices();
    // The click on an item of either list: on its name it ticks or unticks the item; on its
    // box the list has done that already. One item at most stays ticked per list.
    void ItemClicked(QListWidget* aList, QListWidgetItem* aItem);

    QStackedWidget* tcNavData = nullptr;
    QWidget* tiNavData = nullptr;
    QWidget* tiNavDataEmpty = nullptr;
    QListWidget* lbNavData = nullptr;
    QStackedWidget* tcAISData = nullptr;
    QWidget* tiAISData = nullptr;
    QWidget* tiAISDataEmpty = nullptr;
    QListWidget* lbAISData = nullptr;

protected:
    void Display() override;

private:
    void FillList(QListWidget* aList, QStackedWidget* aTabs, QWidget* aContent, QWidget* aEmpty, bool aAIS);
    QWidget* AddSection(const QString& aHeader, const QString& aLabel, const QString& aHint,
                        const QString& aEmpty, QStackedWidget*& aTabs, QWidget*& aContent,
                        QWidget*& aEmptyPage, QListWidget*& aList);
    // The source a choice names, or null when it is no (longer a) valid one.
    TNMEASource* ResolveChoice(int aID, bool aAIS, bool& aValid) const;

    // Leaves aItem the only ticked item of aList when it is ticked.
    void KeepOnlyMarked(QListWidget* aList, QListWidgetItem* aItem);

    TNMEASources* fSources = nullptr;
    TNMEASource* fSource = nullptr; // compared only, never dereferenced
    // The item whose box the list itself ticked or unticked in the event being handled.
    QListWidgetItem* fTickedByList = nullptr;
    bool fMarking = false; // the dialog changes the marks itself
    TNMEAEngine* fEngine = nullptr;
};

// The colours of the NAV, VDO, AIS and AUTO labels of the source manager and this dialog.
inline constexpr unsigned cLabelActiveColor = 0xFF90EE90;
inline constexpr unsigned cLabelInactiveColor = 0xFFC0C0C0;
// A small rounded label ("NAV", "AIS", ...) in aColor.
QLabel* MakeSourceLabel(const QString& aText, QWidget* aParent);
void SetSourceLabelColor(QLabel* aLabel, unsigned aARGB);
