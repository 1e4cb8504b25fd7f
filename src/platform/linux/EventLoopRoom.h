#pragma once
// A thread with an event loop needs a descriptor for its loop's wake-ups, made as the thread starts;
// the event loop library ends the whole process when it cannot make one. Code that starts such a
// thread asks first, and where there is no room runs or postpones that one job instead.
namespace kv {

// Whether a descriptor can be made now (one is made and closed again).
bool roomForEventLoopThread();

} // namespace kv
