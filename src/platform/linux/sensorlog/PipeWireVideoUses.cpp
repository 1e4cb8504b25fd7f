// PipeWire's headers come first: Qt's keyword macros must not reach them.
#include <pipewire/pipewire.h>

#include "platform/linux/sensorlog/PipeWireVideoUses.h"

#include "platform/linux/ProcessIdentity.h"

#include <algorithm>
#include <cstring>

namespace kv {

namespace {

QString lookup(const spa_dict* props, const char* key) {
    // A missing key gives a null string, a key with an empty value an empty but non-null one;
    // added() and clientInfo() tell the two apart with isNull().
    const char* v = props ? spa_dict_lookup(props, key) : nullptr;
    return v ? QString::fromUtf8(v) : QString();
}

// toUInt() by itself would accept leading spaces or a plus sign, so the first character must be a
// digit: "42" gives 42, while "+42", "-1" and a missing value give kNone.
VideoGraph::Id idOf(const QString& text) {
    bool ok = false;
    const uint v = text.toUInt(&ok);
    return ok && !text.isEmpty() && text.front().isDigit() ? v : VideoGraph::kNone;
}

// What the attribution rule and the fallback name read of a client.
constexpr const char* kClientKeys[] = {"pipewire.access", "pipewire.access.portal.app_id", "application.process.id",
                                       "client.api",      "pipewire.sec.pid",              "application.process.binary",
                                       "application.name"};

} // namespace

// libpipewire keeps pointers to the hook and the event table rather than copies, so both must stay
// at one address until the listener is removed.
struct PipeWireVideoUses::RegistryHooks {
    spa_hook listener{};
    pw_registry_events events{};
};

// One bound node or client: its proxy and the hooks that tell of its properties.
struct PipeWireVideoUses::Bound {
    PipeWireVideoUses* owner = nullptr;
    Id id = VideoGraph::kNone;
    pw_proxy* proxy = nullptr;
    spa_hook objectHook{};
    pw_node_events nodeEvents{};
    pw_client_events clientEvents{};

