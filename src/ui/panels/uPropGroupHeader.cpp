/*
 * Builds a title bar of fixed height and drives the folding of one map row. The constructor lays
 * out a button, a title and icons over a gradient; the button stays hidden until SetExpansion ties
 * a viewer to the header. From then on a click goes through SetExpanded, which stores the new
 * state and lets ShowExpansion turn the arrow and start the viewer's animation.
 */
#include "uPropGroupHeader.h"

#include "uPalette.h"
#include "uPropViewerMap.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

TPropGroupHeader::TPropGroupHeader(QWidget* aOwner) : QFrame(aOwner) {
    setFixedHeight(20);
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    rectBackground = new QFrame(this);
    rectBackground->setObjectName(QStringLiteral("rectBackground"));
    // The selector by object name keeps the border and gradient on this frame; without it the
    // labels and the button inside would take them over too.
    rectBackground->setStyleSheet(
        QStringLiteral("#rectBackground { border: none; background: qlineargradient("
                       "x1:0, y1:0, x2:1, y2:0, stop:0 %1, stop:1 %2); }")
            .arg(CssColor(TPalette::GroupHeaderStart), CssColor(TPalette::White)));
    outer->addWidget(rectBackground);
    auto* row = new QHBoxLayout(rectBackground);
    row->setContentsMargins(0, 0, 4, 0);
    row->setSpacing(0);
    btnExpand = new QToolButton(rectBackground);
    btnExpand->setFixedSize(20, 16);
    btnExpand->setAutoRaise(true);
    btnExpand->setArrowType(Qt::DownArrow);
    btnExpand->setProperty("styleLookup", QStringLiteral("arrowdowntoolbutton"));
    lblTitle = new QLabel(rectBackground);
    lblTitle->setTextFormat(Qt::PlainText);
    lblTitle->setContentsMargins(4, 0, 4, 0);
    lblIcons = new QLabel(rectBackground);
    lblIcons->setTextFormat(Qt::PlainText);
    lblIcons->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont icons = lblIcons->font();
    icons.setFamily(QStringLiteral("Tidelore Dingbats"));
    icons.setPixelSize(16);
    lblIcons->setFont(icons);
    row->addWidget(btnExpand);
    // The stretch gives the title all spare width, which holds the icons at the right edge.
    row->addWidget(lblTitle, 1);
    row->addWidget(lblIcons);
    btnExpand->setVisible(false);
    connect(btnExpand, &QToolButton::clicked, this, [this] { SetExpanded(!fExpanded); });
}

TPropGroupHeader* TPropGroupHeader::AddText(QWidget* aOwner, const QString& aTitle) {
    TPropGroupHeader* header = CreatePropGroupHeader(aOwner);
    if (!header)
        return nullptr;
    header->SetTitle(aTitle);
    header->SetIconStr(QString());
    return header;
}

void TPropGroupHeader::SetTitle(const QString& aValue) {
    fTitle = aValue;
    lblTitle->setText(aValue);
}

void TPropGroupHeader::SetIconStr(const QString& aValue) {
    fIconStr = aValue;
    lblIcons->setText(aValue);
}

// Only the pointer is kept, so the viewer must outlive the header's use of it or be detached with
// nullptr. The state becomes expanded without a call to the viewer, so a viewer that is hidden at
// this point stays hidden.
void TPropGroupHeader::SetExpansion(TPropViewerMap* aViewer) {
    fExpansion = aViewer;
    btnExpand->setVisible(aViewer != nullptr);
    fExpanded = true;
    btnExpand->setArrowType(Qt::UpArrow);
    btnExpand->setProperty("styleLookup", QStringLiteral("arrowuptoolbutton"));
}

void TPropGroupHeader::SetExpanded(bool aValue) {
    // Setting the same state again must not restart the animation.
    if (aValue == fExpanded)
        return;
    fExpanded = aValue;
    ShowExpansion();
}

void TPropGroupHeader::ShowExpansion() {
    // With no viewer attached the state has still changed, but the arrow stays as it was.
    if (!fExpansion)
        return;
    if (fExpanded) {
        btnExpand->setArrowType(Qt::UpArrow);
        btnExpand->setProperty("styleLookup", QStringLiteral("arrowuptoolbutton"));
        fExpansion->ShowAnimated();
    } else {
        btnExpand->setArrowType(Qt::DownArrow);
        btnExpand->setProperty("styleLookup", QStringLiteral("arrowdowntoolbutton"));
        fExpansion->HideAnimated();
    }
}

TPropGroupHeader* CreatePropGroupHeader(QWidget* aOwner) {
    return CreatePropRow<TPropGroupHeader>(aOwner, QStringLiteral("PropGroupHeader"));
}
