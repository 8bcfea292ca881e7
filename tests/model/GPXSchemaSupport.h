#pragma once

// Validation of GPX texts against the GPX 1.1 schema with libxml2. The schema file comes
// from scripts/install-deps.sh (taken out of Debian's zoph package); QFMX_GPX11_XSD names
// another place for it.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <libxml/parser.h>
#include <libxml/xmlschemas.h>

#include <cstdarg>
#include <cstdio>
#include <memory>

inline QString GPX11SchemaPath() {
    const QByteArray fromEnvironment = qgetenv("QFMX_GPX11_XSD");
    return fromEnvironment.isEmpty() ? QStringLiteral("/usr/local/share/qfmx/gpx11.xsd")
                                     : QString::fromLocal8Bit(fromEnvironment);
}

inline bool HaveGPX11Schema() {
    return QFile::exists(GPX11SchemaPath());
}

inline void CollectSchemaMessage(void* aContext, const char* aFormat, ...) {
    char buffer[1024];
    va_list args;
    va_start(args, aFormat);
    vsnprintf(buffer, sizeof buffer, aFormat, args);
    va_end(args);
    *static_cast<QString*>(aContext) += QString::fromUtf8(buffer);
}

// Empty when aGPX is valid GPX 1.1; otherwise the messages of libxml2, one a line.
inline QString ValidateGPX11(const QByteArray& aGPX) {
    QString messages;
    std::unique_ptr<xmlSchemaParserCtxt, decltype(&xmlSchemaFreeParserCtxt)> parser(
        xmlSchemaNewParserCtxt(QFile::encodeName(GPX11SchemaPath()).constData()), xmlSchemaFreeParserCtxt);
    if (!parser)
        return QStringLiteral("cannot read the schema");
    std::unique_ptr<xmlSchema, decltype(&xmlSchemaFree)> schema(xmlSchemaParse(parser.get()), xmlSchemaFree);
    if (!schema)
        return QStringLiteral("cannot parse the schema");
    std::unique_ptr<xmlSchemaValidCtxt, decltype(&xmlSchemaFreeValidCtxt)> validator(
        xmlSchemaNewValidCtxt(schema.get()), xmlSchemaFreeValidCtxt);
    xmlSchemaSetValidErrors(validator.get(), CollectSchemaMessage, CollectSchemaMessage, &messages);
    // No network and no entities: the text is ours, but a test must not reach out either.
    std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> doc(
        xmlReadMemory(aGPX.constData(), static_cast<int>(aGPX.size()), "gpx.xml", nullptr, XML_PARSE_NONET),
        xmlFreeDoc);
    if (!doc)
        return QStringLiteral("not well-formed");
    const int result = xmlSchemaValidateDoc(validator.get(), doc.get());
    if (result == 0)
        return QString();
    return messages.isEmpty() ? QStringLiteral("invalid (code %1)").arg(result) : messages;
}
