// QuillmereFMX: the chart and navigation program.

#include "uProgram.h"

int main(int argc, char** argv) {
    return RunQuillmereFMX(argc, argv);
}
