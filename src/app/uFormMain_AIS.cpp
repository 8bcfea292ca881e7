// The AIS button's pop-up in the main window: whether the AIS markers are shown (not stored),
// moving targets only, and the label, course, speed and trail options of the AIS settings.
// The AIS marker group of the map frame decides everything: without it the click does nothing.
// The pop-up stays open while the user ticks its boxes (each tick shows at once on the chart);
// a click outside it closes it.

#include "uFormMain.h"

#include "uAISListener_Map.h"
#include "uAISRectangle.h"
#include "uAISSettings.h"
#include "uControlUtils.h"
#include "uDM_Language.h"
#include "uFrameMap.h"
#include "uFrameMapAIS.h"
#include "uSettingsObject.h"

#include <QCheckBox>
#include <QFrame>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Looks the marker group up afresh on every call. The result is null while the map frame, its
// markers or the group itself is absent, so callers test it before use.
TECShapes* AISGroup(TFrameMap* aFrameMap) {
    TAISListener_Map* markers = aFrameMap ? aFrameMap->AISMarkers() : nullptr;
    return markers ? markers->AISGroup() : nullptr;
}
} // namespace

// Needs fStrip to exist, because the last step hooks the click on its AIS field. The handlers use
// the boxes without a null check, so they may run only after this method.
void TFormMain::CreateAISPopup() {
    // Qt::Popup makes this a separate top-level window that closes on an outside click. The main
    // window stays its parent and deletes it.
    popupAIS = new QFrame(this, Qt::Popup);
    popupAIS->setObjectName(QStringLiteral("popupAIS"));
    popupAIS->setFrameShape(QFrame::StyledPanel);
    auto* layout = new QVBoxLayout(popupAIS);
    btnAISList = new QPushButton(InlineText(QStringLiteral("Toon lijst")), popupAIS);
    btnAISList->setObjectName(QStringLiteral("btnAISList"));
    layout->addWidget(btnAISList);
    QObject::connect(btnAISList, &QPushButton::clicked, popupAIS, [this] { btnAISListClick(); });
    // Builds one box and ties it to a member function. The click lambda copies aHandler because it
    // outlives this call; the outer lambda may capture by reference, as it is used only here.
    const auto box = [&](const char* aName, const QString& aText, void (TFormMain::*aHandler)()) {
        auto* check = new QCheckBox(InlineText(aText), popupAIS);
        check->setObjectName(QString::fromLatin1(aName));
        layout->addWidget(check);
        // Only what the user clicks changes something, not what the pop-up sets when it opens.
        QObject::connect(check, &QCheckBox::clicked, popupAIS, [this, aHandler] { (this->*aHandler)(); });
        return check;
    };
    cbAIS_ShowTargets =
        box("cbAIS_ShowTargets", QStringLiteral("Toon AIS doelen"), &TFormMain::cbAIS_ShowTargetsChange);
    cbAIS_ShowMovingTargetsOnly = box("cbAIS_ShowMovingTargetsOnly", QStringLiteral("Alleen varende schepen"),
                                      &TFormMain::cbAIS_ShowMovingTargetsOnlyChange);
    cbAISShowLabel_Name = box("cbAISShowLabel_Name", QStringLiteral("Toon scheepsnaam/MMSI"),
                              &TFormMain::cbAISShowLabel_NameChange);
    cbAISShowLabel_CoG =
        box("cbAISShowLabel_CoG", QStringLiteral("Toon koers"), &TFormMain::cbAISShowLabel_CoGChange);
    cbAISShowLabel_SoG =
        box("cbAISShowLabel_SoG", QStringLiteral("Toon snelheid"), &TFormMain::cbAISShowLabel_SoGChange);
    cbAISShowLabel_Trail =
        box("cbAISShowLabel_Trail", QStringLiteral("Toon spoor"), &TFormMain::cbAISShowLabel_TrailChange);
    popupAIS->hide();
    fStrip->rectAIS->OnClick = [this] { rectAISClick(); };
}

