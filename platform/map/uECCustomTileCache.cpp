/*
 * Default behaviour of the tile hook: it keeps the current server behind a lock and declines each
 * load, so a subclass overrides only the steps it wants to serve.
 */
#include "uECCustomTileCache.h"

TCustomTileCache::TCustomTileCache(TECNativeMap* aMap, std::shared_ptr<const TNativeMapServer> aServer)
    : fMap(aMap), fServer(std::move(aServer)) {}

std::shared_ptr<const TNativeMapServer> TCustomTileCache::Server() const {
    // The pointer is copied under the lock, so a tile thread keeps its server alive even when the
    // main thread swaps it meanwhile.
    std::lock_guard lock(fLock);
    return fServer;
}

void TCustomTileCache::doChangeTileServer(TECNativeMap* Sender,
                                          std::shared_ptr<const TNativeMapServer> aServer) {
    (void)Sender;
    std::lock_guard lock(fLock);
    fServer = std::move(aServer);
}

void TCustomTileCache::doSaveLocalStream(const TNativeMapServer* Sender, int X, int Y, int Z,
                                         const QByteArray& aStream, bool& aHandled) {
    (void)Sender, (void)X, (void)Y, (void)Z, (void)aStream, (void)aHandled;
}

void TCustomTileCache::doLoadLocalStream(const TNativeMapServer* Sender, int X, int Y, int Z,
                                         QByteArray& aStream, bool& aHandled) {
    (void)Sender, (void)X, (void)Y, (void)Z, (void)aStream;
    aHandled = false;
}

TLocalTileAnswer TCustomTileCache::LoadLocalTile(const TNativeMapServer* Sender, int X, int Y, int Z,
                                                 QByteArray& aStream) {
    bool handled = false;
    doLoadLocalStream(Sender, X, Y, Z, aStream, handled);
    // The flag decides first: bytes left in the stream without it count for nothing. ltFailed and
    // ltLater can only come from an override.
    if (!handled)
        return TLocalTileAnswer::ltNotHandled;
    return aStream.isEmpty() ? TLocalTileAnswer::ltNoTile : TLocalTileAnswer::ltTile;
}
