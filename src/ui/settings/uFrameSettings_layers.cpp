/*
 * Fills a list with a row for the notices and a row per listable layer, each group under its own
 * header, and lets a row switch the visibility of the object behind it. Display rebuilds the list
 * from scratch, LayerRowLook derives a layer row's look from its layer, and UpdateItem refreshes
 * the load and error state of one row without a rebuild. Rows reach their layer or notices through
 * the tag object, so the visibility methods serve both kinds.
 */
#include "uFrameSettings_layers.h"

#include "uDM_Language.h"
#include "uECShapes.h"
#include "uFormat.h"
#include "uGroupSettings.h"
#include "uLayers.h"
#include "uNotices.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>

namespace {

QString T(const QString& aDutch) {
    return InlineText(aDutch);
}

constexpr int cHeaderFormatRole = Qt::UserRole + 60;
constexpr int cHeaderTagRole = Qt::UserRole + 61;

// A layer's list settings hang on its shapes as their data object. Null comes back for a null
// layer, a layer without shapes and data of another type, and Display leaves such a layer out.
const TGroupSettings* GroupSettingsOf(const TLayer* aLayer) {
    return aLayer && aLayer->Shapes() ? dynamic_cast<const TGroupSettings*>(aLayer->Shapes()->Data())
                                      : nullptr;
}

} // namespace

TFrameSettings_layers::TFrameSettings_layers(QWidget* aOwner) : TFrameSettings_CustomLayersList(aOwner) {
    fShowAllEnabled = true;
    SetEditEnabled(false);
    SetMoreEnabled(false);
    SetSortEnabled(false);
}

TFrameSettings_layers* TFrameSettings_layers::Edit(QWidget* aOwner, TLayers* aLayers) {
    auto* page = new TFrameSettings_layers(aOwner);
    page->SetLayers(aLayers);
    page->setVisible(true);
    return page;
}

void TFrameSettings_layers::Register() {
    RegisterSettingsPage(
        TSettingsType::stLayers,
        [](QObject* aOwner, TObject* aObject) -> TSettingsPage* {
            return Edit(qobject_cast<QWidget*>(aOwner), dynamic_cast<TLayers*>(aObject));
        },
        [](TObject* aObject) { return dynamic_cast<TLayers*>(aObject) != nullptr; });
}

void TFrameSettings_layers::SetLayers(TLayers* aValue) {
    fLayers = aValue;
    Display();
}

TCustomNotices* TFrameSettings_layers::Notices() const {
    if (fNotices)
        return fNotices;
    return ::Settings ? ::Settings->Notices() : nullptr;
}

// Keeps the untranslated format and the number on the header, so UpdateLanguage can make the
// caption again from them; the visible text is translated and filled in already. The number is
// used when the format has a %d: "Berichten (%d)" with 1 reads "Berichten (1)" in Dutch, while
// plain "Berichten" ignores its tag.
void TFrameSettings_layers::SetHeaderCaption(QListWidgetItem* aHeader, const QString& aFormat, int aTag) {
    aHeader->setData(cHeaderFormatRole, aFormat);
    aHeader->setData(cHeaderTagRole, aTag);
    aHeader->setText(aFormat.contains(QLatin1String("%d")) ? Format(T(aFormat), {aTag}) : T(aFormat));
}

QListWidgetItem* TFrameSettings_layers::AddHeader(const QString& aFormat, int aTag) {
    auto* header = new QListWidgetItem(lbSettings);
    // Enabled without the selectable flag: a header is drawn normally but can't be selected like a
    // row.
    header->setFlags(Qt::ItemIsEnabled);
    header->setData(cStyleLookupRole, QStringLiteral("pro_listboxheader"));
    QFont font = header->font();
    font.setBold(true);
    header->setFont(font);
    SetHeaderCaption(header, aFormat, aTag);
    return header;
}

void TFrameSettings_layers::Display() {
    TFrameSettings_CustomLayersList::Display();
    BeginListUpdate();
    ClearList();
    // The list owns the headers, so pointers from the last fill must not outlive it. They stay
    // null for a group that isn't shown, which UpdateLanguage tests for.
    fHeader_NtM = nullptr;
    fHeader_Layers = nullptr;
    if (fLayers) {
        fHeader_NtM = AddHeader(QStringLiteral("Berichten"), 0);
        auto* notices = dynamic_cast<TNotices*>(Notices());
        if (notices && !notices->IsEmpty()) {
            TSettingsListItem* row =
                AddItem(Format(QStringLiteral("%s (%d)"), {notices->Title(), notices->Count()}), notices);
            row->setIcon(QIcon(QPixmap::fromImage(notices->Bitmap())));
            row->setData(cStyleLookupRole, QStringLiteral("pro_listboxitem_layer"));
            row->setData(cInfoVisibleRole, false);
            row->setData(cErrorRole, false);
            row->setData(cLoadingRole, false);
            SetAccessoryCheck(row, notices->Visible());
            // The header counts rows, and the notices share a single row, hence the fixed 1. The
            // number of notices is in the row itself: twelve notices give a row ending in "(12)"
            // under "Berichten (1)".
            SetHeaderCaption(fHeader_NtM, QStringLiteral("Berichten (%d)"), 1);
        }
        if (fLayers->Count() > 0) {
            // Starts at 0, since the number of listed layers is known after the loop; the count of
            // all layers would be too high when some are skipped.
            fHeader_Layers = AddHeader(QStringLiteral("Almanak gegevens (%d)"), 0);
            int listed = 0;
            for (TLayer* layer : fLayers->Layers()) {
                const TGroupSettings* settings = GroupSettingsOf(layer);
                // AllListable overrules a layer's own CanList, but not the need for group
                // settings. It also adds the file name to the text, which tells layers with the
                // same group name apart.
                if (!settings || !(fLayers->AllListable() || settings->CanList))
                    continue;
                const QString text = fLayers->AllListable() ? Format(QStringLiteral("%s (%s)"),
                                                                     {layer->GroupName(), layer->Filename()})
                                                            : layer->GroupName();
                TSettingsListItem* row = AddItem(text, layer); // AddItem gives it its look
                if (const QImage* bitmap = layer->GetBitmap())
                    row->setIcon(QIcon(QPixmap::fromImage(*bitmap)));
                ++listed;
            }
            SetHeaderCaption(fHeader_Layers, QStringLiteral("Almanak gegevens (%d)"), listed);
        }
    }
    SetActiveTab();
    UpdateControls();
    SearchBox->setVisible(!FitsListbox(lbSettings));
    EndListUpdate();
}

