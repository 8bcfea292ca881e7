// The close of the map frame: one question for everything still running, the pages that must
// agree one after the other, and the clean-up. The answer comes exactly once: a step whose
// answer can no longer come (its page, the notification bar or a window went away while it
// waited) counts as a refusal.

#include "uCustomContentFrame.h"
#include "uDM_Language.h"
#include "uFormat.h"
#include "uFrameMap.h"
#include "uFrameMapLayers.h"
#include "uFrameMapWatch.h"
#include "uLogging.h"
#include "uMainThread.h"
#include "uMapSettings.h"
#include "uMyShip.h"
#include "uSettingsObject.h"

#include <QTabWidget>

// The one answer of a close query. Dropped unanswered (every step that held it is gone), it
// answers no, on the main thread's next turn, since it may be dropped inside a destructor.
class TCloseAnswer {
public:
    explicit TCloseAnswer(std::function<void(bool)> aOnResult) : fOnResult(std::move(aOnResult)) {}
    ~TCloseAnswer() {
        if (fAnswered || !fOnResult)
            return;
        LogWarning(QStringLiteral("TFrameMap.CloseQueryAsync - a step went away unanswered"));
        QueueToMain([onResult = std::move(fOnResult)] { onResult(false); });
    }
    TCloseAnswer(const TCloseAnswer&) = delete;
    TCloseAnswer& operator=(const TCloseAnswer&) = delete;

    void Answer(bool aValue) {
        if (fAnswered)
            return;
        fAnswered = true;
        if (auto onResult = std::move(fOnResult))
            onResult(aValue);
    }

private:
    std::function<void(bool)> fOnResult;
    bool fAnswered = false;
};

QString TFrameMap::CloseQuestion(const QStringList& aWarnings) {
    const QString ask = InlineText(QStringLiteral("Toch afsluiten?"));
    if (aWarnings.size() == 1)
        return aWarnings.first() + QLatin1Char(' ') + ask;
    QString text = QStringLiteral("<FONT face=\"Arial\" size=\"12\" color=\"clblack\"><UL>");
    for (const QString& warning : aWarnings)
        text += QStringLiteral("<LI type=\"circle\" color=\"clblack\">%1</LI>").arg(warning.toHtmlEscaped());
    return text + QStringLiteral("</UL></FONT>") + ask;
}

void TFrameMap::AddCloseHook(TCloseHook aHook) {
    fCloseHooks.push_back(std::move(aHook));
}

void TFrameMap::AddPointsOnRouteThread(std::unique_ptr<TGetPointsOnRouteThread> aThread) {
    if (!aThread)
        return;
    TGetPointsOnRouteThread* thread = aThread.get();
    QPointer<TFrameMap> self(this);
    // The thread's last act: freed once its own event has returned.
    thread->SetOnTerminate([self, thread](TObject*) {
        QueueToMain([self, thread] {
            if (!self)
                return;
            auto& threads = self->fGetPointsOnRouteThreads;
            threads.erase(std::remove_if(threads.begin(), threads.end(),
                                         [thread](const auto& aItem) { return aItem.get() == thread; }),
                          threads.end());
        });
    });
    fGetPointsOnRouteThreads.push_back(std::move(aThread));
}

