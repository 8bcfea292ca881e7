// A note with five 4000 × 3000 photos in its picture field, opened in the note-collection
// window as a click on its marker does (read-only, alone): the field rows are made, the
// pictures' text form read and the first picture shown and fitted. Target: 300 ms.

#include "BenchMain.h"
#include "TestSupport.h"
#include "uFrameFloat_NoteCollection.h"
#include "uNoteCollection.h"
#include "uNotes.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QTabWidget>

namespace {

QString PhotoField(int aCount) {
    QString text;
    for (int i = 0; i < aCount; ++i) {
        // A photo-like picture (a gradient with noise does not compress away as a flat fill would).
        QImage photo(4000, 3000, QImage::Format_RGB32);
        for (int y = 0; y < photo.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(photo.scanLine(y));
            for (int x = 0; x < photo.width(); ++x)
                line[x] = qRgb((x / 16 + i * 40) & 0xFF, (y / 12) & 0xFF, ((x ^ y) * 7) & 0xFF);
        }
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        photo.save(&buffer, "PNG");
        text += QString::number(i) + "=" + QString::fromLatin1(bytes.toBase64()) + "\r\n";
    }
    return text;
}

void BM_OpenNoteWithPhotos(benchmark::State& state) {
    TTempDir dir;
    TUserLayer layer;
    layer.SetFilename(dir.File("photos.nte"));
    layer.SaveAfterChange = false;
    TNote* note = layer.Add();
    note->SetTitle(QStringLiteral("Haven met foto's"));
    TNoteField* field = note->Fields().NewField();
    field->SetName(QStringLiteral("Foto's"));
    field->SetKind(TNoteFieldType::nftImages);
    field->SetValue(PhotoField(5));
    QWidget host;
    host.resize(1200, 900);
    host.show();
    auto* window = TFrameFloatCustom::Create<TFrameFloat_NoteCollection>(
        &host, QStringLiteral("FrameNoteCollection_b"), QString());
    window->resize(460, 420);
    window->show();
    for (auto _ : state) {
        window->ShowNote(note, true);
        window->tcContent->setCurrentWidget(window->tiContent_Fields);
        QApplication::processEvents();
        state.PauseTiming();
        window->DetachNote();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    delete window;
}
BENCHMARK(BM_OpenNoteWithPhotos)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    return RunBenchmarks<QApplication>(argc, argv);
}
