#include <cstdio>

// Placeholder until the generators land.
int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: %s <output-dir>\n", argv[0]);
        return 2;
    }
    return 0;
}
