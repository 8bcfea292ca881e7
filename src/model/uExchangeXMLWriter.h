#pragma once

// The writer of the route exchange documents (GPX and KML): UTF-8 straight into a device,
// in pieces of a quarter megabyte, so a route of half a million points is never held as one
// text. It lays the documents out as they have always been: one element per line, CR LF line
// breaks, the indentation given per line, texts stripped of what XML 1.0 cannot carry and
// escaped ("<", ">", "&" and '"'), numbers as FormatExchangeNumber writes them.
//
// Names and attribute values are the writer's own constants or numbers: they are written as
// they stand. Only Text() takes outside texts.

#include <QIODevice>
#include <QStringView>

#include <string>
#include <string_view>

class TExchangeXMLWriter {
public:
    explicit TExchangeXMLWriter(QIODevice& aDevice);
    TExchangeXMLWriter(const TExchangeXMLWriter&) = delete;
    TExchangeXMLWriter& operator=(const TExchangeXMLWriter&) = delete;

    // Hands what is buffered to the device. False when the device refused any of the
    // document (a full disk); what it took is then to be thrown away.
    bool Finish();

    void Raw(std::string_view aBytes) { fBuffer.append(aBytes); }
    void Indent(int aSpaces) { fBuffer.append(static_cast<std::size_t>(aSpaces), ' '); }
    void Break();
    void Text(QStringView aText);
    void Number(double aValue);
    // A longitude as GPX 1.1 allows it (see FormatGPXLongitude).
    void Longitude(double aValue);
    void Integer(long long aValue);

    // A start tag whose attributes follow; EndTag() closes it.
    void StartTag(int aIndent, std::string_view aName);
    void Attribute(std::string_view aName, std::string_view aValue);
    void EndTag() { fBuffer += '>'; }
    // "<name>" and a line break; "</name>" and a line break.
    void OpenLine(int aIndent, std::string_view aName);
    void CloseLine(int aIndent, std::string_view aName);
    // "<name>text</name>" and a line break.
    void TextLine(int aIndent, std::string_view aName, QStringView aText);
    void RawLine(int aIndent, std::string_view aName, std::string_view aText);

private:
    void Open(int aIndent, std::string_view aName);
    void Close(std::string_view aName);
    void Spill();

    QIODevice& fDevice;
    std::string fBuffer;
    bool fFailed = false;
};
