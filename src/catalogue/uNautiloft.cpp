/*
 * Keeps the product catalogue current: it fetches a new one with its tags, filters it by area,
 * swaps it in, saves it and reports progress and errors through events. An update is started on
 * the main thread and driven by a pool thread, which sends the steps that touch the client, the
 * live catalogue or handlers back to the main thread. Fetched results wait in fNewCatalog and
 * fNewProductTags under fResultLock, while fLock covers the copy into fCatalog and the save. Steps
 * queued to the main thread test a shared liveness flag first, so they do nothing once the facade
 * has gone.
 */
#include "uNautiloft.h"

#include "uConnectivityUtils.h"
#include "uFMX.GraphicUtilities.h"
#include "uFastGeo_Kestrava.h"
#include "uGuardedCall.h"
#include "uHTTPUtils.h"
#include "uLogging.h"
#include "uMainThread.h"
#include "uNautiloftTypes.h"
#include "uStringUtils.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QThreadPool>

#include <condition_variable>

QRectF TNautiloftArea::AsRect() const {
    QRectF rect;
    // The fields are edges, not a size: Left 4 and Right 10 give a width of 6.
    rect.setCoords(Left, Top, Right, Bottom);
    return rect;
}

// The shared state of one update task: its flags, the wait for them and the facade's
// liveness. The timer, the fetch callbacks and the task's queued steps reach it through a
// shared pointer, so none of them outlives what it touches.
class TNautiloft::TTask {
public:
    // The flags are atomic and may be read without the lock; it exists to pair their changes with
    // Changed, so that a waiter cannot miss one.
    std::mutex Lock;
    std::condition_variable Changed;
    std::atomic<bool> Error{false};
    std::atomic<bool> CatalogReady{false};
    std::atomic<bool> ProductTagsReady{false};
    std::atomic<bool> Timeout{false};
    std::atomic<bool> Running{false};
    // Cleared when the facade goes: the task stops waiting and skips its remaining steps.
    std::atomic<bool> Alive{true};

    // Call after setting a flag. Passing through the lock, even with nothing done inside, makes
    // sure a waiter that has just found its condition false is already blocked and gets the
    // notification.
    void Signal() {
        { std::lock_guard guard(Lock); }
        Changed.notify_all();
    }
    // Runs aCall on the main thread and waits for it, unless the facade goes first.
    void RunOnMain(std::function<void()> aCall, const char* aWhere) {
        // Shared rather than on the stack: when the facade goes first, this method returns while
        // the queued step still has to write here.
        auto done = std::make_shared<bool>(false);
        // Must be called from a worker thread, because the wait below would block the very thread
        // that has to run the step. The step holds the task through Self, which therefore has to
        // be set before the first call.
        QueueToMain([this, keep = Self.lock(), aCall = std::move(aCall), done, aWhere] {
            if (Alive)
                RunLogged(aWhere, aCall);
            {
                std::lock_guard guard(Lock);
                *done = true;
            }
            Changed.notify_all();
        });
        std::unique_lock lock(Lock);
        Changed.wait(lock, [&] { return *done || !Alive; });
    }
    // Weak, so that the task does not keep itself alive.
    std::weak_ptr<TTask> Self;
};

TNautiloft::TNautiloft()
    : fAPI(std::make_unique<TDM_Nautiloft_API>()), fCatalog(std::make_unique<TCatalogItems>()),
      fAlive(std::make_shared<std::atomic<bool>>(true)) {
    BindCatalog();
    LoadBitmapFromResource(&fBitmap, QStringLiteral("nautiloft"));
    fTimeOutTimer.setSingleShot(true);
    fTimeOutTimer.setInterval(static_cast<int>(fUpdateInterval));
    QObject::connect(&fTimeOutTimer, &QTimer::timeout, [this] { DoOnTimer(); });
    fAPI->OnError = [this](TObject* aSender, std::int32_t aCode, const QString& aMsg) {
        DoOnError(aSender, aCode, aMsg);
    };
    fAPI->OnBeforeRequest = [this](TObject* aSender, const TNautiloftRequest& aRequest) {
        DoBeforeRequest(aSender, aRequest);
    };
    fAPI->OnAfterRequest = [this](TObject* aSender, const TNautiloftRequest& aRequest) {
        DoAfterRequest(aSender, aRequest);
    };
    fAPI->OnAfterGetArticles = [this](TObject* aSender, std::unique_ptr<TCatalogItems> aCatalog) {
        DoAfterGetArticles(aSender, std::move(aCatalog));
    };
    fAPI->OnAfterGetProductTags = [this](TObject* aSender, std::unique_ptr<TProductTags> aTags) {
        DoAfterGetProductTags(aSender, std::move(aTags));
    };
    fAPI->OnAfterGetArticleDetails = [this](TObject* aSender, std::shared_ptr<TCatalogItemDetails> aDetails) {
        DoAfterGetArticleDetails(aSender, std::move(aDetails));
    };
}

