#pragma once

// Fetches the ship's picture from the address the account service gives. The address comes
// from a server, so only http and https are followed, the download stops at a size cap and
// the picture is decoded under the image reader's allocation limit.

#include <QImage>
#include <QString>

#include <functional>

class THttpRequest;

inline constexpr qint64 cShipPictureMaxBytes = 8 * 1024 * 1024;
inline constexpr int cShipPictureAllocationLimitMB = 64;

// The outcome of one fetch: Taken with the picture when the server answered 200 with a
// readable image that fits the limits; Refused with Error set when the picture was refused or
// could not be fetched; neither when the server had none (a status other than 200), so the
// picture there is kept.
struct TShipPictureAnswer {
    bool Taken = false;
    bool Refused = false;
    QImage Picture;
    QString Error;
};
using TOnShipPicture = std::function<void(const TShipPictureAnswer& aAnswer)>;

// Starts the fetch on this thread's event loop; aOnDone gets the answer there, never inside
// this call. An address that is no http or https one is refused at once: the answer is then
// returned (Refused) and null comes back instead of the request, with aOnDone never called.
// The request, while it runs, is for THttpRequest::Abort (aOnDone then gets a Refused answer).
THttpRequest* RequestShipPicture(const QString& aURL, TOnShipPicture aOnDone, TShipPictureAnswer& aRefusal);
