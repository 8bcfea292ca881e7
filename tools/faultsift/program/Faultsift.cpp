// Faultsift: collects the crash reports and logs of one program into a ZIP bundle.

#include "uFaultsift.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    return FaultsiftMain(app.arguments().mid(1), out);
}
