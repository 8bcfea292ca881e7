#pragma once

// The pictures of one picture field of a note, and the text form they are stored in as the
// field's value: one line per picture, "index=Base64 of the PNG", CR LF after every line.
//
// Contract:
// - A slot keeps its place whether or not it holds a picture: a missing, empty or undecodable
//   value is an empty slot, written back as "index=" with nothing after it.
// - Pictures come from other people's files: a picture's size is read from its header before
//   anything is decoded, and a picture past cMaxSide on a side, or one the reader refuses
//   within cAllocationLimitMB, is an empty slot (read from text) or refused (from a file).
// - Pictures are decoded when first shown; the stored bytes of a PNG read from text are
//   written back as they came, so reading and writing an unchanged value keeps it exactly.
// - Main thread only (QImage work on demand).

#include "uObject.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <vector>

class EPictureError : public EQuillError {
public:
    using EQuillError::EQuillError;
};

class TProImageList {
public:
    static constexpr int cMaxSide = 16384;
    static constexpr int cAllocationLimitMB = 512;

    int Count() const { return static_cast<int>(fItems.size()); }
    bool IsEmpty() const { return fItems.empty(); }
    // The picture of a slot, decoded at its first use; a null picture for an empty slot or
    // an index out of range.
    const QImage& Image(int aIndex) const;
    // The picture's size from its header (an empty size for an empty slot).
    QSize ImageSize(int aIndex) const;
    bool HasImage(int aIndex) const;

    // Loads the file into a new slot at the end and returns its index; -1 when the file does
    // not exist. A file that is no picture, or one too large, raises EPictureError.
    int AddFromFile(const QString& aFilename);
    // Appends a picture (stored as PNG).
    int AddImage(const QImage& aImage);
    // Frees the picture at aIndex; the index to show next: -1 when the list is now empty,
    // the new last index when the last one went, else aIndex. Out of range changes nothing.
    int DeleteImage(int aIndex);
    void Clear() { fItems.clear(); }

    // Appends the pictures of a text form without clearing; false only when an error stopped
    // the reading (the slots read before it stay).
    bool FromBase64(const QString& aText);
    QString AsBase64() const;

    // Whether bytes hold a picture this list accepts, with its size; nothing is decoded.
    static bool Acceptable(const QByteArray& aBytes, QSize* aSize = nullptr);

private:
    struct TSlot {
        QByteArray Stored; // the picture's PNG bytes; empty for an empty slot
        QSize Size;
        mutable QImage Decoded;
        mutable bool Tried = false;
    };
    std::vector<TSlot> fItems;
};
