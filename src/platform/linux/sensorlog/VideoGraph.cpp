/*
 * Derives the consuming clients afresh from the recorded nodes and links at each call, keeping no
 * state of its own. Each link is resolved to its two nodes, the source node is classified, and the
 * sink's client is filed under the matching list.
 */
#include "platform/linux/sensorlog/VideoGraph.h"

#include <algorithm>

namespace kv {

namespace {

void addOnce(QList<VideoGraph::Id>& ids, VideoGraph::Id id) {
    // Links come in arbitrary hash order, yet Consumers are compared with ==, so the lists are
    // kept sorted: 7 put into {3, 9} gives {3, 7, 9}, and a second 7 changes nothing.
    const auto at = std::lower_bound(ids.begin(), ids.end(), id);
    if (at == ids.end() || *at != id) ids.insert(at, id);
}

} // namespace

VideoGraph::Shape VideoGraph::shapeOf(const Node& n) {
    const bool device = n.deviceApi == u"v4l2" || n.deviceApi == u"libcamera";
    if (n.mediaClass == u"Video/Source" && (device || n.mediaRole == u"Camera")) return Shape::camera;
    // Tested before the names, so a camera device named like a cast is never taken for one.
    if (device || n.mediaRole == u"Camera") return Shape::other;
    if (n.mediaClass == u"Video/Source" && n.deviceApi.isEmpty()
        && (n.nodeName.startsWith(QLatin1String("xdpw-stream-")) || n.nodeName.startsWith(QLatin1String("xdph-streaming-"))))
        return Shape::screenCast;
    if (n.mediaClass == u"Stream/Output/Video"
        && (n.mediaName == u"meta-screen-cast-src" || n.mediaName.startsWith(QLatin1String("kwin-screencast-"))
            || n.nodeName.startsWith(QLatin1String("kwin-screencast-"))))
        return Shape::screenCast;
    return Shape::other;
}

VideoGraph::Consumers VideoGraph::consumers() const {
    Consumers out;
    for (const Link& link : links) {
        const auto source = nodes.constFind(link.output);
        const auto sink = nodes.constFind(link.input);
        if (source == nodes.cend() || sink == nodes.cend()) continue;
        if (sink->client == kNone || sink->client == source->client) continue;
        switch (shapeOf(*source)) {
        case Shape::screenCast: addOnce(out.screen, sink->client); break;
        case Shape::camera: addOnce(out.camera, sink->client); break;
        case Shape::other: break;
        }
    }
    return out;
}

} // namespace kv
