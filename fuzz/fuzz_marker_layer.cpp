// Marker layer files as the update service delivers them: any bytes are decoded, parsed
// into the header's settings and the marker records, made into a group of markers and the
// header written again. A damaged file must end as an error text for that layer, never as a
// crash, a hang or an allocation the file cannot back.
#include "uMarkerLayerFile.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <map>

namespace {

class TPlainMap : public TMarkerMap {
public:
    TECShapes* Group(const QString& aName) override {
        auto& group = fGroups[aName];
        if (!group)
            group = std::make_unique<TECShapes>(aName);
        return group.get();
    }
    TECShapes* FindGroup(const QString& aName) const override {
        const auto found = fGroups.find(aName);
        return found == fGroups.end() ? nullptr : found->second.get();
    }

private:
    std::map<QString, std::unique_ptr<TECShapes>> fGroups;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* aData, std::size_t aSize) {
    const QByteArray bytes(reinterpret_cast<const char*>(aData), static_cast<qsizetype>(aSize));
    QString text, error;
    if (!DecodeLayerBytes(bytes, QStringLiteral("fuzz.txt"), text, error))
        return 0;
    const std::shared_ptr<TMarkerLayerData> data = ParseMarkerLayer(text, QStringLiteral("fuzz.txt"));
    if (!data->Error.isEmpty() || !data->Settings)
        return 0;
    (void)data->Settings->GetToText();
    TPlainMap map;
    TMarkerLayerBuilder builder(data, map, {});
    builder.Begin();
    while (builder.AddSlice(64)) {
    }
    // The settings stay in the process-wide list for the run; keep it from growing.
    GroupSettingsList().Clear();
    return 0;
}
