/*
 * Builds four tabs and fills them from a single table of options, which also drives loading and
 * saving. The constructor makes one check box per table row and ties its toggle to that row's
 * setter; Display reads the same rows' getters back into the boxes. Both rely on fBoxes and
 * Options() having the same order.
 */
#include "uFrameEngineSettings_VavuveZuzo.h"

#include "uRouteUiSettings.h"
#include "uRoutingService_VavuveZuzo.h"

#include <QCheckBox>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

using TVZ = TRouteService_VavuveZuzo;

// Made once, at the first call, and shared by all frames of this type. The first value is the
// index of the tab in the constructor's list: cbAvoidLocks has 2 and so lands under "Te vermijden
// objecten". A new option needs a row here and no other change in the frame.
const std::vector<TFrameEngineSettings_VavuveZuzo::TOption>& TFrameEngineSettings_VavuveZuzo::Options() {
    static const std::vector<TOption> options{
        {0, "cbAccountForShipDimensions", "Hou rekening met afmetingen van het schip",
         &TVZ::AccountForShipDimensions, &TVZ::SetAccountForShipDimensions},
        {0, "cbAllowMastDown", "Bereid om de mast te strijken", &TVZ::LoweringMastAllowed,
         &TVZ::SetLoweringMastAllowed},
        {1, "cbAvoidSea", "De zee", &TVZ::AvoidAreaSea, &TVZ::SetAvoidAreaSea},
        {1, "cbAvoidRPR", "Rijnvaart Politie Reglement (RPR)", &TVZ::AvoidAreaRPR, &TVZ::SetAvoidAreaRPR},
        {1, "cbAvoidSTZ", "Scheepvaartreglement Ter Zee (STZ)", &TVZ::AvoidAreaSTZ, &TVZ::SetAvoidAreaSTZ},
        {1, "cbAvoidKVB2", "Klein Vaarbewijs II (KVB II)", &TVZ::AvoidAreaKVB2, &TVZ::SetAvoidAreaKVB2},
        {1, "cbAvoidKGT", "Kanaal Gent-Terneuzen (KGT)", &TVZ::AvoidAreaKGT, &TVZ::SetAvoidAreaKGT},
        {2, "cbAvoidBridges", "Bruggen", &TVZ::AvoidObjectBridges, &TVZ::SetAvoidObjectBridges},
        {2, "cbAvoidBigChannels", "Grote kanalen", &TVZ::AvoidObjectBigChannels,
         &TVZ::SetAvoidObjectBigChannels},
        {2, "cbAvoidLocks", "Sluizen", &TVZ::AvoidObjectLocks, &TVZ::SetAvoidObjectLocks},
        {3, "cbIgnoreBlocks", "Varen in versperde gebieden", &TVZ::IgnoreBlocks, &TVZ::SetIgnoreBlocks},
        {3, "cbIgnoreNoSports", "Varen waar recreatie verkeer is beperkt", &TVZ::IgnoreNoSports,
         &TVZ::SetIgnoreNoSports},
        {3, "cbIgnoreOneWay", "Tegen het verkeer in varen", &TVZ::IgnoreOneWay, &TVZ::SetIgnoreOneWay},
        {3, "cbIgnoreEngine", "Waar je niet op de motor mag varen", &TVZ::IgnoreEngine,
         &TVZ::SetIgnoreEngine},
        {3, "cbAttractiveAreas", "Zoveel mogelijk door atractieve gebieden", &TVZ::AttractiveAreas,
         &TVZ::SetAttractiveAreas},
    };
    return options;
}

TFrameEngineSettings_VavuveZuzo::TFrameEngineSettings_VavuveZuzo(QWidget* aOwner)
    : TFrameEngineSettings_Custom(aOwner) {
    TabControl = new QTabWidget(this);
    TabControl->setObjectName(QStringLiteral("TabControl"));
    struct TTab {
        const char* Caption;
        const char* Question;
    };
    static const TTab tabs[] = {{"Algemeen", nullptr},
                                {"Te vermijden gebieden", "Welke gebieden wil je vermijden ?"},
                                {"Te vermijden objecten", "Wat wil je vermijden ?"},
                                {"Toelaten", "Wat wil je toelaten ?"}};
    std::vector<QVBoxLayout*> layouts;
    for (const TTab& tab : tabs) {
        auto* page = new QWidget(TabControl);
        auto* layout = new QVBoxLayout(page);
        // The tab without a question is the general one and gets the URL and key rows instead.
        if (tab.Question)
            layout->addWidget(new QLabel(RouteText(tab.Question), page));
        else
            CreateURLAndKeyRows(page, layout);
        layouts.push_back(layout);
        TabControl->addTab(page, RouteText(tab.Caption));
    }
    for (const TOption& option : Options()) {
        QCheckBox* box =
            AddCheckBox(layouts[static_cast<std::size_t>(option.Tab)], option.Name, option.Caption);
        // Copied into the handler, so that each box keeps its own setter.
        const auto setter = option.Set;
        connect(box, &QCheckBox::toggled, this, [this, setter](bool aChecked) {
            if (!CanUpdate())
                return;
            if (auto* service = dynamic_cast<TVZ*>(RouteService()))
                (service->*setter)(aChecked);
        });
        // Appended in table order; Display pairs box i with option i.
        fBoxes.push_back(box);
    }
    // Added only after all boxes are in, so that the stretch stays last and pushes the rows to the
    // top.
    for (QVBoxLayout* layout : layouts)
        layout->addStretch(1);
    fLayout->addWidget(TabControl);
}

// Searches by object name, which AddCheckBox sets from the option's Name; the match is exact,
// including case.
QCheckBox* TFrameEngineSettings_VavuveZuzo::CheckBox(const QString& aName) const {
    for (QCheckBox* box : fBoxes)
        if (box->objectName() == aName)
            return box;
    return nullptr;
}

void TFrameEngineSettings_VavuveZuzo::Display() {
    TFrameEngineSettings_Custom::Display();
    auto* service = dynamic_cast<TVZ*>(RouteService());
    // With no service or one of another kind, the boxes keep their last state.
    if (!service)
        return;
    // setChecked emits toggled for each box that changes, so the handlers above run during the
    // loop. This scope must therefore be open before the first box is set; the handlers ask
    // CanUpdate before they write.
    TDisplaying displaying(*this);
    DisplayURLAndKey();
    for (std::size_t i = 0; i < fBoxes.size(); ++i)
        fBoxes[i]->setChecked((service->*Options()[i].Get)());
    TabControl->setCurrentIndex(0);
}
