#include "uContentFrameParts.h"

#include "uCustomContentFrame.h"
#include "uDM_Language.h"
#include "uECShapes.h"
#include "uPalette.h"
#include "uPropGroupHeader.h"
#include "uPropViewerMap.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {
std::function<bool()>& ImageryCheck() {
    static std::function<bool()> check;
    return check;
}
} // namespace

TPanelScrollBox::TPanelScrollBox(QWidget* aParent) : QScrollArea(aParent) {
    setObjectName(QStringLiteral("ScrollBox"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    fContent = new QWidget;
    fContent->setObjectName(QStringLiteral("ScrollBoxContent"));
    auto* layout = new QVBoxLayout(fContent);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    setWidget(fContent);
}

void TPanelScrollBox::Empty() {
    // Rows are freed at once (not deferred) so that a rebuilt box never shows old rows and
    // the row names count from 1 again.
    for (;;) {
        QWidget* row = fContent->findChild<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
        if (!row)
            break;
        delete row;
    }
    if (QLayout* layout = fContent->layout())
        while (QLayoutItem* item = layout->takeAt(0))
            delete item;
}

TPanelHeaderStrip::TPanelHeaderStrip(QWidget* aParent, const QColor& aFill) : QFrame(aParent) {
    setFixedHeight(28);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, aFill);
    setPalette(palette);
    fBar = new QHBoxLayout(this);
    fBar->setContentsMargins(4, 2, 6, 2);
    fBar->setSpacing(6);
    imgHeader = new QLabel(this);
    imgHeader->setObjectName(QStringLiteral("imgHeader"));
    imgHeader->setFixedSize(24, 24);
    imgHeader->setScaledContents(true);
    fBar->addWidget(imgHeader);
}

QLabel* TPanelHeaderStrip::AddLabel(const QString& aName, Qt::Alignment aAlignment, bool aStretch) {
    auto* label = new QLabel(this);
    label->setObjectName(aName);
    label->setTextFormat(Qt::PlainText); // names come from layer files
    label->setAlignment(aAlignment | Qt::AlignVCenter);
    fBar->addWidget(label, aStretch ? 1 : 0);
    return label;
}

QColor HeaderStripColor() {
    return TPalette::ContentPartFill;
}

void ShowMarkerPicture(QLabel* aImage, const TECShapeMarker* aMarker) {
    if (!aImage)
        return;
    if (aMarker && !aMarker->Graphic().isNull())
        aImage->setPixmap(QPixmap::fromImage(aMarker->Graphic()));
    else
        aImage->clear();
}

bool ImageryServiceAvailable() {
    const std::function<bool()>& check = ImageryCheck();
    return check && check();
}

void SetImageryAvailabilityCheck(std::function<bool()> aCheck) {
    ImageryCheck() = std::move(aCheck);
}

TPropViewerMap* AddOverview(TCustomContentMarkerFrame* aPanel, QWidget* aBox, TPropGroupHeader** aHeader) {
    if (aHeader)
        *aHeader = nullptr;
    aPanel->SetMiniMap(nullptr);
    if (!ImageryServiceAvailable())
        return nullptr;
    TPropGroupHeader* header = TPropGroupHeader::AddText(aBox, InlineText(QStringLiteral("Overzicht")));
    TPropViewerMap* map = TPropViewerMap::AddMap(aBox, aPanel->Marker());
    aPanel->SetMiniMap(map);
    if (aHeader)
        *aHeader = header;
    return map;
}

QString ExplanationText(const QString& aValue) {
    QString text = aValue;
    text.replace(QStringLiteral("\\r\\n"), QStringLiteral(" "));
    text.replace(QStringLiteral("\\n"), QStringLiteral(" "));
    return text;
}

QString MarkerNameOf(const TECShapeMarker* aMarker) {
    if (!aMarker)
        return QString();
    const QString name = aMarker->getProperty(QStringLiteral("name"));
    return name.isEmpty() ? aMarker->Name() : name;
}
