/*
 * Implements the base behaviour of an NMEA source and the list that owns the sources. A source
 * reports changes through a handler that the list wires to DoSourceChanged, which passes them to
 * the observers on the main thread. A connectivity test runs on its own thread and queues its
 * callbacks to the main thread, where call gates drop those whose test or source is gone. Loading
 * creates sources through a registry of class names, and fSaveBlocked protects a file that could
 * not be loaded until a source is added or deleted or a list setting is set.
 */
#include "uNMEASource.h"

#include "uGuardedCall.h"
#include "uNMEASource_COM.h"

#include "uAtomicFile.h"
#include "uLogging.h"
#include "uMainThread.h"
#include "uNMEADataMessageQueue.h"
#include "uNMEASourceKinds.h"
#include "uNMEASource_File.h"
#include "uNMEASource_Manual.h"
#include "uNMEASource_MouseClick.h"
#include "uNMEASource_Track.h"
#include "uNMEASource_WLS.h"
#include "uNMEATextFile.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <limits>
#include <random>
#include <utility>

namespace {

QString BoolText(bool v) {
    return v ? QStringLiteral("True") : QStringLiteral("False");
}

// Leaves aValue alone when the key is absent or holds something other than a boolean, so callers
// put the default or current value in it first.
void ReadBool(const TJSONValue& o, const char* aKey, bool& aValue) {
    if (auto it = o.find(aKey); it != o.end() && it->is_boolean())
        aValue = it->get<bool>();
}
std::string Std(const QString& s) {
    return s.toStdString();
}

std::mutex gRegistryLock;
// Takes no lock itself: hold gRegistryLock for as long as the returned map is used. The built-in
// classes are entered on the first call, whichever function makes it.
std::map<QString, TNMEASourceClass>& Registry() {
    static std::map<QString, TNMEASourceClass> registry = [] {
        std::map<QString, TNMEASourceClass> r;
        r["TNMEASource_COM"] = [] { return std::make_unique<TNMEASource_COM>(); };
        r["TNMEASource_TCP"] = [] { return std::make_unique<TNMEASource_TCP>(); };
        r["TNMEASource_File"] = [] { return std::make_unique<TNMEASource_File>(); };
        r["TNMEASource_Manual"] = [] { return std::make_unique<TNMEASource_Manual>(); };
        r["TNMEASource_MouseClick"] = [] { return std::make_unique<TNMEASource_MouseClick>(); };
        r["TNMEASource_Track"] = [] { return std::make_unique<TNMEASource_Track>(); };
        r["TNMEASource_WLS"] = [] { return std::make_unique<TNMEASource_WLS>(); };
        return r;
    }();
    return registry;
}

} // namespace

QString JSONStringKey(const TJSONValue& aObject, const char* aKey) {
    auto it = aObject.find(aKey);
    return it != aObject.end() && it->is_string() ? QString::fromStdString(it->get<std::string>())
                                                  : QString();
}

// An absent key or a number with a fraction leaves aValue unchanged, while an integer outside the
// range of int is clamped: 3000000000 becomes 2147483647 and -3000000000 becomes -2147483648.
void ReadJSONInt(const TJSONValue& aObject, const char* aKey, int& aValue) {
    auto it = aObject.find(aKey);
    if (it == aObject.end() || !it->is_number_integer())
        return;
    constexpr std::int64_t lo = std::numeric_limits<int>::min();
    constexpr std::int64_t hi = std::numeric_limits<int>::max();
    // Unsigned values are compared as unsigned, since one above the signed 64-bit maximum would
    // turn negative if it were read as std::int64_t.
    if (it->is_number_unsigned()) {
        const auto v = it->get<std::uint64_t>();
        aValue = v > static_cast<std::uint64_t>(hi) ? static_cast<int>(hi) : static_cast<int>(v);
    } else {
        aValue = static_cast<int>(std::clamp(it->get<std::int64_t>(), lo, hi));
    }
}

// A name that is already registered gets the new factory in place of the old one.
void RegisterNMEASourceClass(const QString& aClassName, TNMEASourceClass aFactory) {
    std::lock_guard guard(gRegistryLock);
    Registry()[aClassName] = std::move(aFactory);
}

// Returns a copy, so the factory itself runs outside the lock. An unknown name gives an empty
// function, which callers must test before calling.
TNMEASourceClass FindNMEASourceClass(const QString& aClassName) {
    std::lock_guard guard(gRegistryLock);
    auto it = Registry().find(aClassName);
    return it == Registry().end() ? TNMEASourceClass() : it->second;
}

// ---- events ----

