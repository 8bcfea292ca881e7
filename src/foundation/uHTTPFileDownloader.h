#pragma once

#include <QIODevice>
#include <QString>

// Fetches a whole body into a stream (the cloud account client's route downloads).
class TFileDownload {
public:
    TFileDownload() = delete;
    // Writes the body from position 0 of aStream. A status outside 200..299 raises
    // EHTTPError instead of handing on the server's error page; so do transfer errors.
    static void GetFile(const QString& aURL, QIODevice& aStream);
};
