// GPX files from elsewhere: the bytes are parsed as XML, read as a GPX document and mapped
// into a user layer, the whole road a GPX import takes. Errors must come out as EGPXError
// (or another project error), never as a crash, a hang or an expanded entity.
#include "uGPXIO.h"
#include "uGPXMapper.h"
#include "uNoteCollection.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* aData, std::size_t aSize) {
    const QByteArray bytes(reinterpret_cast<const char*>(aData), static_cast<qsizetype>(aSize));
    try {
        const auto xml = TGPXXMLDocument::Parse(bytes);
        const auto doc = TGPXReader::FromXMLDocument(xml.get());
        TUserLayer layer;
        TGPXMapper::PopulateCollectionFromGPX(doc.get(), &layer);
        // What was read can always be written again.
        (void)TGPXWriter::ToXMLDocument(doc.get());
        layer.SetHasChanged(false);
    } catch (const EQuillError&) {
    }
    return 0;
}