// Serves selected and unselected rows alike, so selection leaves a layer row's look unchanged. The
// notices row and the headers have no TLayer behind them and keep what Display gave them.
void TFrameSettings_layers::LayerRowLook(QListWidgetItem* aItem) {
    auto* layer = dynamic_cast<TLayer*>(TagObjectOf(aItem));
    if (!layer)
        return;
    aItem->setData(cStyleLookupRole, QStringLiteral("pro_listboxitem_layer"));
    aItem->setData(cInfoVisibleRole, false);
    aItem->setData(cInfoHintRole, Format(T(QStringLiteral("In \"%s\"")), {layer->GetFullFilename()}));
    SetAccessoryCheck(aItem, layer->Visible());
    aItem->setData(cLoadingRole, !layer->Loaded());
    aItem->setFlags(layer->Loaded() ? aItem->flags() | Qt::ItemIsEnabled
                                    : aItem->flags() & ~Qt::ItemIsEnabled);
    aItem->setData(cErrorRole, layer->GetHasError());
    aItem->setData(cErrorHintRole, layer->ErrorMessage());
    aItem->setToolTip(layer->GetHasError() ? layer->ErrorMessage() : QString());
}

void TFrameSettings_layers::SelectItemStyle(QListWidgetItem* aItem) {
    LayerRowLook(aItem);
}

void TFrameSettings_layers::UnSelectItemStyle(QListWidgetItem* aItem) {
    LayerRowLook(aItem);
}

void TFrameSettings_layers::UpdateItem(TLayer* aLayer) {
    QListWidgetItem* item = ItemByTagobject(aLayer);
    if (!item || !aLayer)
        return;
    // The loading sign goes off even when Loaded() is false, so a layer that failed shows its
    // error in a disabled row instead of seeming to load on.
    item->setData(cLoadingRole, false);
    item->setFlags(aLayer->Loaded() ? item->flags() | Qt::ItemIsEnabled : item->flags() & ~Qt::ItemIsEnabled);
    item->setData(cErrorRole, aLayer->GetHasError());
    item->setData(cErrorHintRole, aLayer->ErrorMessage());
    item->setToolTip(aLayer->GetHasError() ? aLayer->ErrorMessage() : QString());
    // The list repaints when the main loop comes round; no nested event loop here.
    lbSettings->viewport()->update();
}

void TFrameSettings_layers::UpdateLanguage() {
    TFrameSettings_CustomLayersList::UpdateLanguage();
    for (QListWidgetItem* header : {fHeader_NtM, fHeader_Layers})
        if (header)
            SetHeaderCaption(header, header->data(cHeaderFormatRole).toString(),
                             header->data(cHeaderTagRole).toInt());
}

bool TFrameSettings_layers::SetItemTagObjectVisibility(QListWidgetItem* aItem, bool aVisible) {
    TObject* object = TagObjectOf(aItem);
    if (auto* layer = dynamic_cast<TLayer*>(object)) {
        // The answer is read back from the layer rather than taken from aVisible, so the caller
        // gets the state the layer really has.
        layer->SetVisible(aVisible);
        return layer->Visible();
    }
    if (auto* notices = dynamic_cast<TCustomNotices*>(object)) {
        notices->SetVisible(aVisible);
        return notices->Visible();
    }
    return false;
}

bool TFrameSettings_layers::GetItemTagObjectVisibility(QListWidgetItem* aItem) {
    TObject* object = TagObjectOf(aItem);
    if (auto* layer = dynamic_cast<TLayer*>(object))
        return layer->Visible();
    if (auto* notices = dynamic_cast<TCustomNotices*>(object))
        return notices->Visible();
    return false;
}

bool TFrameSettings_layers::ToggleItemTagObjectVisibility(QListWidgetItem* aItem) {
    return SetItemTagObjectVisibility(aItem, !GetItemTagObjectVisibility(aItem));
}