void TManualResetEvent::SetEvent() {
    {
        // The flag changes under the lock so that a waiter cannot miss the notification between
        // testing fSet and going to sleep. It stays set until ResetEvent, so later waiters pass at
        // once.
        std::lock_guard guard(fLock);
        fSet = true;
    }
    fCond.notify_all();
}
void TManualResetEvent::ResetEvent() {
    std::lock_guard guard(fLock);
    fSet = false;
}
bool TManualResetEvent::WaitFor(std::uint32_t aMilliseconds) {
    std::unique_lock lock(fLock);
    // False means that the time ran out with the event still unset; spurious wake-ups just
    // continue the wait.
    return fCond.wait_for(lock, std::chrono::milliseconds(aMilliseconds), [this] { return fSet; });
}
bool TManualResetEvent::IsSet() const {
    std::lock_guard guard(fLock);
    return fSet;
}

QString TNMEASource_options::AsString() const {
    return QStringLiteral("ForNavigationData=%1; ForAISData=%2; StartWithApp=%3; UseChecksumValidation=%4")
        .arg(BoolText(fForNavigationData), BoolText(fForAISData), BoolText(fStartWithApp),
             BoolText(fUseChecksumValidation));
}

QString TNMEASource_helpers::AsString() const {
    return QStringLiteral("DeliversNavigationData=%1; DeliversAISData=%2")
        .arg(BoolText(fDeliversNavigationData), BoolText(fDeliversAISData));
}

// ---- source ----

struct TNMEASource::TTestThread {
    TNMEASource* Source = nullptr;
    TSourceProc OnStart;
    TSourceResultProc OnComplete;
    // Read without the lock by TestCancelled, hence atomic. CancelCheckConnectivity still sets it
    // under Lock, for the sake of the wait in CheckConnectivity.
    std::atomic<bool> Terminated{false};
    std::mutex Lock;
    std::condition_variable Cancelled;
    // Calls of this test still waiting on the main thread run only while it is open.
    std::shared_ptr<TCallGate> Gate = std::make_shared<TCallGate>();
    std::thread Thread;
    // Destroying a std::thread that is still joinable ends the program, so it has to be joined or
    // detached here, and a thread cannot join itself.
    ~TTestThread() {
        if (!Thread.joinable())
            return;
        if (Thread.get_id() == std::this_thread::get_id())
            Thread.detach(); // the last owner was the thread itself, at its very end
        else
            Thread.join();
    }
};

// The test the calling thread runs, for the waits of the kinds' tests.
thread_local TNMEASource::TTestThread* tCurrentTest = nullptr;

TNMEASource::TNMEASource()
    : fOptions(std::make_unique<TNMEASource_options>(this)),
      fHelpers(std::make_unique<TNMEASource_helpers>(this)) {
    fOptions->fOnChanged = [this](TObject*) { DoOptionsChanged(); };
}

// The test thread reads this object, so it is ended first. Closing the gate then disables the
// queued clean-up of RunTest, which carries a bare pointer to this source.
TNMEASource::~TNMEASource() {
    CancelCheckConnectivity();
    fGate->Close();
}

void TNMEASource::DoOptionsChanged() {
    HasChanged();
}

// Nothing is reported while fIsSaving is set or before a handler is installed.
void TNMEASource::HasChanged() {
    if (!fHelpers->fIsSaving && fOnChange)
        fOnChange(this);
}

void TNMEASource::SetDisplayName(const QString& aValue) {
    fDisplayName = aValue;
    HasChanged();
}
void TNMEASource::SetID(int aValue) {
    fID = aValue;
    HasChanged();
}
// Setting the same value again is not reported, here and in the next two setters, whereas
// SetDisplayName and SetID report every call.
void TNMEASource::SetSentenceTypes(TSentenceTypes aValue) {
    if (fSentenceTypes == aValue)
        return;
    fSentenceTypes = aValue;
    HasChanged();
}
void TNMEASource::SetDetectedTraffic(TTrafficTypes aValue) {
    if (fDetectedTraffic == aValue)
        return;
    fDetectedTraffic = aValue;
    HasChanged();
}
void TNMEASource::SetNMEAAvailable(bool aValue) {
    if (fNMEAAvailable == aValue)
        return;
    fNMEAAvailable = aValue;
    HasChanged();
}
void TNMEASource::SetIsNew(bool aValue) {
    aValue ? fStates.Include(TSourceState::ssIsNew) : fStates.Exclude(TSourceState::ssIsNew);
    HasChanged();
}
// fStartedEvent mirrors the running flag. Both are up to date before the change is reported, so a
// handler sees the new state.
void TNMEASource::SetIsRunning(bool aValue) {
    if (aValue) {
        fStates.Include(TSourceState::ssIsRunning);
        fStartedEvent.SetEvent();
    } else {
        fStates.Exclude(TSourceState::ssIsRunning);
        fStartedEvent.ResetEvent();
    }
    HasChanged();
}
void TNMEASource::SetIsPausing(bool aValue) {
    aValue ? fStates.Include(TSourceState::ssIsPausing) : fStates.Exclude(TSourceState::ssIsPausing);
    HasChanged();
}
// Unlike the other state setters, this one reports no change.
void TNMEASource::SetIsTesting(bool aValue) {
    aValue ? fStates.Include(TSourceState::ssIsTesting) : fStates.Exclude(TSourceState::ssIsTesting);
}

