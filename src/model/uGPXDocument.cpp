#include "uGPXDocument.h"

#include "uDM_Language.h"

TGPXCollectionMetadata::TGPXCollectionMetadata() {
    const TDateTime now = NowUTC();
    TimeUTC = now;
    DateCreatedUTC = now;
    DateLastChangedUTC = now;
    // The menu a collection from outside is listed under until the user renames it.
    MenuName = InlineText(QStringLiteral("Geïmporteerd"));
}
