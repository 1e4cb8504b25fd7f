// Says where the program's companion files lie (besideExecutable) each time it reads a line, so that
// a test can ask again after the program's file was replaced or removed while it runs.
#include "platform/ExecutableFolder.h"

#include <cstdio>
#include <iostream>
#include <string>

int main() {
    std::string line;
    while (std::getline(std::cin, line)) {
        std::printf("%s\n", kv::besideExecutable(QStringLiteral("kestravine-log")).toUtf8().constData());
        std::fflush(stdout);
    }
    return 0;
}