bool TNMEASource::GetCanDeliverTraffic() const {
    return fOptions->ForNavigationData() || fOptions->ForAISData();
}

// Navigation data takes precedence: when a source is meant for both kinds, AIS traffic alone is
// not enough. The exception is the VDO option, where the ship's own position arrives in AIS
// sentences and AIS traffic is therefore what counts.
bool TNMEASource::GetExpectedTrafficAvailable() const {
    if (fOptions->ForNavigationData())
        return fOptions->ForNavigationData_VDO() ? fDetectedTraffic.Contains(TTrafficType::ttAISData)
                                                 : fDetectedTraffic.Contains(TTrafficType::ttNavigationData);
    if (fOptions->ForAISData())
        return fDetectedTraffic.Contains(TTrafficType::ttAISData);
    return false;
}

// Stays true for a moment after a test has ended, until the clean-up queued by RunTest has run on
// the main thread. The busy flag fConnBusy is given back earlier.
bool TNMEASource::GetIsCheckingConnectivity() const {
    return fTestConnectivityThread != nullptr;
}

// Only the first sentence of each type has an effect, which keeps a steady stream from causing a
// report per sentence. A type in neither set still marks NMEA as available but adds no detected
// traffic.
void TNMEASource::TrackSentenceType(const QString& aSentence) {
    const TSentenceType t = TSentenceTypeHelper::FromSentence(aSentence);
    if (fSentenceTypes.Contains(t))
        return;
    fSentenceTypes.Include(t);
    if (GPS_SentenceTypes.Contains(t)) {
        fDetectedTraffic.Include(TTrafficType::ttNavigationData);
    } else if (AIS_SentenceTypes.Contains(t)) {
        fDetectedTraffic.Include(TTrafficType::ttAISData);
    }
    SetNMEAAvailable(true);
    HasChanged();
}

// This base version probes nothing: it pauses for 100 to 999 ms inside a test, returns at once
// outside one, and reports success either way. A cancelled wait also returns true; RunTest looks
// at Terminated to suppress the result.
bool TNMEASource::CheckConnectivity() {
    // Paces the tests; a cancel ends the wait at once.
    static thread_local std::mt19937 random{std::random_device{}()};
    const int ms = std::uniform_int_distribution<int>(100, 999)(random);
    TTestThread* test = tCurrentTest;
    if (!test)
        return true;
    std::unique_lock lock(test->Lock);
    // Terminated is tested under the same lock that the cancel takes to set it, so a cancel
    // arriving just before the wait is noticed rather than slept through.
    test->Cancelled.wait_for(lock, std::chrono::milliseconds(ms), [&] { return test->Terminated.load(); });
    return true;
}

bool TNMEASource::TestCancelled() const {
    // A check called directly (not as a test of its own thread) has nothing to cancel it.
    TTestThread* test = tCurrentTest;
    return test != nullptr && test->Terminated.load();
}

bool TNMEASource::InConnectivityTest() const {
    return tCurrentTest != nullptr;
}

// The compare-and-exchange lets one caller through at a time. Whoever gets true must call
// EndConnectivity, or every later check is refused and waiters run into their timeout.
bool TNMEASource::TryBeginConnectivity() {
    int expected = 0;
    if (!fConnBusy.compare_exchange_strong(expected, 1))
        return false;
    fConnectivityDone.ResetEvent();
    return true;
}

// The flag is given back before the event is set, so a waiter released by the event finds the way
// free for a new check.
void TNMEASource::EndConnectivity() {
    fConnBusy.exchange(0);
    fConnectivityDone.SetEvent();
}

bool TNMEASource::WaitForConnectivityCheckToFinish(std::uint32_t aMilliseconds) {
    return fConnectivityDone.WaitFor(aMilliseconds);
}