// Runs on the main thread, on which the worker may be waiting for a step. Clearing Alive releases
// that wait, so waiting here for Running to drop cannot block both sides. The wait is needed
// because the task body uses this object through a plain pointer.
TNautiloft::~TNautiloft() {
    fTimeOutTimer.stop();
    fAlive->store(false);
    if (fTask) {
        fTask->Alive = false;
        fTask->Signal();
        std::unique_lock lock(fTask->Lock);
        fTask->Changed.wait(lock, [&] { return !fTask->Running.load(); });
    }
    // The client goes first: its requests in flight then deliver nothing here.
    fAPI.reset();
}

void TNautiloft::BindCatalog() {
    fCatalog->SetOnError([this, alive = fAlive](TObject* aSender, std::int32_t aCode, const QString& aMsg) {
        if (alive->load())
            DoOnError(aSender, aCode, aMsg);
    });
}

void TNautiloft::SetSupportedArea(const TNautiloftArea& aValue) {
    std::lock_guard guard(fResultLock);
    fSupportedArea = aValue;
}

std::size_t TNautiloft::CatalogCount() const {
    return fCatalog ? fCatalog->Count() : 0;
}

QString TNautiloft::GetFullFilename() const {
    return QDir(fCatalogDir).filePath(cCatalogFilename);
}

bool TNautiloft::TaskRunning() const {
    // fTask stays set after an update has ended, until the next one replaces it, so the pointer
    // alone says nothing about a running task.
    return fTask && fTask->Running.load();
}

// The answer comes through aOnResult, either from the OnRequestAvailable handler, which takes over
// the whole question, or from the connectivity probe. Both get the same guarded wrapper, so a late
// answer is dropped whichever way it comes.
void TNautiloft::RequestAvailable(QObject* aContext, TOnAvailable aOnResult) const {
    if (!aOnResult)
        return;
    // Dropped when the facade or the asker goes first.
    auto answer = [alive = fAlive, context = QPointer<QObject>(aContext), hasContext = aContext != nullptr,
                   onResult = std::move(aOnResult)](bool aAvailable) {
        // hasContext tells a caller that passed no context, who is still answered, from one whose
        // context has since been destroyed, who is not.
        if (alive->load() && (!hasContext || context))
            RunLogged("TNautiloft.RequestAvailable", [&] { onResult(aAvailable); });
    };
    if (OnRequestAvailable) {
        OnRequestAvailable(aContext, std::move(answer));
        return;
    }
    // The connectivity probe blocks for seconds at worst: it runs on a worker.
    QThreadPool::globalInstance()->start([answer = std::move(answer)]() mutable {
        // Starts as false, so that just a probe that came back with true reports a connection.
        bool available = false;
        RunLogged("TNautiloft.RequestAvailable", [&] { available = TConnectivityUtils::IsConnected(); });
        QueueToMain([answer = std::move(answer), available] { answer(available); });
    });
}

void TNautiloft::LoadCatalog() {
    const QString filename = GetFullFilename();
    // With no saved file the catalogue is fetched instead; that runs in the background, so the
    // catalogue is not yet filled when this method returns.
    if (QFileInfo::exists(filename))
        fCatalog->LoadFromFile(filename);
    else
        UpdateCatalog(0);
}

void TNautiloft::ClearCache() {
    fAPI->ClearCache();
}

void TNautiloft::ClearCatalog() {
    fCatalog->Clear();
}

void TNautiloft::DoOnTimer() {
    if (fTask) {
        // Ends the wait in the update task and also makes the result events drop whatever still
        // arrives for it.
        fTask->Timeout = true;
        fTask->Signal();
    }
}

