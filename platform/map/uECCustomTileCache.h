#pragma once

// The hook through which the program serves tiles of the base chart itself (downloaded chart
// areas, offline fallbacks) before the map looks in its own file cache or asks the server.
//
// The map owns the object once it is handed over and tells it every change of its base
// chart (doChangeTileServer, main thread). doLoadLocalStream and doSaveLocalStream run on the
// tile threads, several at once: they must keep their state in locals or lock it. When the map
// is given another object while tile threads are still inside this one, it stays alive until
// they leave (the threads hold it by shared pointer).

#include "uECTileServer.h"

#include <QByteArray>

#include <memory>
#include <mutex>

class TECNativeMap;

// What the hook made of one tile request.
enum class TLocalTileAnswer {
    ltNotHandled, // the map goes on as without the hook
    ltTile,       // the stream is the tile
    ltNoTile,     // there is no tile here, and nothing else is to be asked
    ltFailed,     // the tile is there but could not be read (a damaged picture, a failing
                  // lookup): the map shows its error tile, and nothing else is asked
    ltLater,      // the tile's source cannot be read just now (a database another program
                  // holds): nothing else is asked, and the map asks again after a pause
};

class TCustomTileCache {
public:
    // Without a server the object starts with none; the map hands it its current one (and
    // every later one) through doChangeTileServer.
    explicit TCustomTileCache(TECNativeMap* aMap, std::shared_ptr<const TNativeMapServer> aServer = nullptr);
    TCustomTileCache(const TCustomTileCache&) = delete;
    TCustomTileCache& operator=(const TCustomTileCache&) = delete;
    virtual ~TCustomTileCache() = default;

    TECNativeMap* Map() const { return fMap; }
    std::shared_ptr<const TNativeMapServer> Server() const; // any thread

    // Main thread: the map's base chart changed. The base keeps the new server.
    virtual void doChangeTileServer(TECNativeMap* Sender, std::shared_ptr<const TNativeMapServer> aServer);
    // Tile threads, after a tile was downloaded; aStream is the tile as received.
    virtual void doSaveLocalStream(const TNativeMapServer* Sender, int X, int Y, int Z,
                                   const QByteArray& aStream, bool& aHandled);
    // Tile threads, once per tile request, before the file cache and the server. Handled true:
    // aStream is the tile (empty: the error tile is shown, nothing else is asked); false: the
    // map goes on as without this object.
    virtual void doLoadLocalStream(const TNativeMapServer* Sender, int X, int Y, int Z, QByteArray& aStream,
                                   bool& aHandled);
    // What the map's tile threads call: doLoadLocalStream's answer, which a hook that knows a
    // passing failure from a missing tile tells apart by overriding this.
    virtual TLocalTileAnswer LoadLocalTile(const TNativeMapServer* Sender, int X, int Y, int Z,
                                           QByteArray& aStream);

private:
    TECNativeMap* fMap;
    mutable std::mutex fLock;
    std::shared_ptr<const TNativeMapServer> fServer;
};