// When a check is already running, the request is only logged and neither callback is called.
// Otherwise the busy flag taken here is returned by RunTest on the new thread.
void TNMEASource::StartCheckConnectivity(TSourceProc aOnStart, TSourceResultProc aOnComplete) {
    if (!TryBeginConnectivity()) {
        Log(QStringLiteral("TNMEASource.StartCheckConnectivity - check cancelled: already in progress"));
        return;
    }
    // The thread object of an earlier, finished test.
    if (auto old = std::exchange(fTestConnectivityThread, nullptr)) {
        // Closing the gate also withdraws callbacks of the earlier test that are still queued, so
        // its completion may go unreported once a new test starts.
        old->Terminated = true;
        old->Gate->Close();
        if (old->Thread.joinable())
            old->Thread.join(); // its test is over (it gave the busy flag back)
        QueueToMain([old]() mutable { old.reset(); });
    }
    // Starts the record afresh, so that TrackSentenceType treats types seen before this test as
    // new again.
    fSentenceTypes = TSentenceTypes{};
    auto test = std::make_shared<TTestThread>();
    test->Source = this;
    test->OnStart = std::move(aOnStart);
    test->OnComplete = std::move(aOnComplete);
    // Stored before the thread starts, because the clean-up at the end of RunTest compares this
    // pointer with its own test. The copy captured by the thread keeps the test object alive while
    // it runs.
    fTestConnectivityThread = test;
    test->Thread = std::thread([this, test] { RunTest(test); });
}

// Body of the test thread. The start call, the completion call and the clean-up are queued to the
// main thread in that order; only the check itself runs here.
void TNMEASource::RunTest(const std::shared_ptr<TTestThread>& aTest) {
    // Lets CheckConnectivity and TestCancelled find their test without a parameter. It is reset at
    // the end, before this thread gives up its reference.
    tCurrentTest = aTest.get();
    std::weak_ptr<TCallGate> gate = aTest->Gate;
    if (aTest->OnStart) {
        QueueToMain([gate, onStart = aTest->OnStart, source = this] {
            if (auto g = gate.lock())
                g->Run([&] { RunLogged("TNMEASource.OnStartConnectivity", [&] { onStart(source); }); });
        });
    }
    bool success = false;
    // An exception leaving the thread function would end the program. Caught here, it counts as a
    // failed check, and EndConnectivity is still reached.
    try {
        success = CheckConnectivity();
    } catch (...) {
        LogCurrentException("TNMEASource.CheckConnectivity");
        success = false;
    }
    // Must come before the completion is queued: a handler that starts another check from there
    // would otherwise be turned away as already in progress.
    EndConnectivity();
    if (!aTest->Terminated && aTest->OnComplete) {
        QueueToMain([gate, onComplete = aTest->OnComplete, source = this, success, test = aTest] {
            if (auto g = gate.lock())
                g->Run([&] {
                    RunLogged("TNMEASource.OnConnectivityComplete", [&] { onComplete(source, success); });
                });
        });
    }
    // The thread has ended its work: the source forgets it on the main thread.
    std::weak_ptr<TCallGate> sourceGate = fGate;
    // Guarded by the gate of the source rather than that of the test, since it touches a member of
    // the source and has to work as long as the source exists.
    QueueToMain([sourceGate, source = this, test = aTest]() mutable {
        if (auto g = sourceGate.lock())
            g->Run([&] {
                // StartCheckConnectivity may have installed a newer test by the time this runs,
                // and that one must stay.
                if (source->fTestConnectivityThread == test)
                    source->fTestConnectivityThread.reset();
            });
        test.reset();
    });
    tCurrentTest = nullptr;
}

// Sets Terminated, wakes the pause, waits up to 1000 ms for the check to finish and then joins the
// thread. The join has no time limit, so a lengthy check in a derived class has to poll
// TestCancelled. The gate is closed after the join, which covers calls the thread queued in its
// last moments.
void TNMEASource::CancelCheckConnectivity() {
    // This reference keeps the test alive even if the member is reset in the meantime.
    auto test = fTestConnectivityThread;
    if (!test)
        return;
    LogDetailed(QStringLiteral("TNMEASource.CancelCheckConnectivity - Start"));
    {
        std::lock_guard lock(test->Lock);
        test->Terminated = true;
    }
    test->Cancelled.notify_all();
    if (fConnBusy.load() != 0)
        fConnectivityDone.WaitFor(1000);
    // The thread still reads this source after its test returns; it has been told to
    // stop, so joining it here is short, and the source may then go at any time.
    if (test->Thread.joinable() && test->Thread.get_id() != std::this_thread::get_id())
        test->Thread.join();
    // Withdraws the calls of this test that have not run yet.
    test->Gate->Close();
    fTestConnectivityThread.reset();
    // The thread object itself goes later, on the main thread.
    QueueToMain([test]() mutable { test.reset(); });
    LogDetailed(QStringLiteral("TNMEASource.CancelCheckConnectivity - Cancel requested, free deferred"));
}