    // Relies on bind() having set the proxy and added the listener. The hook is unlinked while the
    // proxy that lists it still exists.
    ~Bound() {
        spa_hook_remove(&objectHook);
        pw_proxy_destroy(proxy);
    }
};

PipeWireVideoUses::PipeWireVideoUses(Scheduler& scheduler, QString procRoot)
    : connection_(scheduler), procRoot_(std::move(procRoot)) {}

PipeWireVideoUses::~PipeWireVideoUses() {
    // Closing the connection disconnects the core, which destroys the proxies still on it. Ours
    // must go first, or Bound would destroy its proxy a second time.
    forgetAll();
    connection_.close();
}

void PipeWireVideoUses::start() {
    // With a core up, a second call changes nothing; without one, open() starts the attempts
    // afresh.
    if (connection_.ready()) return;
    const bool opened = connection_.open([this](pw_core* core) { connected(core); }, [this] { lost(); },
                                         [this] {
                                             // Runs at each failed retry, but only the first
                                             // answer is needed: after a loss, lost() has already
                                             // told the empty sets.
                                             if (!told_) tell({}, {});
                                         });
    if (!opened) tell({}, {});
}

void PipeWireVideoUses::connected(pw_core* core) {
    forgetAll();
    registry_ = pw_core_get_registry(core, PW_VERSION_REGISTRY, 0);
    if (!registry_) return;
    registryHooks_ = std::make_unique<RegistryHooks>();
    registryHooks_->events.version = PW_VERSION_REGISTRY_EVENTS;
    registryHooks_->events.global = [](void* self, uint32_t id, uint32_t, const char* type, uint32_t version,
                                       const spa_dict* props) {
        auto* me = static_cast<PipeWireVideoUses*>(self);
        me->added(id, type, props);
        // Only what added() chose to keep is bound, so links and nodes without video cost no
        // proxy.
        if (me->graph_.nodes.contains(id) || me->clients_.contains(id)) me->bind(id, type, version);
    };
    registryHooks_->events.global_remove = [](void* self, uint32_t id) { static_cast<PipeWireVideoUses*>(self)->removed(id); };
    pw_registry_add_listener(registry_, &registryHooks_->listener, &registryHooks_->events, this);
    // The globals come before the first answer; the bound objects' properties before the second.
    connection_.sync([this] {
        // The binds are sent while the globals arrive, before this second sync is asked for, so
        // their property events are handled before its answer.
        connection_.sync([this] {
            listed_ = true;
            update(true);
        });
    });
}

void PipeWireVideoUses::lost() {
    // Nothing is used through a daemon that is gone; what it held comes back with it.
    forgetAll();
    // Holds update() back while a new daemon lists its objects, so that half-filled sets are not
    // told.
    listed_ = false;
    tell({}, {});
}

void PipeWireVideoUses::forgetAll() {
    // Leaves the object as before the first connection, except for listed_ and told_. Repeated
    // calls are harmless. The hook must be unlinked before registryHooks_ frees its memory.
    bound_.clear();
    if (registry_) {
        spa_hook_remove(&registryHooks_->listener);
        pw_proxy_destroy(reinterpret_cast<pw_proxy*>(registry_));
        registry_ = nullptr;
    }
    registryHooks_.reset();
    graph_ = {};
    clients_.clear();
    consumers_.reset();
}

void PipeWireVideoUses::added(Id id, const char* type, const spa_dict* props) {
    if (std::strcmp(type, PW_TYPE_INTERFACE_Node) == 0) {
        const QString mediaClass = lookup(props, PW_KEY_MEDIA_CLASS);
        if (!VideoGraph::isVideo(mediaClass)) return;
        VideoGraph::Node n;
        n.client = idOf(lookup(props, PW_KEY_CLIENT_ID));
        n.mediaClass = mediaClass;
        n.nodeName = lookup(props, PW_KEY_NODE_NAME);
        graph_.nodes.insert(id, n);
    } else if (std::strcmp(type, PW_TYPE_INTERFACE_Client) == 0) {
        Props p;
        for (const char* key : kClientKeys)
            if (const QString v = lookup(props, key); !v.isNull()) p.insert(QString::fromLatin1(key), v);
        clients_.insert(id, p);
    } else if (std::strcmp(type, PW_TYPE_INTERFACE_Link) == 0) {
        // An end that is missing or malformed becomes kNone, which matches no recorded node, so
        // consumers() passes over the link.
        graph_.links.insert(id, {idOf(lookup(props, PW_KEY_LINK_OUTPUT_NODE)), idOf(lookup(props, PW_KEY_LINK_INPUT_NODE))});
        update(false);
    }
}

void PipeWireVideoUses::bind(Id id, const char* type, unsigned version) {
    const bool node = std::strcmp(type, PW_TYPE_INTERFACE_Node) == 0;
    // The version asked for must not exceed what the daemon offers or what these headers know,
    // hence the smaller of the two.
    auto* proxy = static_cast<pw_proxy*>(
        pw_registry_bind(registry_, id, type, std::min<unsigned>(version, node ? PW_VERSION_NODE : PW_VERSION_CLIENT), 0));
    if (!proxy) return;
    auto b = std::make_unique<Bound>();
    b->owner = this;
    b->id = id;
    b->proxy = proxy;
    if (node) {
        b->nodeEvents.version = PW_VERSION_NODE_EVENTS;
        b->nodeEvents.info = [](void* data, const pw_node_info* info) {
            auto* me = static_cast<Bound*>(data);
            // Info events also report other changes, such as a node's state; the properties are
            // read only when the mask marks them as changed.
            if (info->change_mask & PW_NODE_CHANGE_MASK_PROPS) me->owner->nodeInfo(me->id, info->props);
        };
        pw_node_add_listener(reinterpret_cast<pw_node*>(proxy), &b->objectHook, &b->nodeEvents, b.get());
    } else {
        b->clientEvents.version = PW_VERSION_CLIENT_EVENTS;
        b->clientEvents.info = [](void* data, const pw_client_info* info) {
            auto* me = static_cast<Bound*>(data);
            if (info->change_mask & PW_CLIENT_CHANGE_MASK_PROPS) me->owner->clientInfo(me->id, info->props);
        };
        pw_client_add_listener(reinterpret_cast<pw_client*>(proxy), &b->objectHook, &b->clientEvents, b.get());
    }
    // The listener holds the address of the Bound itself, which stays put because the map moves
    // only the pointer to it.
    bound_[id] = std::move(b);
}

// Runs for every global that goes, tracked or not; only a tracked one can alter the result.
void PipeWireVideoUses::removed(Id id) {
    bound_.erase(id);
    const bool client = clients_.remove(id) > 0;
    const bool node = graph_.nodes.remove(id) > 0;
    const bool link = graph_.links.remove(id) > 0;
    if (client || node || link) update(client);
}

void PipeWireVideoUses::nodeInfo(Id id, const spa_dict* props) {
    const auto it = graph_.nodes.find(id);
    if (it == graph_.nodes.end()) return;
    // The client id from the registry is kept when the full properties lack one; the other fields
    // are replaced outright, so a property that is gone ends up empty.
    if (const Id client = idOf(lookup(props, PW_KEY_CLIENT_ID)); client != VideoGraph::kNone) it->client = client;
    it->mediaClass = lookup(props, PW_KEY_MEDIA_CLASS);
    it->nodeName = lookup(props, PW_KEY_NODE_NAME);
    it->mediaName = lookup(props, PW_KEY_MEDIA_NAME);
    it->deviceApi = lookup(props, PW_KEY_DEVICE_API);
    it->mediaRole = lookup(props, PW_KEY_MEDIA_ROLE);
    update(false);
}

void PipeWireVideoUses::clientInfo(Id id, const spa_dict* props) {
    const auto it = clients_.find(id);
    if (it == clients_.end()) return;
    Props p;
    for (const char* key : kClientKeys)
        if (const QString v = lookup(props, key); !v.isNull()) p.insert(QString::fromLatin1(key), v);
    // Clients may change properties outside kClientKeys; those leave p equal and need no new
    // attribution.
    if (p == *it) return;
    *it = p;
    update(true);
}

// Example: a link from client 25's camera node to client 33's node gives camera {33}, which
// userOf() turns into a user. `clientsChanged` forces that second step even when the ids are the
// same, since a client's new properties can change its name.
void PipeWireVideoUses::update(bool clientsChanged) {
    if (!listed_) return;
    VideoGraph::Consumers now = graph_.consumers();
    if (!clientsChanged && consumers_ == now) return;
    consumers_ = now;
    QList<SensorUser> screen, camera;
    for (const auto& [ids, users] : {std::pair{&now.screen, &screen}, std::pair{&now.camera, &camera}}) {
        // Two clients may resolve to the same user, as when one program opens two connections; it
        // is listed once.
        for (const Id client : *ids)
            if (const SensorUser u = userOf(client); !users->contains(u)) users->append(u);
    }
    tell(screen, camera);
}

SensorUser PipeWireVideoUses::userOf(Id client) const {
    // An unknown client yields an empty hash, so each property reads as an empty string.
    const Props p = clients_.value(client);
    const auto property = [&p](const char* key) { return p.value(QString::fromLatin1(key)); };
    const QString binary = withoutDeletedMark(property("application.process.binary"));
    return sensorUserOf(attributeClient(property), procRoot_, binary.isEmpty() ? property("application.name") : binary);
}

void PipeWireVideoUses::tell(const QList<SensorUser>& screen, const QList<SensorUser>& camera) {
    // told_ starts without a value, so the first call gets through even with two empty lists,
    // while a later identical pair is dropped.
    if (told_ && told_->first == screen && told_->second == camera) return;
    told_.emplace(screen, camera);
    if (onChange) onChange(screen, camera);
}

} // namespace kv
