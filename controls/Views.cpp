#include "controls/Views.hpp"

namespace controls {

using namespace platform::toolkit;

View controlButton(const platform::widgetkit::Label& buttonLabel) {
    return label(LocalizedStringKey(buttonLabel.title), buttonLabel.systemImage)
        .font(Font{TextStyle::Headline, FontWeight::Semibold, FontDesign::Rounded, {}})
        .foregroundColor(Color::white())
        .padding(Edges::Horizontal, 16)
        .padding(Edges::Vertical, 12)
        .background(LinearGradient::colors({Color::named("mainTint"), Color::named("lighterMainTint")}))
        .clipShape(ShapeGeometry::capsule(CornerStyle::Continuous));
}

ControlPresentation presentControl(const platform::widgetkit::StaticControlConfiguration& control) {
    return {control.kind(), control.displayNameText(), control.descriptionText(), control.button().action,
            controlButton(control.button().label)};
}

}  // namespace controls
