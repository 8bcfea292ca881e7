// Opens the user-layer dialog for a layer with three fields, the marker editor over it with
// a picture of the user's own, the colour popup from the editor's plus tile, and the field
// and export dialogs, over a temporary user-layer folder. Each is shown and saved as
// <prefix>-layer.png, <prefix>-editor.png, <prefix>-editor-colours.png, <prefix>-popup.png,
// <prefix>-field.png and <prefix>-export.png (default prefix "layersdialogsdemo").

#include "FMX.ColorSelection.h"
#include "TestSupport.h"
#include "uDirectories.h"
#include "uDlgExportUserlayer.h"
#include "uDlgNewUserLayer.h"
#include "uDlgNewUserlayerParameter.h"
#include "uFrameColorPicker.h"
#include "uFrameMarkerEditor.h"
#include "uGlobalParams.h"
#include "uNoteCollection.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QScreen>
#include <QTabWidget>
#include <QTest>

namespace {

bool Save(QWidget& aWindow, const QString& aFile) {
    QApplication::processEvents();
    const bool saved = aWindow.grab().save(aFile);
    qInfo("%s %s", saved ? "saved" : "could not save", qPrintable(aFile));
    return saved;
}

// What the screen shows of the dialog and the popup together.
bool SaveScreen(QWidget& aWindow, QWidget& aPopup, const QString& aFile) {
    QApplication::processEvents();
    QPixmap picture = aWindow.grab();
    QPainter painter(&picture);
    painter.drawPixmap(aWindow.mapFromGlobal(aPopup.mapToGlobal(QPoint(0, 0))), aPopup.grab());
    painter.end();
    const bool saved = picture.save(aFile);
    qInfo("%s %s", saved ? "saved" : "could not save", qPrintable(aFile));
    return saved;
}

void AddField(TUserLayer& aLayer, const QString& aName, TNoteFieldType aKind, const QString& aDescription) {
    TNoteField* field = aLayer.Fields().AddField();
    field->SetName(aName);
    field->SetKind(aKind);
    field->SetDescription(aDescription);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString prefix = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("layersdialogsdemo");
    TTempDir dir;
    gUserLayerDir = dir.PathWithDelim();
    paramExpertModus = true;
    // A picture of the user's own: a yellow buoy with a red band.
    QImage buoy(120, 160, QImage::Format_ARGB32);
    buoy.fill(Qt::transparent);
    {
        QPainter painter(&buoy);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(QColor(0xF5, 0xC4, 0x00));
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QRect(10, 20, 100, 130));
        painter.setBrush(QColor(0xD0, 0x20, 0x20));
        painter.drawRect(10, 70, 100, 30);
    }
    buoy.save(dir.File(QStringLiteral("boei.png")));

    TUserLayer layer;
    layer.SetName(QStringLiteral("Ankerplekken"));
    layer.SetMenuName(QStringLiteral("Ankerplek"));
    layer.SetDescription(QStringLiteral("Rustige plekken om voor anker te gaan, met diepte en bodem."));
    layer.SetAuthor(QStringLiteral("Schipper Jan"));
    AddField(layer, QStringLiteral("Diepte"), TNoteFieldType::nftNumber,
             QStringLiteral("Diepte in meters bij laagwater"));
    AddField(layer, QStringLiteral("Bodem"), TNoteFieldType::nftText, QStringLiteral("Zand, klei of modder"));
    AddField(layer, QStringLiteral("Beschut"), TNoteFieldType::nftYesNo,
             QStringLiteral("Beschut bij westenwind"));

    QWidget owner;
    owner.resize(900, 700);
    owner.move(0, 0);
    owner.show();

    auto* dialog = new TDlgNewUserLayer(&owner);
    dialog->SetUserLayer(&layer);
    dialog->ShowAsync(nullptr);
    QApplication::processEvents();
    dialog->lbFields->setCurrentRow(1);
    bool ok = Save(*dialog, prefix + QStringLiteral("-layer.png"));

    dialog->imgMarkerClick();
    TFrameMarkerEditor* editor = dialog->FrameMarkerEditor();
    editor->MarkerImagePicker()->SelectById(QStringLiteral("default_4"));
    editor->ColorPicker()->SelectColor(0xFF0000FF, true);
    ok = Save(*dialog, prefix + QStringLiteral("-editor.png")) && ok;

    editor->MarkerImagePicker()->SelectById(QStringLiteral("boei"));
    editor->tcMarker->setCurrentIndex(1);
    QApplication::processEvents();
    TColorSelectorTile* plus = editor->ColorPicker()->Tiles().back();
    // The plus tile asks the popup for a colour; an accepted one becomes an own colour.
    QTest::mouseClick(plus, Qt::LeftButton);
    TFMXColorSelection* popup = editor->ColorSelection();
    popup->edColorGridHex->setText(QStringLiteral("#2E8B57"));
    ok = SaveScreen(*dialog, *popup, prefix + QStringLiteral("-popup.png")) && ok;
    ok = Save(*popup, prefix + QStringLiteral("-popup-only.png")) && ok;
    QTest::mouseClick(popup->btnColorOK, Qt::LeftButton);
    ok = Save(*dialog, prefix + QStringLiteral("-editor-colours.png")) && ok;
    QTest::mouseClick(editor->btnOK, Qt::LeftButton);
    ok = Save(*dialog, prefix + QStringLiteral("-layer-after.png")) && ok;

    auto* field = new TDlgNewUserlayerParameter(dialog);
    field->SetField(layer.Fields()[2]);
    field->ShowAsync(nullptr);
    ok = Save(*field, prefix + QStringLiteral("-field.png")) && ok;
    field->close();

    auto* exportDialog = new TDlgExportUserlayer(&owner);
    exportDialog->SetCollection(&layer);
    exportDialog->ShowAsync(nullptr);
    ok = Save(*exportDialog, prefix + QStringLiteral("-export.png")) && ok;
    exportDialog->close();
    dialog->close();
    QApplication::processEvents();
    return ok ? 0 : 1;
}
