#pragma once
// What the PipeWire registry shows of video: nodes, the clients that made them, and the links between
// them; and from that, which clients consume a screen cast or a camera. A screen cast is a node of the
// shapes the desktop portals' back ends make (wlroots and Hyprland: a "Video/Source" named "xdpw-stream-*"
// or "xdph-streaming-*"; GNOME: a "Stream/Output/Video" whose media name is "meta-screen-cast-src";
// KDE: one named "kwin-screencast-*"), never a camera; a camera is a "Video/Source" of the v4l2 or
// libcamera device API or of the media role "Camera". A source is in use while a link from it leads to
// a node of another client, and that node's client is the one using it.
#include <QHash>
#include <QList>
#include <QString>

#include <cstdint>

namespace kv {

class VideoGraph {
public:
    using Id = std::uint32_t;
    static constexpr Id kNone = 0xffffffffu;

    struct Node {
        Id client = kNone;
        QString mediaClass, nodeName, mediaName, deviceApi, mediaRole;
    };
    struct Link {
        Id output = kNone; // the source node
        Id input = kNone;  // the consuming node
    };
    enum class Shape { other, screenCast, camera };
    // The client ids consuming screen casts and cameras, ascending and without repeats.
    struct Consumers {
        QList<Id> screen, camera;
        bool operator==(const Consumers&) const = default;
    };

    static Shape shapeOf(const Node& node);
    // Whether a node's media class is one worth watching (anything of video).
    static bool isVideo(const QString& mediaClass) { return mediaClass.contains(QLatin1String("Video")); }

    Consumers consumers() const;

    QHash<Id, Node> nodes;
    QHash<Id, Link> links;
};

} // namespace kv