// Call on the main thread: it starts a QTimer and sets fTask, which the timer and result events
// read there. The work goes on in a pool task after the return. A refused call drops its aCallback
// without running it.
void TNautiloft::UpdateCatalog(int aLimit, TCallbackProc aCallback) {
    Log(QStringLiteral("TNautiloft.UpdateCatalog - Begin"));
    // Restarted on every call, also one that is refused: a call while an update runs gives
    // that update its full time again.
    if (fTask)
        fTask->Timeout = false;
    fTimeOutTimer.setInterval(static_cast<int>(fUpdateInterval));
    fTimeOutTimer.start();
    // The client serves one fetch of a kind at a time: a second task never starts while the
    // first one still waits, also when a finished details request cleared IsUpdating.
    if (fCatalog->HasViewers() || fIsUpdating.load() || TaskRunning())
        return;
    {
        // Leftovers of an earlier update must not pass for the results of this one.
        std::lock_guard guard(fResultLock);
        fNewCatalog.reset();
        fNewProductTags.reset();
    }
    fIsUpdating = true;
    auto task = std::make_shared<TTask>();
    task->Self = task;
    // Set before the body is handed to the pool, so that the destructor also waits for a task that
    // has not started yet.
    task->Running = true;
    fTask = task;
    // Read here on the main thread, so a language chosen during the update does not affect it.
    const QString language = TLanguageHelper::ToCode(fLanguage);
    auto body = [this, task, aLimit, language, callback = std::move(aCallback)] {
        // Clears Running on every way out of the body, early returns included. Without it the
        // destructor would wait forever and TaskRunning would refuse all later updates. It is
        // declared before the guarded call, so it fires after the last use of the facade in the
        // body.
        struct TEnd {
            TTask& Task;
            ~TEnd() {
                {
                    std::lock_guard guard(Task.Lock);
                    Task.Running = false;
                }
                Task.Changed.notify_all();
            }
        } end{*task};
        RunLogged("TNautiloft.UpdateCatalog", [&] {
            Log(QStringLiteral("TNautiloft.UpdateCatalog - Task start"));
            // Tells the later steps whether CopyNewCatalog really swapped the catalogue. The
            // worker reads it after waiting for that step.
            fCatalogReplaced = false;
            task->Error = false;
            QueueToMain([this, alive = fAlive] {
                if (!alive->load())
                    return;
                Log(QStringLiteral("TNautiloft.UpdateCatalog - Processing BeforeUpdate"));
                if (OnBeforeUpdate)
                    OnBeforeUpdate(this);
            });
            // The fetches start from the main thread: the client and its events live there.
            task->ProductTagsReady = false;
            task->CatalogReady = false;
            task->RunOnMain(
                [this, task, aLimit, language] {
                    // Builds the completion callback for one flag. The weak pointer lets a fetch
                    // that ends long after its update find nothing to signal instead of keeping
                    // the old task alive.
                    auto ready = [weak = std::weak_ptr<TTask>(task)](std::atomic<bool> TTask::*aFlag) {
                        return [weak, aFlag] {
                            if (auto t = weak.lock()) {
                                (t.get()->*aFlag) = true;
                                t->Signal();
                            }
                        };
                    };
                    // Each fetch has its own guard, so a failure to start the tags does not
                    // prevent the articles from being requested. Error needs no Signal here: the
                    // worker tests it after this step has returned.
                    try {
                        fAPI->GetProductTagsT(language, ready(&TTask::ProductTagsReady));
                    } catch (const std::exception&) {
                        LogCurrentException("TNautiloft.UpdateCatalog");
                        Log(QStringLiteral("TNautiloft.UpdateCatalog - ERROR processing GetProductTagsT"),
                            TLogLevel::llError);
                        task->Error = true;
                    }
                    try {
                        fAPI->GetArticlesT(aLimit, ready(&TTask::CatalogReady));
                    } catch (const std::exception&) {
                        LogCurrentException("TNautiloft.UpdateCatalog");
                        Log(QStringLiteral("TNautiloft.UpdateCatalog - ERROR processing GetArticlesT"),
                            TLogLevel::llError);
                        task->Error = true;
                    }
                },
                "TNautiloft.UpdateCatalog.Fetch");
            {
                std::unique_lock lock(task->Lock);
                // The ready flags say that a fetch has ended, not that it brought anything; that
                // is judged below by whether fNewCatalog is set. The first test happens before
                // blocking, so flags raised earlier are not lost.
                task->Changed.wait(lock, [&] {
                    return task->Error || task->Timeout || !task->Alive ||
                           (task->ProductTagsReady && task->CatalogReady);
                });
            }
            if (!task->Alive)
                return;
            // Stopped unless a newer update has taken the timer meanwhile.
            QueueToMain([this, alive = fAlive, weak = std::weak_ptr<TTask>(task)] {
                if (alive->load() && fTask == weak.lock())
                    fTimeOutTimer.stop();
            });
            // A timeout fails the update even when both flags were raised as well, since the
            // result events may already have dropped a result because of it.
            if (task->Timeout) {
                task->Error = true;
                Log(QStringLiteral("TNautiloft.UpdateCatalog - Timeout encountered"), TLogLevel::llError);
            }
            if (!task->Error) {
                // Held through filtering and tagging, so that neither a result event nor
                // SetSupportedArea can change anything in between.
                std::lock_guard guard(fResultLock);
                if (fNewCatalog) {
                    const int removed = RemoveOutsideSupportedArea(*fNewCatalog);
                    // Zero removed is logged too; -1 means no area is set and nothing was
                    // filtered.
                    if (removed >= 0)
                        Log(QStringLiteral(
                                "TNautiloft.UpdateCatalog - %1 products outside supported area removed")
                                .arg(removed));
                    Log(QStringLiteral("TNautiloft.UpdateCatalog - Processing product tags"));
                    // A tags reply that delivered nothing leaves the new catalogue without tags.
                    if (fNewProductTags)
                        fNewCatalog->SetProductTags(std::move(fNewProductTags));
                    fNewCatalog->EnableTags();
                } else {
                    // A reply that came but held no catalogue (empty, not JSON, without its
                    // members, a redirect that was not followed) fails the update: the current
                    // catalogue, its file and the details cache stay as they are.
                    task->Error = true;
                    Log(QStringLiteral(
                            "TNautiloft.UpdateCatalog - No catalog received, the current one stays"),
                        TLogLevel::llError);
                }
            }
            if (!task->Error) {
                // The swap has to happen on the main thread, where the catalogue's viewers and the
                // handlers live. RunOnMain also returns when the facade goes, hence the test of
                // Alive before anything else is touched.
                task->RunOnMain([this] { CopyNewCatalog(); }, "TNautiloft.UpdateCatalog.Copy");
                if (!task->Alive)
                    return;
                {
                    // The live catalogue now has its own copy, or viewers prevented the copy;
                    // either way the fetched objects are no longer needed.
                    std::lock_guard guard(fResultLock);
                    fNewCatalog.reset();
                    fNewProductTags.reset();
                }
                Log(QStringLiteral("TNautiloft.UpdateCatalog - Saving catalog"));
                // Written on the worker to keep file access off the main thread. It also runs when
                // viewers prevented the swap, and then writes the catalogue that stayed.
                SaveCatalog();
                // The cached details belong to the catalogue they were fetched for: only a new
                // one makes them stale.
                if (fCatalogReplaced)
                    ClearCache();
                // The reference to callback holds because the body owns it and waits for this
                // step. If the facade goes first the wait ends early, but the queued step then
                // finds Alive cleared and does not touch it.
                task->RunOnMain([this, &callback] { AfterNewCatalog(callback); },
                                "TNautiloft.UpdateCatalog.Callback");
                if (!task->Alive)
                    return;
            }
            // Cleared before OnAfterUpdate is queued, so that its handler no longer finds this
            // update marked as busy. Failed updates get here too: they raise OnAfterUpdate and
            // then user error 1, but neither the callback nor OnAfterNewCatalog.
            fIsUpdating = false;
            QueueToMain([this, alive = fAlive] {
                if (alive->load() && OnAfterUpdate)
                    OnAfterUpdate(this);
            });
            Log(QStringLiteral("TNautiloft.UpdateCatalog - Task end"));
            if (task->Error)
                UserError(1);
        });
    };
    QThreadPool::globalInstance()->start(std::move(body));
}

