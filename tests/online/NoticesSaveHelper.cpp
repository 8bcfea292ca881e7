// Started by the notices tests: saves notices lists of changing size to the file named on the
// command line as fast as it can, until it is killed.

#include "uNotices.h"

#include <QCoreApplication>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    const QString file = QString::fromLocal8Bit(argv[1]);
    for (int i = 0;; ++i) {
        TNotices list;
        list.SetFilename(file);
        const int count = 20 + (i % 7) * 40;
        for (int n = 0; n < count; ++n) {
            TNotice* notice = list.Add(std::make_unique<TNotice>(52 + n * 0.01, 4 + n * 0.01));
            notice->SetName(QStringLiteral("k%1 notice %2").arg(i).arg(n));
            notice->SetNote(QStringLiteral("Stremming<br/>Sluis %1 dicht").arg(n));
        }
        list.SetHashMD5(QString::number(i));
        list.SaveToFile();
    }
}
