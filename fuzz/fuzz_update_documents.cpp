// The small documents of the update server: the first byte picks the reader (the master
// control file, the notices and area-catalogue pointers, the announcement, the short message,
// the admin task list), the rest is the document, read as the fetch tasks read it: the member
// check first, then the document's reader. Nothing may crash or hang, and what the master file
// and the task list read is written and read back to as many entries.
#include "uAdminTasks.h"
#include "uUpdateDocuments.h"
#include "uUpdateObjects.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

template <class TDocument> void Read(const QString& aText, std::initializer_list<TRequiredMember> aMembers) {
    if (!MissingMembers(aText, aMembers).isEmpty())
        return;
    TDocument document;
    try {
        document.FromJSON(aText);
    } catch (const EQuillError&) {
        // A member of the wrong kind outside those checked fails the reader, as it must.
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* aData, std::size_t aSize) {
    if (aSize < 1)
        return 0;
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char*>(aData + 1), static_cast<qsizetype>(aSize - 1));
    switch (aData[0] % 6) {
    case 0:
        if (const auto endpoints = TEndpoints::FromJSON(text)) {
            // What was read is written and read back to the same list.
            endpoints->Update(TUpdateTypes{TUpdateType::utAll});
            const auto again = TEndpoints::FromJSON(endpoints->AsJSON());
            if (!again || again->Count() != endpoints->Count())
                std::abort();
        }
        break;
    case 1:
        Read<TNtM>(text, {{"uRL", TMemberKind::mkString}});
        break;
    case 2:
        Read<TAreaCatalog>(text, {{"uRL", TMemberKind::mkString}});
        break;
    case 3:
        Read<TApp>(text,
                   {{"versionMajor", TMemberKind::mkInteger}, {"versionMinor", TMemberKind::mkInteger}});
        break;
    case 4:
        Read<TMicroMessage>(text, {{"title", TMemberKind::mkString},
                                   {"fromDate", TMemberKind::mkString},
                                   {"toDate", TMemberKind::mkString}});
        break;
    default: {
        TAdminTasks tasks;
        tasks.SetOnLog([](const QString&, TLogLevel) {});
        if (tasks.FromJSON(text)) {
            TAdminTasks again;
            again.SetOnLog([](const QString&, TLogLevel) {});
            if (!again.FromJSON(tasks.AsJSON(false)) || again.Count() != tasks.Count())
                std::abort();
        }
        break;
    }
    }
    return 0;
}
