#pragma once

// One marker image of a layer in the database row form: the image of an index of a layer
// kind, held as a picture and stored as Base64 PNG text in the table "MarkerImages". The
// images of a loaded layer live in its group settings' bitmap list, not here.

#include "uMarkerTypes.h"
#include "uSQLStatement.h"

#include <QImage>
#include <QUuid>

#include <memory>

enum class TImageType : std::uint8_t { itNone, itImage, itBitmap, itSVG };

struct TImageTypeHelper {
    static QString ToString(TImageType aValue); // "None", "Image", "Bitmap", "SVGImage"
    // The member whose word equals the text exactly; itNone otherwise.
    static TImageType FromString(const QString& aText);
};

class TMarkerImage {
public:
    TMarkerImage();
    virtual ~TMarkerImage() = default;
    TMarkerImage(const TMarkerImage&) = delete;
    TMarkerImage& operator=(const TMarkerImage&) = delete;

    TGroupType GroupType = TGroupType::gtNone;
    std::int32_t ImageIndex = -1;
    const QUuid& GUID() const { return fGUID; }
    TImageType ImageType() const { return fImageType; }
    bool OwnsImage() const { return fOwnsImage; }

    // Empty and ignored here; the bitmap image stores its picture.
    virtual QString GetBase64() const { return QString(); }
    virtual void SetBase64(const QString&) {}

    // Reads the current row. Fails (EQuillError, fields read before kept) on a GUID text that
    // is no GUID or a row of another image type.
    virtual void CopyFromDataset(sqlite3_stmt* aRow);

    static inline const QString cTable = QStringLiteral("MarkerImages");
    static TSQLStatement CreateTableSQL(const QString& aTable = cTable);
    static TSQLStatement DropTableSQL(const QString& aTable = cTable);
    TSQLStatement InsertSQL() const;
    static TSQLStatement SelectSQL(const QString& aTable, TGroupType aGroupType, TImageType aImageType,
                                   const QString& aSelectList, const QString& aOrder);
    TSQLStatement SelectSQL() const;
    TSQLStatement DeleteSQL() const;

protected:
    explicit TMarkerImage(TImageType aType);
    bool fOwnsImage = false;

private:
    QUuid fGUID;
    TImageType fImageType = TImageType::itImage;
};

class TMarkerBitmap : public TMarkerImage {
public:
    TMarkerBitmap();
    ~TMarkerBitmap() override;

    // PNG as Base64 on one line; empty without a picture.
    QString GetBase64() const override;
    // Nothing for an empty text; otherwise the owned picture decoded from it (none when the
    // text does not decode, ownership then still true).
    void SetBase64(const QString& aBase64) override;
    QImage* Bitmap() const { return fBitmap; }
    // Takes the picture without ownership; nothing for null or the current one.
    void SetBitmap(QImage* aBitmap);
    void CopyFromDataset(sqlite3_stmt* aRow) override;

private:
    void FreeOwned();
    QImage* fBitmap = nullptr;
};
