// The extension's process entry: hands the bundle to the widget host.
#include "app/Bundle.hpp"
#include "app/InspectCommand.hpp"
#include "data/Read.hpp"

int main(int argc, char** argv) {
    return platform::widgetkit::WidgetBundle::main<app::Roamlet_WidgetsBundle>(
        argc, argv,
        {std::string(data::appGroupIdentifier), {app::inspectCommand()}, "Roamlet", app::containerInspector()});
}