// Fills the boxes from the current group and settings on each opening, so changes made elsewhere
// show up. Both lookups come before the first box is touched.
void TFormMain::rectAISClick() {
    TECShapes* group = AISGroup(fFrameMap);
    TAISSettings* ais = Settings ? Settings->AISSettings() : nullptr;
    if (!group || !ais)
        return;
    cbAIS_ShowTargets->setChecked(group->getVisible());
    cbAIS_ShowMovingTargetsOnly->setChecked(ais->HideNonMovingTargets());
    // Setting a box from code does not run its click handler, so the dependent boxes must be
    // enabled or disabled here as well.
    cbAIS_ShowMovingTargetsOnly->setEnabled(cbAIS_ShowTargets->isChecked());
    cbAISShowLabel_Name->setChecked(ais->ShowLabel());
    cbAISShowLabel_CoG->setChecked(ais->ShowCourse());
    cbAISShowLabel_SoG->setChecked(ais->ShowSpeed());
    // With ShowLabel false and ShowCourse true, the course box appears ticked but disabled.
    cbAISShowLabel_CoG->setEnabled(cbAISShowLabel_Name->isChecked());
    cbAISShowLabel_SoG->setEnabled(cbAISShowLabel_Name->isChecked());
    cbAISShowLabel_Trail->setChecked(ais->ShowTrail());
    popupAIS->adjustSize();
    // The point (0, height) is the field's lower left corner: a field 40 high at screen position
    // (100, 500) gives (100, 540).
    const QPoint below = fStrip->rectAIS->mapToGlobal(QPoint(0, fStrip->rectAIS->height()));
    ShowPopupAt(popupAIS, below, fStrip->rectAIS);
    SetButtons();
}

void TFormMain::btnAISListClick() {
    // Hidden first, since an open Qt pop-up holds the mouse and keyboard input that the list
    // needs.
    popupAIS->hide();
    if (fFrameMap)
        fFrameMap->AIS().AIS_ShowTargetsList();
}

// The marker group itself holds this state, and the next opening reads it back from there.
void TFormMain::cbAIS_ShowTargetsChange() {
    if (TECShapes* group = AISGroup(fFrameMap))
        group->setVisible(cbAIS_ShowTargets->isChecked());
    cbAIS_ShowMovingTargetsOnly->setEnabled(cbAIS_ShowTargets->isChecked());
    SetButtons();
}

void TFormMain::cbAIS_ShowMovingTargetsOnlyChange() {
    if (Settings && Settings->AISSettings())
        Settings->AISSettings()->SetHideNonMovingTargets(cbAIS_ShowMovingTargetsOnly->isChecked());
}

// Unticking only disables the course and speed boxes. Their settings keep their values, so ticking
// the name again brings back the earlier choice.
void TFormMain::cbAISShowLabel_NameChange() {
    if (Settings && Settings->AISSettings())
        Settings->AISSettings()->SetShowLabel(cbAISShowLabel_Name->isChecked());
    cbAISShowLabel_CoG->setEnabled(cbAISShowLabel_Name->isChecked());
    cbAISShowLabel_SoG->setEnabled(cbAISShowLabel_Name->isChecked());
}

void TFormMain::cbAISShowLabel_CoGChange() {
    if (Settings && Settings->AISSettings())
        Settings->AISSettings()->SetShowCourse(cbAISShowLabel_CoG->isChecked());
}

void TFormMain::cbAISShowLabel_SoGChange() {
    if (Settings && Settings->AISSettings())
        Settings->AISSettings()->SetShowSpeed(cbAISShowLabel_SoG->isChecked());
}

// The trail does not depend on the name box and stays available when labels are off.
void TFormMain::cbAISShowLabel_TrailChange() {
    if (Settings && Settings->AISSettings())
        Settings->AISSettings()->SetShowTrail(cbAISShowLabel_Trail->isChecked());
}
