#pragma once

#include "uGPXDocument.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <memory>
#include <vector>

class TNoteCollection;

// Namespace of the program's own extension elements; the reader finds them by local name,
// so neither this address nor the prefix is needed to read a file back.
extern const QString cQMGPXNamespaceURI;
extern const QString cQMGPXNamespacePrefix;
extern const QString cGPX11NamespaceURI;

// A parsed XML element as the GPX reader walks it: qualified name, attributes, the
// element's own character data and its child elements in document order.
class TGPXXMLNode {
public:
    QString Name;
    QList<QPair<QString, QString>> Attributes;
    QString Text;
    std::vector<std::unique_ptr<TGPXXMLNode>> Children;
};

class TGPXXMLDocument {
public:
    std::unique_ptr<TGPXXMLNode> DocumentElement;

    // Parses XML text. Malformed XML and any DOCTYPE (GPX has none, and refusing it keeps
    // entity declarations from ever being expanded) raise EGPXError, as do texts beyond
    // the limits of a plausible note collection.
    static std::unique_ptr<TGPXXMLDocument> Parse(const QByteArray& aXML);
};

class TGPXWriter {
public:
    // The GPX 1.1 text of the document (UTF-8, indented).
    static QByteArray ToXMLDocument(const TGPXDocument* aDocument);
    // Writes to a temporary file beside the target and renames it over the target, so an
    // existing file is never left half-written.
    static void SaveToFile(const TGPXDocument* aDocument, const QString& aFileName);
};

class TGPXReader {
public:
    static std::unique_ptr<TGPXDocument> LoadFromFile(const QString& aFileName);
    static std::unique_ptr<TGPXDocument> FromXMLDocument(const TGPXXMLDocument* aXML);

    // The largest GPX file read; far above any real set of notes.
    static constexpr qint64 cMaxFileSize = 64 * 1024 * 1024;
};

class TGPXIO {
public:
    static void ExportCollectionToFile(TNoteCollection* aCollection, const QString& aFileName,
                                       TGPXExportMode aMode);
    // The caller owns the collection, which the mapper's collection factory made.
    static TNoteCollection* CreateCollectionFromFile(const QString& aFileName);
};