// Main thread step of the update. OnBeforeNewCatalog is raised before any test, so it does not
// promise that a swap follows.
void TNautiloft::CopyNewCatalog() {
    if (OnBeforeNewCatalog)
        OnBeforeNewCatalog(this);
    Log(QStringLiteral("TNautiloft.UpdateCatalog - Copying catalog"));
    // Takes fLock first and fResultLock second; code that needs both must keep this order or risk
    // a deadlock. OnCatalogReplacing is called with both held.
    std::lock_guard guard(fLock);
    // Tested again because a viewer may have appeared while the fetches ran. The current catalogue
    // then stays, and this does not count as an error.
    if (fCatalog->HasViewers())
        return;
    std::lock_guard results(fResultLock);
    if (!fNewCatalog)
        return;
    // Whoever holds products of the catalogue lets go of them before they are freed.
    if (OnCatalogReplacing)
        OnCatalogReplacing(this);
    fCatalog->CopyFrom(fNewCatalog.get());
    fCatalogReplaced = true;
}

void TNautiloft::SaveCatalog() {
    std::lock_guard guard(fLock);
    fCatalog->SaveToFile(GetFullFilename());
}

// The callback and OnAfterNewCatalog follow each update that got this far, also when viewers kept
// the old catalogue; OnCatalogReplaced is tied to a real swap.
void TNautiloft::AfterNewCatalog(const TCallbackProc& aCallback) {
    Log(QStringLiteral("TNautiloft.UpdateCatalog - Processing callback"));
    if (fCatalogReplaced && OnCatalogReplaced)
        OnCatalogReplaced(this);
    if (aCallback)
        aCallback();
    if (OnAfterNewCatalog)
        OnAfterNewCatalog(this);
}

