// Started by the data-file tests: begins a save of a file catalogue to the file named on the
// command line, as the settings save it, says so on its output and waits to be killed before
// the save is committed: what a program killed in the middle of that save leaves behind.

#include "uAtomicFile.h"
#include "uUpdateObjects.h"

#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc < 2)
        return 2;
    TLocalCatalog catalog;
    catalog.fFilename = QString::fromLocal8Bit(argv[1]);
    catalog.Add()->fFilename = QStringLiteral("locks.txt");
    TAtomicFile save(catalog.fFilename);
    if (!save.open(QIODevice::WriteOnly))
        return 1;
    save.write(catalog.ToJSON().toUtf8());
    std::puts("saving");
    std::fflush(stdout);
    for (;;)
        pause();
}