TJSONValue TNMEASource::ToJSON() const {
    TJSONValue o = TJSONValue::object();
    // Must equal the name the class is registered under, because loading looks up the factory by
    // it.
    o["classtype"] = ClassName();
    o["displayname"] = Std(fDisplayName);
    o["id"] = fID;
    TJSONValue options = TJSONValue::object();
    options["fornavigationdata"] = fOptions->ForNavigationData();
    options["fornavigationdatavdo"] = fOptions->ForNavigationData_VDO();
    options["foraisdata"] = fOptions->ForAISData();
    options["startwithapp"] = fOptions->StartWithApp();
    options["usechecksumvalidation"] = fOptions->UseChecksumValidation();
    o["options"] = std::move(options);
    return o;
}

// A missing display name becomes empty, while a missing ID or option keeps its current value. The
// ID is taken over as it stands; clashes with other sources are settled when the list adds this
// one.
void TNMEASource::FromJSON(const TJSONValue& o) {
    fDisplayName = JSONStringKey(o, "displayname");
    ReadJSONInt(o, "id", fID);
    if (auto it = o.find("options"); it != o.end() && it->is_object()) {
        bool v;
        const TJSONValue& op = *it;
        // Each option is preloaded with its current value, so that an absent or non-boolean key
        // writes back what was there.
        v = fOptions->ForNavigationData();
        ReadBool(op, "fornavigationdata", v);
        fOptions->SetForNavigationData(v);
        v = fOptions->ForNavigationData_VDO();
        ReadBool(op, "fornavigationdatavdo", v);
        fOptions->SetForNavigationData_VDO(v);
        v = fOptions->ForAISData();
        ReadBool(op, "foraisdata", v);
        fOptions->SetForAISData(v);
        v = fOptions->StartWithApp();
        ReadBool(op, "startwithapp", v);
        fOptions->SetStartWithApp(v);
        v = fOptions->UseChecksumValidation();
        ReadBool(op, "usechecksumvalidation", v);
        fOptions->SetUseChecksumValidation(v);
    }
}

// ---- list ----

TNMEASources::TNMEASources() : fGate(std::make_shared<TCallGate>()) {
    fDefaultNames[static_cast<int>(TDeviceType::dtUndetermined)] = QStringLiteral("Unknown device");
    fDefaultNames[static_cast<int>(TDeviceType::dtInvalid)] = QStringLiteral("Invalid device");
    fDefaultNames[static_cast<int>(TDeviceType::dtGPS)] = QStringLiteral("GPS device");
    fDefaultNames[static_cast<int>(TDeviceType::dtGPSAIS)] = QStringLiteral("AIS device");
    fDefaultNames[static_cast<int>(TDeviceType::dtAIS)] = QStringLiteral("AIS device");
    fDefaultNames[static_cast<int>(TDeviceType::dtMeteo)] = QStringLiteral("Meteo device");
}

// Closing the gate first keeps change reports that are still queued from reaching the list while
// its sources are destroyed.
TNMEASources::~TNMEASources() {
    fGate->Close();
    fItems.clear();
}

// The handler holds a bare pointer to the list, so a wired source must not report changes after
// the list is gone.
void TNMEASources::Wire(TNMEASource* aSource) {
    aSource->SetOnChange([this](TObject* Sender) { DoSourceChanged(Sender); });
}

// The caller owns the result, which is not in the list yet. Its ID is free at this moment but
// reserved for nobody; Add checks it again. An unknown class throws.
std::unique_ptr<TNMEASource> TNMEASources::NewSource(const QString& aClassName) const {
    const TNMEASourceClass factory = FindNMEASourceClass(aClassName);
    if (!factory)
        throw EQuillError(QStringLiteral("Unknown source class %1").arg(aClassName));
    auto source = factory();
    source->fID = GetUniqueID();
    return source;
}

// The list takes ownership; the returned pointer is valid until the source is deleted or the list
// is cleared or reloaded. The source receives the list's checksum setting, which AddExisting
// leaves as the source has it.
TNMEASource* TNMEASources::AddSource(const QString& aClassName) {
    auto source = NewSource(aClassName);
    TNMEASource* raw = source.get();
    Wire(raw);
    raw->Options().SetUseChecksumValidation(fUseChecksumValidation);
    Add(std::move(source));
    // Adding a source is a deliberate change, so the file may be overwritten again even if it
    // failed to load.
    fSaveBlocked = false;
    SourcesChanged(raw, TNMEASourceAction::saAdd);
    return raw;
}