// Deletes products lying outside the supported area and returns how many, or -1 when no area is
// set. The caller must hold fResultLock, which also guards fSupportedArea.
int TNautiloft::RemoveOutsideSupportedArea(TCatalogItems& aCatalog) const {
    if (fSupportedArea.IsEmpty())
        return -1;
    const QRectF area = fSupportedArea.AsRect();
    int removed = 0;
    // Runs from the last index down, so that a deletion does not shift products still to be
    // tested. With three products i is 2, 1, 0; with none the body is not entered and the unsigned
    // index is never used.
    for (std::size_t i = aCatalog.Count(); i-- > 0;) {
        const TGeometryCustom* geometry = aCatalog[i].Geometry();
        if (geometry == nullptr)
            continue;
        const QRectF bounds = geometry->Bounds();
        // Bounds that are all zero are taken as no known position, so the product stays, like one
        // without geometry.
        if (bounds.left() == 0 && bounds.top() == 0 && bounds.right() == 0 && bounds.bottom() == 0)
            continue;
        if (IsOutside(area, bounds)) {
            aCatalog.Delete(i);
            ++removed;
        }
    }
    return removed;
}

// There is one callback slot: a second call before the first result replaces the first caller's
// callback. Setting fIsUpdating makes UpdateCatalog refuse to start until the details have
// arrived.
void TNautiloft::GetItemDetails(const QString& aID, TCallbackProcItem aCallback) {
    Log(QStringLiteral("TNautiloft.GetItemDetails - Begin"));
    fOnAfterGetItemDetails_Callback = std::move(aCallback);
    fIsUpdating = true;
    fAPI->GetArticleDetailsT(aID);
}

void TNautiloft::DoAfterGetArticleDetails(TObject*, std::shared_ptr<TCatalogItemDetails> aItemDetails) {
    // Taken out first: the callback may ask for the next product's details.
    TCallbackProcItem callback = std::move(fOnAfterGetItemDetails_Callback);
    fOnAfterGetItemDetails_Callback = {};
    fIsUpdating = false;
    if (callback)
        callback(std::move(aItemDetails));
    Log(QStringLiteral("TNautiloft.DoAfterGetArticleDetails - End"));
}

void TNautiloft::DoAfterGetArticles(TObject*, std::unique_ptr<TCatalogItems> aCatalog) {
    // Without this test a result arriving after the timeout would stay in fNewCatalog until the
    // next update.
    if (fTask && fTask->Timeout)
        return; // too late: freed here
    std::lock_guard guard(fResultLock);
    fNewCatalog = std::move(aCatalog);
}