void TFrameMap::CloseQueryAsync(TCloseQuestions aQuestions, std::function<void(bool)> aOnResult) {
    Log(QStringLiteral("TFrameMap.CloseQueryAsync"));
    auto answer = std::make_shared<TCloseAnswer>(std::move(aOnResult));
    QStringList warnings;
    for (TPageType type : {TPageType::ptAlmanac, TPageType::ptRoute, TPageType::ptTrack,
                           TPageType::ptTrackPlayback, TPageType::ptNotices})
        if (fInfoPane->PageTypes().Row(type).WarnsAtClose)
            if (TCustomContentFrame* frame = GetContentFrame(type))
                if (const QString text = frame->GetCloseWarningText(); !text.isEmpty())
                    warnings << text;
    if (Settings && Settings->MyShip() && Settings->MyShip()->AnchorWatchOn())
        warnings << InlineText(QStringLiteral("Ankerwacht actief."));
    for (const TCloseHook& hook : fCloseHooks)
        if (!hook.Warning.isEmpty() && hook.Active && hook.Active())
            warnings << InlineText(hook.Warning);
    if (!warnings.isEmpty() && aQuestions == TCloseQuestions::cqNone)
        Log(Format(QStringLiteral("TFrameMap.CloseQueryAsync - closing without questions: %s"),
                   {warnings.join(QLatin1Char(' '))}));
    if (warnings.isEmpty() || !OnNotifyAsk || aQuestions == TCloseQuestions::cqNone) {
        DoForceCloseAndFinish(answer);
        return;
    }
    QPointer<TFrameMap> self(this);
    OnNotifyAsk(
        this, TMsgDlgType::mtConfirmation, CloseQuestion(warnings),
        [self, answer](int aModalResult) {
            if (self && aModalResult == cModalYes)
                self->DoForceCloseAndFinish(answer);
            else
                answer->Answer(false);
        },
        TAudioType::atNone, QString());
}

void TFrameMap::DoForceCloseAndFinish(std::shared_ptr<TCloseAnswer> aAnswer) {
    ForceCloseStep(std::move(aAnswer), fInfoPane->PageTypes().ForcedCloseOrder(), 0);
}

void TFrameMap::ForceCloseStep(std::shared_ptr<TCloseAnswer> aAnswer, std::vector<TPageType> aOrder,
                               std::size_t aIndex) {
    // A missing page agrees.
    while (aIndex < aOrder.size() && !PageByType(aOrder[aIndex]))
        ++aIndex;
    if (aIndex < aOrder.size()) {
        QPointer<TFrameMap> self(this);
        CanClosePageAsync(PageByType(aOrder[aIndex]), true, [self, aAnswer, aOrder, aIndex](bool aCanClose) {
            if (self && aCanClose)
                self->ForceCloseStep(aAnswer, aOrder, aIndex + 1);
            else
                aAnswer->Answer(false);
        });
        return;
    }
    for (const TCloseHook& hook : fCloseHooks)
        if (hook.Stop)
            hook.Stop();
    DoCleanupAndFinish(std::move(aAnswer));
}

void TFrameMap::DoCleanupAndFinish(std::shared_ptr<TCloseAnswer> aAnswer) {
    fWatch->StopAll(); // saves a running man overboard and recording
    for (const TCloseHook& hook : fCloseHooks)
        if (hook.CleanUp)
            hook.CleanUp();
    // Their queued results are dropped once the thread objects are gone, so nothing of a
    // closed page is reached afterwards.
    std::vector<std::unique_ptr<TGetPointsOnRouteThread>> threads;
    threads.swap(fGetPointsOnRouteThreads);
    for (const auto& thread : threads) {
        thread->SetOnTerminate(nullptr);
        if (!thread->Finished()) {
            thread->Terminate();
            thread->WaitFor();
        }
    }
    threads.clear();
    HideMapPointer();
    HideMap();
    if (fDataLayers)
        fDataLayers->StopLoadLayers();
    if (Settings && Settings->MapSettings()) {
        TMapSettings* settings = Settings->MapSettings();
        settings->DisableUpdate();
        StoreView(settings);
        settings->EnableUpdate();
    }
    StoreSearchHistory();
    if (OnStoreSearchHistory)
        OnStoreSearchHistory();
    InfoboxHide();
    ShowInfoPane(false, true, false, nullptr);
    while (PageCount() > 0) {
        const int before = PageCount();
        ClosePage(fInfoPane->PageControl->widget(0), false);
        if (PageCount() >= before) {
            LogWarning(QStringLiteral("TFrameMap.DoCleanupAndFinish - a page would not close"));
            break;
        }
    }
    aAnswer->Answer(true);
}
