#include "uMarkerImages.h"

#include "uFMX.Base64Utils.h"
#include "uFormat.h"
#include "uObject.h"

#include <array>

namespace {

const std::array<const char*, 4> cImageTypeWords = {"None", "Image", "Bitmap", "SVGImage"};

const QString cColumns =
    QStringLiteral(R"("GroupType" ,"GUID" ,"ImageType" ,"ImageIndex","OwnsImage","Image")");
const QString cSelectColumns = QStringLiteral(R"("GroupType" ,"GUID" ,"ImageType" ,"ImageIndex","Image")");

} // namespace

QString TImageTypeHelper::ToString(TImageType aValue) {
    const auto i = static_cast<std::size_t>(aValue);
    return i < cImageTypeWords.size() ? QString::fromLatin1(cImageTypeWords[i]) : QString();
}

TImageType TImageTypeHelper::FromString(const QString& aText) {
    for (std::size_t i = 0; i < cImageTypeWords.size(); ++i)
        if (aText == QLatin1String(cImageTypeWords[i]))
            return static_cast<TImageType>(i);
    return TImageType::itNone;
}

TMarkerImage::TMarkerImage() : TMarkerImage(TImageType::itImage) {}

TMarkerImage::TMarkerImage(TImageType aType) : fGUID(QUuid::createUuid()), fImageType(aType) {}

void TMarkerImage::CopyFromDataset(sqlite3_stmt* aRow) {
    if (aRow == nullptr)
        return;
    GroupType = TGroupTypeHelper::FromString(ColumnText(aRow, QStringLiteral("GroupType")));
    const QString guid = ColumnText(aRow, QStringLiteral("GUID"));
    if (!guid.isEmpty()) {
        const QUuid value = QUuid::fromString(guid);
        if (value.isNull())
            throw EQuillError(Format("Error reading image [%s]: '%s' is not a valid GUID",
                                     {TGroupTypeHelper::ToString(GroupType), guid}));
        fGUID = value;
    }
    const QString found = ColumnText(aRow, QStringLiteral("ImageType"));
    if (TImageTypeHelper::FromString(found) != fImageType)
        throw EQuillError(
            Format("Error reading image [%s]: Expected %s, found %s",
                   {TGroupTypeHelper::ToString(GroupType), TImageTypeHelper::ToString(fImageType), found}));
    bool ok = false;
    const int index = ColumnText(aRow, QStringLiteral("ImageIndex")).toInt(&ok);
    if (ok)
        ImageIndex = index;
}

TSQLStatement TMarkerImage::CreateTableSQL(const QString& aTable) {
    if (aTable.isEmpty())
        return {};
    return {QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2);")
                .arg(QuoteIdentifier(aTable),
                     QStringLiteral(
                         R"("GroupType" STRING NOT NULL,"GUID" STRING NOT NULL,"ImageType" STRING NOT NULL,)"
                         R"("ImageIndex" INTEGER,"OwnsImage" INTEGER,"Image" TEXT)")),
            {}};
}

TSQLStatement TMarkerImage::DropTableSQL(const QString& aTable) {
    if (aTable.isEmpty())
        return {};
    return {QStringLiteral("DROP TABLE IF EXISTS %1;").arg(QuoteIdentifier(aTable)), {}};
}

TSQLStatement TMarkerImage::InsertSQL() const {
    return {QStringLiteral("INSERT INTO %1 (%2) VALUES(?,?,?,?,?,?);").arg(QuoteIdentifier(cTable), cColumns),
            {TGroupTypeHelper::ToString(GroupType), fGUID.toString(QUuid::WithBraces).toUpper(),
             TImageTypeHelper::ToString(fImageType), ImageIndex, fOwnsImage ? 1 : 0, GetBase64()}};
}

TSQLStatement TMarkerImage::SelectSQL(const QString& aTable, TGroupType aGroupType, TImageType aImageType,
                                      const QString& aSelectList, const QString& aOrder) {
    if (aTable.isEmpty() || aSelectList.isEmpty())
        return {};
    QString sql = QStringLiteral(R"(SELECT %1 FROM %2 WHERE "GroupType" = ?)")
                      .arg(aSelectList, QuoteIdentifier(aTable));
    QVariantList params{TGroupTypeHelper::ToString(aGroupType)};
    if (aImageType != TImageType::itNone) {
        sql += QStringLiteral(R"( AND "ImageType" = ?)");
        params << TImageTypeHelper::ToString(aImageType);
    }
    if (!aOrder.isEmpty())
        sql += QStringLiteral(" ORDER BY %1").arg(aOrder);
    return {sql + u';', params};
}

TSQLStatement TMarkerImage::SelectSQL() const {
    return SelectSQL(cTable, GroupType, fImageType, cSelectColumns, QStringLiteral(R"("ImageIndex")"));
}

TSQLStatement TMarkerImage::DeleteSQL() const {
    return {QStringLiteral(R"(DELETE FROM %1 WHERE "GroupType" = ?;)").arg(QuoteIdentifier(cTable)),
            {TGroupTypeHelper::ToString(GroupType)}};
}

TMarkerBitmap::TMarkerBitmap() : TMarkerImage(TImageType::itBitmap) {}

TMarkerBitmap::~TMarkerBitmap() {
    FreeOwned();
}

void TMarkerBitmap::FreeOwned() {
    if (fOwnsImage)
        delete fBitmap;
    fBitmap = nullptr;
}

QString TMarkerBitmap::GetBase64() const {
    return fBitmap ? FMXBitmapToBase64(fBitmap) : QString();
}

void TMarkerBitmap::SetBase64(const QString& aBase64) {
    if (aBase64.isEmpty())
        return;
    FreeOwned();
    fBitmap = FMXBitmapFromBase64(aBase64).release();
    fOwnsImage = true;
}

void TMarkerBitmap::SetBitmap(QImage* aBitmap) {
    if (aBitmap == nullptr || aBitmap == fBitmap)
        return;
    FreeOwned();
    fBitmap = aBitmap;
    fOwnsImage = false;
}

void TMarkerBitmap::CopyFromDataset(sqlite3_stmt* aRow) {
    TMarkerImage::CopyFromDataset(aRow);
    if (aRow != nullptr)
        SetBase64(ColumnText(aRow, QStringLiteral("Image")));
}