// A null source is ignored and gives null. The ID may differ afterwards, as Add replaces one that
// is negative or taken.
TNMEASource* TNMEASources::AddExisting(std::unique_ptr<TNMEASource> aSource) {
    TNMEASource* raw = aSource.get();
    if (raw == nullptr)
        return nullptr;
    Wire(raw);
    Add(std::move(aSource));
    fSaveBlocked = false;
    SourcesChanged(raw, TNMEASourceAction::saAdd);
    return raw;
}

// Returns the index of the new entry. It neither tells the observers nor lifts the save block,
// which is what lets FromJSONObject fill the list through it. With IDs 0, 1 and 3 listed, a source
// arriving with ID 1 gets 2.
int TNMEASources::Add(std::unique_ptr<TNMEASource> aSource) {
    TNMEASource* raw = aSource.get();
    const int id = raw->ID();
    const bool taken =
        std::any_of(fItems.begin(), fItems.end(), [&](const auto& s) { return s->ID() == id; });
    if (id < 0 || taken)
        raw->fID = GetUniqueID();
    // A listed source reports its changes (a new name) to the list's observers.
    Wire(raw);
    fItems.push_back(std::move(aSource));
    return Count() - 1;
}

// Observers are told while the source still exists and is still listed, so they may read it; it is
// destroyed only afterwards. A null or unlisted source is ignored.
void TNMEASources::DeleteSource(TNMEASource* aSource) {
    if (!aSource)
        return;
    auto it = std::find_if(fItems.begin(), fItems.end(), [&](const auto& s) { return s.get() == aSource; });
    if (it == fItems.end())
        return;
    // IDs of deleted sources are handed out again, so a preference left standing would pass to
    // whichever source gets this number next. -1 stands for no preference.
    if (fPreferredNavigationSourceID == aSource->ID())
        fPreferredNavigationSourceID = -1;
    if (fPreferredAISSourceID == aSource->ID())
        fPreferredAISSourceID = -1;
    fSaveBlocked = false;
    SourcesChanged(aSource, TNMEASourceAction::saDelete);
    // The observers may have changed the list.
    it = std::find_if(fItems.begin(), fItems.end(), [&](const auto& s) { return s.get() == aSource; });
    if (it != fItems.end())
        fItems.erase(it);
}

// Observers are not told, and preferred IDs and the profiles of unknown classes stay as they are.
void TNMEASources::Clear() {
    fItems.clear();
}

TNMEASource* TNMEASources::ByID(int aID) const {
    for (const auto& s : fItems)
        if (s->ID() == aID)
            return s.get();
    return nullptr;
}

bool TNMEASources::HasSource(const QString& aClassName) const {
    for (const auto& s : fItems)
        if (QLatin1String(s->ClassName()) == aClassName)
            return true;
    return false;
}

bool TNMEASources::Contains(const TNMEASource* aSource) const {
    return std::any_of(fItems.begin(), fItems.end(), [&](const auto& s) { return s.get() == aSource; });
}

QString TNMEASources::SourceDisplayName(int aID) const {
    const TNMEASource* s = ByID(aID);
    return s ? s->DisplayName() : QString();
}

// Gives the lowest free number, so gaps left by deletions are filled: 0 and 2 in use gives 1.
int TNMEASources::GetUniqueID() const {
    for (int id = 0;; ++id)
        if (!HasSource(id))
            return id;
}

QString TNMEASources::GetUniqueDisplayname(const QString& aName) const {
    auto exists = [&](const QString& aCandidate) {
        return std::any_of(fItems.begin(), fItems.end(),
                           [&](const auto& s) { return s->DisplayName() == aCandidate; });
    };
    // Counts names that begin with aName. With "GPS device" and "GPS device (2)" listed, n is 2,
    // "GPS device (2)" is taken, and the result is "GPS device (3)".
    int n = 0;
    for (const auto& s : fItems)
        if (s->DisplayName().startsWith(aName))
            ++n;
    if (n == 0)
        return aName;
    // The count alone can name a source that exists ("GPS device (1)" after deletions, or
    // names that merely begin alike); go on until the name is free.
    QString candidate = QStringLiteral("%1 (%2)").arg(aName).arg(n);
    while (exists(candidate))
        candidate = QStringLiteral("%1 (%2)").arg(aName).arg(++n);
    return candidate;
}

// The flag alone is not enough: the source must also be running and still be enabled for
// navigation data. The first match in list order is returned, or null.
TNMEASource* TNMEASources::DeliversNavigationData() const {
    for (const auto& s : fItems)
        if (s->GetIsRunning() && s->Options().ForNavigationData() && s->Helpers().fDeliversNavigationData)
            return s.get();
    return nullptr;
}

