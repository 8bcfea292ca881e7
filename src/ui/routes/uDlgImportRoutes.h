#pragma once

// Imports KML, KMZ and GPX files as routes: each file is read by a worker thread of its own
// while the dialog shows the file and point progress; every route read is then named, saved
// into the routes folder and added to the collection on the main thread; at the end the
// dialog tells how many files were imported and why the others failed, one Dutch reason per
// file. The dialog refuses to close while files are being read.
//
// Contract: main thread. The worker reads only its own file into its own route and publishes
// two counters; the route, its error and its title are taken only after the worker ended.

#include "uDlgCustom.h"
#include "uRouteTypes.h"

#include <QStringList>
#include <QUuid>

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <thread>

class QLabel;
class QProgressBar;
class QPlainTextEdit;
class QTimer;
class TRoute;
class TRoutes;

class TDlgImportRoutes : public TDlgCustom {
public:
    // Reads one file into a route of its own.
    class TRouteImportThread {
    public:
        explicit TRouteImportThread(const QString& aFilename);
        // Waits for the thread, then frees a route not taken.
        ~TRouteImportThread();
        TRouteImportThread(const TRouteImportThread&) = delete;
        TRouteImportThread& operator=(const TRouteImportThread&) = delete;

        void Start();
        bool Finished() const { return fFinished.load(std::memory_order_acquire); }
        void ReadProgress(int32_t& aCount, int32_t& aPosition) const;
        // After the end: the route read (null when the import failed).
        std::unique_ptr<TRoute> TakeRoute();
        const TRouteImportError& ImportError() const { return fImportError; }
        const QString& FailedRouteTitle() const { return fFailedRouteTitle; }
        // The message of an exception the import raised; empty when none.
        const QString& FatalException() const { return fFatalException; }

    private:
        void Execute();

        QString fFilename;
        std::unique_ptr<TRoute> fRoute;
        std::atomic<int32_t> fPointCount{0};
        std::atomic<int32_t> fProcessedPoints{0};
        TRouteImportError fImportError;
        QString fFailedRouteTitle;
        QString fFatalException;
        bool fSucceeded = false;
        std::atomic<bool> fFinished{false};
        std::thread fThread;
    };

    using TImportDone = std::function<void(const QUuid& aLastImportedRouteID)>;

    TDlgImportRoutes(QWidget* aOwner, TRoutes* aRoutes, const QStringList& aFiles);
    ~TDlgImportRoutes() override;

    // Opens the dialog over aOwner and returns it; aDone gets the id of the last route saved
    // (empty when none) once the dialog closes. With no files nothing is shown, aDone gets the
    // empty id at once and the answer is null.
    static TDlgImportRoutes* Import(QWidget* aOwner, TRoutes* aRoutes, const QStringList& aFiles,
                                    TImportDone aDone);

    // The Dutch reason for a failed file.
    static QString DescribeImportError(const TRouteImportError& aError, const QString& aFailedRouteTitle);

    bool Running() const { return fRunning; }
    int ImportedCount() const { return fImportedCount; }
    const QUuid& LastImportedRouteID() const { return fLastImportedRouteID; }

    QWidget* layoutProgress = nullptr;
    QLabel* lblFile = nullptr;
    QProgressBar* pbFiles = nullptr;
    QLabel* lblPointStatus = nullptr;
    QProgressBar* pbPoints = nullptr;
    QWidget* layoutResult = nullptr;
    QLabel* lblResult = nullptr;
    QPlainTextEdit* memoFailures = nullptr;
    QTimer* tmrProgress = nullptr;

    // Runs one progress tick (the timer's handler).
    void tmrProgressTimer();

protected:
    void Display() override;
    // Refused while files are being read.
    void done(int aResult) override;
    void closeEvent(QCloseEvent* aEvent) override;

private:
    void StartFile();
    void SavePendingRoute();
    void RecordFailure(const QString& aReason);
    void CompleteFile();
    QString CurrentFile() const;

    TRoutes* fRoutes = nullptr; // not owned
    QStringList fFiles;
    int fFileNumber = 0;
    int fImportedCount = 0;
    bool fRunning = false;
    bool fStarted = false;
    std::unique_ptr<TRouteImportThread> fWorker;
    std::unique_ptr<TRoute> fPendingRoute;
    QUuid fLastImportedRouteID;
};
