/*
 * Builds the chart's context menu once and afterwards only changes its texts and which items show.
 * The constructor creates the menus and actions without text and lets UpdateLanguage fill them in,
 * so a later change of language takes the same path. Prepare must run before each opening, because
 * visibility and the user-layer items keep their last state until then.
 */
#include "uMapPopupMenu.h"

#include "uDM_Language.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

TMapPopupMenu::TMapPopupMenu(QWidget* aParent) : QObject(aParent) {
    // Owned by aParent through Qt's parent link, so the destructor has nothing to free.
    popupMap = new QMenu(aParent);
    popupMap->setObjectName(QStringLiteral("popupMap"));
    menuNewUserLayer = popupMap->addMenu(QString());
    menuNewUserLayer->setObjectName(QStringLiteral("menuNewUserLayer"));
    itemTakeNote = popupMap->addAction(QString());
    menuRouteDestination = popupMap->addMenu(QString());
    itemRouteDestination = menuRouteDestination->menuAction();
    itemRouteNew_Here = menuRouteDestination->addAction(QString());
    itemRouteNew_Homeport = menuRouteDestination->addAction(QString());
    itemRouteEditEnd = popupMap->addAction(QString());
    popupMap->addSeparator();
    itemCopyPositionToClipboard = popupMap->addAction(QString());
    itemSetHomePort = popupMap->addAction(QString());
    UpdateLanguage();
}

TMapPopupMenu::~TMapPopupMenu() = default;

void TMapPopupMenu::UpdateLanguage() {
    menuNewUserLayer->setTitle(InlineText(QStringLiteral("Nieuw")));
    itemTakeNote->setText(InlineText(QStringLiteral("Notitie")));
    menuRouteDestination->setTitle(InlineText(QStringLiteral("Navigeer naar")));
    itemRouteNew_Here->setText(InlineText(QStringLiteral("Deze positie")));
    itemRouteNew_Homeport->setText(InlineText(QStringLiteral("Thuishaven")));
    itemRouteEditEnd->setText(InlineText(QStringLiteral("Route is klaar!")));
    itemCopyPositionToClipboard->setText(InlineText(QStringLiteral("Kopieer positie")));
    itemSetHomePort->setText(InlineText(QStringLiteral("Zet thuishaven")));
}

void TMapPopupMenu::Prepare(const TMapPopupState& aState) {
    // Clearing deletes the old actions together with their connections, so repeated openings do
    // not pile up items.
    menuNewUserLayer->clear();
    for (const auto& [text, layer] : aState.UserLayers) {
        QAction* item = menuNewUserLayer->addAction(text);
        // The item holds a bare pointer: the collection must live until the next Prepare. The
        // handler is looked up at the click, so it may be set later.
        TNoteCollection* target = layer;
        connect(item, &QAction::triggered, this, [this, target] {
            if (OnNewUserLayerItem)
                OnNewUserLayerItem(target);
        });
    }
    menuNewUserLayer->menuAction()->setVisible(!menuNewUserLayer->isEmpty());
    const bool routePage = aState.Modus == TMapModus::mmEditRoute;
    itemTakeNote->setVisible(!routePage);
    itemRouteDestination->setVisible(!routePage);
    itemRouteEditEnd->setVisible(aState.RouteEditable);
    itemCopyPositionToClipboard->setVisible(aState.ClipboardAvailable);
    itemSetHomePort->setVisible(!aState.HomePortSet);
    // Without a home port this item is greyed and the one that sets it shows; with one it is the
    // reverse.
    itemRouteNew_Homeport->setEnabled(aState.HomePortSet);
}
