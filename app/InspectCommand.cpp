#include "app/InspectCommand.hpp"

#include <CLI/CLI.hpp>

#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/Inspect.hpp"
#include "data/Read.hpp"
#include "platform/foundation/Console.hpp"
#include "platform/foundation/Files.hpp"

namespace app {

namespace {

struct InspectOptions {
    std::optional<std::string> container;
    bool json = false;
};

int runInspect(const InspectOptions& options) {
    namespace foundation = platform::foundation;
    // A directory that does not exist stands for a system without the container.
    std::optional<std::filesystem::path> pinned;
    if (options.container) pinned = std::filesystem::path(*options.container);
    const auto fileManager = foundation::FileManager::resolving(std::string(data::appGroupIdentifier), pinned);
    const data::Container container = data::resolveContainer(fileManager);
    const data::InspectReport report = data::inspectContainer(container, foundation::standardConsole());
    std::cout << (options.json ? data::inspectJson(report) : data::inspectTable(report));
    std::cout << (options.json ? "\n" : "");
    return 0;
}

}  // namespace

platform::widgetkit::ContainerInspector containerInspector() {
    return [](const platform::foundation::FileManager& files, platform::foundation::Console& console) {
        const data::InspectReport report = data::inspectContainer(data::resolveContainer(files), console);
        std::vector<data::InspectRow> rows = data::inspectRows(report);
        platform::widgetkit::ContainerReport table;
        table.columns.assign(rows.front().begin(), rows.front().end());
        for (std::size_t r = 1; r < rows.size(); ++r) table.rows.emplace_back(rows[r].begin(), rows[r].end());
        return table;
    };
}

platform::widgetkit::HostCommand inspectCommand() {
    return {
        "inspect",
        "Show what each file of the shared container decodes to",
        [](CLI::App& command) -> std::function<int()> {
            auto options = std::make_shared<InspectOptions>();
            command.add_option("--container", options->container,
                               "Directory to read as the container (one that does not exist: no container)");
            command.add_flag("--json", options->json, "Print one JSON document");
            return [options] { return runInspect(*options); };
        },
    };
}

}  // namespace app