TNMEASource* TNMEASources::DeliversAISData() const {
    for (const auto& s : fItems)
        if (s->GetIsRunning() && s->Options().ForAISData() && s->Helpers().fDeliversAISData)
            return s.get();
    return nullptr;
}

// Leaves at most one source flagged; passing null clears the flag everywhere.
void TNMEASources::SetSourceDeliveringNavigationData(TNMEASource* aSource) {
    for (const auto& s : fItems)
        s->Helpers().fDeliversNavigationData = s.get() == aSource;
}

void TNMEASources::SetSourceDeliveringAISData(TNMEASource* aSource) {
    for (const auto& s : fItems)
        s->Helpers().fDeliversAISData = s.get() == aSource;
}

void TNMEASources::ClearRestartFlags() {
    for (const auto& s : fItems) {
        s->Helpers().fRestartForNavigationData = false;
        s->Helpers().fRestartForAISData = false;
    }
}

int TNMEASources::CountAutostartSources() const {
    return static_cast<int>(std::count_if(fItems.begin(), fItems.end(),
                                          [](const auto& s) { return s->Options().StartWithApp(); }));
}

int TNMEASources::CountPausedSources() const {
    return static_cast<int>(
        std::count_if(fItems.begin(), fItems.end(), [](const auto& s) { return s->GetIsPausing(); }));
}

// Overwrites the setting of every listed source, including one that was set individually.
void TNMEASources::SetUseChecksumValidation(bool aValue) {
    fUseChecksumValidation = aValue;
    for (const auto& s : fItems)
        s->Options().SetUseChecksumValidation(aValue);
    fSaveBlocked = false;
}
void TNMEASources::SetAutoDetect(bool aValue) {
    fAutoDetect = aValue;
    fSaveBlocked = false;
}
void TNMEASources::SetPreferredNavigationSourceID(int aValue) {
    fPreferredNavigationSourceID = aValue;
    fSaveBlocked = false;
}
void TNMEASources::SetPreferredAISSourceID(int aValue) {
    fPreferredAISSourceID = aValue;
    fSaveBlocked = false;
}
QString TNMEASources::GetDefaultCOMName(TDeviceType aDeviceType) const {
    return fDefaultNames[static_cast<int>(aDeviceType)];
}
void TNMEASources::SetDefaultCOMName(TDeviceType aDeviceType, const QString& aName) {
    fDefaultNames[static_cast<int>(aDeviceType)] = aName;
}

// Null and repeated registrations are ignored. The list does not own its observers, so they must
// unregister before they are destroyed.
void TNMEASources::RegisterObserver(INMEASourceObserver* anObserver) {
    if (anObserver && std::find(fObservers.begin(), fObservers.end(), anObserver) == fObservers.end())
        fObservers.push_back(anObserver);
}
void TNMEASources::UnRegisterObserver(INMEASourceObserver* anObserver) {
    fObservers.erase(std::remove(fObservers.begin(), fObservers.end(), anObserver), fObservers.end());
}

void TNMEASources::SourcesChanged(TNMEASource* aSource, TNMEASourceAction aAction) {
    const auto observers = fObservers; // an observer may unregister itself
    for (INMEASourceObserver* o : observers)
        o->SourcesChanged(aSource, aAction);
}

// Changes may be reported from other threads; those are passed on through the main thread's queue,
// so they arrive later than the change itself.
void TNMEASources::DoSourceChanged(TObject* Sender) {
    auto* source = dynamic_cast<TNMEASource*>(Sender);
    if (!source)
        return;
    if (IsMainThread()) {
        SourcesChanged(source, TNMEASourceAction::saChange);
        return;
    }
    std::weak_ptr<TCallGate> gate = fGate;
    QueueToMain([this, gate, source] {
        if (auto g = gate.lock())
            g->Run([&] {
                // The source may have been deleted while the call was queued. Contains compares
                // addresses only, so the pointer is not dereferenced before it is known to be
                // listed.
                if (Contains(source))
                    SourcesChanged(source, TNMEASourceAction::saChange);
            });
    });
}

void TNMEASources::LoadFailed(const QString& aFileName) {
    // The user's sources are in this file: keep a copy and never save an empty list over
    // it, until the user changes the sources.
    const QFileInfo info(aFileName);
    // The copy lies beside the original: sources.json becomes sources_damaged_, a timestamp and
    // .json. The name is emptied if copying fails, which the log message then tells.
    fDamagedCopy = info.path() + u'/' + info.completeBaseName() + QStringLiteral("_damaged_") +
                   QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss")) + u'.' +
                   info.suffix();
    if (!CopyFileAtomically(aFileName, fDamagedCopy))
        fDamagedCopy.clear();
    LogError(QStringLiteral(
                 "TNMEASources.LoadFromFile: %1 is damaged; kept as %2, not overwritten until the sources "
                 "are changed")
                 .arg(aFileName, fDamagedCopy.isEmpty() ? QStringLiteral("(copy failed)") : fDamagedCopy));
    fSaveBlocked = true;
}

