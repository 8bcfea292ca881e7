// Note collection files from elsewhere: the bytes are read as a ".nte" record (its version
// taken from its head, as loading a file does) into a user layer, and whatever was read is
// written again. A damaged record must raise a stream error, never crash or allocate
// beyond what the data holds.
#include "uNoteCollection.h"
#include "uStorageUtils.h"

#include <QBuffer>
#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* aData, std::size_t aSize) {
    QByteArray bytes(reinterpret_cast<const char*>(aData), static_cast<qsizetype>(aSize));
    QBuffer in(&bytes);
    in.open(QIODevice::ReadOnly);
    const std::int32_t version = GetStreamVersion(in);
    in.seek(0);
    TUserLayer layer;
    try {
        layer.LoadFromStream(&in, version);
    } catch (const EQuillError&) {
    }
    QByteArray out;
    QBuffer outBuffer(&out);
    outBuffer.open(QIODevice::WriteOnly);
    layer.ToStream(&outBuffer);
    layer.SetHasChanged(false);
    return 0;
}
