#pragma once

// Fetches the ship's picture from the address the account service gives. The address comes
// from a server, so only http and https are followed, the download stops at a size cap and
// the picture is decoded under the image reader's allocation limit.

#include <QImage>
#include <QString>

inline constexpr qint64 cShipPictureMaxBytes = 8 * 1024 * 1024;
inline constexpr int cShipPictureAllocationLimitMB = 64;

// aPicture gets the picture when the server answers 200 with a readable image that fits the
// limits; it is left alone otherwise. False with aError set when the picture was refused or
// could not be fetched; true when it was taken or the server had none (a status other than 200).
bool LoadShipPicture(const QString& aURL, QImage& aPicture, QString& aError);
