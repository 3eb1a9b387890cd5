#include "platform/widgetkit/StaticConfiguration.hpp"

namespace platform::widgetkit {

std::string_view requestName(TimelineRequest request) {
    switch (request) {
        case TimelineRequest::placeholder: return "placeholder";
        case TimelineRequest::snapshot: return "snapshot";
        case TimelineRequest::timeline: return "timeline";
    }
    return "timeline";
}

std::optional<TimelineRequest> requestNamed(std::string_view name) {
    for (auto request : {TimelineRequest::placeholder, TimelineRequest::snapshot, TimelineRequest::timeline}) {
        if (requestName(request) == name) return request;
    }
    return std::nullopt;
}

}  // namespace platform::widgetkit
