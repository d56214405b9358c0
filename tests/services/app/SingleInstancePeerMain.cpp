// A program that runs the single-instance protocol as the editor does, for the two-process tests:
//   app_single_instance_peer [--hold-ms N] [--expect N] ARGS...
// As the first instance it prints "first", serves, prints "ready" once later starts may go ahead
// (after holding the start lock N ms), then one line "<message> <path>" per hand-over and
// "activate" per start that reached it; it ends after N hand-overs (default 1) or 20 seconds. As a
// later instance it hands ARGS over, prints "handed-over" and ends.

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "app/LSingleInstance.h"

int main(int argc, char** argv) {
    int holdMs = 0;
    int expect = 1;
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--hold-ms" && i + 1 < argc)
            holdMs = std::atoi(argv[++i]);
        else if (argument == "--expect" && i + 1 < argc)
            expect = std::atoi(argv[++i]);
        else
            arguments.push_back(argument);
    }
    setvbuf(stdout, nullptr, _IOLBF, 0);

    sonetto::LSingleInstance instance("peer");
    const auto role = instance.Start(arguments);
    if (role == sonetto::LSingleInstance::Role::kHandedOver) {
        std::printf("handed-over\n");
        return 0;
    }
    if (role == sonetto::LSingleInstance::Role::kAlone) {
        std::printf("alone\n");
        return 3;
    }
    std::printf("first\n");
    QCoreApplication app(argc, argv);
    if (!instance.Serve())
        return 4;
    if (holdMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(holdMs));
    instance.ReleaseStartLock();
    std::printf("ready\n");

    int received = 0;
    instance.SetActivateHandler([] { std::printf("activate\n"); });
    instance.SetHandOverHandler([&](uint32_t message, const std::string& path) {
        std::printf("%u %s\n", message, path.c_str());
        if (++received >= expect)
            QTimer::singleShot(0, &app, &QCoreApplication::quit);
    });
    QTimer::singleShot(20000, &app, [&app] { app.exit(5); });
    return app.exec();
}
