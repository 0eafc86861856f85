#include <cstdio>

#include "platform/runtime/Engine.h"

int main(int, char**) {
    teller::Engine engine;
    engine.NewScene("Boot");
    engine.Frame(1.0f / 60.0f);
    std::puts("teller: engine ran one frame");
    return 0;
}
