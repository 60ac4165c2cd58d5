/*
 * Runs the data generators into the directory named on the command line.
 */
#include "tools/datagen/DataSet.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: %s <output-dir>\n", argv[0]);
        return 2;
    }
    return datagen::GenerateAll(argv[1]) ? 0 : 1;
}