void TNautiloft::DoAfterGetProductTags(TObject*, std::unique_ptr<TProductTags> aProductTags) {
    if (fTask && fTask->Timeout)
        return;
    std::lock_guard guard(fResultLock);
    fNewProductTags = std::move(aProductTags);
}

// Maps an internal error code to the number of a user message; 0 means the user is told nothing.
// Order matters: 110, 121 and 129 lie inside 103 to 133 and must be picked out first. So 110 gives
// 2, 115 gives 5, and 134, the code for a fetch without a usable reply, gives 0.
std::int32_t TNautiloft::UserErrorOf(std::int32_t aErrorCode) {
    const auto in = [aErrorCode](int aLow, int aHigh) { return aErrorCode >= aLow && aErrorCode <= aHigh; };
    if (in(1, 49) || in(55, 58))
        return 6;
    if (in(50, 54))
        return 7;
    if (in(101, 102))
        return 4;
    if (aErrorCode == 110 || aErrorCode == 121)
        return 2;
    if (aErrorCode == 129)
        return 3;
    if (in(103, 133))
        return 5;
    return 0;
}

QString TNautiloft::UserErrorText(std::int32_t aUserError) {
    switch (aUserError) {
    case 1:
        return QStringLiteral("De Nautiloft catalogus kon niet worden ververst. Probeer het later nog eens.");
    case 2:
        return QStringLiteral("Verversen van de Nautiloft catalogus is niet gelukt.");
    case 3:
        return QStringLiteral("Tonen van de product details is niet gelukt. Ververs de Nautiloft catalogus.");
    case 4:
        return QStringLiteral("Netwerkfout opgetreden.");
    case 5:
        return QStringLiteral("Verwerken van de gegevens is niet gelukt.");
    case 6:
        return QStringLiteral("Ontvangen gegevens konden niet worden verwerkt.");
    case 7:
        return QStringLiteral("Gegevens niet leesbaar. Ververs de Nautiloft catalogus.");
    default:
        // Numbers without a message, 0 among them, give an empty text.
        return {};
    }
}

// Logs and informs the user but leaves the running task alone: an error reported here does not set
// the task's Error flag or end its wait.
void TNautiloft::DoOnError(TObject*, std::int32_t aCode, const QString& aMsg) {
    Log(QStringLiteral("%1 (%2)").arg(aMsg).arg(aCode), TLogLevel::llError);
    if (const std::int32_t userError = UserErrorOf(aCode); userError != 0)
        UserError(userError);
}

// May be called from the worker as well; the handler is looked up on the main thread when the step
// runs, not when the error occurs.
void TNautiloft::UserError(std::int32_t aUserError) {
    QueueToMain([this, alive = fAlive, aUserError] {
        if (alive->load() && OnUserError)
            OnUserError(this, aUserError);
    });
}

void TNautiloft::Log(const QString& aMsg, TLogLevel aLevel) {
    // The message is captured by value because the caller's string may be gone by the time the
    // step runs.
    QueueToMain([this, alive = fAlive, aMsg, aLevel] {
        if (alive->load() && OnLog)
            OnLog(aMsg, aLevel);
    });
}

void TNautiloft::DoBeforeRequest(TObject*, const TNautiloftRequest& aRequest) {
    const QString name = aRequest.Resource;
    // The description is built just for detailed logging, and it shows the key as "***".
    if (fDetailedLogging)
        Log(QStringLiteral("BEFORE (%1): %2").arg(name, aRequest.Description()));
    else
        Log(QStringLiteral("BEFORE (%1)").arg(name));
}

void TNautiloft::DoAfterRequest(TObject*, const TNautiloftRequest& aRequest) {
    const QString name = aRequest.Resource;
    // LastReplyText holds the last reply that any parser saw. Tags and articles are fetched side
    // by side, so the text logged here may belong to the other request.
    if (fDetailedLogging)
        Log(QStringLiteral("AFTER  (%1): %2").arg(name, TrimLimit(fAPI->LastReplyText(), 255)));
    else
        Log(QStringLiteral("AFTER  (%1)").arg(name));
}