void TNMEASources::LoadFromFile(const QString& aFileName) {
    fFilename = aFileName;
    fDamagedCopy.clear();
    fSaveBlocked = false;
    // A file that does not exist is no error: the current list stays and saving remains allowed.
    if (!QFileInfo::exists(aFileName))
        return;
    fItems.clear();
    fForeignProfiles.clear();
    QString text;
    try {
        text = ReadTextFile(aFileName);
    } catch (const EQuillError& e) {
        LogError(QStringLiteral("TNMEASources.LoadFromFile: unable to read %1 (%2: %3)")
                     .arg(aFileName, QStringLiteral("EQuillError"), e.Message()));
        // The list is already empty here, so a save would replace a file that may be intact but
        // could not be read. No copy is made in this case.
        fSaveBlocked = true;
        return;
    }
    TJSONValue value;
    if (!TryParseJSONValue(text, value, [](const QString& aMsg) { LogError(aMsg); })) {
        LogError(text);
        LoadFailed(aFileName);
        return;
    }
    if (!value.is_object()) {
        LoadFailed(aFileName);
        return;
    }
    FromJSONObject(value);
}

// Adds to the list without emptying it; LoadFromFile does that beforehand. An invalid profile is
// logged and skipped, and the others still load.
void TNMEASources::FromJSONObject(const TJSONValue& obj) {
    fPreferredNavigationSourceID = -1;
    fPreferredAISSourceID = -1;
    if (auto sources = obj.find("sources"); sources != obj.end() && sources->is_array()) {
        for (const auto& e : *sources) {
            if (!e.is_object())
                continue;
            try {
                auto ct = e.find("classtype");
                if (ct == e.end() || !ct->is_string())
                    throw EQuillError(QStringLiteral("missing classtype"));
                const QString className = QString::fromStdString(ct->get<std::string>());
                if (className.isEmpty())
                    continue;
                const TNMEASourceClass factory = FindNMEASourceClass(className);
                if (!factory) {
                    // Kept unchanged and written back by ToJSONObject, so that loading and saving
                    // does not lose profiles of classes that are not registered. They move behind
                    // the known sources in the file.
                    fForeignProfiles.push_back(e);
                    continue;
                }
                std::unique_ptr<TNMEASource> source = factory();
                // Read before the source is wired, so that setting its options does not reach the
                // observers.
                source->FromJSON(e);
                Wire(source.get());
                Add(std::move(source));
            } catch (const std::exception& ex) {
                LogError(
                    QStringLiteral("TNMEASources.FromJSONObject: skipped invalid source profile (%1: %2)")
                        .arg(QStringLiteral("EQuillError"), QString::fromUtf8(ex.what())));
            }
        }
    }
    // Keys that are absent leave both switches as they were, whereas the preferred IDs were reset
    // to -1 above.
    ReadBool(obj, "usechecksumvalidation", fUseChecksumValidation);
    ReadBool(obj, "autodetect", fAutoDetect);
    ReadJSONInt(obj, "preferrednavigationsourceid", fPreferredNavigationSourceID);
    ReadJSONInt(obj, "preferredaissourceid", fPreferredAISSourceID);
}

TJSONValue TNMEASources::ToJSONObject() const {
    TJSONValue o = TJSONValue::object();
    TJSONValue list = TJSONValue::array();
    for (const auto& s : fItems)
        if (s->Helpers().fCanSave)
            list.push_back(s->ToJSON());
    for (const auto& e : fForeignProfiles)
        list.push_back(e);
    o["sources"] = std::move(list);
    o["usechecksumvalidation"] = fUseChecksumValidation;
    o["autodetect"] = fAutoDetect;
    o["preferrednavigationsourceid"] = fPreferredNavigationSourceID;
    o["preferredaissourceid"] = fPreferredAISSourceID;
    return o;
}

void TNMEASources::SaveToFile(const QString& aFileName) {
    const QString target = aFileName.isEmpty() ? fFilename : aFileName;
    // An empty name means the file last loaded. The block applies to that file only, so saving
    // under another name still works while it is in force.
    if (fSaveBlocked && target == fFilename) {
        LogWarning(
            QStringLiteral("TNMEASources.SaveToFile: %1 was damaged when loaded; not overwritten until the "
                           "sources are changed")
                .arg(target));
        return;
    }
    WriteTextFile(target, QString::fromStdString(ToJSONObject().dump(2)));
}
