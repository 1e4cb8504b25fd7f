#pragma once
// Whether a compositing manager runs, so that windows may be translucent.
namespace kv {

class Compositor {
public:
    virtual ~Compositor() = default;
    // Asked each time a translucent window is shown: a compositor may start or stop at any time.
    virtual bool isRunning() const = 0;
};

} // namespace kv
