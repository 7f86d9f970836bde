#include "engine/core/fatal.h"

int main(int, char**) {
    hostPrint("Vellamar Tesk");
    return 0;
}
